// The Windows pane has no alpha blending of its own: it lays the line kinds' tints over the
// pane's background with core::BlendOver.
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/core/line_colours.h"

namespace {

using ferlo::core::BlendOver;
using ferlo::core::Tint;

TEST(LineTint, BlendOverMixesEachChannelByTheTintsAlpha) {
    struct Case {
        Tint tint;
        std::uint32_t background;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {{10, 20, 30, 0}, 0xFFFFFF, 0xFFFFFF},    // no tint: the background
        {{10, 20, 30, 255}, 0xFFFFFF, 0x0A141E},  // opaque: the tint
        {{255, 0, 0, 128}, 0x000000, 0x800000},   // half red over black, rounded
        {{0, 0, 255, 128}, 0xFFFFFF, 0x7F7FFF},   // half blue over white, each channel alone
    };
    for (const Case& one : cases) {
        EXPECT_EQ(BlendOver(one.tint, one.background), one.expected)
            << std::hex << one.background << " alpha " << int{one.tint.alpha};
    }
}

TEST(LineTint, DifferingOperandsAreTintedMoreStronglyThanTheirLine) {
    using ferlo::core::LineKind;
    for (const LineKind kind : {LineKind::Changed, LineKind::Inserted, LineKind::Deleted}) {
        EXPECT_GT(ferlo::core::OperandTint(kind).alpha, ferlo::core::LineTint(kind).alpha);
    }
    EXPECT_EQ(ferlo::core::LineTint(LineKind::HunkEnd).alpha, 0) << "arrow rows stay plain";
}

}  // namespace
