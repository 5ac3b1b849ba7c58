#pragma once
// The only way the decoder reads instruction bytes: bounded by the caller's read limit and by
// the architectural 15-byte instruction limit, telling the two apart when a byte is missing.

#include <cstdint>

namespace ferlo::decoder {

inline constexpr std::uint32_t kMaxInstructionLength = 15;

class ByteReader {
  public:
    ByteReader(const std::uint8_t* bytes, std::uint32_t readLimit)
        : bytes_(bytes),
          end_(readLimit < kMaxInstructionLength ? readLimit : kMaxInstructionLength) {}

    bool Next(std::uint8_t& value) {
        if (position_ >= end_) return false;
        value = bytes_[position_++];
        return true;
    }

    // The next byte, not taken.
    bool Peek(std::uint8_t& value) const {
        if (position_ >= end_) return false;
        value = bytes_[position_];
        return true;
    }

    // Reads a little-endian value of 1, 2, 4 or 8 bytes.
    bool Take(std::uint32_t size, std::uint64_t& value) {
        if (size > end_ - position_) return false;
        const std::uint8_t* at = bytes_ + position_;
        switch (size) {  // each size its own fixed loop, which the compiler makes one load
            case 1:
                value = at[0];
                break;
            case 2:
                value = Little<2>(at);
                break;
            case 4:
                value = Little<4>(at);
                break;
            case 8:
                value = Little<8>(at);
                break;
            default:
                value = 0;
                break;
        }
        position_ += size;
        return true;
    }

    std::uint32_t Position() const { return position_; }

    // Result of a failed read: the missing byte lies beyond 15 bytes (-1, no instruction is that
    // long) or beyond the read limit (0, the instruction is cut off).
    std::int32_t FailureResult() const { return end_ == kMaxInstructionLength ? -1 : 0; }

  private:
    template <std::uint32_t N>
    static std::uint64_t Little(const std::uint8_t* at) {
        std::uint64_t value = 0;
        for (std::uint32_t i = 0; i < N; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
        return value;
    }

    const std::uint8_t* bytes_;
    std::uint32_t end_;
    std::uint32_t position_ = 0;
};

}  // namespace ferlo::decoder
