#include "ui/line_colours.h"

#include <array>

namespace ferlo {

namespace {

struct KindTint {
    core::LineKind kind;
    QRgb rgb;
    int lineAlpha;  // of 255
};

// Hues far apart (amber, green, red, blue), light enough to stay behind black text and dark
// enough to stay behind white text at these alphas.
constexpr std::array<KindTint, 7> kTints{{
    {core::LineKind::Changed, qRgb(230, 160, 20), 60},
    {core::LineKind::Inserted, qRgb(40, 170, 60), 60},
    {core::LineKind::Deleted, qRgb(220, 50, 50), 60},
    {core::LineKind::Moved, qRgb(60, 110, 230), 60},
    {core::LineKind::Filler, qRgb(128, 128, 128), 40},
    {core::LineKind::HunkHeader, qRgb(128, 128, 128), 70},
    {core::LineKind::HunkEnd, qRgb(128, 128, 128), 0},
}};

const KindTint* Find(core::LineKind kind) {
    for (const KindTint& tint : kTints) {
        if (tint.kind == kind) return &tint;
    }
    return nullptr;
}

}  // namespace

QColor LineTint(core::LineKind kind) {
    const KindTint* tint = Find(kind);
    if (tint == nullptr) return QColor(0, 0, 0, 0);
    QColor colour(tint->rgb);
    colour.setAlpha(tint->lineAlpha);
    return colour;
}

QColor OperandTint(core::LineKind kind) {
    QColor colour = LineTint(kind);
    colour.setAlpha(std::min(255, colour.alpha() * 5 / 2));
    return colour;
}

}  // namespace ferlo
