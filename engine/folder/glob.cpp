#include "engine/folder/glob.h"

#include <cstddef>
#include <optional>

namespace ferlo::folder {

namespace {

// Length of the set `[...]` at the start of `pattern` and whether `c` is in it; none when
// the bracket is not closed (it then stands for itself).
std::optional<std::size_t> MatchSet(std::string_view pattern, char c, bool& inSet) {
    std::size_t k = 1;
    const bool negated = k < pattern.size() && (pattern[k] == '!' || pattern[k] == '^');
    if (negated) ++k;
    bool found = false;
    for (bool first = true; k < pattern.size() && (first || pattern[k] != ']'); first = false) {
        const char low = pattern[k];
        char high = low;
        if (k + 2 < pattern.size() && pattern[k + 1] == '-' && pattern[k + 2] != ']') {
            high = pattern[k + 2];
            k += 2;
        }
        if (low <= c && c <= high) found = true;
        ++k;
    }
    if (k >= pattern.size()) return std::nullopt;
    inSet = found != negated;
    return k + 1;
}

// Iterative matcher. It keeps one back-up point for the last `*` (which may not take a '/')
// and one for the last `**` (which may), so it never recurses but for "**/".
bool Match(std::string_view pattern, std::string_view text) {
    struct Star {
        std::size_t p;  // where the pattern resumes after the star
        std::size_t t;  // the text the star has taken so far ends here
    };
    std::optional<Star> single, crossing;
    std::size_t p = 0;
    std::size_t t = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const char pc = pattern[p];
            if (pc == '*') {
                const bool crosses = p + 1 < pattern.size() && pattern[p + 1] == '*';
                p += crosses ? 2 : 1;
                // "**/" also matches no folder at all.
                if (crosses && p < pattern.size() && pattern[p] == '/' &&
                    Match(pattern.substr(p + 1), text.substr(t)))
                    return true;
                (crosses ? crossing : single) = Star{p, t};
                if (crosses) single.reset();
                continue;
            }
            bool inSet = false;
            const std::optional<std::size_t> setLength =
                pc == '[' ? MatchSet(pattern.substr(p), text[t], inSet) : std::nullopt;
            if (setLength && inSet && text[t] != '/') {
                p += *setLength;
                ++t;
                continue;
            }
            if (!setLength && ((pc == '?' && text[t] != '/') || (pc != '?' && pc == text[t]))) {
                ++p;
                ++t;
                continue;
            }
        }
        if (single && text[single->t] != '/') {
            p = single->p;
            t = ++single->t;
        } else if (crossing) {
            single.reset();
            p = crossing->p;
            t = ++crossing->t;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool GlobMatches(std::string_view pattern, std::string_view path) {
    if (pattern.find('/') == std::string_view::npos) {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    }
    return Match(pattern, path);
}

}  // namespace ferlo::folder
