#pragma once
// Dialog templates as tables in dialog units, turned into in-memory DLGTEMPLATEEX records,
// so that the dialog manager itself converts the units with the dialog font, creates the
// controls in table order (which is also the tab order) and scales them on a DPI change.

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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
};

// Extra style bits of one row beside those of its kind.
inline constexpr DWORD kGroupStart = WS_GROUP;
inline constexpr DWORD kTabStop = WS_TABSTOP;

struct ControlRow {
    int id;  // 0: nobody addresses it (shown as -1, as resource compilers do)
    ControlKind kind;
    const char* text;  // UTF-8
    short x, y, width, height;
    DWORD extraStyle = 0;
};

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
std::vector<DWORD> BuildTemplate(const DialogSpec& spec, const DialogFont& font);

// The window classes of the two owner-drawn kinds, registered by their views.
inline constexpr wchar_t kPaneClass[] = L"FerloResultPane";
inline constexpr wchar_t kStripClass[] = L"FerloOverviewStrip";

// A rectangle in dialog units of `dialog`, in its client pixels.
RECT DialogRect(HWND dialog, short x, short y, short width, short height);

}  // namespace ferlo::win32
