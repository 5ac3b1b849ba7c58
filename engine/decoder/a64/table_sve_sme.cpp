// The SVE and SME encoding spaces, measured only: every word of them is one item, "sve" or
// "sme" with the word, so that listings step over them as instructions of their own.

#include "engine/decoder/a64/encoding.h"

namespace ferlo::a64::detail {
namespace {

using enum Op;

constexpr Encoding kRows[] = {
    {"op0:3 0010 op1:25", "sve", {Word}, Guard::None, Flow::Next, Kind::Sve},
    {"1 op0:2 0000 op1:25", "sme", {Word}, Guard::None, Flow::Next, Kind::Sme},
};

}  // namespace

Table SveSmeTable() {
    return {kRows, std::size(kRows)};
}

}  // namespace ferlo::a64::detail
