#pragma once
// Dialog templates in dialog units (the windows' own from ui/core/dialog_templates.h, and the
// few controls only this view has) turned into in-memory DLGTEMPLATEEX records, so that the
// dialog manager itself converts the units with the dialog font, creates the controls in
// table order (which is also the tab order) and scales them on a DPI change.

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ui/core/dialog_templates.h"

namespace ferlo::win32 {

enum class ControlKind : std::uint8_t {
    GroupBox,
    Label,
    PushButton,
    DefaultButton,
    ReadOnlyEdit,
    Edit,
    ResultPane,
    OverviewStrip,
    ProgressBar,
    ListView,
    VirtualList,
    RadioButton,
    CheckBox,
    Icon,
    Link,  // SysLink: text with <a id="..."> parts that report a click
};

// A radio button after a control of another kind starts a group of its own, and so does a
// label: the arrow keys move within a group.
struct ControlRow {
    int id;  // 0: nobody addresses it (shown as -1, as resource compilers do)
    ControlKind kind;
    const char* text;  // UTF-8
    short x, y, width, height;
};

// The row of one control of a shared template.
ControlRow RowOf(const core::ControlSpec& control);
ControlRow RowOf(int id, ControlKind kind, const char* text, const core::Box& units);
// The rows of a whole shared template.
std::vector<ControlRow> RowsOf(std::span<const core::ControlSpec> specs);

struct DialogSpec {
    const char* caption;  // UTF-8
    short width, height;
    bool resizable = false;
    std::span<const ControlRow> controls;
};

// The system's message font (its face and point size), which the templates name.
struct DialogFont {
    std::wstring face;
    WORD points = 9;
};
DialogFont SystemDialogFont();

// The template's bytes, DWORD-aligned.
std::vector<DWORD> BuildTemplate(const DialogSpec& dialog, const DialogFont& font);

// The window classes of the two owner-drawn kinds, registered by their views.
inline constexpr wchar_t kPaneClass[] = L"FerloResultPane";
inline constexpr wchar_t kStripClass[] = L"FerloOverviewStrip";

// A rectangle in dialog units of `dialog`, in its client pixels.
RECT DialogRect(HWND dialog, int x, int y, int width, int height);

}  // namespace ferlo::win32
