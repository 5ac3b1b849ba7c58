#pragma once
// Every text the windows show, in one place, so that both views show the same words.

#include <string>
#include <string_view>

#include "ferlo_version.h"

namespace ferlo::core::text {

// The main window.
inline constexpr std::string_view kWindowTitle = FERLO_TITLE;
inline constexpr std::string_view kBrowseTip = "Browse file / drag n drop file";
inline constexpr std::string_view kCompare = "Compare";
inline constexpr std::string_view kStop = "Stop";
inline constexpr std::string_view kRecent = "Recent";
inline constexpr std::string_view kRecentTip = "The last pairs of files compared";
// Between the two paths of a recent pair in its menu.
inline constexpr std::string_view kRecentSeparator = "   |   ";
// The title: the program's name, kTitleSeparator, File 1's name, kTitleBetween, File 2's.
inline constexpr std::string_view kTitleSeparator = " - ";
inline constexpr std::string_view kTitleBetween = " vs ";
inline constexpr std::string_view kPreviousTip = "Previous difference (Shift+F8)";
inline constexpr std::string_view kNextTip = "Next difference (F8)";
inline constexpr std::string_view kOverviewTip = "Where the differences lie; click to go there";
// "About" on the system menu.
inline constexpr std::string_view kAboutMenuItem = "关于 Ferlo+(&A)...";

// File dialogs: shown-text and pattern pairs, as ParseFilterText reads them.
inline constexpr std::string_view kBrowseExtension = "exe";
inline constexpr std::string_view kBrowseFilter =
    "*.exe,*.dll,*.ilc,*.ocx,*.cpl,*.sys,*.mpd,*.dmp|"
    "*.exe;*.dll;*.ilc;*.ocx;*.cpl;*.sys;*.mpd;*.dmp|"
    "*.exe|*.exe|*.dll|*.dll|*.ocx|*.ocx|*.sys|*.sys|*.* (所有文件)|*.*||";
inline constexpr std::string_view kExportName = "Compare_result.txt";
inline constexpr std::string_view kExportExtension = "txt";
inline constexpr std::string_view kExportFilter = "文本文件|*.txt||";
inline constexpr std::string_view kHtmlExportFilter = "HTML|*.html;*.htm||";

// Message boxes.
inline constexpr std::string_view kSelectFilesFirst = "Please select files at first.";
inline constexpr std::string_view kFailedToOpen = "Failed to open File.";
inline constexpr std::string_view kComparing = "Comparing...\nPatient...";
inline constexpr std::string_view kNoDifference = "No difference found.";
inline constexpr std::string_view kFailedToCreate = "Failed to create file.";
inline constexpr std::string_view kSelectFilesToCompare = "Please select files to be compared.";
inline constexpr std::string_view kNewVersionFound = "New Version Found.";
inline constexpr std::string_view kAttention = "Attention";

// Notes in the bottom-left corner.
inline constexpr std::string_view kStopped = "Comparison stopped.";
inline constexpr std::string_view kWrappedForward = "Went on from the first difference.";
inline constexpr std::string_view kWrappedBackward = "Went on from the last difference.";
inline constexpr std::string_view kFindWrapped = "Searched on from the other end.";
// Beside a refusal of Normal or Hard mode that Aligned mode answers.
inline constexpr std::string_view kTryAligned =
    "Aligned mode compares builds whose layout differs: press F9 to compare them so.";
// Texts with a part of their own, built by appending (concatenating temporaries makes g++ 12
// warn of overlapping copies at -O3).
inline std::string Around(std::string_view before, std::string_view part, std::string_view after) {
    std::string text(before);
    text += part;
    text += after;
    return text;
}
inline std::string NotAnAddress(std::string_view typed) {
    return Around("\"", typed, "\" is no hexadecimal address.");
}
// `hex`: the address as typed back, upper-case hexadecimal digits.
inline std::string NoDifferenceAtOrBefore(std::string_view hex) {
    return Around("No difference at or before ", hex, " in its section.");
}
inline std::string NearestBefore(std::string_view hex) {
    return Around("No line at ", hex, ": the nearest before it.");
}
inline std::string NotFound(std::string_view sought) {
    return Around("\"", sought, "\" was not found.");
}

// Prompts.
inline constexpr std::string_view kGoToTitle = "Go to address";
inline constexpr std::string_view kGoToLabel = "VA of File 1 or File 2, or RVA (hexadecimal):";
inline constexpr std::string_view kFindTitle = "Find";
inline constexpr std::string_view kFindLabel = "Find what:";

// The Options dialog.
inline constexpr std::string_view kOptionsTitle = "Options";

// The section dialog.
inline constexpr std::string_view kSectionsTitle = "Select sections to be compared";
inline constexpr std::string_view kSectionsHint = "Select one section from each file.";
inline constexpr std::string_view kSectionHeader1 = "File 1|V Addr.|V Size|R Offset|R Size|Sign";
inline constexpr std::string_view kSectionHeader2 = "File 2|V Addr.|V Size|R Offset|R Size|Sign";

// The About box.
inline constexpr std::string_view kAboutTitle = "About Ferlo+";
inline constexpr std::string_view kAboutName = FERLO_TITLE;
inline constexpr std::string_view kAboutPurpose =
    "Compares two Windows PE files section by section and shows, side by side, the x86 / "
    "x86-64 instructions that differ.";

}  // namespace ferlo::core::text
