#include "engine/aligned/listing/functions.h"

#include <gtest/gtest.h>

#include "engine/aligned/listing/code_listing.h"
#include "tests/aligned/case_name.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kRva = 0x1000;

struct SplitCase {
    const char* name;
    std::vector<std::uint8_t> bytes;    // 32-bit code at kRva
    std::vector<std::uint32_t> starts;  // offsets of known starts
    std::vector<std::uint32_t> functionOffsets;
    std::vector<std::uint32_t> relocations{};  // offsets of relocated 32-bit words
    std::uint32_t firstEnd = 0;                // offset of the first start's known end; 0: none
};

class SplitFunctionsAt : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFunctionsAt, AnEndSplitsOnlyWhereNoJumpCrosses) {
    const SplitCase& c = GetParam();
    const SectionBytes section{c.bytes, kRva, false};
    const AddressSpace space{0x400000, 0x10000, {}, !c.relocations.empty()};
    std::vector<std::uint32_t> relocated;
    for (const std::uint32_t offset : c.relocations) relocated.push_back(kRva + offset);
    const std::vector<std::uint8_t> widths(relocated.size(), 4);
    std::vector<std::uint32_t> rvas;
    std::vector<NamedStart> starts;
    for (const std::uint32_t offset : c.starts) {
        rvas.push_back(kRva + offset);
        starts.push_back(
            {kRva + offset, {}, {}, starts.empty() && c.firstEnd ? kRva + c.firstEnd : 0});
    }
    const Listing listing =
        ListCodeSection(section, space, {rvas, {}, {relocated, widths}, {}}, nullptr);
    std::vector<std::uint32_t> offsets;
    for (const Function& f : SplitFunctions(listing, starts)) offsets.push_back(f.rva - kRva);
    EXPECT_EQ(offsets, c.functionOffsets);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFunctionsAt,
    ::testing::Values(
        // ret; CC CC CC; inc eax; ret
        SplitCase{"padding behind ret", {0xC3, 0xCC, 0xCC, 0xCC, 0x40, 0xC3}, {}, {0, 4}},
        // jmp 6; CC x4; 6: inc eax; jne 6; ret: an aligned loop head
        SplitCase{"loop head jumped to across padding",
                  {0xEB, 0x04, 0xCC, 0xCC, 0xCC, 0xCC, 0x40, 0x75, 0xFD, 0xC3},
                  {},
                  {0}},
        // xor eax, eax; 2: inc eax; ret; CC x4; 8: dec eax; jmp 2; ret: a cold block
        SplitCase{"block jumping back across padding",
                  {0x31, 0xC0, 0x40, 0xC3, 0xCC, 0xCC, 0xCC, 0xCC, 0x48, 0xEB, 0xF7, 0xC3},
                  {},
                  {0}},
        // jmp 8; CC x2; 4: inc eax; ret; CC x2; 8: dec eax; jmp 4; ret: a loop head reached
        // only from a cold block behind it, which the code before jumps to
        SplitCase{"blocks joined by jumps over and back",
                  {0xEB, 0x06, 0xCC, 0xCC, 0x40, 0xC3, 0xCC, 0xCC, 0x48, 0xEB, 0xF9, 0xC3},
                  {},
                  {0}},
        // the loop head above, but a known start: a tail jump to another function
        SplitCase{"jump to a known start",
                  {0xEB, 0x04, 0xCC, 0xCC, 0xCC, 0xCC, 0x40, 0x75, 0xFD, 0xC3},
                  {0, 6},
                  {0, 6}},
        // call 6; inc eax; 6: inc eax; ret: a call target opens a function, unless it lies
        // inside a known start's extent (Go's duffcopy, called in its middle)
        SplitCase{"a call target", {0xE8, 0x01, 0, 0, 0, 0x40, 0x40, 0xC3}, {0}, {0, 6}},
        SplitCase{"a call target inside a known extent",
                  {0xE8, 0x01, 0, 0, 0, 0x40, 0x40, 0xC3},
                  {0},
                  {0},
                  {},
                  8},
        SplitCase{"a call target behind a known extent",
                  {0xE8, 0x01, 0, 0, 0, 0x40, 0x40, 0xC3},
                  {0},
                  {0, 6},
                  {},
                  6},
        // inc eax; ret; dec eax; ret: functions laid end to end
        SplitCase{"a return without padding behind it", {0x40, 0xC3, 0x48, 0xC3}, {}, {0, 2}},
        // je 3; ret; 3: dec eax; ret
        SplitCase{"block behind a return jumped to", {0x74, 0x01, 0xC3, 0x48, 0xC3}, {}, {0}},
        // 0: inc eax; call 0; jmp 0; 8: dec eax; ret: a function that grows its stack ends so
        SplitCase{"a call and a jump back without padding behind them",
                  {0x40, 0xE8, 0xFA, 0xFF, 0xFF, 0xFF, 0xEB, 0xF8, 0x48, 0xC3},
                  {},
                  {0, 8}},
        // 0: inc eax; jmp 0; dec eax; ret: blocks that unwind a frame end so, one by one
        SplitCase{"a jump without padding behind it", {0x40, 0xEB, 0xFD, 0x48, 0xC3}, {}, {0}},
        // jmp [0Bh+eax*4]; 7: inc eax; ret; 9: dec eax; ret; 0Bh: the table (7, 9)
        SplitCase{"cases behind returns reached by a jump table",
                  {0xFF, 0x24, 0x85, 0x0B, 0x10, 0x40, 0x00, 0x40, 0xC3, 0x48, 0xC3, 0x07, 0x10,
                   0x40, 0x00, 0x09, 0x10, 0x40, 0x00},
                  {},
                  {0},
                  {3, 11, 15}}),
    CaseName<SplitCase>);

// inc eax; a table of four bytes; dec eax; ret: the table is a unit of its own, and so is the
// code behind it.
TEST(SplitFunctionsTables, ATableIsAUnitOfItsOwn) {
    const std::vector<std::uint8_t> bytes = {0x40, 0x01, 0x02, 0x03, 0x04, 0x48, 0xC3};
    const SectionBytes section{bytes, kRva, false};
    const AddressSpace space{0x400000, 0x10000, {}};
    const std::vector<RvaRange> tables = {{kRva + 1, 4}};
    const Listing listing = ListCodeSection(section, space, {{}, tables, {}, {}}, nullptr);
    std::vector<std::string> units;
    for (const Function& f : SplitFunctions(listing, {}, tables))
        units.push_back(std::to_string(f.rva - kRva) + (f.table ? " table" : ""));
    EXPECT_EQ(units, (std::vector<std::string>{"0", "1 table", "5"}));
}

}  // namespace
}  // namespace ferlo::aligned
