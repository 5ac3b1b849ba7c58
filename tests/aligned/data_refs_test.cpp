// Data that refers to things: pointer words compared by what they point at, wherever it went.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/aligned/aligned_compare.h"
#include "tests/aligned/case_name.h"
#include "tests/aligned/tiny_program.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

using test::Op;
using test::TinyProgram;

AlignedResult Compare(const TinyProgram& a, const TinyProgram& b) {
    const auto file1 = ferlo::test::LoadBytes(test::BuildTiny(a), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(test::BuildTiny(b), "b.exe");
    return CompareAligned(*file1, *file2, {}, nullptr);
}

// The data hunks: kind and place ("changed g_vt").
std::string DataHunks(const AlignedResult& r) {
    std::string text;
    for (const AlignedHunk& h : r.hunks)
        if (!h.code)
            text += (text.empty() ? "" : " ") + std::string(HunkKindName(h.kind)) + " " + h.where;
    return text;
}

struct TwinCase {
    const char* name;
    std::vector<Op> body;   // of two unnamed functions, each calling a helper at the end
    const char* helperOfB;  // twin_a calls helper_a
    bool swapFunctions;     // File 2 has them the other way round
    bool swapPointers;      // File 2's table points at the other one
    const char* dataHunks;
};

// Two unnamed functions of equal values (their calls aside), each reached only through a
// table in .data. When File 2 has them the other way round, whichever way the matching pairs
// them, a table slot points at the same code as before: no data hunk. A slot pointed at the
// other one is a change, even when the two do the same.
class Twins : public ::testing::TestWithParam<TwinCase> {};

TEST_P(Twins, APointerToCodeThatDoesTheSameIsTheSamePointer) {
    const TwinCase& c = GetParam();
    TinyProgram a = test::BaseProgram();
    a.relocated = true;
    for (const auto& [name, helper] : {std::pair{"twin_a", "helper_a"}, {"twin_b", c.helperOfB}}) {
        std::vector<Op> ops = c.body;
        ops.push_back({Op::Call, helper});
        ops.push_back({Op::Ret});
        a.functions.push_back({name, ops, false});
    }
    a.globals.push_back({"g_vt", 0, 1, "twin_a"});
    a.globals.push_back({"g_vt2", 0, 1, "twin_b"});
    TinyProgram b = a;
    if (c.swapFunctions) std::swap(b.functions[5], b.functions[6]);
    if (c.swapPointers) std::swap(b.globals[3].pointsTo, b.globals[4].pointsTo);
    const AlignedResult r = Compare(a, b);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    EXPECT_EQ(DataHunks(r), c.dataHunks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Twins,
    ::testing::Values(
        TwinCase{"straight code", {{Op::Add, "", 4}}, "helper_b", true, false, ""},
        // A branch inside the code goes as far in both.
        TwinCase{
            "a branch inside", {{Op::Skip, "", 1}, {Op::Add, "", 4}}, "helper_b", true, false, ""},
        // Code that calls another helper is not the code pointed at before: of the slots
        // swapped, one is aligned with its like, the other stands apart.
        TwinCase{"pointing at the other",
                 {{Op::Add, "", 4}},
                 "helper_b",
                 false,
                 true,
                 "deleted g_vt inserted g_vt2"},
        TwinCase{"pointing at the other of equal code",
                 {{Op::Add, "", 4}},
                 "helper_a",
                 false,
                 true,
                 "deleted g_vt inserted g_vt2"}),
    CaseName<TwinCase>);

// A pointer aligned at first with a new one of its like (relocated words are equal lines up
// to their targets), the short run of zeros behind it with the new one's: the pointer's
// counterpart, a few weak lines on, is found again, and the code reading it reads the same.
TEST(DataPointers, APointerBesideNewOnesKeepsItsCounterpart) {
    TinyProgram a = test::BaseProgram();
    a.relocated = true;
    a.functions[3].ops = {{Op::Load, "g_ptr"}, {Op::Ret}};
    a.globals = {{"g_name1", 0x41424344, 4}, {"g_zeros", 0, 2},
                 {"g_ptr", 0, 1, "g_beta"},  {"g_gap", 0, 1},
                 {"g_name2", 0x45464748, 4}, {"g_beta", 5}};
    TinyProgram b = a;
    b.globals.insert(b.globals.begin() + 2, {{"g_new", 0, 1, "g_name1"}, {"g_new_gap", 0, 1}});
    const AlignedResult r = Compare(a, b);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    EXPECT_EQ(DataHunks(r), "inserted g_new");
    EXPECT_TRUE(r.functions.empty());
}

std::string Functions(const AlignedResult& r) {
    std::string text;
    for (const FunctionChange& f : r.functions)
        text += (text.empty() ? "" : " ") + f.name + ":" + FunctionStatusName(f.status);
    return text;
}

// A 16-byte record of the shape GUIDs of one family have: the same first 12 bytes, then its
// own; as four globals, the first named `name`.
std::vector<test::TinyGlobal> Guid(const std::string& name, std::uint32_t own) {
    return {{name, 0x23170F69}, {name + "_1", 0x278A40C1}, {name + "_2", 0}, {name + "_3", own}};
}

// A GUID inserted among GUIDs of its family: the alignment may pair the old one's first bytes
// with the new one's (they are alike); the inserted lines slide to where they are a whole
// object, and the code reading the old one reads the same.
TEST(DataPointers, AnObjectInsertedAmongItsLikeIsTheNewOneWhole) {
    TinyProgram a = test::BaseProgram();
    a.functions[3].ops = {{Op::Load, "g_c"}, {Op::Ret}};
    a.globals.clear();
    for (const auto& [name, own] : {std::pair{"g_a", 0x00A00006u},
                                    {"g_b", 0x00030006u},
                                    {"g_c", 0x00830006u},
                                    {"g_d", 0x00820006u}})
        for (const test::TinyGlobal& g : Guid(name, own)) a.globals.push_back(g);
    TinyProgram b = a;
    const std::vector<test::TinyGlobal> inserted = Guid("g_new", 0x00840006u);
    b.globals.insert(b.globals.begin() + 8, inserted.begin(), inserted.end());
    b.functions[2].ops = {{Op::Load, "g_new"}, {Op::Ret}};
    const AlignedResult r = Compare(a, b);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    EXPECT_EQ(Functions(r), "helper_b:changed");
    EXPECT_EQ(DataHunks(r), "inserted g_new");
}

struct AddressCase {
    const char* name;
    std::vector<test::TinyGlobal> globals1, globals2;
    std::vector<Op> reads;  // read_alpha's, in both
    const char* newGlobal;  // File 2's helper_b reads it instead of adding
    const char* dataHunks;
};

// An address into data whose own bytes have no counterpart is where it stands reckoned from
// the object it falls in, or just outside one, from that object: the code reading it reads
// what it read before, and only the data that changed is a hunk.
class DataAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(DataAddress, IsReckonedFromItsObject) {
    const AddressCase& c = GetParam();
    TinyProgram a = test::BaseProgram();
    a.functions[3].ops = c.reads;
    a.functions[3].ops.push_back({Op::Ret});
    a.globals = c.globals1;
    TinyProgram b = a;
    b.globals = c.globals2;
    b.functions[2].ops = {{Op::Load, c.newGlobal}, {Op::Ret}};
    const AlignedResult r = Compare(a, b);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    EXPECT_EQ(Functions(r), "helper_b:changed") << c.name;
    EXPECT_EQ(DataHunks(r), c.dataHunks) << c.name;
}

constexpr auto kBeforeTable = static_cast<std::uint32_t>(-8);

INSTANTIATE_TEST_SUITE_P(
    Cases, DataAddress,
    ::testing::Values(
        // A loop's pointer one element before a table that stayed, the data before it new.
        AddressCase{"before a table, the data before it replaced",
                    {{"g_x", 0x11, 3}, {"g_table", 0x33, 4}, {"g_beta", 5}},
                    {{"g_y", 0x99, 3}, {"g_table", 0x33, 4}, {"g_beta", 5}},
                    {{Op::Load, "g_table", kBeforeTable}, {Op::Load, "g_table"}},
                    "g_y",
                    "changed g_x"},
        AddressCase{"before a table that moved, the data before it grown",
                    {{"g_x", 0x11, 3}, {"g_table", 0x33, 4}, {"g_beta", 5}},
                    {{"g_y", 0x99, 4}, {"g_table", 0x33, 4}, {"g_beta", 5}},
                    {{Op::Load, "g_table", kBeforeTable}, {Op::Load, "g_table"}},
                    "g_y",
                    "changed g_x"},
        // A record whose head changed, another one come in before it: the record is found by
        // its name behind the head.
        AddressCase{"a record whose head changed",
                    {{"g_pre", 0x11, 2}, {"g_rec", 3}, {"g_name", 0x41424344, 3}, {"g_beta", 5}},
                    {{"g_pre", 0x11, 2},
                     {"g_new", 0x77},
                     {"g_rec", 5},
                     {"g_name", 0x41424344, 3},
                     {"g_beta", 5}},
                    {{Op::Load, "g_rec"}},
                    "g_new",
                    "changed g_rec"}),
    CaseName<AddressCase>);

}  // namespace
}  // namespace ferlo::aligned
