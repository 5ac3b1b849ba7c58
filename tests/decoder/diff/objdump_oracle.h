#pragma once
// A second oracle for the VEX and EVEX instructions of real files: GNU objdump's Intel-syntax
// listing, compared line by line with our decoding of the same bytes after a spelling map that
// takes both texts to one form (case, number style, "ptr" and "bcst", RIP-relative addresses,
// the rounding's place, the compare predicates objdump puts into the mnemonic).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ferlo::diff {

struct ObjdumpFigures {
    std::uint64_t vectorInstructions = 0;  // VEX and EVEX instructions objdump listed
    std::uint64_t agreeing = 0;            // same length and the same text after the map
    std::map<std::string, std::uint64_t> differences;  // "kind: objdump -> ours" examples
};

// Runs `objdump` on the PE or ELF file at `path` (`is64`: x86-64 code) and compares every VEX
// and EVEX instruction of its listing; false when objdump could not be run.
bool CompareWithObjdump(const std::string& objdump, const std::string& path, bool is64,
                        ObjdumpFigures& figures);

// The spelling map, exposed for its tests: objdump's and our text in the common form, given
// the immediate our text ends with (the compare predicates).
std::string CommonFormOfObjdump(const std::string& text, const std::string& ours);
std::string CommonFormOfOurs(const std::string& text);

}  // namespace ferlo::diff
