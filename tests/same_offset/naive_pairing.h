#pragma once
// The line matching and the clean-up written the plain way, as the references the fast forms
// are checked and measured against.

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

// One clean-up pass as plain find-and-replace: every non-overlapping occurrence, found left
// to right, replaced; replaced text is not searched again.
inline void ReplaceAll(std::string& line, const std::string& from, const std::string& to) {
    std::string result;
    std::size_t done = 0;
    for (std::size_t hit; (hit = line.find(from, done)) != std::string::npos;) {
        result += line.substr(done, hit - done) + to;
        done = hit + from.size();
    }
    line = result + line.substr(done);
}

}  // namespace ferlo::reference
