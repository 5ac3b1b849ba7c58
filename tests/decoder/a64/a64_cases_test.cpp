// Runs every case file in cases/: one a64::Decode and WriteText per line.
//
// Line format (blank lines and lines starting with '#' are skipped):
//   WORD [@ADDRESS] ; "TEXT"
// WORD is the instruction word in hexadecimal as the manual writes it (stored little-endian),
// ADDRESS (hexadecimal) defaults to 1000; TEXT "???" means no instruction (result -1).

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/decoder/a64/a64_decoder.h"

namespace {

struct Case {
    std::string file;
    int line = 0;
    std::uint32_t word = 0;
    std::uint64_t address = 0x1000;
    std::string text;
};

std::vector<Case> LoadCases() {
    std::vector<Case> cases;
    for (const auto& entry : std::filesystem::directory_iterator(FERLO_A64_CASES_DIR)) {
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.empty() || line[0] == '#') continue;
            Case c;
            c.file = entry.path().filename().string();
            c.line = number;
            const auto semicolon = line.find(';');
            const auto open = line.find('"', semicolon);
            const auto close = line.rfind('"');
            if (semicolon == std::string::npos || open == std::string::npos || close <= open) {
                ADD_FAILURE() << c.file << ":" << number << ": expected WORD ; \"TEXT\"";
                continue;
            }
            std::istringstream head(line.substr(0, semicolon));
            std::string word;
            std::string address;
            head >> word >> address;
            c.word = static_cast<std::uint32_t>(std::stoul(word, nullptr, 16));
            if (!address.empty()) c.address = std::stoull(address.substr(1), nullptr, 16);
            c.text = line.substr(open + 1, close - open - 1);
            cases.push_back(c);
        }
    }
    return cases;
}

std::string Decoded(std::uint32_t word, std::uint64_t address, std::int32_t& result) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
        static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
    ferlo::a64::Instruction instruction;
    result = ferlo::a64::Decode(bytes, 4, address, instruction);
    if (result <= 0) return "???";
    char text[ferlo::a64::kTextCapacity];
    ferlo::a64::WriteText(instruction, text);
    return text;
}

TEST(A64Cases, EveryLineDecodesToItsText) {
    const std::vector<Case> cases = LoadCases();
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        std::int32_t result = 0;
        const std::string text = Decoded(c.word, c.address, result);
        EXPECT_EQ(text, c.text) << c.file << ":" << c.line;
        EXPECT_EQ(result, c.text == "???" ? -1 : 4) << c.file << ":" << c.line;
    }
}

TEST(A64Cases, FewerThanFourBytesAreCutOff) {
    const std::uint8_t nop[4] = {0x1F, 0x20, 0x03, 0xD5};
    for (std::uint32_t limit = 0; limit < 4; ++limit) {
        ferlo::a64::Instruction instruction;
        EXPECT_EQ(ferlo::a64::Decode(nop, limit, 0, instruction), 0) << limit;
    }
}

// What callers read besides the text: the flow and the operands' structure.
TEST(A64Cases, OperandsAndFlow) {
    struct Expect {
        std::uint32_t word;
        ferlo::a64::Flow flow;
        ferlo::a64::OperandKind lastKind;
        std::int64_t lastValue;
    };
    using ferlo::a64::Flow;
    using ferlo::a64::OperandKind;
    const Expect table[] = {
        {0x94000010, Flow::Call, OperandKind::Target, 0x1040},             // bl
        {0x17FFFFFF, Flow::Jump, OperandKind::Target, 0xFFC},              // b
        {0x54000040, Flow::ConditionalJump, OperandKind::Target, 0x1008},  // b.eq
        {0xB4000020, Flow::ConditionalJump, OperandKind::Target, 0x1004},  // cbz
        {0xD61F0200, Flow::IndirectJump, OperandKind::Register, 16},       // br x16
        {0xD63F0100, Flow::IndirectCall, OperandKind::Register, 8},        // blr x8
        {0xD65F03C0, Flow::Return, OperandKind::None, 0},                  // ret
        {0xD4200000, Flow::Exception, OperandKind::Immediate, 0},          // brk #0
        {0xD4000001, Flow::Next, OperandKind::Immediate, 0},               // svc #0 comes back
        {0xB0000001, Flow::Next, OperandKind::Target, 0x2000},             // adrp x1
        {0x58000040, Flow::Next, OperandKind::Target, 0x1008},             // ldr x0, literal
        {0xF9400C20, Flow::Next, OperandKind::Memory, 24},                 // ldr x0, [x1, #24]
    };
    for (const Expect& e : table) {
        const std::uint8_t bytes[4] = {
            static_cast<std::uint8_t>(e.word), static_cast<std::uint8_t>(e.word >> 8),
            static_cast<std::uint8_t>(e.word >> 16), static_cast<std::uint8_t>(e.word >> 24)};
        ferlo::a64::Instruction instruction;
        ASSERT_EQ(ferlo::a64::Decode(bytes, 4, 0x1000, instruction), 4) << std::hex << e.word;
        EXPECT_EQ(instruction.flow, e.flow) << std::hex << e.word;
        const ferlo::a64::Operand last = instruction.operandCount == 0
                                             ? ferlo::a64::Operand{}
                                             : instruction.operands[instruction.operandCount - 1];
        EXPECT_EQ(last.kind, e.lastKind) << std::hex << e.word;
        const std::int64_t value =
            last.kind == OperandKind::Register ? std::int64_t{last.reg} : last.value;
        EXPECT_EQ(value, e.lastValue) << std::hex << e.word;
    }
}

}  // namespace
