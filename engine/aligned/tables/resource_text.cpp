/*
 * Decodes resource bytes into text that can be compared and shown. Version resources are read as
 * nested nodes: the root supplies the fixed info, then a recursive walk collects strings and
 * translation words. String blocks are read as length-prefixed UTF-16, manifests as trimmed lines.
 * Truncated input ends the reading early and keeps what was read so far, and ShownText escapes
 * text for display.
 */
#include "engine/aligned/tables/resource_text.h"

#include "engine/foundation/hex_text.h"
#include "engine/foundation/utf16.h"
#include "engine/foundation/utf8.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kFixedSignature = 0xFEEF04BDu;
constexpr std::size_t kFixedSize = 52;
constexpr int kMaxDepth = 4;  // VS_VERSIONINFO, StringFileInfo, StringTable, String

// One node of a version resource: wLength, wValueLength, wType, a NUL-terminated UTF-16 key,
// the value on a 4-byte boundary, the children on the next, all within wLength.
struct Node {
    std::string key;
    ByteSpan value;
    bool text = false;  // wType 1: the value is UTF-16, wValueLength counts its units
    ByteSpan children;
};

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays 40.
std::size_t Align4(std::size_t at) {
    return (at + 3) & ~std::size_t{3};
}

// The node at the start of `bytes`, and its length; none when it does not fit.
std::optional<std::pair<Node, std::size_t>> ReadNode(ByteSpan bytes) {
    const auto length = ReadU16(bytes, 0), valueLength = ReadU16(bytes, 2),
               type = ReadU16(bytes, 4);
    // The minimum of 6 covers the three header words, and it also guarantees that a caller
    // stepping by the returned length moves forward.
    if (!length || !valueLength || !type || *length < 6 || *length > bytes.size())
        return std::nullopt;
    const ByteSpan node = bytes.first(*length);
    // The key starts after the header and ends at a zero unit or at the node's end. For
    // "FileVersion", 22 bytes, `at` stops at 28; skipping the terminator gives 30, aligned to 32
    // for the value. A text value of 8 units takes 16 bytes, so children would start at 48.
    std::size_t at = 6;
    while (at + 1 < node.size() && (node[at] != 0 || node[at + 1] != 0)) at += 2;
    Node out;
    out.key = Utf8FromUtf16(node.subspan(6, at - 6));
    at = Align4(at + 2);
    out.text = *type == 1;
    const std::size_t valueBytes = out.text ? 2u * *valueLength : *valueLength;
    out.value = ClampedSubspan(node, at, valueBytes);
    at = Align4(at + out.value.size());
    // The requested size exceeds what is left after `at`; clamping makes it the rest of the node.
    out.children = ClampedSubspan(node, at, node.size());
    return std::pair{std::move(out), std::size_t{*length}};
}

std::string VersionText(std::uint32_t high, std::uint32_t low) {
    return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." +
           std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFF);
}

std::string TextValue(ByteSpan value) {
    // Trailing NULs are dropped, so values that differ just in their terminator or padding read as
    // equal.
    std::string text = Utf8FromUtf16(value);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// Depth 0 holds the StringFileInfo and VarFileInfo nodes, and depth 1 the string tables, whose key
// is passed down as `table`, or the Translation node. Depth 2 holds the strings themselves. The
// first unreadable node ends its level.
void Walk(ByteSpan bytes, int depth, const std::string& table,
          std::vector<std::pair<std::string, std::string>>& out) {
    for (std::size_t at = 0; depth < kMaxDepth && at + 6 <= bytes.size();) {
        const auto node = ReadNode(bytes.subspan(at));
        if (!node) return;
        const Node& n = node->first;
        if (depth == 2) {  // a String of a StringTable named `table`
            out.emplace_back(table + " " + n.key, TextValue(n.value));
        } else if (n.key == "Translation") {
            std::string words;
            // The bound keeps a full word available for the dereferenced read and ignores an odd
            // last byte.
            for (std::size_t k = 0; k + 1 < n.value.size(); k += 2)
                words += (words.empty() ? "" : " ") + Hex(*ReadU16(n.value, k), 4);
            out.emplace_back("Translation", words);
        } else {
            Walk(n.children, depth + 1, depth == 1 ? n.key : table, out);
        }
        at = Align4(at + node->second);
    }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> VersionFields(ByteSpan bytes) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto root = ReadNode(bytes);
    if (!root || root->first.key != "VS_VERSION_INFO") return out;
    const ByteSpan fixed = root->first.value;
    // The size check makes the dereferenced reads below valid, the last of which ends at byte 44.
    if (fixed.size() >= kFixedSize && *ReadU32(fixed, 0) == kFixedSignature) {
        const auto u32 = [&](std::size_t at) { return *ReadU32(fixed, at); };
        out.emplace_back("FileVersion", VersionText(u32(8), u32(12)));
        out.emplace_back("ProductVersion", VersionText(u32(16), u32(20)));
        // The flags are masked with the field at 24 that says which bits are valid, so a change in
        // other bits does not show up here.
        out.emplace_back("FileFlags", Hex(u32(28) & u32(24), 8));
        out.emplace_back("FileOS", Hex(u32(32), 8));
        out.emplace_back("FileType", Hex(u32(36), 8) + "/" + Hex(u32(40), 8));
    }
    Walk(root->first.children, 0, "", out);
    return out;
}

std::vector<std::string> StringBlock(ByteSpan bytes) {
    std::vector<std::string> strings(16);
    std::size_t at = 0;
    for (std::string& s : strings) {
        // Once no length word is left, the remaining entries keep their initial empty strings, so
        // the result has 16 entries for any input.
        const std::optional<std::uint16_t> length = ReadU16(bytes, at);
        if (!length) break;
        const ByteSpan text = ClampedSubspan(bytes, at + 2, 2 * std::size_t{*length});
        s = Utf8FromUtf16(text);
        // Advances by the bytes actually taken: a length of 4 moves `at` by 2 + 8 = 10, while a
        // string cut short leaves `at` at the end of the bytes.
        at += 2 + text.size();
    }
    return strings;
}

std::vector<std::string> TextLines(ByteSpan bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string> lines;
    while (!text.empty()) {
        // Without a further newline, `find` returns `npos` and the minimum makes the rest of the
        // text the last line.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // Trimming makes indentation and CRLF against LF irrelevant to the comparison, and lines
        // left blank are dropped.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' ||
                                 line.back() == '\0'))
            line.remove_suffix(1);
        if (!line.empty()) lines.emplace_back(line);
    }
    return lines;
}

std::string ShownText(std::string_view text, std::size_t limit) {
    std::string out;
    for (std::size_t k = 0; k < text.size();) {
        // The limit is tested between characters, so a UTF-8 sequence is never split; the result
        // can therefore run slightly past `limit`, plus the dots.
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[k]);
        const std::size_t sequence = c >= 0x80 ? Utf8SequenceLength(text, k) : 0;
        if (sequence > 0) {
            out += text.substr(k, sequence);
            k += sequence;
            continue;
        }
        if (c < 0x20 || c == 0x7F || c >= 0x80 || c == '\\') {
            // Backslashes are doubled so that a literal \x41 in the text cannot be mistaken for an
            // escaped byte.
            if (c == '\\') {
                out += "\\\\";
            } else {
                out += "\\x";
                AppendHex(out, c, 2);
            }
        } else {
            out += static_cast<char>(c);
        }
        ++k;
    }
    return out;
}

}  // namespace ferlo::aligned
