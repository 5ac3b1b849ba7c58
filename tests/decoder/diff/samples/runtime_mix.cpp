// 32-bit sample code for the differential test: ordinary C++ that pulls in a good part of
// the runtime (containers, regex, streams, long double maths) when linked statically.
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

long double Series(int terms) {
    long double sum = 0;
    for (int i = 1; i <= terms; ++i) sum += std::sin(static_cast<long double>(i)) / i;
    // The sum may be negative, so fabs keeps the square root's argument in range. Zero terms give
    // 0 throughout.
    return std::fmod(sum, 3.0L) + std::sqrt(std::fabs(sum)) + std::atan2(sum, 2.0L);
}

std::uint64_t Mix(std::uint64_t value, unsigned shift) {
    // The mask keeps the shift below 64, where a shift of a 64-bit value would be undefined.
    value ^= value << (shift & 63);
    // Rotates right by 7, since 7 + 57 = 64.
    value = (value >> 7) | (value << 57);
    // The product wraps modulo 2^64 before the division; shift | 1 keeps the divisor from being
    // zero.
    return value * 0x9E3779B97F4A7C15ull / (shift | 1);
}

int Classify(int value) {
    // The low four bits are 0 to 15 for negative values too: -1 gives 15, which takes the default
    // and returns 1.
    switch (value & 15) {
        case 0:
            return 3;
        case 1:
            return value * 7;
        case 2:
            return value >> 2;
        case 3:
            return -value;
        case 5:
            return value % 11;
        case 8:
            // Setting bit 0 avoids the builtin's undefined result for zero.
            return __builtin_ctz(static_cast<unsigned>(value) | 1u);
        case 9:
            return __builtin_clz(static_cast<unsigned>(value) | 1u);
        case 12:
            return __builtin_popcount(static_cast<unsigned>(value));
        default:
            return value < 0 ? 1 : 2;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, long double> values;
    std::vector<std::uint64_t> mixed;
    for (int i = 0; i < argc; ++i) {
        // A repeated argument overwrites its earlier entry, while mixed gains one element per
        // argument, so the two sizes can differ.
        values[argv[i]] = Series(i + 10);
        mixed.push_back(Mix(static_cast<std::uint64_t>(i) * 1234567, static_cast<unsigned>(i)));
    }
    // Needs two digits after the hyphen, and the search accepts a match anywhere: "ab-12" is
    // found, "ab-1" is not.
    std::regex pattern("([a-z]+)-([0-9]{2,})");
    std::ostringstream out;
    for (const auto& [name, value] : values) {
        out << name << ' ' << value << ' ' << std::regex_search(name, pattern) << ' '
            << Classify(static_cast<int>(value * 100)) << '\n';
    }
    std::cout << out.str() << mixed.size() << std::endl;
    return 0;
}
