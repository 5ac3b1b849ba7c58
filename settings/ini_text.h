#pragma once
// Reading and editing the text of an INI file without disturbing what it does not touch.
//
// A section starts at a line "[name]"; a key line is "name=value"; lines starting with ';' or
// '#' are comments. Names match without regard to ASCII letter case, and the first matching
// section and key count. Spaces around names and values are not part of them.

#include <optional>
#include <string>
#include <string_view>

namespace ferlo {

// The value of key in section (one pair of enclosing quotes removed), or nothing.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// The text with "key=value" in section: the key's line replaced in place (its spelling and line
// end kept), else a new line after the section's last non-blank line, else a new section at the
// end. New lines take the file's first line end, CR LF when it has none.
std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

}  // namespace ferlo
