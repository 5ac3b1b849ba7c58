#pragma once
// The independent reference decoder for the differential test: Zydis, set up so that its view
// of the instruction set matches the one our decoder is asked for (Intel behaviour; for the base
// set no later extensions that reuse the hint-nop and prefix space).

#include <Zydis/Zydis.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/decoder/decoder.h"

namespace ferlo::diff {

struct ReferenceResult {
    ZyanStatus status = ZYDIS_STATUS_DECODING_ERROR;
    ZydisDecodedInstruction instruction{};
    ZydisDecoderContext context{};

    bool Valid() const { return ZYAN_SUCCESS(status); }
};

class ZydisReference {
  public:
    ZydisReference(bool is64, InstructionSet set);

    ReferenceResult Decode(const std::uint8_t* bytes, std::size_t size) const;

    // The operands of a valid result; returns false when Zydis cannot decode them.
    bool Operands(const ReferenceResult& result,
                  ZydisDecodedOperand (&operands)[ZYDIS_MAX_OPERAND_COUNT]) const;

    // Lower-case mnemonic of a decoded instruction.
    static std::string Mnemonic(const ZydisDecodedInstruction& instruction);

    // Full Intel-syntax text, for findings only (slow: decodes the operands again).
    std::string Text(const std::uint8_t* bytes, std::size_t size, std::uint64_t address) const;

  private:
    ZydisDecoder decoder_{};
    ZydisFormatter formatter_{};
};

}  // namespace ferlo::diff
