#include "engine/listing.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

namespace ferlo {

namespace {

constexpr std::uint32_t kNoLine = std::numeric_limits<std::uint32_t>::max();

// "%08X " of the low 32 bits of the address.
void AppendAddress(std::string& line, std::uint32_t address) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    char text[9];
    for (int k = 7; k >= 0; --k) {
        text[k] = kDigits[address & 0xFu];
        address >>= 4;
    }
    text[8] = ' ';
    line.append(text, sizeof text);
}

// Replaces every non-overlapping occurrence of `from`, found left to right in the line as it
// was before, by `to`.
void ReplaceAll(std::string& line, std::string_view from, std::string_view to) {
    std::size_t hit = line.find(from);
    if (hit == std::string::npos) return;
    std::string result;
    result.reserve(line.size());
    std::size_t done = 0;
    while (hit != std::string::npos) {
        result.append(line, done, hit - done);
        result.append(to);
        done = hit + from.size();
        hit = line.find(from, done);
    }
    result.append(line, done, std::string::npos);
    line = std::move(result);
}

bool HasZeroFill(const std::string& line) {
    return line.find(kZeroFillText) != std::string::npos;
}

}  // namespace

std::uint32_t ListRegion(std::span<const std::uint8_t> sectionBytes, std::uint32_t start,
                         std::uint32_t stop, std::uint32_t addressBase, DecoderRecord& record,
                         ListingLines& listing) {
    // The span ends at the end of the file: no byte beyond it is ever handed to the decoder.
    const std::uint64_t available = sectionBytes.size();
    std::uint32_t pos = start;
    while (pos < stop && pos < available) {
        record.instructionPointer = sectionBytes.data() + pos;
        record.virtualAddress = static_cast<std::uint32_t>(addressBase + pos);
        record.readLimit = static_cast<std::uint32_t>(available - pos);
        std::string line;
        line.reserve(32);
        AppendAddress(line, static_cast<std::uint32_t>(record.virtualAddress));
        const std::int32_t length = DecodeInstruction(record);
        if (length > 0) {
            line.append(record.instructionText,
                        strnlen(record.instructionText, sizeof record.instructionText));
            pos += static_cast<std::uint32_t>(length);
        } else {
            line.append(kUndecodableText);
            pos += 1;
        }
        listing.push_back(std::move(line));
    }
    return pos;
}

LineMatches MatchListings(const ListingLines& listing1, const ListingLines& listing2) {
    LineMatches matches{std::vector<bool>(listing1.size()), std::vector<bool>(listing2.size())};
    // For every text, the chain of File 2 positions holding it, earliest first; the head of a
    // chain is the earliest one not yet taken, which is exactly the line a first-match scan
    // from the top of File 2 would find.
    std::vector<std::uint32_t> nextSame(listing2.size(), kNoLine);
    std::unordered_map<std::string_view, std::uint32_t> firstFree;
    firstFree.reserve(listing2.size());
    for (std::size_t j = listing2.size(); j-- > 0;) {
        auto [slot, inserted] = firstFree.try_emplace(listing2[j], static_cast<std::uint32_t>(j));
        if (!inserted) {
            nextSame[j] = slot->second;
            slot->second = static_cast<std::uint32_t>(j);
        }
    }
    for (std::size_t k = 0; k < listing1.size(); ++k) {
        const auto slot = firstFree.find(listing1[k]);
        if (slot == firstFree.end() || slot->second == kNoLine) continue;
        matches.matched1[k] = true;
        matches.matched2[slot->second] = true;
        slot->second = nextSame[slot->second];
    }
    return matches;
}

void CleanUpLine(std::string& line) {
    ReplaceAll(line, "0000000", "");
    ReplaceAll(line, "FFFFFFFFF", "F");
    const std::size_t end = line.find_last_not_of(" \t\r\n\v\f");
    line.erase(end == std::string::npos ? 0 : end + 1);
}

void PairListings(CompareJob& job, ListingLines& listing1, ListingLines& listing2) {
    const LineMatches matches = MatchListings(listing1, listing2);
    ListingLines u1;
    ListingLines u2;
    for (std::size_t k = 0; k < listing1.size(); ++k) {
        if (!matches.matched1[k]) u1.push_back(std::move(listing1[k]));
    }
    for (std::size_t k = 0; k < listing2.size(); ++k) {
        if (!matches.matched2[k]) u2.push_back(std::move(listing2[k]));
    }
    listing1.clear();
    listing2.clear();
    ListingLines& shorter = u1.size() > u2.size() ? u2 : u1;
    shorter.resize(std::max(u1.size(), u2.size()), std::string(kFillerLine));
    u1.emplace_back(kArrowLine1);
    u2.emplace_back(kArrowLine2);
    for (std::size_t k = 0; k < u1.size(); ++k) {
        if (HasZeroFill(u1[k]) && HasZeroFill(u2[k])) continue;
        CleanUpLine(u1[k]);
        CleanUpLine(u2[k]);
        job.lines1.push_back(std::move(u1[k]));
        job.lines2.push_back(std::move(u2[k]));
    }
}

}  // namespace ferlo
