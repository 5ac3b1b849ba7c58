// Reading and editing INI text: what is found, and that nothing else moves.

#include "settings/ini_text.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

// One text holds all the traps: a key before the first header, spaces and other letter case in a
// header, a commented key, a second k and a second section of the same name.
TEST(FindIniValue, MatchesNamesWithoutCaseAndTakesTheFirstMatch) {
    const std::string_view text =
        "k=before any section\n"
        "[Other]\nk=other\n"
        "[ di_RUVIDAD ]\n"
        ";k=a comment\n"
        "  K  =  spaced value  \n"
        "k=second\n"
        "quoted=\"0\"\n"
        "single='x'\n"
        "half=\"1\n"
        "empty=\n"
        "[DI_Ruvidad]\nlater=1\n";
    EXPECT_EQ(FindIniValue(text, "DI_Ruvidad", "k"), "spaced value");
    EXPECT_EQ(FindIniValue(text, "DI_Ruvidad", "quoted"), "0");
    EXPECT_EQ(FindIniValue(text, "DI_Ruvidad", "single"), "x");
    // Quotes are taken off only as a matching pair, so a lone opening quote stays part of the
    // value.
    EXPECT_EQ(FindIniValue(text, "DI_Ruvidad", "half"), "\"1");
    // A key with nothing after its equals sign is found and empty, which differs from std::nullopt
    // for a missing key or section.
    EXPECT_EQ(FindIniValue(text, "DI_Ruvidad", "empty"), "");
    EXPECT_EQ(FindIniValue(text, "DI_Ruvidad", "later"), std::nullopt);  // second such section
    EXPECT_EQ(FindIniValue(text, "Other", "k"), "other");
    EXPECT_EQ(FindIniValue(text, "Missing", "k"), std::nullopt);
    // A byte-order mark must not hide the first header, and the CR must not end up in the value.
    EXPECT_EQ(FindIniValue("\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k"), "1");
}

// Each result is compared as a whole text, so a change anywhere else fails too. In the second case
// "  K = old" becomes "K=v": the key keeps its letter case but loses the spaces around it, and the
// last line still has no line end.
TEST(WithIniValue, WritesInPlaceOrAppendsAndKeepsEverythingElse) {
    const struct {
        const char* what;
        std::string_view before;
        std::string_view after;  // with k=v written into section S
    } cases[] = {
        {"new file: CR LF", "", "[S]\r\nk=v\r\n"},
        {"in place, spelling and line end kept", "[s]\r\n  K = old\r\nz=1", "[s]\r\nK=v\r\nz=1"},
        {"appended after the section's last non-blank line", "[S]\na=1\n; note\n\n[T]\nk=1\n",
         "[S]\na=1\n; note\nk=v\n\n[T]\nk=1\n"},
        {"appended to a last line without line end", "[S]", "[S]\r\nk=v\r\n"},
        {"the key in another section is not ours", "[T]\nk=1\n[S]\n", "[T]\nk=1\n[S]\nk=v\n"},
        {"section created at the end, file's line end", "; c\n[T]\nx=1",
         "; c\n[T]\nx=1\n[S]\nk=v\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[S]\nk=1\n", "\xEF\xBB\xBF[S]\nk=v\n"},
        {"only the first of two keys", "[S]\nk=1\nk=2\n", "[S]\nk=v\nk=2\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithIniValue(c.before, "S", "k", "v"), c.after) << c.what;
    }
}

}  // namespace
}  // namespace ferlo
