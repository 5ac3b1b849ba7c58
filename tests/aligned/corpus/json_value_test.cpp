// The JSON reader the ground-truth test reads ferlo-cli's documents with.

#include "tests/support/json_value.h"

#include <gtest/gtest.h>

namespace ferlo::test {
namespace {

TEST(JsonValue, ReadsADocumentOfEveryKind) {
    const auto document = ParseJson(R"( {"method": "aligned", "va": 5368713216, "none": null,
        "noise": true, "list": [1, -2.5, "a\"\\\/\n\u00e9\ud83d\ude00"], "empty": {}} )");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->Find("method")->text, "aligned");
    // 5368713216 is 0x140001000, past 32 bits, so the value must be held in a wider integer.
    EXPECT_EQ(document->Find("va")->integer, 5368713216);
    EXPECT_EQ(document->Find("none")->kind, JsonValue::Kind::Null);
    EXPECT_TRUE(document->Find("noise")->boolean);
    const JsonValue& list = *document->Find("list");
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[0].integer, 1);
    // A fraction leaves integer empty and sets only number.
    EXPECT_FALSE(list.items[1].integer);
    EXPECT_EQ(list.items[1].number, -2.5);
    EXPECT_EQ(list.items[2].text, "a\"\\/\n\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(document->Find("empty")->members.empty());
    EXPECT_EQ(document->Find("missing"), nullptr);
}

TEST(JsonValue, RefusesWhatIsNotOneValidDocument) {
    // Among these, a raw tab inside a string must be escaped, and "1 2" has text left after a
    // complete value.
    for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "\"open", "\"tab\t\"", "1 2", "nul",
                             "\"\\x\"", "\"\\u12\"", "{\"a\": 1} x"})
        EXPECT_FALSE(ParseJson(text)) << text;
}

}  // namespace
}  // namespace ferlo::test
