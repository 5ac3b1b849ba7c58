// CInternet::ReadPage over WinHTTP, the HTTP client of every Windows; wide APIs throughout.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "settings/fetch_rules.h"
#include "settings/page_lines.h"
#include "settings/update_check.h"

namespace ferlo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr DWORD ReadChunkBytes = 8192;

struct HandleCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The UTF-16 form of a UTF-8 text, or empty text when it is not valid UTF-8.
std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), units);
    return wide;
}

// The parts of an address that a request needs; nothing for an address WinHTTP cannot read or
// whose scheme is neither http nor https.
struct UrlParts {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
    bool secure = false;
};

bool CrackUrl(const std::wstring& url, UrlParts& parts) {
    URL_COMPONENTS components{};
    components.dwStructSize = sizeof components;
    // Lengths of -1 ask for pointers into url instead of copies.
    components.dwHostNameLength = static_cast<DWORD>(-1);
    components.dwUrlPathLength = static_cast<DWORD>(-1);
    components.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &components)) {
        return false;
    }
    if (components.nScheme != INTERNET_SCHEME_HTTP && components.nScheme != INTERNET_SCHEME_HTTPS) {
        return false;
    }
    parts.host.assign(components.lpszHostName, components.dwHostNameLength);
    parts.port = components.nPort;
    parts.pathAndQuery.assign(components.lpszUrlPath, components.dwUrlPathLength);
    parts.pathAndQuery.append(components.lpszExtraInfo, components.dwExtraInfoLength);
    if (parts.pathAndQuery.empty()) parts.pathAndQuery = L"/";
    parts.secure = components.nScheme == INTERNET_SCHEME_HTTPS;
    return !parts.host.empty();
}

// The system's proxy settings: the automatic kind (Windows 8.1 and later) follows the user's
// own, the default kind before it what the administrator set for WinHTTP.
Handle OpenSession() {
    const std::wstring agent = Widen(UpdateCheckUserAgent());
    for (const DWORD access :
         {WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY}) {
        Handle session(
            WinHttpOpen(agent.c_str(), access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        if (session) return session;
    }
    return nullptr;
}

// WinHTTP bounds each step of a request on its own; the whole fetch gets its total time-out by
// bounding every step by the time left. Returns false once no time is left.
class Deadline {
  public:
    explicit Deadline(const FetchLimits& limits)
        : m_connect(limits.connectTimeout), m_end(Clock::now() + limits.totalTimeout) {}

    bool Bound(HINTERNET request) const {
        using std::chrono::milliseconds;
        // With no time left the fetch ends (a time-out of 0 would mean none at all).
        const milliseconds left = std::chrono::duration_cast<milliseconds>(m_end - Clock::now());
        if (left.count() <= 0) return false;
        const int step = static_cast<int>(left.count());
        const int connect = static_cast<int>(std::min(m_connect, left).count());
        DWORD response = static_cast<DWORD>(step);
        return WinHttpSetTimeouts(request, connect, connect, step, step) &&
               WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response,
                                sizeof response);
    }

  private:
    std::chrono::milliseconds m_connect;
    Clock::time_point m_end;
};

DWORD StatusCode(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return 0;
    }
    return status;
}

// Reads the body into lines until its end, the line limit or the byte cap (true), or until an
// error or the deadline (false).
bool ReadBody(HINTERNET request, const Deadline& deadline, PageLines& lines) {
    std::unique_ptr<char[]> buffer(new char[ReadChunkBytes]);
    for (;;) {
        DWORD got = 0;
        if (!deadline.Bound(request) ||
            !WinHttpReadData(request, buffer.get(), ReadChunkBytes, &got)) {
            return false;
        }
        if (got == 0) {
            lines.Finish();
            return true;
        }
        if (!lines.Take(std::string_view(buffer.get(), got))) return true;
    }
}

bool Fetch(const std::string& url, const FetchLimits& limits, PageLines& lines) {
    UrlParts parts;
    if (!CrackUrl(Widen(url), parts)) return false;
    const Deadline deadline(limits);
    const Handle session = OpenSession();
    if (!session) return false;
    DWORD redirects = MaxRedirects;
    // Where the option is unknown (older systems), WinHTTP's own bound of ten stays.
    WinHttpSetOption(session.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                     sizeof redirects);
    const Handle connection(WinHttpConnect(session.get(), parts.host.c_str(), parts.port, 0));
    if (!connection) return false;
    const Handle request(WinHttpOpenRequest(
        connection.get(), L"GET", parts.pathAndQuery.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, parts.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request || !deadline.Bound(request.get()) ||
        !WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
        return false;
    }
    // An error status is no page, whatever its body says.
    const DWORD status = StatusCode(request.get());
    if (status == 0 || status >= 400) return false;
    return ReadBody(request.get(), deadline, lines);
}

}  // namespace

int CInternet::ReadPage(const std::string& url, unsigned lineLimit) {
    pageText.clear();
    if (!IsFetchableUrl(url)) return 0;
    PageLines lines(pageText, lineLimit, m_limits.maxBytes);
    if (Fetch(url, m_limits, lines)) return 1;
    pageText.clear();
    return 0;
}

}  // namespace ferlo
