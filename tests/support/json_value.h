#pragma once
// A small JSON reader for tests that check the command-line program's JSON documents.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo::test {

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::optional<std::int64_t> integer;  // set when the number is written as a whole number
    std::string text;                     // a string's value, escapes resolved (UTF-8)
    std::vector<JsonValue> items;         // an array's elements
    std::vector<JsonMember> members;      // an object's, in document order

    // The first member named `key`, or nullptr (also when this is no object).
    const JsonValue* Find(std::string_view key) const;
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// The document in `text`, or nullopt when it is not exactly one valid JSON value.
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace ferlo::test
