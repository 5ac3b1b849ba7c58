#pragma once
// Where our decoder and Zydis are allowed to differ: a short table of mnemonic aliases (the
// same instruction under another name) and one list of deliberate deviations, each with the
// reason our instruction text or validity differs from Zydis's reading of the manual.

#include <Zydis/Zydis.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tests/decoder/diff/operand_compare.h"

namespace ferlo::diff {

enum class Mismatch { kNone, kValidity, kLength, kMnemonic, kCutOff, kOperand };

// One instruction that Zydis decodes and ours decodes differently.
struct Comparison {
    bool is64;
    const ZydisDecodedInstruction& reference;
    std::int32_t ours;              // our result: length, -1 or 0
    std::string_view oursMnemonic;  // empty unless ours > 0
    Mismatch mismatch;
    OperandAspect aspect = OperandAspect::kNone;  // kOperand only: the first operand difference
    std::size_t operandIndex = 0;
};

struct Deviation {
    std::string_view name;
    std::string_view reason;
    // Whether this deviation accounts for the mismatch; null for the deviations that the
    // harness checks by decoding a related encoding with Zydis instead (see diff_harness.cpp).
    bool (*explains)(const Comparison&);
};

std::span<const Deviation> Deviations();

// Indexes of the deviations that the harness checks itself.
constexpr std::size_t kLockAnywhere = 0;
constexpr std::size_t kLenientRegisterForm = 1;
constexpr std::size_t kNewerThanReference = 2;

// VEX instructions that came after Zydis 4.0, which rejects their bytes.
bool NewerThanReference(std::string_view mnemonic);

// Zydis's mnemonic and ours name the same instruction (equal, ignoring case, or aliases).
bool MnemonicsMatch(std::string_view reference, std::string_view ours);

}  // namespace ferlo::diff
