#pragma once
// The line matching written the plain quadratic way, as the reference the linear-time
// matching is checked and measured against.

#include <string>
#include <vector>

namespace ferlo::reference {

inline constexpr const char* kMatchedMarker = "XXX";

// Every line of `listing1`, in order, scans `listing2` from the top for the first equal line;
// both are then replaced by the marker.
inline void NaiveMatch(std::vector<std::string>& listing1, std::vector<std::string>& listing2) {
    for (std::string& a : listing1) {
        for (std::string& b : listing2) {
            if (b == a) {
                a = kMatchedMarker;
                b = kMatchedMarker;
                break;
            }
        }
    }
}

}  // namespace ferlo::reference
