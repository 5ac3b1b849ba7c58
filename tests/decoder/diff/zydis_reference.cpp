/*
 * Wraps a Zydis decoder and an Intel-syntax formatter that are set up once, in the constructor,
 * and then used by const methods. Decode yields the status, the instruction and the decoder
 * context, and Operands needs that same result to go on from. Text takes raw bytes instead and
 * decodes them from the start.
 */
#include "tests/decoder/diff/zydis_reference.h"

#include <cctype>

namespace ferlo::diff {

ZydisReference::ZydisReference(bool is64, InstructionSet set) {
    if (is64) {
        ZydisDecoderInit(&decoder_, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
    } else {
        ZydisDecoderInit(&decoder_, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
    }
    // These extensions reinterpret encodings that the base set reads otherwise (hint nops,
    // F3 0F BC/BD, F3 0F 09, 0F 1C): without them Zydis decodes the older meaning. MPX (0F 1A,
    // 0F 1B) is in neither of our sets.
    for (const ZydisDecoderMode mode :
         {ZYDIS_DECODER_MODE_CET, ZYDIS_DECODER_MODE_LZCNT, ZYDIS_DECODER_MODE_TZCNT,
          ZYDIS_DECODER_MODE_WBNOINVD, ZYDIS_DECODER_MODE_CLDEMOTE}) {
        // Written for both sets, since Zydis has these modes on by default and the base set needs
        // them turned off.
        ZydisDecoderEnableMode(&decoder_, mode, set == InstructionSet::Extended);
    }
    ZydisDecoderEnableMode(&decoder_, ZYDIS_DECODER_MODE_MPX, ZYAN_FALSE);
    ZydisFormatterInit(&formatter_, ZYDIS_FORMATTER_STYLE_INTEL);
}

ReferenceResult ZydisReference::Decode(const std::uint8_t* bytes, std::size_t size) const {
    ReferenceResult result;
    // A failure is kept in the status and not reported otherwise, so callers test Valid() before
    // they use the instruction.
    result.status =
        ZydisDecoderDecodeInstruction(&decoder_, &result.context, bytes, size, &result.instruction);
    return result;
}

bool ZydisReference::Operands(const ReferenceResult& result,
                              ZydisDecodedOperand (&operands)[ZYDIS_MAX_OPERAND_COUNT]) const {
    return ZYAN_SUCCESS(ZydisDecoderDecodeOperands(&decoder_, &result.context, &result.instruction,
                                                   operands, ZYDIS_MAX_OPERAND_COUNT));
}

std::string ZydisReference::Mnemonic(const ZydisDecodedInstruction& instruction) {
    std::string name = ZydisMnemonicGetString(instruction.mnemonic);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string ZydisReference::Text(const std::uint8_t* bytes, std::size_t size,
                                 std::uint64_t address) const {
    ZydisDecodedInstruction instruction;
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
    const ZyanStatus status =
        ZydisDecoderDecodeFull(&decoder_, bytes, size, &instruction, operands);
    if (!ZYAN_SUCCESS(status)) return "(invalid)";
    char buffer[256];
    ZydisFormatterFormatInstruction(&formatter_, &instruction, operands,
                                    instruction.operand_count_visible, buffer, sizeof buffer,
                                    address, nullptr);
    return buffer;
}

}  // namespace ferlo::diff
