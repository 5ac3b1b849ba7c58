#pragma once
// Appends characters and numbers to a fixed buffer, keeping room for the terminating zero.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ferlo::decoder {

// A short fixed text (register name, size keyword) padded to 16 bytes, so that it is appended
// with one fixed-size copy.
struct Token {
    char text[16] = {};
    std::uint8_t size = 0;

    template <std::size_t N>
    constexpr Token(const char (&s)[N]) : size(static_cast<std::uint8_t>(N - 1)) {
        static_assert(N <= sizeof text, "a token holds at most 15 characters");
        for (std::size_t i = 0; i + 1 < N; ++i) text[i] = s[i];
    }
};

class TextCursor {
  public:
    TextCursor(char* buffer, std::size_t capacity)
        : begin_(buffer), p_(buffer), end_(buffer + capacity - 1) {}

    // Characters written so far.
    std::size_t Written() const { return static_cast<std::size_t>(p_ - begin_); }

    void Put(char c) {
        if (p_ < end_) *p_++ = c;
    }
    void Put(const char* s) {
        while (*s != '\0' && p_ < end_) *p_++ = *s++;
    }
    // `s` holds `n` characters (at most 32): copied in two overlapping fixed-size pieces.
    void Put(const char* s, std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n || n < 4) {
            Put(s);
            return;
        }
        if (n >= 16) {
            std::memcpy(p_, s, 16);
            std::memcpy(p_ + n - 16, s + n - 16, 16);
        } else if (n >= 8) {
            std::memcpy(p_, s, 8);
            std::memcpy(p_ + n - 8, s + n - 8, 8);
        } else {
            std::memcpy(p_, s, 4);
            std::memcpy(p_ + n - 4, s + n - 4, 4);
        }
        p_ += n;
    }
    void Put(const Token& t) {
        if (end_ - p_ >= static_cast<std::ptrdiff_t>(sizeof t.text)) {
            std::memcpy(p_, t.text, sizeof t.text);
            p_ += t.size;
        } else {
            Put(t.text);
        }
    }
    // The number format of instruction texts: upper-case hexadecimal, exactly `digits` digits
    // (the value cut to them), then "h".
    void PutHex(std::uint64_t value, unsigned digits) {
        if (end_ - p_ < static_cast<std::ptrdiff_t>(digits + 1)) return;
        for (unsigned i = digits; i > 0; --i) {
            p_[i - 1] = "0123456789ABCDEF"[value & 0xFu];
            value >>= 4;
        }
        p_ += digits;
        *p_++ = 'h';
    }
    void Finish() { *p_ = '\0'; }

  private:
    char* begin_;
    char* p_;
    char* end_;
};

}  // namespace ferlo::decoder
