#pragma once
// The user options and where they persist: option.ini, section "DI_Ruvidad" for the three
// flags; the Aligned method in a section of its own, so that those three keep their meaning.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ferlo {

inline constexpr std::string_view OptionsSection = "DI_Ruvidad";
inline constexpr std::string_view KeySingleSection = "Compare_Single_Section";
inline constexpr std::string_view KeyScanMode = "Compare_Scan_Mode";
inline constexpr std::string_view KeyAutoCheckUpdate = "Auto_Check_Update";
inline constexpr std::string_view KeyUpdatePageUrl = "Update_Page_Url";  // read, never written
inline constexpr std::string_view MethodSection = "Ferlo_Options";
inline constexpr std::string_view KeyAlignedMode = "Aligned_Mode";

// The update page address built in (FERLO_UPDATE_PAGE_URL); empty means no update check.
std::string DefaultUpdatePageUrl();

// A flag read from its value text: only the last character counts, after upper-casing, read as
// a hexadecimal digit; 0 when that digit's low 8 bits are zero, else 1 (so empty text reads 1).
std::int32_t FlagFromText(std::string_view text);

struct CompareOptions {
    // Finds option.ini (LocateSettingsFile) and loads it when it exists; otherwise the defaults.
    CompareOptions();
    // The same with the settings file given (tests, or a caller that knows the place).
    explicit CompareOptions(std::filesystem::path iniFile);

    std::int32_t singleSection = 1;    // 1 "Single Section", 0 "All Sections"
    std::int32_t scanMode = 1;         // 1 "Normal mode", 0 "Hard mode"
    std::int32_t autoCheckUpdate = 1;  // 1 check for updates at start
    // 1 compares in Aligned mode, whatever scanMode says; scanMode keeps the Normal / Hard
    // choice for when Aligned mode is left. No settings file: 1; a file without the key: 0,
    // so that an old file compares as it always did.
    std::int32_t alignedMode = 0;
    std::filesystem::path iniPath;
    std::string updatePageUrl = DefaultUpdatePageUrl();  // "Update_Page_Url" when the file has it

    // Reads the flags and the update page address; always 1.
    int Load();
    // Writes the three flags as HexText, in their order, then the Aligned flag when it is set
    // or the file has it already (so a file that never had it gets no new section); always 1
    // (the writes' results are not looked at: an unwritable file leaves the old one or none).
    int Save();
};

}  // namespace ferlo
