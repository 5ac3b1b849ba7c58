#pragma once
// A tiny 32-bit program described as data and laid out as a PE32 image, for the aligned
// comparison's tests: functions of a few instructions each (16-byte aligned, CC between
// them), globals in .data, every function and global exported by name so that hunks and
// explanations can name them. Two descriptions that differ in one place give two builds that
// differ there, with everything behind it moved. Imports and base relocations (of the
// globals' addresses in the code) when asked for.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pe_tables.h"

namespace ferlo::aligned::test {

struct Op {
    enum Kind { Call, Load, Push, Add, Ret, Skip } kind;
    std::string target{};      // Call: a function; Load: a global
    std::uint32_t value = 0;   // Push, Add: the immediate; Skip: how many ops je jumps over;
                               // Load: added to the global's address (a field, or before it)
    bool unrelocated = false;  // Load, in a relocated program: no relocation for its address
};

struct TinyFunction {
    std::string name;
    std::vector<Op> ops;
    bool exported = true;      // not: the image does not name it
    std::string exportName{};  // exported under this name instead of its own
};

struct TinyGlobal {
    std::string name;
    std::uint32_t value = 0;
    std::uint32_t words = 1;  // the value this many times: a table
    std::string pointsTo{};   // set: each word the address of this function or global instead
};

struct TinyProgram {
    std::vector<TinyFunction> functions;  // the first is the entry point
    std::vector<TinyGlobal> globals;
    std::uint32_t timeDateStamp = 0;
    std::string dllName = "test.dll";  // the export directory's
    ferlo::test::ImportSpec imports{};
    ferlo::test::ImportSpec delayImports{};
    bool relocated = false;  // a .reloc section for the Load ops' and pointers' addresses
};

inline constexpr std::uint64_t kTinyBase = 0x400000;

std::vector<std::uint8_t> BuildTiny(const TinyProgram& program);

// The program the tests change: main calls three helpers, one of them reads a global.
TinyProgram BaseProgram();

}  // namespace ferlo::aligned::test
