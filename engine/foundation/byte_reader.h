#pragma once
// The one way the engine reads numbers out of untrusted bytes: little-endian, bounded.
// Offsets and counts are widened to 64 bits before they are checked against the buffer,
// so no offset taken from a file can wrap around into a read outside it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ferlo {

using ByteSpan = std::span<const std::uint8_t>;

// True when the `count` bytes starting at `offset` lie wholly inside `bytes`.
constexpr bool InBounds(ByteSpan bytes, std::uint64_t offset, std::uint64_t count) {
    const std::uint64_t size = bytes.size();
    return offset <= size && count <= size - offset;
}

// The part of [offset, offset + count) that lies inside `bytes`; empty when offset is past the end.
constexpr ByteSpan ClampedSubspan(ByteSpan bytes, std::uint64_t offset, std::uint64_t count) {
    const std::uint64_t size = bytes.size();
    if (offset >= size) return {};
    const std::uint64_t available = size - offset;
    return bytes.subspan(static_cast<std::size_t>(offset),
                         static_cast<std::size_t>(count < available ? count : available));
}

template <typename T>
constexpr std::optional<T> ReadLE(ByteSpan bytes, std::uint64_t offset) {
    if (!InBounds(bytes, offset, sizeof(T))) return std::nullopt;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value = static_cast<T>(
            value |
            static_cast<T>(static_cast<T>(bytes[static_cast<std::size_t>(offset) + i]) << (8 * i)));
    }
    return value;
}

constexpr std::optional<std::uint16_t> ReadU16(ByteSpan bytes, std::uint64_t offset) {
    return ReadLE<std::uint16_t>(bytes, offset);
}

constexpr std::optional<std::uint32_t> ReadU32(ByteSpan bytes, std::uint64_t offset) {
    return ReadLE<std::uint32_t>(bytes, offset);
}

}  // namespace ferlo
