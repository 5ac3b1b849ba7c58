/*
 * Turns the kinds of lines and rows into the translucent colours the views paint. The line tints
 * come from one table, and the operand and mark tints are derived from them by changing the alpha,
 * so a hue edited in the table changes in all three. The caret and match tints are constants of
 * their own, and BlendOver flattens a tint onto an opaque background.
 */
#include "ui/core/line_colours.h"

#include <algorithm>
#include <array>

namespace ferlo::core {

namespace {

struct KindTint {
    LineKind kind;
    Tint tint;
};

// Hues far apart (amber, green, red, blue), light enough to stay behind black text and dark
// enough to stay behind white text at these alphas.
constexpr std::array<KindTint, 7> kTints{{
    {LineKind::Changed, {230, 160, 20, 60}},
    {LineKind::Inserted, {40, 170, 60, 60}},
    {LineKind::Deleted, {220, 50, 50, 60}},
    {LineKind::Moved, {60, 110, 230, 60}},
    {LineKind::Filler, {128, 128, 128, 40}},
    {LineKind::HunkHeader, {128, 128, 128, 70}},
    {LineKind::HunkEnd, {128, 128, 128, 0}},
}};

}  // namespace

Tint LineTint(LineKind kind) {
    for (const KindTint& entry : kTints) {
        if (entry.kind == kind) return entry.tint;
    }
    // A kind without an entry gets alpha 0 and is shown plain.
    return {};
}

Tint OperandTint(LineKind kind) {
    Tint tint = LineTint(kind);
    // 60 becomes 150 and 0 stays 0; from 103 up the product passes 255, and the cap keeps the cast
    // from wrapping.
    tint.alpha = static_cast<std::uint8_t>(std::min(255, tint.alpha * 5 / 2));
    return tint;
}

Tint MarkTint(RowKind kind) {
    const LineKind right = SideKindOf(kind, Side::Right);
    Tint tint = LineTint(right == LineKind::Filler ? LineKind::Deleted : right);
    tint.alpha = 255;
    return tint;
}

Tint CaretBand(bool focused) {
    return {0x33, 0x88, 0xEE, static_cast<std::uint8_t>(focused ? 80 : 45)};
}

Tint CaretFrame(bool focused) {
    return {0x33, 0x88, 0xEE, static_cast<std::uint8_t>(focused ? 255 : 150)};
}

Tint MatchTint() {
    return {0xFF, 0xC8, 0x00, 200};
}

std::uint32_t BlendOver(Tint tint, std::uint32_t background) {
    const auto mix = [&tint](std::uint32_t under, std::uint8_t over) {
        // Adding 127 rounds to the nearest: red 230 at alpha 60 over 255 gives (13800 + 49725 +
        // 127) / 255 = 249.
        return (over * tint.alpha + under * (255u - tint.alpha) + 127u) / 255u;
    };
    return mix((background >> 16) & 0xff, tint.red) << 16 |
           mix((background >> 8) & 0xff, tint.green) << 8 | mix(background & 0xff, tint.blue);
}

}  // namespace ferlo::core
