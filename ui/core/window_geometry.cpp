/*
 * Works out window and control places as plain arithmetic on boxes, with no toolkit calls. Resized
 * moves or stretches a control on each axis by itself, FitToScreens and FirstWindowPlace choose
 * where the window goes, and the rest decide the widths and showing of the list. Limits are
 * applied in one order throughout: the upper first, then the minimum, so the minimum wins where
 * they conflict.
 */
#include "ui/core/window_geometry.h"

#include <algorithm>
#include <vector>

#include "ui/core/dialog_templates.h"

namespace ferlo::core {

namespace {

void Follow1D(Follow follow, int& position, int& size, int grown) {
    switch (follow) {
        case Follow::Near:
            break;
        case Follow::Far:
            position += grown;
            break;
        case Follow::Grow:
            size += grown;
            break;
    }
}

long long Overlap(const Box& a, const Box& b) {
    const long long width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    // Both sides are tested, since boxes apart on both axes would give two negative lengths and a
    // positive product.
    return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

Box Resized(Box base, Anchor anchor, int grownWidth, int grownHeight) {
    Follow1D(anchor.horizontal, base.x, base.width, grownWidth);
    Follow1D(anchor.vertical, base.y, base.height, grownHeight);
    return base;
}

std::optional<Box> FitToScreens(Box window, std::span<const Box> screens, Box minimum,
                                int titleHeight) {
    if (screens.empty()) return std::nullopt;
    window.width = std::max(window.width, minimum.width);
    window.height = std::max(window.height, minimum.height);
    // At least one pixel high: a strip without area could never pass the test for lying mostly on
    // a screen.
    const Box title{window.x, window.y, window.width, std::max(1, titleHeight)};
    const long long titleArea = static_cast<long long>(title.width) * title.height;
    const Box* best = &screens.front();
    long long bestOverlap = -1;
    for (const Box& screen : screens) {
        // More than half is needed. A 1000 by 30 title has an area of 30000; with 600 pixels of
        // its width on a screen, 18000 * 2 exceeds it and the window stays put.
        if (Overlap(title, screen) * 2 > titleArea) return window;  // mostly on this screen
        const long long overlap = Overlap(window, screen);
        // Starting from -1, the first screen is taken even at overlap 0, and a tie keeps the
        // earlier one.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = &screen;
        }
    }
    const Box& screen = *best;
    window.width = std::max(std::min(window.width, screen.width), minimum.width);
    window.height = std::max(std::min(window.height, screen.height), minimum.height);
    // The max keeps the upper bound from falling below the lower, which clamp does not allow; a
    // window wider than the screen starts at its left edge. On a screen from 0 to 1920, a window
    // 800 wide at 1500 moves to 1120.
    window.x = std::clamp(window.x, screen.x, screen.x + std::max(0, screen.width - window.width));
    window.y =
        std::clamp(window.y, screen.y, screen.y + std::max(0, screen.height - window.height));
    return window;
}

// On a 1920 by 1080 screen at 0, 0 with a smaller minimum: 85 percent is 1632 by 918, the width is
// cut to 1600, and the window lands at 160, 81.
Box FirstWindowPlace(Box screen, Box minimum) {
    const auto side = [](int room, int largest, int least) {
        return std::max(std::min(room * kFirstWindowPercent / 100, largest), least);
    };
    Box window;
    window.width = side(screen.width, kFirstWindowLargest.width, minimum.width);
    window.height = side(screen.height, kFirstWindowLargest.height, minimum.height);
    window.x = screen.x + std::max(0, (screen.width - window.width) / 2);
    window.y = screen.y + std::max(0, (screen.height - window.height) / 2);
    return window;
}

std::optional<SplitterSizes> KeptSplitter(const WindowSettings& settings) {
    const std::vector<int>& sizes = settings.splitter;
    if (sizes.size() != 3 || sizes[1] <= 0 || sizes[2] <= 0) return std::nullopt;
    // A negative list width counts as 0, while a pane without width rejects the whole record.
    return SplitterSizes{std::max(0, sizes[0]), sizes[1], sizes[2]};
}

bool DifferenceListShown(int width, int firstWidth) {
    // Multiplied out in 64 bits, so that no division rounds the limit and large widths do not
    // overflow.
    return static_cast<long long>(width) * 100 >=
           static_cast<long long>(firstWidth) * kListShownAtPercent;
}

int DefaultListWidth(int room) {
    return room * kListPercent / 100;
}

}  // namespace ferlo::core
