#include "settings/update_check.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

#include "settings/utf8.h"

namespace ferlo {
namespace {

constexpr long MaxRedirects = 5;
constexpr const char* AllowedProtocols = "http,https";

// Splits the body into lines as it arrives and keeps the lines that are valid UTF-8; says when
// enough has been read.
class PageLines {
  public:
    PageLines(std::string& page, unsigned lineLimit, std::size_t maxBytes)
        : m_page(page), m_lineLimit(lineLimit), m_bytesLeft(maxBytes) {}

    // False once the line limit or the byte cap is reached: the transfer is to stop there.
    bool Take(std::string_view data) {
        const bool capped = data.size() >= m_bytesLeft;
        data = data.substr(0, m_bytesLeft);
        m_bytesLeft -= data.size();
        for (std::size_t newline; (newline = data.find('\n')) != std::string_view::npos;) {
            m_line.append(data.substr(0, newline));
            data.remove_prefix(newline + 1);
            if (!EndLine()) return Stop();
        }
        m_line.append(data);
        if (capped) {
            EndLine();
            return Stop();
        }
        return true;
    }

    // The last line, when the body does not end with a line end.
    void Finish() {
        if (!m_line.empty()) EndLine();
    }

    bool Stopped() const { return m_stopped; }

  private:
    bool Stop() {
        m_stopped = true;
        return false;
    }

    // Adds the line as the platform's line reader would give it: up to its first zero byte,
    // without its CR; false once more than lineLimit lines were read.
    bool EndLine() {
        std::string_view line(m_line);
        line = line.substr(0, line.find('\0'));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (IsValidUtf8(line)) m_page.append(line);
        m_line.clear();
        ++m_lineCount;
        return m_lineLimit == 0 || m_lineCount <= m_lineLimit;
    }

    std::string& m_page;
    const unsigned m_lineLimit;
    std::size_t m_bytesLeft;
    std::string m_line;
    unsigned m_lineCount = 0;
    bool m_stopped = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* lines = static_cast<PageLines*>(user);
    const std::size_t bytes = size * count;
    return lines->Take(std::string_view(data, bytes)) ? bytes : 0;
}

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [&](char p, char t) { return p == lower(t); });
}

}  // namespace

int CInternet::ReadPage(const std::string& url, unsigned lineLimit) {
    pageText.clear();
    if (!IsFetchableUrl(url)) return 0;
    InitialiseCurlOnce();
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return 0;

    PageLines lines(pageText, lineLimit, m_limits.maxBytes);
    const std::string userAgent = "Ferlo+/" + std::string(OwnVersion);
    CURL* const c = curl.get();
    // The proxy comes from the usual environment variables (http_proxy, https_proxy, no_proxy),
    // which libcurl reads itself.
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, AllowedProtocols);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL,
                     1L);  // time-outs without signals: we are one of many threads
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(m_limits.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &lines);

    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK) {
        lines.Finish();
        return 1;
    }
    if (result == CURLE_WRITE_ERROR && lines.Stopped()) return 1;
    pageText.clear();
    return 0;
}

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
