// Runs every case file in cases/: one DecodeInstruction call per line.
//
// Line format (blank lines and lines starting with '#' are skipped):
//   MODE[+][@ADDRESS]  BYTES ; RESULT ; "TEXT"
// MODE is 32 or 64, decoded with the base instruction set, or with the extended one when "+"
// follows; ADDRESS (hexadecimal) defaults to 00401000 in 32-bit and 1000 in 64-bit code. The
// read limit is the number of BYTES. TEXT is compared only when RESULT is positive; for
// RESULT 0 the text must be left as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/decoder/decoder.h"

namespace {

struct Case {
    std::uint32_t architecture = 0;
    ferlo::InstructionSet set = ferlo::InstructionSet::Base;
    std::uint64_t address = 0;
    std::vector<std::uint8_t> bytes;
    std::int32_t result = 0;
    std::string text;
};

// The carriage return is stripped only at the end, for files with CRLF line ends. The early return
// matters because substr throws when it is given npos as its start.
std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// Parses one case line; returns an error message on a malformed line.
std::optional<std::string> ParseCase(const std::string& line, Case& c) {
    const auto first = line.find(';');
    const auto second = first == std::string::npos ? first : line.find(';', first + 1);
    if (second == std::string::npos) return "expected MODE BYTES ; RESULT ; \"TEXT\"";
    std::istringstream head(line.substr(0, first));
    std::string mode;
    head >> mode;
    const auto at = mode.find('@');
    std::string bits = mode.substr(0, at);
    if (bits.ends_with('+')) {
        c.set = ferlo::InstructionSet::Extended;
        bits.pop_back();
    }
    if (bits != "32" && bits != "64") return "mode must be 32 or 64, or 32+ or 64+";
    c.architecture = bits == "64" ? 64 : 0;
    c.address = at != std::string::npos ? std::stoull(mode.substr(at + 1), nullptr, 16)
                : bits == "64"          ? 0x1000
                                        : 0x401000;
    std::string byte;
    while (head >> byte) {
        if (byte.size() != 2 || !std::isxdigit(static_cast<unsigned char>(byte[0])) ||
            !std::isxdigit(static_cast<unsigned char>(byte[1]))) {
            return "bad byte '" + byte + "'";
        }
        c.bytes.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    }
    c.result = std::stoi(Trim(line.substr(first + 1, second - first - 1)));
    const std::string text = Trim(line.substr(second + 1));
    if (c.result > 0) {
        if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
            return "text must be in double quotes";
        }
        c.text = text.substr(1, text.size() - 2);
    }
    return std::nullopt;
}

// directory_iterator promises no order, so sorting keeps the tests in the same sequence
// everywhere. A new .txt file in the directory becomes a test without a change here.
std::vector<std::filesystem::path> CaseFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(FERLO_DECODER_CASES_DIR)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class DecoderCases : public testing::TestWithParam<std::filesystem::path> {};

TEST_P(DecoderCases, EveryLineDecodesAsWritten) {
    std::ifstream file(GetParam());
    ASSERT_TRUE(file) << "cannot open " << GetParam();
    std::string line;
    int lineNumber = 0;
    int cases = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        const std::string where = GetParam().filename().string() + ":" + std::to_string(lineNumber);
        Case c;
        if (const auto error = ParseCase(trimmed, c)) {
            ADD_FAILURE() << where << ": " << *error;
            continue;
        }
        ++cases;
        // An exactly sized copy, so that a read past the limit is a sanitizer error.
        auto bytes = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(c.bytes.size(), 1));
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.get());
        ferlo::DecoderRecord record;
        record.architecture = c.architecture;
        record.instructionSet = c.set;
        record.instructionPointer = bytes.get();
        record.readLimit = static_cast<std::uint32_t>(c.bytes.size());
        record.virtualAddress = c.address;
        std::memset(record.instructionText, '#', sizeof record.instructionText - 1);
        const std::int32_t result = ferlo::DecodeInstruction(record);
        EXPECT_EQ(result, c.result) << where << ": " << trimmed;
        if (result != c.result) continue;
        if (c.result > 0) {
            EXPECT_EQ(std::string(record.instructionText), c.text) << where;
        } else if (c.result == 0) {
            EXPECT_EQ(std::string(record.instructionText),
                      std::string(sizeof record.instructionText - 1, '#'))
                << where << ": a cut-off instruction must leave the text as it was";
        }
    }
    EXPECT_GT(cases, 0) << GetParam() << " holds no cases";
}

INSTANTIATE_TEST_SUITE_P(Files, DecoderCases, testing::ValuesIn(CaseFiles()),
                         [](const testing::TestParamInfo<std::filesystem::path>& file) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "a-b.txt" becomes "a_b". Names must also be unique: two
                             // files "a-b.txt" and "a_b.txt" would clash.
                             std::string name = file.param.stem().string();
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) {
                                     return !std::isalnum(static_cast<unsigned char>(ch));
                                 },
                                 '_');
                             return name;
                         });

}  // namespace
