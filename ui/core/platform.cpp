/*
 * Reads file dialog filter texts into entries and picks the extension that goes with an entry.
 */
#include "ui/core/platform.h"

namespace ferlo::core {

std::vector<FileFilter> ParseFilterText(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t bar = text.find('|', start);
        // Without a further bar the length runs past the text, and substr stops at its end.
        pieces.push_back(text.substr(start, bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    std::vector<FileFilter> filters;
    // Pairs until the first empty shown text, which the closing "||" supplies.
    for (std::size_t i = 0; i + 1 < pieces.size() && !pieces[i].empty(); i += 2) {
        // "Text files|*.txt||" is cut into four pieces, the last two empty, and gives one entry.
        filters.push_back({std::string(pieces[i]), std::string(pieces[i + 1])});
    }
    return filters;
}

std::string FilterExtension(const FileFilter& filter, std::string_view fallback) {
    const std::string_view patterns = filter.patterns;
    const std::string_view first = patterns.substr(0, patterns.find(';'));
    const std::string_view extension = first.size() > 2 ? first.substr(2) : std::string_view();
    // "*.*" leaves "*" as its extension, which is a wildcard, so the fallback is used.
    const bool single = first.starts_with("*.") && !extension.empty() &&
                        extension.find_first_of("*?") == std::string_view::npos;
    return std::string(single ? extension : fallback);
}

}  // namespace ferlo::core
