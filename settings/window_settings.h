#pragma once
// What the main window keeps between runs beside the three options: its place and size, the
// pane splitter, the address column's form and the recent file pairs. Kept in option.ini in
// sections of their own, so the options' section keeps its three keys.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

inline constexpr std::string_view WindowSection = "Ferlo_Window";
inline constexpr std::string_view RecentSection = "Ferlo_Recent";
inline constexpr std::size_t RecentPairSlots = 10;

struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
};

struct RecentFiles {
    std::string file1;  // UTF-8
    std::string file2;
};

struct WindowSettings {
    std::optional<WindowPlace> place;  // none stored: the window opens at its initial size
    std::vector<int> splitter;         // the splitter's part sizes in pixels; empty: default
    int addressForm = 0;               // 0 VA, 1 RVA, 2 file offset
    std::vector<RecentFiles> recent;   // newest first, at most RecentPairSlots

    // Puts the pair first, dropping an earlier entry of it and whatever falls beyond the
    // slots.
    void RememberPair(std::string file1, std::string file2);

    // Missing or unreadable values keep the defaults above.
    static WindowSettings Load(const std::filesystem::path& iniFile);
    // Writes every key, emptying the recent slots beyond the list.
    void Save(const std::filesystem::path& iniFile) const;
};

}  // namespace ferlo
