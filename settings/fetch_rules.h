#pragma once
// What both HTTP clients of the update check hold to, beside FetchLimits and IsFetchableUrl.

#include <string>

#include "settings/update_check.h"

namespace ferlo {

// Redirects are followed, to http and https addresses only, this many at most.
inline constexpr int MaxRedirects = 5;

inline std::string UpdateCheckUserAgent() {
    return "Ferlo+/" + std::string(OwnVersion);
}

}  // namespace ferlo
