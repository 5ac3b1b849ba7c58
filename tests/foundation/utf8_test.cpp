// UTF-8 well-formedness: the sequences kept as text and the bytes that are not.

#include "engine/foundation/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace ferlo {
namespace {

// Feeds IsWellFormedUtf8 short byte strings, accepted ones first, and compares its verdict with
// the one in the table, the rejected ones sitting mostly just beyond a limit of the encoding.
TEST(Utf8, WellFormedTextAndEachWayToBreakIt) {
    const struct {
        // The length is taken from the literal up to its first NUL, so a case holding a zero byte
        // would need an explicit length.
        std::string_view text;
        bool wellFormed;
        const char* what;
    } cases[] = {
        {"", true, "nothing"},
        {"plain ASCII\t\r\n", true, "ASCII"},
        {"\xC4\xB7", true, "two bytes (U+0137)"},
        {"\xE2\x82\xAC", true, "three bytes (U+20AC)"},
        {"\xF0\x9F\x98\x80", true, "four bytes (U+1F600)"},
        {"\xF4\x8F\xBF\xBF", true, "U+10FFFF, the last"},
        {"\x80", false, "a lone continuation byte"},
        {"\xC0\xAF", false, "an overlong two-byte form"},
        {"\xE0\x9F\xBF", false, "an overlong three-byte form"},
        {"\xF0\x8F\xBF\xBF", false, "an overlong four-byte form"},
        {"\xED\xA0\x80", false, "a surrogate (U+D800)"},
        {"\xF4\x90\x80\x80", false, "above U+10FFFF"},
        {"\xF5\x80\x80\x80", false, "a lead byte past F4"},
        {"a\xE2\x82", false, "a sequence cut off by the end"},
        {"\xE2\x28\xA1", false, "a sequence broken by ASCII"},
    };
    // The message is the description because the raw bytes may not print.
    for (const auto& c : cases) EXPECT_EQ(IsWellFormedUtf8(c.text), c.wellFormed) << c.what;
}

}  // namespace
}  // namespace ferlo
