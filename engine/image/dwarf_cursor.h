#pragma once
// A read cursor over the DWARF-style tables of an image (.eh_frame, the C++ exception tables
// they point at): bytes, LEB128 numbers and pointers in the DW_EH_PE encodings. A read past
// the end of its bytes fails and leaves the cursor failed; nothing outside them is read.

#include <cstdint>
#include <optional>

#include "engine/foundation/byte_reader.h"

namespace ferlo::image::detail {

inline constexpr std::uint8_t kEncodingOmit = 0xFF;

// A value read in one of the DW_EH_PE encodings. `address`: an absolute virtual address
// (written as one, or pc-relative and made one); values relative to a base the image does
// not give (text, data, function) and indirect ones are no address; zero is none.
struct EncodedValue {
    std::uint64_t value = 0;
    bool address = false;
};

class DwarfCursor {
  public:
    // `bytes` start at virtual address `va`; `pointerSize` is the width of DW_EH_PE_absptr.
    DwarfCursor(ByteSpan bytes, std::uint64_t va, std::uint32_t pointerSize)
        : bytes_(bytes), va_(va), pointerSize_(pointerSize) {}

    bool Failed() const { return failed_; }
    std::uint64_t Pos() const { return pos_; }
    void Seek(std::uint64_t pos) {
        pos_ = pos;
        failed_ = failed_ || pos > bytes_.size();
    }

    std::optional<std::uint8_t> U8() {
        if (failed_ || pos_ >= bytes_.size()) return Fail<std::uint8_t>();
        return bytes_[static_cast<std::size_t>(pos_++)];
    }

    std::optional<std::uint64_t> Unsigned(std::uint32_t width) {
        std::uint64_t value = 0;
        if (failed_ || !InBounds(bytes_, pos_, width)) return Fail<std::uint64_t>();
        for (std::uint32_t k = width; k-- > 0;)
            value = value << 8 | bytes_[static_cast<std::size_t>(pos_ + k)];
        pos_ += width;
        return value;
    }

    std::optional<std::uint64_t> Uleb() {
        std::uint64_t value = 0;
        for (std::uint32_t shift = 0; shift < 64; shift += 7) {
            const std::optional<std::uint8_t> byte = U8();
            if (!byte) return std::nullopt;
            value |= std::uint64_t{*byte & 0x7Fu} << shift;
            if ((*byte & 0x80) == 0) return value;
        }
        return Fail<std::uint64_t>();  // longer than any 64-bit number
    }

    std::optional<std::int64_t> Sleb() {
        std::uint64_t value = 0;
        for (std::uint32_t shift = 0; shift < 64; shift += 7) {
            const std::optional<std::uint8_t> byte = U8();
            if (!byte) return std::nullopt;
            value |= std::uint64_t{*byte & 0x7Fu} << shift;
            if ((*byte & 0x80) == 0) {
                if (shift + 7 < 64 && (*byte & 0x40) != 0)
                    value |= ~std::uint64_t{0} << (shift + 7);
                return static_cast<std::int64_t>(value);
            }
        }
        return Fail<std::int64_t>();
    }

    // A value in `encoding`; none (and failed) for a format the encodings do not have.
    std::optional<EncodedValue> Encoded(std::uint8_t encoding) {
        const std::uint64_t fieldVa = va_ + pos_;
        std::optional<std::uint64_t> raw;
        switch (encoding & 0x0F) {
            case 0x00:
                raw = Unsigned(pointerSize_);
                break;
            case 0x01:
                raw = Uleb();
                break;
            case 0x02:
                raw = Unsigned(2);
                break;
            case 0x03:
                raw = Unsigned(4);
                break;
            case 0x04:
                raw = Unsigned(8);
                break;
            case 0x09:
                raw = Signed(Sleb());
                break;
            case 0x0A:
                raw = Extended(Unsigned(2), 16);
                break;
            case 0x0B:
                raw = Extended(Unsigned(4), 32);
                break;
            case 0x0C:
                raw = Unsigned(8);
                break;
            default:
                return Fail<EncodedValue>();
        }
        if (!raw) return std::nullopt;
        const std::uint8_t application = encoding & 0x70;
        if ((encoding & 0x80) != 0 || (application != 0x00 && application != 0x10))
            return EncodedValue{*raw, false};
        // As the unwinder reads them, a pc-relative zero is no pointer.
        const std::uint64_t value = application == 0x10 && *raw != 0 ? fieldVa + *raw : *raw;
        return EncodedValue{pointerSize_ == 4 ? value & 0xFFFFFFFFu : value, true};
    }

  private:
    template <typename T>
    std::optional<T> Fail() {
        failed_ = true;
        return std::nullopt;
    }
    static std::optional<std::uint64_t> Signed(std::optional<std::int64_t> value) {
        if (!value) return std::nullopt;
        return static_cast<std::uint64_t>(*value);
    }
    static std::optional<std::uint64_t> Extended(std::optional<std::uint64_t> value,
                                                 std::uint32_t bits) {
        if (!value) return std::nullopt;
        const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
        return (*value ^ sign) - sign;
    }

    ByteSpan bytes_;
    std::uint64_t va_;
    std::uint32_t pointerSize_;
    std::uint64_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace ferlo::image::detail
