// CInternet::ReadPage over libcurl, where the system has it (Linux).
#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "settings/fetch_rules.h"
#include "settings/page_lines.h"
#include "settings/update_check.h"

namespace ferlo {
namespace {

constexpr const char* AllowedProtocols = "http,https";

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

}  // namespace

int CInternet::ReadPage(const std::string& url, unsigned lineLimit) {
    pageText.clear();
    if (!IsFetchableUrl(url)) return 0;
    InitialiseCurlOnce();
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return 0;

    PageLines lines(pageText, lineLimit, m_limits.maxBytes);
    const std::string userAgent = UpdateCheckUserAgent();
    CURL* const c = curl.get();
    // The proxy comes from the usual environment variables (http_proxy, https_proxy, no_proxy),
    // which libcurl reads itself.
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, AllowedProtocols);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(MaxRedirects));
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

}  // namespace ferlo
