#pragma once
// What the aligned mode reads of code, behind one interface for every instruction set: an
// instruction's length, its text, where the code goes after it, the numbers its text shows
// and what each is (branch target, address, displacement, immediate), the forms compilers
// pad with, what no compiler writes, and what the decoder only measures. The listings, line
// values and slots are made from these and never from the text's spelling; the text is
// hashed as it stands, so one instruction set's spelling stays its own.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "engine/aligned/listing/line_value.h"
#include "engine/decoder/vector_length.h"
#include "engine/foundation/byte_reader.h"

namespace ferlo::aligned {

// Where the code goes after an instruction.
enum class Flow : std::uint8_t {
    Goes,     // on to the next instruction (conditional branches and calls too)
    Ends,     // not on: an unconditional jump, a trap
    Returns,  // back to the caller: not on either
};

struct CodeInstruction {
    static constexpr std::size_t kMaxNumbers = 8;
    std::int32_t length = 0;  // > 0; -1: the bytes are no instruction; 0: it runs past them
    std::string_view text;    // valid until the next Decode on the same InstructionSet
    Flow flow = Flow::Goes;
    bool call = false;     // a direct call: its target starts a function
    bool padding = false;  // a form compilers pad with (x86: the multi-byte nops)
    std::uint8_t numberCount = 0;
    std::array<CodeNumber, kMaxNumbers> numbers{};

    std::span<const CodeNumber> Numbers() const { return {numbers.data(), numberCount}; }
};

// One instruction set as the listings read it. An object keeps the text of the last
// instruction it decoded, so each thread's listing has its own (InstructionSetFor).
class InstructionSet {
  public:
    virtual ~InstructionSet() = default;

    // The instruction at the start of `bytes` (no byte beyond them is read), shown at `va`.
    virtual void Decode(ByteSpan bytes, std::uint64_t va, CodeInstruction& out) = 0;

    // An address that `previous` and `current` form together (A64: adrp + add, ldr or str):
    // `current` gains it as a number with begin == end. Most instruction sets form none.
    virtual void Follow(const CodeInstruction& previous, CodeInstruction& current) const {
        (void)previous, (void)current;
    }

    // Filler bytes at the start of `bytes` (x86: a run of CC, 90 or two or more zeros), 0
    // when they start no run; multi-byte forms are CodeInstruction::padding.
    virtual std::uint32_t PaddingRun(ByteSpan bytes) const = 0;

    // What the decoder leaves out by design but can measure (x86: XOP, FMA4, APX), listed as
    // one item by its bytes.
    virtual std::optional<VectorShape> Measure(ByteSpan bytes) const = 0;

    // Whether compilers write `text` (one of Decode's) into user-mode code: bytes that are
    // data decode, now and then, as what only system code holds.
    virtual bool Plausible(std::string_view text) const = 0;
};

// The instruction set a section's code is listed with: A64, x86-64 or 32-bit x86.
std::unique_ptr<InstructionSet> InstructionSetFor(bool is64, bool a64);
// A64 (a64_instruction_set.cpp).
std::unique_ptr<InstructionSet> A64InstructionSet();

}  // namespace ferlo::aligned
