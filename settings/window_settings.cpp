/*
 * Turns the window's place, splitter, address form and recent pairs into ini text and back. Load
 * falls back to defaults for values that do not parse or are out of range, and Save writes under
 * the same key names, so both must change together. RememberPair only reorders the list in memory;
 * nothing reaches the file until Save runs.
 */
#include "settings/window_settings.h"

#include <charconv>

#include "settings/ini_file.h"

namespace ferlo {

namespace {

constexpr std::string_view kX = "X";
constexpr std::string_view kY = "Y";
constexpr std::string_view kWidth = "Width";
constexpr std::string_view kHeight = "Height";
constexpr std::string_view kMaximized = "Maximized";
constexpr std::string_view kSplitter = "Splitter";
constexpr std::string_view kAddressForm = "Address_Column";

// The whole text must be one decimal number. from_chars stops at the first character it cannot
// use, so "12px" or a leading space gives nothing, as does a number too large for int.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// One bad or negative part drops the whole list: "300,200" gives two sizes, "300,x" gives none. A
// comma at the very end is ignored, because the text left after it is empty.
std::vector<int> ParseList(std::string_view text) {
    std::vector<int> values;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::optional<int> value = ParseInt(text.substr(0, comma));
        if (!value || *value < 0) return {};
        values.push_back(*value);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return values;
}

// Slots count from 0 but keys from 1: slot 0, file 2 is "Pair1_File2".
std::string RecentKey(std::size_t slot, int file) {
    return "Pair" + std::to_string(slot + 1) + "_File" + std::to_string(file);
}

// Values are written in quotes, which the reader takes off, so that spaces at either end of
// a path stay.
std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

void WindowSettings::RememberPair(std::string file1, std::string file2) {
    // Has to run before the strings are moved into the new entry below. Names are compared byte
    // for byte, so another letter case makes another pair.
    std::erase_if(recent, [&](const RecentFiles& pair) {
        return pair.file1 == file1 && pair.file2 == file2;
    });
    recent.insert(recent.begin(), RecentFiles{std::move(file1), std::move(file2)});
    if (recent.size() > RecentPairSlots) recent.resize(RecentPairSlots);
}

WindowSettings WindowSettings::Load(const std::filesystem::path& iniFile) {
    const CIniFile ini(iniFile);
    WindowSettings settings;
    const auto number = [&ini](std::string_view key) {
        return ParseInt(ini.GetValue(WindowSection, key));
    };
    const std::optional<int> x = number(kX);
    const std::optional<int> y = number(kY);
    const std::optional<int> width = number(kWidth);
    const std::optional<int> height = number(kHeight);
    // All four numbers must parse and the size must be positive, or the place stays unset as a
    // whole. X and Y may be negative.
    if (x && y && width && height && *width > 0 && *height > 0) {
        settings.place = WindowPlace{*x, *y, *width, *height, number(kMaximized).value_or(0) != 0};
    }
    settings.splitter = ParseList(ini.GetValue(WindowSection, kSplitter));
    const int form = number(kAddressForm).value_or(0);
    settings.addressForm = form >= 0 && form <= 2 ? form : 0;
    for (std::size_t slot = 0; slot < RecentPairSlots; ++slot) {
        RecentFiles pair{ini.GetValue(RecentSection, RecentKey(slot, 1)),
                         ini.GetValue(RecentSection, RecentKey(slot, 2))};
        // A slot with either name empty is skipped, so gaps close up while the order stays.
        if (!pair.file1.empty() && !pair.file2.empty()) settings.recent.push_back(std::move(pair));
    }
    return settings;
}

void WindowSettings::Save(const std::filesystem::path& iniFile) const {
    const CIniFile ini(iniFile);
    // Without a place, the five place keys are not written and keep what the file holds.
    if (place) {
        ini.SetValue(WindowSection, kX, std::to_string(place->x));
        ini.SetValue(WindowSection, kY, std::to_string(place->y));
        ini.SetValue(WindowSection, kWidth, std::to_string(place->width));
        ini.SetValue(WindowSection, kHeight, std::to_string(place->height));
        ini.SetValue(WindowSection, kMaximized, place->maximized ? "1" : "0");
    }
    std::string sizes;
    for (const int size : splitter) sizes += (sizes.empty() ? "" : ",") + std::to_string(size);
    ini.SetValue(WindowSection, kSplitter, sizes);
    ini.SetValue(WindowSection, kAddressForm, std::to_string(addressForm));
    for (std::size_t slot = 0; slot < RecentPairSlots; ++slot) {
        const bool used = slot < recent.size();
        ini.SetValue(RecentSection, RecentKey(slot, 1), used ? Quoted(recent[slot].file1) : "");
        ini.SetValue(RecentSection, RecentKey(slot, 2), used ? Quoted(recent[slot].file2) : "");
    }
}

}  // namespace ferlo
