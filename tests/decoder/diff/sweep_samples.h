#pragma once
// Generated instructions for the differential test: every opcode of the one-byte, 0F, 0F 38
// and 0F 3A maps, with every ModRM byte, under a set of common prefix combinations; the bytes
// after the ModRM byte are random from a fixed seed, so every run sees the same samples.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ferlo::diff {

struct SweepSample {
    std::uint8_t bytes[15];
    std::size_t modrmOffset;  // where the ModRM byte (or the byte after the opcode) stands
};

// Calls `visit` once per sample; `is64` selects the mode's prefix combinations.
void ForEachSweepSample(bool is64, const std::function<void(const SweepSample&)>& visit);

// VEX instructions: every map, VEX.pp, opcode, VEX.L and VEX.W with every ModRM byte (vvvv
// unused, R, X and B clear), then with a few ModRM bytes under each other field setting (a
// vvvv register, R, X, B, in 32-bit code the bits it ignores), behind both VEX prefixes.
void ForEachVexSample(bool is64, const std::function<void(const SweepSample&)>& visit);

// EVEX instructions: every map, EVEX.pp, opcode, EVEX.W and EVEX.L'L with every ModRM byte
// (no masking, broadcast or rounding, vvvv unused, R X B R' V' clear), then with a few ModRM
// bytes under each other field setting: opmask, zeroing, EVEX.b (with L'L 11 too), a vvvv
// register, each register extension bit; in 32-bit code the bits it ignores.
void ForEachEvexSample(bool is64, const std::function<void(const SweepSample&)>& visit);

}  // namespace ferlo::diff
