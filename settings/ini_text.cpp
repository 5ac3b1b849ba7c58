/*
 * Finds and edits values in INI text held in memory, without touching files. Parse cuts the text
 * into lines that are views of the caller's string, and Classify decides what each one is whenever
 * a search needs to know. FindSection and FindKey return line indexes, which FindIniValue reads
 * from and WithIniValue edits at. Joining every body and end again gives back the input byte for
 * byte, so unedited lines survive unchanged.
 */
#include "settings/ini_text.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ferlo {
namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Both views point into the text being parsed, which has to outlive them.
struct Line {
    std::string_view body;  // without its line end
    std::string_view end;   // "\r\n", "\n" or empty for a last line without one
};

// "a\r\nb" becomes {"a", "\r\n"} and {"b", ""}. A text that ends with a line end yields no extra
// empty line.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        // A CR belongs to the line end only directly before the LF; anywhere else it stays in the
        // body.
        const std::size_t bodyLength =
            newline > 0 && text[newline - 1] == '\r' ? newline - 1 : newline;
        lines.push_back(
            {text.substr(0, bodyLength), text.substr(bodyLength, newline + 1 - bodyLength)});
        text.remove_prefix(newline + 1);
    }
    return lines;
}

std::string_view Trim(std::string_view s) {
    // CR is among the blanks because a last line without LF can still carry one in its body.
    constexpr std::string_view blanks = " \t\r\v\f";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// What one line is, read from its trimmed body.
struct LineKind {
    enum { Other, Section, Key } kind = Other;
    std::string_view name;
    std::string_view value;
};

// Only the first '=' separates, so "a=b=c" has the name "a" and the value "b=c". A ';' after a
// value does not start a comment but is part of the value.
LineKind Classify(std::string_view body) {
    const std::string_view t = Trim(body);
    if (t.empty() || t.front() == ';' || t.front() == '#') return {};
    // Checked before '=', so "[a=b]" is a section header and not a key.
    if (t.front() == '[') {
        const std::string_view inner = t.substr(1);
        // Without a closing bracket find returns npos and the rest of the line is the name; text
        // after the bracket is ignored.
        return {LineKind::Section, Trim(inner.substr(0, inner.find(']'))), {}};
    }
    const std::size_t equals = t.find('=');
    if (equals == std::string_view::npos) return {};
    return {LineKind::Key, Trim(t.substr(0, equals)), Trim(t.substr(equals + 1))};
}

// The lines with a UTF-8 byte-order mark kept out of the first line's body.
struct ParsedText {
    std::string_view bom;
    std::vector<Line> lines;
};

ParsedText Parse(std::string_view text) {
    ParsedText parsed;
    // Left in place, the mark would stand before a '[' on the first line and hide that section. It
    // is kept aside so that WithIniValue can put it back.
    if (text.substr(0, Utf8Bom.size()) == Utf8Bom) {
        parsed.bom = text.substr(0, Utf8Bom.size());
        text.remove_prefix(Utf8Bom.size());
    }
    parsed.lines = SplitLines(text);
    return parsed;
}

// Index of the first line of the first section named so, and one past its last line.
struct SectionSpan {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineKind header = Classify(lines[i].body);
        if (header.kind != LineKind::Section || !SameName(header.name, section)) continue;
        // The section runs up to the next header of whatever name, or to the end of the text. A
        // later section with the same name is not merged in.
        std::size_t end = i + 1;
        while (end < lines.size() && Classify(lines[end].body).kind != LineKind::Section) ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, SectionSpan span,
                                   std::string_view key) {
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        const LineKind line = Classify(lines[i].body);
        if (line.kind == LineKind::Key && SameName(line.name, key)) return i;
    }
    return std::nullopt;
}

std::string_view Unquote(std::string_view value) {
    // The length check keeps a lone quote character from being taken as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    const ParsedText parsed = Parse(text);
    const std::optional<SectionSpan> span = FindSection(parsed.lines, section);
    if (!span) return std::nullopt;
    const std::optional<std::size_t> line = FindKey(parsed.lines, *span, key);
    if (!line) return std::nullopt;
    // Copied, as the view ends with the caller's text. A key with nothing after '=' gives empty
    // text, which differs from the nothing returned for a missing key.
    return std::string(Unquote(Classify(parsed.lines[*line].body).value));
}

std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
    ParsedText parsed = Parse(text);
    std::vector<Line>& lines = parsed.lines;
    const auto firstEnd =
        std::find_if(lines.begin(), lines.end(), [](const Line& l) { return !l.end.empty(); });
    const std::string_view lineEnd =
        firstEnd == lines.end() ? std::string_view("\r\n") : firstEnd->end;

    // New lines live here; the vector of views points into it, so it never reallocates.
    std::vector<std::string> added;
    // Two is the most one call adds: a section header and its key line. Short strings keep their
    // characters inside the object itself, so moving them would leave the views dangling.
    added.reserve(2);
    const auto addLine = [&](std::string body) -> Line {
        added.push_back(std::move(body));
        return {added.back(), lineEnd};
    };
    const std::string keyLine = std::string(key) + "=" + std::string(value);

    if (const std::optional<SectionSpan> span = FindSection(lines, section)) {
        if (const std::optional<std::size_t> at = FindKey(lines, *span, key)) {
            const std::string_view spelling = Classify(lines[*at].body).name;
            // Only the body changes and the line's own end stays. The whole body is rebuilt, so
            // indentation, quotes and blanks around '=' are dropped.
            lines[*at].body = addLine(std::string(spelling) + "=" + std::string(value)).body;
        } else {
            // Steps back over trailing blank lines so that they go on separating the sections.
            // With the header at 3, a key at 4, a blank at 5 and end 6, last falls to 4 and the
            // new line goes in at 5. It stops at the header, so an empty section works too.
            std::size_t last = span->end - 1;
            while (last > span->header && Trim(lines[last].body).empty()) --last;
            // The last line of the file may lack a line end; without one the new key would be
            // glued onto it.
            if (lines[last].end.empty()) lines[last].end = lineEnd;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1), addLine(keyLine));
        }
    } else {
        // The same care for the file's last line before a new section is appended.
        if (!lines.empty() && lines.back().end.empty()) lines.back().end = lineEnd;
        lines.push_back(addLine("[" + std::string(section) + "]"));
        lines.push_back(addLine(keyLine));
    }

    std::string out(parsed.bom);
    for (const Line& line : lines) {
        out += line.body;
        out += line.end;
    }
    return out;
}

}  // namespace ferlo
