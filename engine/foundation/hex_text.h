#pragma once
// Upper-case hexadecimal for the lines and names the aligned comparison writes, appended
// without a format string (the listings write hundreds of thousands of them).

#include <cstdint>
#include <string>

namespace ferlo::aligned {

// `value` with at least `digits` digits, more when it needs them.
inline void AppendHex(std::string& out, std::uint64_t value, unsigned digits) {
    char buffer[16];
    unsigned n = 0;
    do {
        buffer[n++] = "0123456789ABCDEF"[value & 0xFu];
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

}  // namespace ferlo::aligned
