// The IL decoder: operands of every shape, the FE prefix, switch tables, and code that ends
// inside an instruction.

#include "engine/decoder/il/il_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferlo::decoder::il {
namespace {

// Decodes short hand-written byte sequences and checks the instruction that comes back, or that
// none does. Decode handles one instruction at a given offset, and its length counts the FE
// prefix, the opcode and the operand. IntegerConstant and SwitchTarget then work on that result,
// the latter with the code bytes as well.
TEST(IlDecoder, OperandsOfEveryShape) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* mnemonic;
        Operand operand;
        std::int64_t value;
        std::uint32_t length;
    };
    // Operands are little-endian and signed kinds keep their sign: F9 is -7, and 02 01 after FE 0C
    // is 0x102. ldc.i4.5 has its constant in the opcode, so its value is 0.
    const Case cases[] = {
        {{0x00}, "nop", Operand::None, 0, 1},
        {{0x1B}, "ldc.i4.5", Operand::None, 0, 1},
        {{0x1F, 0xF9}, "ldc.i4.s", Operand::Int8, -7, 2},
        {{0x20, 0x78, 0x56, 0x34, 0x12}, "ldc.i4", Operand::Int32, 0x12345678, 5},
        {{0x21, 1, 0, 0, 0, 0, 0, 0, 0x80}, "ldc.i8", Operand::Int64, INT64_MIN + 1, 9},
        {{0x11, 0x05}, "ldloc.s", Operand::UInt8, 5, 2},
        {{0x28, 0x01, 0x00, 0x00, 0x06}, "call", Operand::Token, 0x06000001, 5},
        {{0x72, 0x01, 0x00, 0x00, 0x70}, "ldstr", Operand::String, 0x70000001, 5},
        {{0x2B, 0xFE}, "br.s", Operand::Branch8, -2, 2},
        {{0xFE, 0x01}, "ceq", Operand::None, 0, 2},
        {{0xFE, 0x0C, 0x02, 0x01}, "ldloc", Operand::UInt16, 0x102, 4},
        {{0xFE, 0x16, 0x02, 0x00, 0x00, 0x1B}, "constrained.", Operand::Token, 0x1B000002, 6},
        {{0xFE, 0x1E}, "readonly.", Operand::None, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mnemonic);
        const std::optional<Instruction> in = Decode(c.bytes, 0);
        ASSERT_TRUE(in);
        EXPECT_EQ(in->mnemonic, c.mnemonic);
        EXPECT_EQ(in->operand, c.operand);
        EXPECT_EQ(in->value, c.value);
        EXPECT_EQ(in->length, c.length);
    }
    // A branch counts from the end of its instruction: 0 + 2 - 2 = 0, a jump to itself.
    EXPECT_EQ(Decode(std::vector<std::uint8_t>{0x2B, 0xFE}, 0)->target, 0u);
    EXPECT_EQ(IntegerConstant(*Decode(std::vector<std::uint8_t>{0x15}, 0)), -1);
    EXPECT_EQ(IntegerConstant(*Decode(std::vector<std::uint8_t>{0x1B}, 0)), 5);
}

TEST(IlDecoder, SwitchTablesAndTheirTargets) {
    // One opcode byte, four of count and two entries of four make 13. Entries count from there: 13
    // + 1 = 14 and 13 - 1 = 12.
    const std::vector<std::uint8_t> code{0x45, 2, 0,    0,    0,    1,    0,
                                         0,    0, 0xFF, 0xFF, 0xFF, 0xFF, 0x2A};
    const std::optional<Instruction> sw = Decode(code, 0);
    ASSERT_TRUE(sw);
    EXPECT_EQ(sw->count, 2u);
    EXPECT_EQ(sw->length, 13u);
    EXPECT_EQ(SwitchTarget(code, *sw, 0), 14u);
    EXPECT_EQ(SwitchTarget(code, *sw, 1), 12u);
}

TEST(IlDecoder, UnknownOpcodesAndCutOperandsDecodeToNothing) {
    // In the last case 5 + 4 * 0x7FFFFFFF would wrap to 1 in 32 bits and seem to fit the nine
    // bytes.
    const std::vector<std::vector<std::uint8_t>> cases = {
        {0x24},
        {0xA6},
        {0xFE},
        {0xFE, 0x08},
        {0xFE, 0x40},
        {0x20, 1, 2},
        {0x45, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0},  // a switch larger than the code
    };
    for (const auto& bytes : cases) EXPECT_FALSE(Decode(bytes, 0));
    // At the end of the code there is no byte left to decode.
    EXPECT_FALSE(Decode(std::vector<std::uint8_t>{0x00}, 1));
}

}  // namespace
}  // namespace ferlo::decoder::il
