#include "settings/update_check.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "settings/utf8.h"

namespace ferlo {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [&](char p, char t) { return p == lower(t); });
}

}  // namespace

std::string CInternet::ExtractBetween(std::string_view startMarker, std::string_view endMarker,
                                      std::string_view source) const {
    const std::string_view text = source.empty() ? std::string_view(pageText) : source;
    const std::size_t start = text.find(startMarker);
    if (text.empty() || start == std::string_view::npos) return {};
    const std::string_view rest = text.substr(start + startMarker.size());
    const std::size_t end = rest.find(endMarker);
    if (end == std::string_view::npos) return {};
    return std::string(rest.substr(0, end));
}

bool IsFetchableUrl(std::string_view url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

bool IsNewerVersion(std::string_view versionText) {
    const std::u16string units = Utf16Units(versionText, 3);
    const auto unit = [&](std::size_t i) -> char16_t { return i < units.size() ? units[i] : 0; };
    const char16_t major = static_cast<char16_t>(OwnVersion[0]);
    const char16_t minor = static_cast<char16_t>(OwnVersion[2]);
    return unit(0) > major || (unit(0) == major && unit(2) > minor);
}

void UpdateCheckThread(const std::string& url, UpdatePrompt& prompt, const FetchLimits& limits) {
    CInternet page(limits);
    if (page.ReadPage(url, PageLineLimit) == 0) return;
    const std::string version = page.ExtractBetween(TitleStartMarker, TitleEndMarker, {});
    if (version.empty() || !IsNewerVersion(version)) return;
    if (prompt.ShowNewVersionFound()) prompt.OpenPage(url);
}

void StartUpdateCheck(std::string url, std::shared_ptr<UpdatePrompt> prompt,
                      const FetchLimits& limits) {
    if (!prompt) return;
    try {
        std::thread([url = std::move(url), prompt = std::move(prompt), limits] {
            UpdateCheckThread(url, *prompt, limits);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the check is skipped, as when the page cannot be reached.
    }
}

}  // namespace ferlo
