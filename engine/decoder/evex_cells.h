#pragma once
// The cells the EVEX map files are written with: the element type gives W, the broadcast's
// element size and the operands of the common forms.

#include "engine/decoder/vector_map.h"
#include "engine/decoder/vector_operands.h"

namespace ferlo::decoder::evex {

using namespace vector_operands;

// Packed single and double precision, broadcast of one element: name Vx, Hx, Wx, or the
// operands given.
constexpr Entry Ps(const char* name) {
    return I(name, Vx, Hx, Wx).b32();
}
constexpr Entry Ps(const char* name, Op a, Op b, Op c = Op::None, Op d = Op::None) {
    return I(name, a, b, c, d).b32();
}
constexpr Entry Pd(const char* name) {
    return I(name, Vx, Hx, Wx).b64();
}
constexpr Entry Pd(const char* name, Op a, Op b, Op c = Op::None, Op d = Op::None) {
    return I(name, a, b, c, d).b64();
}
// Scalars: an xmm register or memory of the element, any vector length: name Vdq, Hdq, W, or
// the operands given.
constexpr Entry Ss(const char* name) {
    return I(name, Vdq, Hdq, Wd).lig();
}
constexpr Entry Sd(const char* name) {
    return I(name, Vdq, Hdq, Wq).lig();
}
constexpr Entry S(const char* name, Op a, Op b, Op c = Op::None, Op d = Op::None) {
    return I(name, a, b, c, d).lig();
}
// A packed operation by element size: the single / dword form with W0, the double / qword form
// with W1.
constexpr WCell PsPd(const char* single, const char* dual) {
    return ByW(Ps(single), Pd(dual));
}
// Byte and word elements, and what broadcasts nothing: name Vx, Hx, Wx, or the operands
// given; W ignored, or naming the element size.
constexpr Entry P(const char* name) {
    return I(name, Vx, Hx, Wx);
}
constexpr Entry P(const char* name, Op a, Op b, Op c = Op::None, Op d = Op::None) {
    return I(name, a, b, c, d);
}
constexpr WCell Pb(const char* name) {
    return Wig(P(name));
}
// A cell with the same rule added to both W forms.
constexpr WCell Er(WCell cell) {
    return {cell.w0.er(), cell.w1.er()};
}
constexpr WCell Sae(WCell cell) {
    return {cell.w0.sae(), cell.w1.sae()};
}

}  // namespace ferlo::decoder::evex
