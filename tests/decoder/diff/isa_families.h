#pragma once
// Which instructions the differential test compares, grouped into the families in which our
// decoder's scope grows. Zydis tells each decoded instruction's ISA set and category; the
// table in isa_families.cpp maps them onto our families.

#include <Zydis/Zydis.h>

#include <cstddef>
#include <string_view>

#include "engine/decoder/decoder.h"

namespace ferlo::diff {

enum class Family : std::size_t {
    kGeneralPurpose,
    kX87,
    kSystem,
    kMmx,
    kSse,
    kSse2,
    kSse3,
    kSsse3,
    kSse41,
    kSse42,
    kAes,
    kPclmulqdq,
    kVmx,
    kSvm,
    kMovbe,
    // The later extensions of the legacy maps: the extended instruction set only.
    kBitCount,  // tzcnt, lzcnt
    kAdx,
    kSha,
    kRandom,  // rdrand, rdseed
    kCet,
    kLaterSystem,  // cache control, fs/gs base, waits, transactions, enclaves, ...
    // VEX and EVEX: the extended instruction set only.
    kAvx,              // AVX, AVX2, FMA, F16C and the VEX forms of AES
    kBmi,              // BMI1 and BMI2 in VEX
    kAvxLater,         // AVX-VNNI, GFNI, VAES, VPCLMULQDQ in VEX
    kOpmask,           // the opmask instructions of AVX-512
    kAmx,              // tile instructions
    kAvx512,           // AVX-512 F, CD, BW, DQ with VL
    kAvx512Later,      // the later AVX-512 extensions
    kVexEvexXop3dnow,  // must be undecodable in 64-bit code (3DNow! in 32-bit code too); in the
                       // extended set XOP and 3DNow! only
    kOutOfScope,       // decoded by Zydis, outside our instruction set: not compared
    kCount
};

constexpr std::size_t kFamilyCount = static_cast<std::size_t>(Family::kCount);

std::string_view FamilyName(Family family);

Family FamilyOf(const ZydisDecodedInstruction& instruction, InstructionSet set);

// Families that the instruction set holds: their disagreements fail the test. The other
// families are still compared and reported.
bool IsClaimed(Family family, InstructionSet set);

}  // namespace ferlo::diff
