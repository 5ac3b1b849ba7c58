/*
 * Turns a JSON text into a tree of JsonValue by recursive descent and finds object members by
 * name. ParseJson runs one Parser over the text; Value chooses by the first character what to
 * read, and Object and Array call it again for what they hold, one level deeper. The methods share
 * the position pos_, which only moves forward. A failure is handed up as an empty optional through
 * every level, so a caller gets the whole tree or nothing.
 */
#include "tests/support/json_value.h"

#include <charconv>
#include <cstdlib>

namespace ferlo::test {

// Looks through the members in the order written, so the first of two equal names wins. The
// pointer leads into this value and is good only as long as its members stay unchanged; it is null
// when the name is missing.
const JsonValue* JsonValue::Find(std::string_view key) const {
    for (const JsonMember& member : members)
        if (member.name == key) return &member.value;
    return nullptr;
}

namespace {

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<JsonValue> Document() {
        std::optional<JsonValue> value = Value(0);
        SkipSpace();
        // Anything but white space after the value makes the text invalid: in "1 2" the position
        // stops at the 2, short of the end.
        if (!value || pos_ != text_.size()) return std::nullopt;
        return value;
    }

  private:
    // Bounds the recursion, so deeply nested brackets give a failed parse and do not use up the
    // stack. The outermost value has depth 0.
    static constexpr int kMaxDepth = 200;

    void SkipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }
    // Skips white space even when the wanted character does not follow; the character that is
    // there stays unread.
    bool Take(char wanted) {
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] != wanted) return false;
        ++pos_;
        return true;
    }
    // Does not skip white space, which matters inside a string, where it looks for the second half
    // of a surrogate pair. substr shortens itself at the end of the text, so a cut-off word simply
    // does not match.
    bool TakeWord(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    std::optional<JsonValue> Value(int depth) {
        SkipSpace();
        if (pos_ >= text_.size() || depth > kMaxDepth) return std::nullopt;
        JsonValue value;
        const char first = text_[pos_];
        // Object and Array step over the opening bracket themselves, so pos_ still has to be on it
        // here.
        if (first == '{') return Object(depth);
        if (first == '[') return Array(depth);
        if (first == '"') {
            std::optional<std::string> text = String();
            if (!text) return std::nullopt;
            value.kind = JsonValue::Kind::String;
            value.text = std::move(*text);
            return value;
        }
        // The value is returned as constructed, with no kind set.
        if (TakeWord("null")) return value;
        for (const bool word : {true, false}) {
            if (TakeWord(word ? "true" : "false")) {
                value.kind = JsonValue::Kind::Bool;
                value.boolean = word;
                return value;
            }
        }
        return Number();
    }

    std::optional<JsonValue> Object(int depth) {
        JsonValue value;
        value.kind = JsonValue::Kind::Object;
        ++pos_;
        // The empty object is dealt with before the loop, because the loop demands a key each
        // time. So a comma before the closing brace fails: String finds no quote there.
        if (Take('}')) return value;
        do {
            // Needed because String, unlike Value, expects the quote right at pos_.
            SkipSpace();
            std::optional<std::string> key = String();
            if (!key || !Take(':')) return std::nullopt;
            std::optional<JsonValue> member = Value(depth + 1);
            if (!member) return std::nullopt;
            value.members.push_back({std::move(*key), std::move(*member)});
        } while (Take(','));
        if (!Take('}')) return std::nullopt;
        return value;
    }

    std::optional<JsonValue> Array(int depth) {
        JsonValue value;
        value.kind = JsonValue::Kind::Array;
        ++pos_;
        if (Take(']')) return value;
        // As in Object, a comma must be followed by another value: in "[1,]" Value meets the
        // bracket, Number finds no digit and the parse fails.
        do {
            std::optional<JsonValue> item = Value(depth + 1);
            if (!item) return std::nullopt;
            value.items.push_back(std::move(*item));
        } while (Take(','));
        if (!Take(']')) return std::nullopt;
        return value;
    }

    // Gathers the characters that can occur in a number and leaves it to strtod to make sense of
    // them. For "1-2" all three are gathered, strtod stops after the 1, and the check of end
    // rejects the text.
    std::optional<JsonValue> Number() {
        const std::size_t start = pos_;
        bool whole = true;
        if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
        const std::size_t digits = pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '.' || c == 'e' || c == 'E' || c == '+' || (c == '-' && pos_ > digits))
                whole = false;
            else if (c < '0' || c > '9')
                break;
            ++pos_;
        }
        // Nothing was gathered after the optional minus, so this is a lone "-" or no number at
        // all.
        if (pos_ == digits) return std::nullopt;
        // strtod reads up to a zero byte, which a view into the middle of the text does not have,
        // so the characters are copied.
        const std::string written(text_.substr(start, pos_ - start));
        char* end = nullptr;
        JsonValue value;
        value.kind = JsonValue::Kind::Number;
        value.number = std::strtod(written.c_str(), &end);
        if (end != written.c_str() + written.size()) return std::nullopt;
        std::int64_t integer = 0;
        // integer is set only for plain digits that fit in 64 bits. "1e3" gives just number 1000,
        // and 9223372036854775808 is one too large, so from_chars reports an error and number
        // alone holds it, as a double.
        if (whole && std::from_chars(written.data(), written.data() + written.size(), integer).ec ==
                         std::errc())
            value.integer = integer;
        return value;
    }

    std::optional<unsigned> Hex4() {
        if (pos_ + 4 > text_.size()) return std::nullopt;
        unsigned code = 0;
        const char* begin = text_.data() + pos_;
        // from_chars stops at the first character that is no hex digit, so the end pointer shows
        // whether all four were used: "12g4" stops after two and fails.
        if (std::from_chars(begin, begin + 4, code, 16).ptr != begin + 4) return std::nullopt;
        pos_ += 4;
        return code;
    }

    // Writes one code point as one to four bytes, six bits in each byte after the first. For 0xE9
    // the upper part is 3 and the lower six bits are 0x29, which gives 0xC3 0xA9.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Starts on the opening quote and ends just behind the closing one. A text that runs out
    // before that quote is a failure.
    std::optional<std::string> String() {
        if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
        ++pos_;
        std::string out;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return out;
            // Control characters must be written as escapes. Without the cast, bytes from 0x80 up
            // would be negative where char is signed, and UTF-8 text would be refused.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return std::nullopt;
            const char escape = text_[pos_++];
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    out += escape;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::optional<unsigned> code = Hex4();
                    if (!code) return std::nullopt;
                    // Characters above 0xFFFF are written as two escapes, a high half and a low
                    // half with ten bits each. For D83D and DE00 the halves give 0x3D and 0x200,
                    // and 0x10000 + 0xF400 + 0x200 is 0x1F600. A second escape that is no low half
                    // fails the parse.
                    if (*code >= 0xD800 && *code < 0xDC00 && TakeWord("\\u")) {
                        std::optional<unsigned> low = Hex4();
                        if (!low || *low < 0xDC00 || *low >= 0xE000) return std::nullopt;
                        *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    AppendUtf8(out, *code);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::string_view text_;
    // Stays at or below text_.size(): each step forward follows a check that the characters are
    // there. TakeWord relies on this, since substr throws for a start beyond the end.
    std::size_t pos_ = 0;
};

}  // namespace

// The parser only views the text, so the text has to stay in place until this call returns.
std::optional<JsonValue> ParseJson(std::string_view text) {
    return Parser(text).Document();
}

}  // namespace ferlo::test
