#pragma once
// Upper-case hexadecimal, the one way the program writes a number in hex: listing lines,
// names, escaped bytes, addresses in the views and the documents. Appended without a format
// string (the listings write hundreds of thousands of them).

#include <cstdint>
#include <string>

namespace ferlo {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Exactly `digits` digits at `out`: the low ones of `value`.
inline void WriteHexDigits(char* out, std::uint64_t value, unsigned digits) {
    for (unsigned k = digits; k-- > 0;) {
        out[k] = kHexDigits[value & 0xFu];
        value >>= 4;
    }
}

// `value` with at least `digits` digits, more when it needs them.
inline void AppendHex(std::string& out, std::uint64_t value, unsigned digits) {
    char buffer[16];
    unsigned n = 0;
    do {
        buffer[n++] = kHexDigits[value & 0xFu];
        value >>= 4;
    } while (value != 0 && n < sizeof buffer);
    for (unsigned k = n; k < digits; ++k) out += '0';
    while (n > 0) out += buffer[--n];
}

inline std::string Hex(std::uint64_t value, unsigned digits) {
    std::string out;
    AppendHex(out, value, digits);
    return out;
}

// An address or a header value as the views show it: 8 digits, 16 from 4 GiB on.
inline std::string AddressHex(std::uint64_t value) {
    return Hex(value, value > 0xFFFFFFFFu ? 16 : 8);
}

}  // namespace ferlo
