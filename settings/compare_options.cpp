/*
 * Moves the comparison options between memory and an ini file. Construction fixes the path first,
 * because both Load and Save open whatever iniPath names. Load turns value texts into 0 or 1
 * through FlagFromText, and Save writes the current values back as hexadecimal text.
 */
#include "settings/compare_options.h"

#include <system_error>

#include "settings/ini_file.h"
#include "settings/settings_location.h"
#include "settings/utf8.h"
#include "update_page_url.h"

namespace ferlo {

std::string DefaultUpdatePageUrl() {
    return BuiltInUpdatePageUrl;
}

std::int32_t FlagFromText(std::string_view text) {
    const std::u16string units = Utf16Units(text);
    std::int32_t c = units.empty() ? 0 : units.back();
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    // "10" ends in '0' and gives 0; 'a' becomes 'A', 0x41 - 0x37 = 10, and gives 1. A space gives
    // -16, whose low byte 0xF0 is not zero, so 1.
    const std::int32_t digit = c < ':' ? c - 0x30 : c - 0x37;
    return (digit & 0xFF) != 0 ? 1 : 0;
}

CompareOptions::CompareOptions() : CompareOptions(LocateSettingsFile(GetModuleDirectory())) {}

CompareOptions::CompareOptions(std::filesystem::path iniFile) : iniPath(std::move(iniFile)) {
    std::error_code error;
    // With the error argument a failed probe returns false instead of throwing, so it counts as a
    // first start.
    if (std::filesystem::exists(iniPath, error)) {
        Load();
    } else {
        alignedMode = 1;  // a first start compares the way that answers for two builds
    }
}

int CompareOptions::Load() {
    const CIniFile ini(iniPath);
    singleSection = FlagFromText(ini.GetValue(OptionsSection, KeySingleSection));
    scanMode = FlagFromText(ini.GetValue(OptionsSection, KeyScanMode));
    autoCheckUpdate = FlagFromText(ini.GetValue(OptionsSection, KeyAutoCheckUpdate));
    const std::string url = ini.GetValue(OptionsSection, KeyUpdatePageUrl);
    updatePageUrl = url.empty() ? DefaultUpdatePageUrl() : url;
    const std::string aligned = ini.GetValue(MethodSection, KeyAlignedMode);
    // Empty text needs its own case, since FlagFromText would turn it into 1.
    alignedMode = aligned.empty() ? 0 : FlagFromText(aligned);
    return 1;
}

int CompareOptions::Save() {
    const CIniFile ini(iniPath);
    ini.SetValue(OptionsSection, KeySingleSection, HexText(singleSection));
    ini.SetValue(OptionsSection, KeyScanMode, HexText(scanMode));
    ini.SetValue(OptionsSection, KeyAutoCheckUpdate, HexText(autoCheckUpdate));
    if (alignedMode != 0 || !ini.GetValue(MethodSection, KeyAlignedMode).empty()) {
        ini.SetValue(MethodSection, KeyAlignedMode, HexText(alignedMode));
    }
    return 1;
}

}  // namespace ferlo
