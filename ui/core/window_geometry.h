#pragma once
// The main window's geometry rules: how each control follows a resize of the window, and
// where a stored window place lands on the screens there are now.

#include <cstdint>
#include <optional>
#include <span>

#include "settings/window_settings.h"

namespace ferlo::core {

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// How a control follows one axis of the window: its place kept from the near edge (left or
// top), kept from the far edge, or its size grown by the window's growth.
enum class Follow : std::uint8_t { Near, Far, Grow };

struct Anchor {
    Follow horizontal = Follow::Near;
    Follow vertical = Follow::Near;
};

// A control's place in a window grown by the given pixels from the one `base` was laid out for.
Box Resized(Box base, Anchor anchor, int grownWidth, int grownHeight);

// A stored window place made to fit the screens: kept when its title bar (a strip of
// `titleHeight` pixels along its top) lies mostly on one screen, else moved onto the screen
// it overlaps most (the first screen when none); cut to that screen's size, never below
// `minimum`. Nothing when there is no screen.
std::optional<Box> FitToScreens(Box window, std::span<const Box> screens, Box minimum,
                                int titleHeight);

// The window's first place when none is stored: kFirstWindowPercent of `screen` (its work
// area), at most kFirstWindowLargest, never below `minimum`, centred on it.
inline constexpr int kFirstWindowPercent = 85;
inline constexpr Box kFirstWindowLargest{0, 0, 1600, 1000};
Box FirstWindowPlace(Box screen, Box minimum);

// The splitter's parts as kept in the settings: the list's width (0: it had none yet) and
// both panes' widths; nothing when none were kept or they are not three with both panes wide.
struct SplitterSizes {
    int list = 0;
    int pane1 = 0;
    int pane2 = 0;
};
std::optional<SplitterSizes> KeptSplitter(const WindowSettings& settings);

// The list of differences beside the panes shows once the window is kListShownAtPercent of
// its first width (dialog_templates.h) or wider.
bool DifferenceListShown(int width, int firstWidth);
// The list's width when it first shows with none stored: kListPercent of `room`, what the
// list and both panes share.
int DefaultListWidth(int room);

}  // namespace ferlo::core
