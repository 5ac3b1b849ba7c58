#pragma once
// The main window's commands and the keys that give them, as one table both views build
// their shortcuts (or accelerators) from.

#include <array>
#include <cstdint>

namespace ferlo::core {

enum class Command : std::uint8_t {
    Browse1,
    Browse2,
    Compare,  // while a comparison runs: Stop
    Export,
    Options,
    About,
    NextDifference,
    PreviousDifference,
    GoToAddress,
    Find,
    FindNext,
    FindPrevious,
    CompareAligned,  // this pair once in Aligned mode, whatever the options say
    Cancel,          // Escape: stops a running comparison; it never closes the window
    Close,           // the close box, Alt+F4, the system menu
};

enum class Key : std::uint8_t { F3, F8, F9, G, F, Escape };

struct KeyBinding {
    Key key;
    bool shift;
    bool control;
    Command command;
};

// Keys that work anywhere in the main window. Enter presses the focused button (on the list:
// opens its entry) and does nothing elsewhere; Ctrl+V in a path field pastes a path
// (MainWindow::OnPastePath).
inline constexpr std::array<KeyBinding, 8> kKeyBindings{{
    {Key::F8, false, false, Command::NextDifference},
    {Key::F8, true, false, Command::PreviousDifference},
    {Key::G, false, true, Command::GoToAddress},
    {Key::F, false, true, Command::Find},
    {Key::F3, false, false, Command::FindNext},
    {Key::F3, true, false, Command::FindPrevious},
    {Key::F9, false, false, Command::CompareAligned},
    {Key::Escape, false, false, Command::Cancel},
}};

}  // namespace ferlo::core
