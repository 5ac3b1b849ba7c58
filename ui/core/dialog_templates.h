#pragma once
// The windows' layouts as templates in dialog units (x * baseX / 4, y * baseY / 8 of the
// dialog font): controls in template order, which is also the tab order, each with its id,
// kind, text and place; for the main window also how each control follows a resize and the
// window's own controls beside the template. Both views build their windows from these.

#include <array>
#include <cstdint>

#include "ui/core/texts.h"
#include "ui/core/window_geometry.h"

namespace ferlo::core {

enum class ControlKind : std::uint8_t {
    GroupBox,
    Label,
    PushButton,
    DefaultButton,
    ReadOnlyEdit,
    ResultPane,
    ProgressBar,
    ListView,
    RadioButton,
    CheckBox,
};

// One control of a dialog template; id 0 for controls nobody addresses.
struct ControlSpec {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8
    int x, y, width, height;
};

// A browse button's tip shows after this delay and stays ten times as long.
inline constexpr int kToolTipDelayMs = 150;

// The main window: 342 x 233 units at first, and never smaller.
inline constexpr int kMainWidth = 342;
inline constexpr int kMainHeight = 233;
inline constexpr std::array<ControlSpec, 14> kMainTemplate{{
    {0, ControlKind::GroupBox, "Select File:", 7, 2, 328, 40},
    {0, ControlKind::Label, "File 1:", 13, 14, 20, 8},
    {0, ControlKind::Label, "File 2:", 13, 25, 20, 8},
    {1016, ControlKind::ReadOnlyEdit, "", 38, 12, 270, 12},
    {1017, ControlKind::ReadOnlyEdit, "", 38, 25, 270, 12},
    {1052, ControlKind::PushButton, "...", 312, 12, 18, 12},
    {1053, ControlKind::PushButton, "...", 312, 25, 18, 12},
    {1056, ControlKind::PushButton, text::kCompare.data(), 213, 215, 49, 14},
    {1057, ControlKind::PushButton, "Export", 265, 215, 49, 14},
    {1009, ControlKind::ResultPane, "", 7, 43, 163, 167},
    {1010, ControlKind::ResultPane, "", 172, 43, 163, 167},
    {1058, ControlKind::PushButton, "Options", 161, 215, 49, 14},
    {1011, ControlKind::ProgressBar, "", 7, 217, 149, 9},
    {1014, ControlKind::PushButton, "?", 317, 215, 15, 15},
}};

// How each control of the template follows a resize: the paths grow in width, the buttons
// keep their places from the right and the bottom. The panes sit in the splitter instead.
inline constexpr std::array<Anchor, kMainTemplate.size()> kMainAnchors{{
    {Follow::Grow, Follow::Near},
    {Follow::Near, Follow::Near},
    {Follow::Near, Follow::Near},
    {Follow::Grow, Follow::Near},
    {Follow::Grow, Follow::Near},
    {Follow::Far, Follow::Near},
    {Follow::Far, Follow::Near},
    {Follow::Far, Follow::Far},
    {Follow::Far, Follow::Far},
    {Follow::Grow, Follow::Grow},
    {Follow::Grow, Follow::Grow},
    {Follow::Far, Follow::Far},
    {Follow::Near, Follow::Far},
    {Follow::Far, Follow::Far},
}};

// The main window's own controls, in dialog units, and how they follow a resize: the two
// panes side by side in a splitter (half and half, the list of differences before them), the
// Recent button on the group box's top edge, the arrow buttons and the note in the
// bottom-left slot, which the progress bar takes while a comparison runs.
// The summary bar above the panes, which take the rest of the group box.
inline constexpr Box kSummaryUnits{7, 43, 328, 10};
inline constexpr Anchor kSummaryAnchor{Follow::Grow, Follow::Near};
inline constexpr Box kSplitterUnits{7, 54, 328, 156};
inline constexpr Anchor kSplitterAnchor{Follow::Grow, Follow::Grow};
inline constexpr int kSplitterHandleUnits = 2;
inline constexpr Box kRecentUnits{290, 0, 40, 11};
inline constexpr Anchor kRecentAnchor{Follow::Far, Follow::Near};
inline constexpr Box kPreviousUnits{7, 215, 16, 14};
inline constexpr Box kNextUnits{25, 215, 16, 14};
inline constexpr Anchor kArrowAnchor{Follow::Near, Follow::Far};
inline constexpr Box kNoteUnits{45, 217, 111, 10};
inline constexpr Anchor kNoteAnchor{Follow::Grow, Follow::Far};
// The overview strip beside the right pane's scroll bar.
inline constexpr int kStripUnits = 4;
// The list of differences shows once the window is this much wider than at first, and then
// takes this share of the splitter when it has no stored width.
inline constexpr int kListShownAtPercent = 140;
inline constexpr int kListPercent = 22;

// The Options dialog. The third method, Aligned mode, adds a row to the method group; what
// lies below it moves down by that row. "Check For Updates" carries the cancel command's id.
inline constexpr int kOptionsWidth = 128;
inline constexpr int kOptionsHeight = 139;
inline constexpr std::array<ControlSpec, 10> kOptionsTemplate{{
    {1, ControlKind::DefaultButton, "OK", 82, 118, 39, 14},
    {1000, ControlKind::RadioButton, "All Sections", 17, 19, 51, 10},
    {1001, ControlKind::RadioButton, "Single Section", 17, 31, 61, 10},
    {0, ControlKind::GroupBox, "Compare Range", 7, 7, 114, 38},
    {1009, ControlKind::RadioButton, "Hard mode", 17, 62, 51, 10},
    {1008, ControlKind::RadioButton, "Normal mode", 17, 74, 57, 10},
    {1010, ControlKind::RadioButton, "Aligned mode", 17, 86, 60, 10},
    {0, ControlKind::GroupBox, "Compare Method", 7, 51, 114, 50},
    {2, ControlKind::PushButton, "Check For Updates", 7, 118, 74, 14},
    {1012, ControlKind::CheckBox, "Check for updates automatically", 7, 106, 117, 10},
}};
// The radio groups' buttons by id, in their positions' order (OptionStates).
inline constexpr std::array<int, 2> kRangeButtons{1000, 1001};
inline constexpr std::array<int, 3> kMethodButtons{1009, 1008, 1010};
inline constexpr int kAutoCheckBox = 1012;

// The section dialog.
inline constexpr int kSectionsWidth = 310;
inline constexpr int kSectionsHeight = 174;
inline constexpr std::array<ControlSpec, 4> kSectionsTemplate{{
    {1, ControlKind::DefaultButton, "OK", 253, 153, 50, 14},
    {1005, ControlKind::ListView, "", 7, 7, 296, 70},
    {1006, ControlKind::ListView, "", 7, 79, 296, 70},
    {0, ControlKind::Label, text::kSectionsHint.data(), 7, 158, 229, 9},
}};

}  // namespace ferlo::core
