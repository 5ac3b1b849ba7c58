#include "ui/win32/dialog_template.h"

#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <commctrl.h>

#include <array>

#include "ui/win32/wide_text.h"

namespace ferlo::win32 {

namespace {

struct KindStyle {
    ControlKind kind;
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

constexpr std::array<KindStyle, 15> kKindStyles{{
    {ControlKind::GroupBox, L"BUTTON", kChild | BS_GROUPBOX | WS_CLIPSIBLINGS, 0},
    {ControlKind::Label, L"STATIC", kChild | SS_LEFT | SS_NOPREFIX, 0},
    {ControlKind::PushButton, L"BUTTON", kChild | BS_PUSHBUTTON | WS_TABSTOP, 0},
    {ControlKind::DefaultButton, L"BUTTON", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
    {ControlKind::ReadOnlyEdit, L"EDIT", kChild | ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP,
     WS_EX_CLIENTEDGE},
    {ControlKind::Edit, L"EDIT", kChild | ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 0},
    {ControlKind::ResultPane, kPaneClass, kChild | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL,
     WS_EX_CLIENTEDGE},
    {ControlKind::OverviewStrip, kStripClass, kChild, 0},
    {ControlKind::ProgressBar, PROGRESS_CLASSW, WS_CHILD, 0},
    {ControlKind::ListView, WC_LISTVIEWW,
     kChild | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_ALIGNLEFT | WS_BORDER |
         WS_TABSTOP,
     0},
    {ControlKind::VirtualList, WC_LISTVIEWW,
     kChild | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS |
         WS_TABSTOP,
     WS_EX_CLIENTEDGE},
    {ControlKind::RadioButton, L"BUTTON", kChild | BS_AUTORADIOBUTTON, 0},
    {ControlKind::CheckBox, L"BUTTON", kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0},
    {ControlKind::Icon, L"STATIC", kChild | SS_ICON, 0},
    {ControlKind::Link, WC_LINK, kChild | WS_TABSTOP, 0},
}};

struct SharedKind {
    core::ControlKind shared;
    ControlKind own;
};

constexpr std::array<SharedKind, 10> kSharedKinds{{
    {core::ControlKind::GroupBox, ControlKind::GroupBox},
    {core::ControlKind::Label, ControlKind::Label},
    {core::ControlKind::PushButton, ControlKind::PushButton},
    {core::ControlKind::DefaultButton, ControlKind::DefaultButton},
    {core::ControlKind::ReadOnlyEdit, ControlKind::ReadOnlyEdit},
    {core::ControlKind::ResultPane, ControlKind::ResultPane},
    {core::ControlKind::ProgressBar, ControlKind::ProgressBar},
    {core::ControlKind::ListView, ControlKind::ListView},
    {core::ControlKind::RadioButton, ControlKind::RadioButton},
    {core::ControlKind::CheckBox, ControlKind::CheckBox},
}};

const KindStyle& StyleOf(ControlKind kind) {
    for (const KindStyle& entry : kKindStyles) {
        if (entry.kind == kind) return entry;
    }
    return kKindStyles[0];
}

class TemplateWriter {
  public:
    void Word(WORD value) { m_words.push_back(value); }
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text(std::wstring_view text) {
        for (const wchar_t unit : text) Word(static_cast<WORD>(unit));
        Word(0);
    }
    void AlignDword() {
        if (m_words.size() % 2 != 0) Word(0);
    }
    std::vector<DWORD> Take() {
        AlignDword();
        std::vector<DWORD> bytes(m_words.size() / 2);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = MAKELONG(m_words[2 * i], m_words[2 * i + 1]);
        }
        return bytes;
    }

  private:
    std::vector<WORD> m_words;
};

}  // namespace

ControlRow RowOf(const core::ControlSpec& control) {
    ControlKind kind = ControlKind::Label;
    for (const SharedKind& entry : kSharedKinds) {
        if (entry.shared == control.kind) kind = entry.own;
    }
    return RowOf(control.id, kind, control.text,
                 {control.x, control.y, control.width, control.height});
}

ControlRow RowOf(int id, ControlKind kind, const char* text, const core::Box& units) {
    return {id,
            kind,
            text,
            static_cast<short>(units.x),
            static_cast<short>(units.y),
            static_cast<short>(units.width),
            static_cast<short>(units.height)};
}

std::vector<ControlRow> RowsOf(std::span<const core::ControlSpec> specs) {
    std::vector<ControlRow> rows;
    for (const core::ControlSpec& control : specs) rows.push_back(RowOf(control));
    return rows;
}

DialogFont SystemDialogFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return {L"MS Shell Dlg", 8};
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const LONG height = metrics.lfMessageFont.lfHeight;
    const int points = MulDiv(height < 0 ? -height : height, 72, dpi > 0 ? dpi : 96);
    return {metrics.lfMessageFont.lfFaceName, static_cast<WORD>(points > 0 ? points : 9)};
}

std::vector<DWORD> BuildTemplate(const DialogSpec& dialog, const DialogFont& font) {
    DWORD style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    if (dialog.resizable) {
        // The main window: in the middle of the screen until it has a place of its own.
        style =
            (style & ~DS_MODALFRAME) | DS_CENTER | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX;
    }
    TemplateWriter out;
    out.Word(1);       // version of the extended template
    out.Word(0xFFFF);  // its signature
    out.Dword(0);      // help id
    out.Dword(dialog.resizable ? WS_EX_APPWINDOW | WS_EX_ACCEPTFILES : WS_EX_DLGMODALFRAME);
    out.Dword(style);
    out.Word(static_cast<WORD>(dialog.controls.size()));
    for (const short value : {short{0}, short{0}, dialog.width, dialog.height}) {
        out.Word(static_cast<WORD>(value));
    }
    out.Word(0);  // no menu
    out.Word(0);  // the standard dialog class
    out.Text(Widen(dialog.caption));
    out.Word(font.points);
    out.Word(FW_NORMAL);
    out.Word(MAKEWORD(FALSE, DEFAULT_CHARSET));
    out.Text(font.face);
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
        const ControlRow& row = dialog.controls[i];
        const KindStyle& kind = StyleOf(row.kind);
        const bool groupStart =
            row.kind == ControlKind::Label ||
            (row.kind == ControlKind::RadioButton &&
             (i == 0 || dialog.controls[i - 1].kind != ControlKind::RadioButton));
        out.AlignDword();
        out.Dword(0);  // help id
        out.Dword(kind.exStyle);
        out.Dword(kind.style | (groupStart ? WS_GROUP : 0));
        for (const short value : {row.x, row.y, row.width, row.height}) {
            out.Word(static_cast<WORD>(value));
        }
        out.Dword(row.id == 0 ? static_cast<DWORD>(-1) : static_cast<DWORD>(row.id));
        out.Text(kind.windowClass);
        out.Text(Widen(row.text));
        out.Word(0);  // no creation data
    }
    return out.Take();
}

RECT DialogRect(HWND dialog, int x, int y, int width, int height) {
    // Place and size converted each on its own, as the dialog manager converts a template's.
    RECT units{x, y, width, height};
    MapDialogRect(dialog, &units);
    return {units.left, units.top, units.left + units.right, units.top + units.bottom};
}

}  // namespace ferlo::win32
