#pragma once
// The update check: fetch the update page, read the version out of its title and, when it is
// newer than ours, tell the user and offer to open the page.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ferlo_version.h"

namespace ferlo {

inline constexpr std::string_view OwnVersion = FerloVersion;
// The update check reads one digit on each side of the separator.
static_assert(OwnVersion.size() == 3 && OwnVersion[1] == '.',
              "the update check needs a version of the form major.minor, one digit each");
inline constexpr unsigned PageLineLimit = 10;
inline constexpr std::string_view TitleStartMarker = "<title>Ferlo+";
inline constexpr std::string_view TitleEndMarker = ".rar";

// Bounds on one fetch, so that a slow or hostile server can neither hang the check nor fill
// memory.
struct FetchLimits {
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};
    std::size_t maxBytes = 64 * 1024;
};

// Holder of one fetched page.
class CInternet {
  public:
    CInternet() = default;
    explicit CInternet(const FetchLimits& limits) : m_limits(limits) {}
    virtual ~CInternet() = default;

    // Fetches url (http:// or https:// only) and appends each line of the body that is valid
    // UTF-8 to pageText, line ends dropped; stops after more than lineLimit lines (0: no limit)
    // or at the byte cap. 1 when the page was opened and read, 0 otherwise.
    int ReadPage(const std::string& url, unsigned lineLimit);

    // The text between the first startMarker and the first endMarker after it, or empty text;
    // searches pageText when source is empty.
    std::string ExtractBetween(std::string_view startMarker, std::string_view endMarker,
                               std::string_view source) const;

    std::string pageText;  // UTF-8

  private:
    FetchLimits m_limits;
};

// What the update check shows and opens; the GUI supplies it, tests record it. Both are called
// on the check's own thread.
class UpdatePrompt {
  public:
    virtual ~UpdatePrompt() = default;
    // The box "New Version Found." with caption "Attention" and an OK button, owned by no
    // window; true when the user pressed OK.
    virtual bool ShowNewVersionFound() = 0;
    // Opens the address in the system's browser; the outcome is not looked at.
    virtual void OpenPage(const std::string& url) = 0;
};

// True for an address the check may fetch and open: http:// or https:// (any letter case).
bool IsFetchableUrl(std::string_view url);

// The one-digit rule against OwnVersion: newer when the first character is above '0', or it is
// '0' and the third character is above '4'.
bool IsNewerVersion(std::string_view versionText);

// One whole check; returns when it ends. An empty or non-HTTP url ends it silently.
void UpdateCheckThread(const std::string& url, UpdatePrompt& prompt,
                       const FetchLimits& limits = {});

// Runs UpdateCheckThread on a detached thread of its own that keeps the prompt alive until it
// ends. Several checks may run at once; they share nothing.
void StartUpdateCheck(std::string url, std::shared_ptr<UpdatePrompt> prompt,
                      const FetchLimits& limits = {});

}  // namespace ferlo
