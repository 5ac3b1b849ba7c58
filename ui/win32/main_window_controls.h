#pragma once
// What the main window's files share: the ids of its controls and the table the window is
// made from (main_window_layout.cpp), which also says how each control follows a resize.

#include <vector>

#include "ui/core/window_geometry.h"
#include "ui/win32/dialog_template.h"

namespace ferlo::win32 {

enum MainControlId : int {
    kFile1 = 1016,
    kFile2 = 1017,
    kBrowse1 = 1052,
    kBrowse2 = 1053,
    kCompare = 1056,
    kExport = 1057,
    kPane1 = 1009,
    kPane2 = 1010,
    kOptions = 1058,
    kProgress = 1011,
    kAbout = 1014,
    // The window's own controls beside the template's.
    kPrevious = 1060,
    kNext = 1061,
    kNote = 1062,
    kRecent = 1063,
    kList = 1064,
    kStrip = 1065,
    kSummary = 1066,
};

// A control of the main window and how it follows a resize.
struct PlacedControl {
    ControlRow row;
    core::Anchor anchor;
};

// The template's controls, then the window's own; the panes, the list and the strip (anchored
// to grow both ways) are placed by the splitter.
const std::vector<PlacedControl>& MainControls();

}  // namespace ferlo::win32
