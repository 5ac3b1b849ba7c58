// Operands of the FP and Advanced SIMD instructions.

#include "engine/decoder/a64/operands_vector.h"

namespace ferlo::a64::detail {

Built BuildVectorOperand(Op op, std::uint32_t word, std::uint64_t address, Operand& out) {
    using enum Op;
    (void)address;
    const std::uint32_t t = Bits(word, 0, 5);
    const std::uint32_t t2 = Bits(word, 10, 5);
    auto scalar = [&out](RegisterClass cls, std::uint32_t number) {
        out.kind = OperandKind::Register;
        out.regClass = cls;
        out.reg = static_cast<std::uint8_t>(number);
        return Built::Ok;
    };
    switch (op) {
        case Bt:
            return scalar(RegisterClass::B, t);
        case Ht:
            return scalar(RegisterClass::H, t);
        case St:
            return scalar(RegisterClass::S, t);
        case Dt:
            return scalar(RegisterClass::D, t);
        case Qt:
            return scalar(RegisterClass::Q, t);
        case St2:
            return scalar(RegisterClass::S, t2);
        case Dt2:
            return scalar(RegisterClass::D, t2);
        case Qt2:
            return scalar(RegisterClass::Q, t2);
        default:
            return Built::Fail;
    }
}

}  // namespace ferlo::a64::detail
