// The three-byte opcode map 0F 3A xx (every instruction with an immediate byte), row by row as
// in the manual's appendix, one table per mandatory-prefix column.

#include "engine/decoder/groups.h"

namespace ferlo::decoder {
namespace {

using enum Op;

// For the 66 rows whose source is a full vector operand. Entries that read less, such as roundss
// and roundsd, or that touch a general register or memory element, spell out their operands
// instead.
constexpr Entry Sse(const char* name) {
    // Only the encoded operands are listed, destination first and immediate last. Implicit ones
    // stay out: pcmpestri leaves its index in ECX and pcmpestrm its mask in XMM0, and neither
    // shows here.
    return I(name, Vx, Wx, Ib);
}
// no instruction without prefix: look in the column the prefixes select
constexpr Entry Pfx = X.mp();

// Indexed by REX.W, so the order is fixed: 66 0F 3A 16 takes slot 0, pextrd, and 66 REX.W 0F 3A 16
// takes slot 1, pextrq. The general register or memory operand is the destination.
constexpr Entry k660F3A16[2] = {I("pextrd", Ed, Vx, Ib), I("pextrq", Eq, Vx, Ib)};
// Same slot order as the extract pair, with the operands turned round: here the vector register is
// written and the general operand is read.
constexpr Entry k660F3A22[2] = {I("pinsrd", Vx, Ed, Ib), I("pinsrq", Vx, Eq, Ib)};

// clang-format off
constexpr Entry kNone[] = {
    // 00
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, I("palignr", Pq, Qq, Ib).mp(),
    // 10-B0
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // C0
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, I("sha1rnds4", Vx, Wx, Ib).mp().ext(), Pfx, Pfx, Pfx,
    // D0-F0
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
};

// 66 0F 3A xx
constexpr Entry k66[] = {
    // 00
    X, X, X, X, X, X, X, X,
    Sse("roundps"), Sse("roundpd"), I("roundss", Vx, Wd, Ib), I("roundsd", Vx, Wq, Ib),
    Sse("blendps"), Sse("blendpd"), Sse("pblendw"), Sse("palignr"),
    // 10
    X, X, X, X, I("pextrb", RdMb, Vx, Ib), I("pextrw", RdMw, Vx, Ib), Sel(Kind::ByRexW, k660F3A16), I("extractps", Ed, Vx, Ib),
    X, X, X, X, X, X, X, X,
    // 20
    I("pinsrb", Vx, RdMb, Ib), I("insertps", Vx, Wd, Ib), Sel(Kind::ByRexW, k660F3A22), X, X, X, X, X,
    X, X, X, X, X, X, X, X,
    // 30
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 40
    Sse("dpps"), Sse("dppd"), Sse("mpsadbw"), X, Sse("pclmulqdq").With(kPclmulAlias), X, X, X,
    X, X, X, X, X, X, X, X,
    // 50
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 60
    Sse("pcmpestrm"), Sse("pcmpestri"), Sse("pcmpistrm"), Sse("pcmpistri"), X, X, X, X,
    X, X, X, X, X, X, X, X,
    // 70-C0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // D0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, Sse("aeskeygenassist"),
    // E0-F0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
};
// clang-format on

constexpr Entry kEmpty[256] = {};

// The sizes come from the initializers, and a cell's position is its opcode, so one dropped or
// doubled cell would shift all later opcodes. The count catches that, but not two swapped cells or
// a loss made good by an extra. kEmpty states its size itself.
static_assert(std::size(kNone) == 256 && std::size(k66) == 256);

}  // namespace

// Columns go in prefix order: none, then 66, then two in which this map defines nothing. Swapping
// the first two would give palignr its MMX operands under 66.
constinit const OpcodeMap kMap0F3A = {{kNone, k66, kEmpty, kEmpty}};

}  // namespace ferlo::decoder
