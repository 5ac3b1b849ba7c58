#pragma once
// A difference region's bytes as one instruction listing per file, and the two listings
// reduced to the lines found in only one of them, side by side.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/decoder/decoder.h"
#include "engine/foundation/line_store.h"
#include "engine/same_offset/line_vocabulary.h"

namespace ferlo {

// One line per decoded instruction: "%08X " of the address, then the instruction text.
using ListingLines = LineStore;

// The DecoderRecord::architecture of A64 code (the x86 decoder's are 0 and 64): listed by the
// A64 decoder, four bytes a word, "???" for a word that is no instruction.
inline constexpr std::uint32_t kA64Architecture = 0xA64;

// One listing line: "%08X " of the address, then the instruction's text, or "???" for bytes
// that are no instruction.
struct ListedLine {
    char text[9 + sizeof DecoderRecord::instructionText];
    std::size_t length = 0;
    std::uint32_t size = 0;  // bytes covered: the instruction's, or 1 for "???"

    std::string_view Text() const { return {text, length}; }
};

// The line of the instruction at `pos` (below the size of `sectionBytes`, which ends at the
// end of the file); `record` gives the architecture: x86 (0, 64) or kA64Architecture.
ListedLine ListInstruction(std::span<const std::uint8_t> sectionBytes, std::uint32_t pos,
                           std::uint32_t addressBase, DecoderRecord& record);

// Lists `sectionBytes` (the file's bytes from the section's first byte to the end of the
// file) from `start` until an instruction reaches `stop`; returns the offset after the last
// listed instruction, or `start` when nothing was listed. Bytes that are no instruction, and
// an instruction cut off by the end of the file, become "???" lines of one byte. `starts`, if
// given, receives the offset of every listed instruction.
std::uint32_t ListRegion(std::span<const std::uint8_t> sectionBytes, std::uint32_t start,
                         std::uint32_t stop, std::uint32_t addressBase, DecoderRecord& record,
                         ListingLines& listing, std::vector<std::uint32_t>* starts = nullptr);

// For every line of `listing1`, in order, true when it takes the earliest still-unmatched
// equal line of `listing2`; the same marks for `listing2`. Expected linear time.
struct LineMatches {
    std::vector<bool> matched1;
    std::vector<bool> matched2;
};
LineMatches MatchListings(const ListingLines& listing1, const ListingLines& listing2);

// Appends the region's unmatched lines, evened out with fillers and closed by the arrow pair,
// to the two result lists as text (zero-fill pairs dropped, lines cleaned up); empties both
// listings. The literal form of what ListAndPairRegion appends as records.
void PairListings(LineStore& lines1, LineStore& lines2, ListingLines& listing1,
                  ListingLines& listing2);

// True when the line holds the zero-fill text; a row in which both lines do is dropped.
bool HasZeroFill(std::string_view line);

// The clean-up of one result line: seven zeros deleted, then nine F's made one, then
// trailing white space removed.
void CleanUpLine(std::string& line);

}  // namespace ferlo
