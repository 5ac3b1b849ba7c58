#include "engine/image/clr/resource_set.h"

#include <algorithm>
#include <array>

namespace ferlo::image::clr {

namespace {

constexpr std::uint32_t kMagic = 0xBEEFCACE;

// The built-in type codes of a resource set's values (ResourceTypeCode), by number.
constexpr std::array<const char*, 0x22> kTypeCodes{
    "null",   "string", "bool",   "char",    "uint8",   "int8",    "int16",    "uint16",   "int32",
    "uint32", "int64",  "uint64", "float32", "float64", "decimal", "DateTime", "TimeSpan", nullptr,
    nullptr,  nullptr,  nullptr,  nullptr,   nullptr,   nullptr,   nullptr,    nullptr,    nullptr,
    nullptr,  nullptr,  nullptr,  nullptr,   nullptr,   "byte[]",  "stream"};

// A 7-bit encoded integer (BinaryWriter's), at most five bytes.
std::optional<std::uint32_t> Read7Bit(ByteSpan data, std::uint64_t& at) {
    std::uint32_t value = 0;
    for (unsigned shift = 0; shift < 35; shift += 7) {
        if (at >= data.size()) return std::nullopt;
        const std::uint8_t b = data[static_cast<std::size_t>(at++)];
        value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return value;
    }
    return std::nullopt;
}

// A length-prefixed string: UTF-8 as it stands, or UTF-16LE turned into UTF-8 (BMP only; a
// unit past ASCII is written as its code point's UTF-8).
std::optional<std::string> ReadString(ByteSpan data, std::uint64_t& at, bool utf16) {
    const std::optional<std::uint32_t> length = Read7Bit(data, at);
    if (!length || !InBounds(data, at, *length)) return std::nullopt;
    const ByteSpan bytes = data.subspan(static_cast<std::size_t>(at), *length);
    at += *length;
    if (!utf16) return std::string(bytes.begin(), bytes.end());
    std::string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t u = static_cast<std::uint32_t>(bytes[i] | bytes[i + 1] << 8);
        if (u < 0x80) {
            text += static_cast<char>(u);
        } else if (u < 0x800) {
            text += static_cast<char>(0xC0 | u >> 6);
            text += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | u >> 12);
            text += static_cast<char>(0x80 | (u >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return text;
}

}  // namespace

std::string ResourceString(ByteSpan value) {
    std::uint64_t at = 0;
    const std::uint32_t length = Read7Bit(value, at).value_or(0);
    const ByteSpan bytes = ClampedSubspan(value, at, length);
    return std::string(bytes.begin(), bytes.end());
}

bool IsResourceSet(ByteSpan data) {
    return ReadU32(data, 0) == kMagic;
}

std::vector<ResourceSetEntry> ReadResourceSet(ByteSpan data, std::vector<std::string>& warnings) {
    std::vector<ResourceSetEntry> entries;
    const auto lies = [&](const char* what) {
        warnings.push_back(std::string("resource set: ") + what + "; entries read up to it");
    };
    const std::optional<std::uint32_t> skip = ReadU32(data, 8);
    if (!IsResourceSet(data) || !skip) return entries;
    std::uint64_t at = 12 + std::uint64_t{*skip};
    const std::optional<std::uint32_t> count = ReadU32(data, at + 4);
    const std::optional<std::uint32_t> types = ReadU32(data, at + 8);
    if (!count || !types || *count > data.size() / 8 || *types > data.size()) {
        lies("its counts lie");
        return entries;
    }
    at += 12;
    std::vector<std::string> typeNames;
    for (std::uint32_t t = 0; t < *types; ++t) {
        std::optional<std::string> name = ReadString(data, at, false);
        if (!name) {
            lies("a type name ends past the set");
            return entries;
        }
        typeNames.push_back(std::move(*name));
    }
    at = (at + 7) & ~std::uint64_t{7};  // "PADPAD..." to eight bytes
    at += 8ull * *count;                // the name hashes and the name positions
    const std::optional<std::uint32_t> dataSection = ReadU32(data, at);
    if (!dataSection || *dataSection > data.size()) {
        lies("its data section lies");
        return entries;
    }
    at += 4;
    struct Placed {
        std::string name;
        std::uint32_t offset;
    };
    std::vector<Placed> placed;
    for (std::uint32_t k = 0; k < *count; ++k) {
        std::optional<std::string> name = ReadString(data, at, true);
        const std::optional<std::uint32_t> offset = name ? ReadU32(data, at) : std::nullopt;
        if (!offset) {
            lies("a name ends past the set");
            break;
        }
        at += 4;
        placed.push_back({std::move(*name), *offset});
    }
    std::vector<std::uint64_t> starts;
    for (const Placed& p : placed) starts.push_back(std::uint64_t{*dataSection} + p.offset);
    std::vector<std::uint64_t> sorted = starts;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t k = 0; k < placed.size(); ++k) {
        std::uint64_t value = starts[k];
        const auto next = std::upper_bound(sorted.begin(), sorted.end(), starts[k]);
        const std::uint64_t end = next != sorted.end() ? *next : data.size();
        const std::optional<std::uint32_t> code = Read7Bit(data, value);
        if (!code || value > end) {
            lies("a value lies past the set");
            break;
        }
        ResourceSetEntry entry;
        entry.name = std::move(placed[k].name);
        if (*code < kTypeCodes.size() && kTypeCodes[*code]) {
            entry.type = kTypeCodes[*code];
        } else if (*code >= 0x40 && *code - 0x40 < typeNames.size()) {
            entry.type = typeNames[*code - 0x40];
        } else {
            entry.type = "type " + std::to_string(*code);
        }
        entry.value = ClampedSubspan(data, value, end - value);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace ferlo::image::clr
