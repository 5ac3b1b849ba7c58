#include "engine/same_offset/listing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/decoder/a64/a64_decoder.h"
#include "engine/foundation/hex_text.h"

namespace ferlo {

namespace {

constexpr std::uint32_t kNoLine = std::numeric_limits<std::uint32_t>::max();

// Writes "%08X " of the address into the first nine characters of `out`.
void WriteAddress(char* out, std::uint32_t address) {
    WriteHexDigits(out, address, 8);
    out[8] = ' ';
}

// True when the line holds `length` copies of `c` in a row. Every such run covers one of
// the positions length - 1, 2 * length - 1, ..., so only those are looked at first.
bool HasRun(std::string_view line, char c, std::size_t length) {
    for (std::size_t p = length - 1; p < line.size(); p += length) {
        if (line[p] != c) continue;
        std::size_t first = p;
        while (first > 0 && line[first - 1] == c) --first;
        std::size_t end = p + 1;
        while (end < line.size() && line[end] == c) ++end;
        if (end - first >= length) return true;
    }
    return false;
}

// Replaces every non-overlapping occurrence of `length` copies of `c`, found left to right,
// by `keep` copies: in each maximal run of r copies, r / length occurrences are replaced and
// the r % length behind them stay. One pass, in place; replaced text is not searched again.
void ShortenRuns(std::string& line, char c, std::size_t length, std::size_t keep) {
    if (!HasRun(line, c, length)) return;
    std::size_t out = 0;
    for (std::size_t in = 0; in < line.size();) {
        if (line[in] != c) {
            line[out++] = line[in++];
            continue;
        }
        const std::size_t runStart = in;
        while (in < line.size() && line[in] == c) ++in;
        const std::size_t run = in - runStart;
        const std::size_t copies = run / length * keep + run % length;
        for (std::size_t k = 0; k < copies; ++k) line[out++] = c;
    }
    line.resize(out);
}

// The A64 word at `pos`: its text, or "???" for a word that is no instruction (four bytes)
// and for the bytes short of a word at the end of the file.
void ListA64Word(std::span<const std::uint8_t> sectionBytes, std::uint32_t pos,
                 std::uint64_t address, ListedLine& line) {
    const auto left = static_cast<std::uint32_t>(sectionBytes.size() - pos);
    a64::Instruction instruction;
    if (a64::Decode(sectionBytes.data() + pos, left, address, instruction) > 0) {
        char text[a64::kTextCapacity];
        const std::size_t length = a64::WriteText(instruction, text);
        std::memcpy(line.text + line.length, text, length);
        line.length += length;
    } else {
        std::memcpy(line.text + line.length, kUndecodableText.data(), kUndecodableText.size());
        line.length += kUndecodableText.size();
    }
    line.size = std::min(left, a64::kInstructionLength);
}

}  // namespace

ListedLine ListInstruction(std::span<const std::uint8_t> sectionBytes, std::uint32_t pos,
                           std::uint32_t addressBase, DecoderRecord& record) {
    ListedLine line;
    record.instructionPointer = sectionBytes.data() + pos;
    record.virtualAddress = static_cast<std::uint32_t>(addressBase + pos);
    record.readLimit = static_cast<std::uint32_t>(sectionBytes.size() - pos);
    WriteAddress(line.text, static_cast<std::uint32_t>(record.virtualAddress));
    line.length = 9;
    if (record.architecture == kA64Architecture) {
        ListA64Word(sectionBytes, pos, record.virtualAddress, line);
        return line;
    }
    const std::int32_t size = DecodeInstruction(record);
    if (size > 0) {
        const char* text = record.instructionText;
        const auto textLength = static_cast<std::size_t>(
            std::find(text, text + sizeof record.instructionText, '\0') - text);
        std::memcpy(line.text + line.length, text, textLength);
        line.length += textLength;
        line.size = static_cast<std::uint32_t>(size);
    } else {
        std::memcpy(line.text + line.length, kUndecodableText.data(), kUndecodableText.size());
        line.length += kUndecodableText.size();
        line.size = 1;
    }
    return line;
}

std::uint32_t ListRegion(std::span<const std::uint8_t> sectionBytes, std::uint32_t start,
                         std::uint32_t stop, std::uint32_t addressBase, DecoderRecord& record,
                         ListingLines& listing, std::vector<std::uint32_t>* starts) {
    // The span ends at the end of the file: no byte beyond it is ever handed to the decoder.
    std::uint32_t pos = start;
    while (pos < stop && pos < sectionBytes.size()) {
        if (starts != nullptr) starts->push_back(pos);
        const ListedLine line = ListInstruction(sectionBytes, pos, addressBase, record);
        listing.Append(line.Text());
        pos += line.size;
    }
    return pos;
}

LineMatches MatchListings(const ListingLines& listing1, const ListingLines& listing2) {
    LineMatches matches{std::vector<bool>(listing1.size()), std::vector<bool>(listing2.size())};
    // For every text, the chain of File 2 positions holding it, earliest first; the head of a
    // chain is the earliest one not yet taken, which is exactly the line a first-match scan
    // from the top of File 2 would find. The texts sit in an open-addressing table.
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t text = kNoLine;  // a File 2 position holding the text; kNoLine: empty
        std::uint32_t firstFree = kNoLine;
    };
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, 2 * listing2.size()));
    const std::size_t mask = capacity - 1;
    std::vector<Slot> table(capacity);
    const std::hash<std::string_view> hasher;
    const auto find = [&](std::string_view line, std::size_t hash) -> Slot& {
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = table[at];
            if (slot.text == kNoLine || (slot.hash == hash && listing2[slot.text] == line)) {
                return slot;
            }
        }
    };
    std::vector<std::uint32_t> nextSame(listing2.size(), kNoLine);
    for (std::size_t j = listing2.size(); j-- > 0;) {
        const std::size_t hash = hasher(listing2[j]);
        Slot& slot = find(listing2[j], hash);
        if (slot.text == kNoLine) {
            slot.hash = hash;
            slot.text = static_cast<std::uint32_t>(j);
        }
        nextSame[j] = slot.firstFree;
        slot.firstFree = static_cast<std::uint32_t>(j);
    }
    for (std::size_t k = 0; k < listing1.size(); ++k) {
        Slot& slot = find(listing1[k], hasher(listing1[k]));
        if (slot.firstFree == kNoLine) continue;
        matches.matched1[k] = true;
        matches.matched2[slot.firstFree] = true;
        slot.firstFree = nextSame[slot.firstFree];
    }
    return matches;
}

bool HasZeroFill(std::string_view line) {
    return line.find(kZeroFillText) != std::string_view::npos;
}

void CleanUpLine(std::string& line) {
    ShortenRuns(line, '0', 7, 0);  // every "0000000" deleted
    ShortenRuns(line, 'F', 9, 1);  // then every "FFFFFFFFF" made "F"
    const std::size_t end = line.find_last_not_of(" \t\r\n\v\f");
    line.erase(end == std::string::npos ? 0 : end + 1);
}

void PairListings(LineStore& lines1, LineStore& lines2, ListingLines& listing1,
                  ListingLines& listing2) {
    const LineMatches matches = MatchListings(listing1, listing2);
    std::vector<std::uint32_t> u1;
    std::vector<std::uint32_t> u2;
    for (std::size_t k = 0; k < listing1.size(); ++k) {
        if (!matches.matched1[k]) u1.push_back(static_cast<std::uint32_t>(k));
    }
    for (std::size_t k = 0; k < listing2.size(); ++k) {
        if (!matches.matched2[k]) u2.push_back(static_cast<std::uint32_t>(k));
    }
    // Row k pairs File 1's k-th unmatched line with File 2's; the shorter side is evened out
    // with fillers, and the arrow pair (never zero fill, unchanged by the clean-up) closes
    // the region.
    const std::size_t rows = std::max(u1.size(), u2.size());
    const auto take = [](const ListingLines& listing, const std::vector<std::uint32_t>& unmatched,
                         std::size_t row) {
        return row < unmatched.size() ? listing[unmatched[row]] : kFillerLine;
    };
    std::string line1;
    std::string line2;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::string_view raw1 = take(listing1, u1, row);
        const std::string_view raw2 = take(listing2, u2, row);
        if (HasZeroFill(raw1) && HasZeroFill(raw2)) continue;
        line1.assign(raw1);
        line2.assign(raw2);
        CleanUpLine(line1);
        CleanUpLine(line2);
        lines1.Append(line1);
        lines2.Append(line2);
    }
    lines1.Append(kArrowLine1);
    lines2.Append(kArrowLine2);
    listing1.Clear();
    listing2.Clear();
}

}  // namespace ferlo
