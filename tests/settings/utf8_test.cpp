// The UTF-16 units the settings count a value in: every sequence length, and a byte that
// starts none standing for itself.

#include "settings/utf8.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

TEST(Utf16Units, EachSequenceLengthAndAStrayByte) {
    const std::string_view text = "a\xC4\xB7\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xC0\xAF";
    EXPECT_EQ(Utf16Units(text), u"a\u0137\u20AC\U0001F600\u00FF\u00C0\u00AF");
    EXPECT_EQ(Utf16Units(text, 4), u"a\u0137\u20AC\xD83D");  // a pair cut after its first unit
    EXPECT_EQ(Utf8PrefixForUnits(text, 4), 6u);              // the four-byte sequence is never cut
    EXPECT_EQ(Utf8PrefixForUnits(text, 5), 10u);
}

}  // namespace
}  // namespace ferlo
