// The aligned comparison end to end on two builds of a tiny program (tiny_program.h): each
// kind of change gives the functions, hunks and explanation it should, and nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <tuple>

#include "engine/aligned/aligned_compare.h"
#include "tests/aligned/case_name.h"
#include "tests/aligned/tiny_program.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

using test::Op;
using test::TinyFunction;
using test::TinyProgram;

struct ChangeCase {
    const char* name;
    std::function<void(TinyProgram&)> change;
    bool same;
    const char* functions;    // "name:status ...", most changed first
    const char* hunks;        // kinds, in order
    const char* explanation;  // the first hunk's that has one; "" for none
};

// Builds both programs into images in memory and compares them with default options, without
// progress or a way to cancel. The order matters: what only b has counts as added or inserted.
AlignedResult Compare(const TinyProgram& a, const TinyProgram& b) {
    const auto file1 = ferlo::test::LoadBytes(test::BuildTiny(a), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(test::BuildTiny(b), "b.exe");
    return CompareAligned(*file1, *file2, {}, nullptr);
}

// Joins name and status in the order of the result, so a change in that order fails the tests too.
std::string Functions(const AlignedResult& r) {
    std::string text;
    for (const FunctionChange& f : r.functions)
        text += (text.empty() ? "" : " ") + f.name + ":" + FunctionStatusName(f.status);
    return text;
}

std::string Hunks(const AlignedResult& r) {
    std::string text;
    for (const AlignedHunk& h : r.hunks)
        text += (text.empty() ? "" : " ") + std::string(HunkKindName(h.kind));
    return text;
}

// Throws on an unknown name, so a misspelt one fails its case instead of leaving the program
// unchanged. The reference points into p.functions and must not be used after functions are
// inserted or erased.
TinyFunction& Named(TinyProgram& p, const std::string& name) {
    for (TinyFunction& f : p.functions)
        if (f.name == name) return f;
    throw std::logic_error("no function " + name);
}

class AlignedChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(AlignedChange, ReportsWhatChangedAndNothingElse) {
    const ChangeCase& c = GetParam();
    // The edit is made on a copy, so the two programs differ in nothing but the case's change.
    const TinyProgram base = test::BaseProgram();
    TinyProgram changed = base;
    c.change(changed);
    const AlignedResult r = Compare(base, changed);
    // The lists below are checked only when the comparison ran to its end.
    ASSERT_EQ(r.code, AlignedCode::Ok);
    EXPECT_EQ(r.Same(), c.same);
    EXPECT_EQ(Functions(r), c.functions);
    EXPECT_EQ(Hunks(r), c.hunks);
    std::string explanation;
    // Takes the first explanation that is not empty and ignores later ones. In the case "a
    // function removed" the deleted hunk has none, so the text comes from the changed hunk after
    // it.
    for (const AlignedHunk& h : r.hunks)
        if (h.explanation && explanation.empty()) explanation = *h.explanation;
    EXPECT_EQ(explanation, c.explanation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignedChange,
    ::testing::Values(
        ChangeCase{"rebuilt with another time stamp",
                   [](TinyProgram& p) { p.timeDateStamp = 0x5F000000; }, true, "", "", ""},
        ChangeCase{"a constant changed",
                   [](TinyProgram& p) { Named(p, "mix").ops[0].value = 0x7F4A7C15; }, false,
                   "mix:changed", "changed", "constant 7F4A7C16h \xE2\x86\x92 7F4A7C15h"},
        ChangeCase{"a call goes to another function",
                   [](TinyProgram& p) { Named(p, "main").ops[0].target = "helper_b"; }, false,
                   "main:changed", "changed", "call target helper_a \xE2\x86\x92 helper_b"},
        ChangeCase{"another global read",
                   [](TinyProgram& p) { Named(p, "read_alpha").ops[0].target = "g_beta"; }, false,
                   "read_alpha:changed", "changed", "reads g_alpha \xE2\x86\x92 g_beta"},
        // Side by side the read stands beside the read it became, the new line apart.
        ChangeCase{"a line inserted before a changed one",
                   [](TinyProgram& p) {
                       auto& ops = Named(p, "read_alpha").ops;
                       ops[0].target = "g_beta";
                       ops.insert(ops.begin(), {Op::Add, "", 9});
                   },
                   false, "read_alpha:changed", "inserted changed",
                   "reads g_alpha \xE2\x86\x92 g_beta"},
        // Everything behind the new instruction moves by 16 bytes: no difference but it.
        ChangeCase{"instructions inserted early",
                   [](TinyProgram& p) {
                       auto& ops = Named(p, "main").ops;
                       ops.insert(ops.begin(), 4, Op{Op::Add, "", 9});
                   },
                   false, "main:changed", "inserted", ""},
        ChangeCase{"instructions deleted",
                   [](TinyProgram& p) { Named(p, "mix").ops.erase(Named(p, "mix").ops.begin()); },
                   false, "mix:changed", "deleted", ""},
        ChangeCase{
            "a function added",
            [](TinyProgram& p) {
                p.functions.insert(p.functions.begin() + 1,
                                   {"helper_c", {{Op::Add, "", 3}, {Op::Ret}}});
                Named(p, "main").ops.insert(Named(p, "main").ops.begin(), {Op::Call, "helper_c"});
            },
            false, "helper_c:added main:changed", "inserted inserted", ""},
        ChangeCase{"a function removed",
                   [](TinyProgram& p) {
                       Named(p, "mix").ops[1].target = "helper_a";
                       p.functions.erase(p.functions.begin() + 2);  // helper_b
                   },
                   false, "helper_b:removed mix:changed", "deleted changed",
                   "call target helper_b \xE2\x86\x92 helper_a"},
        ChangeCase{"two functions swapped in place",
                   [](TinyProgram& p) { std::swap(p.functions[1], p.functions[2]); }, false,
                   "helper_a:moved", "moved", ""},
        // All later data moves by 4 bytes; the code reads the same globals.
        ChangeCase{"a global inserted before the others",
                   [](TinyProgram& p) {
                       p.globals.insert(p.globals.begin(), {"g_first", 11});
                   },
                   false, "", "inserted", ""}),
    CaseName<ChangeCase>);

// Each function's score: its class, the rows its hunks take, its similarity in percent.
struct ScoreCase {
    const char* name;
    std::function<void(TinyProgram&)> change;
    const char* scores;  // "name class lines similarity%; ..." in the result's order
};

void PrintTo(const ScoreCase& c, std::ostream* out) {
    *out << c.name;
}

std::string Scores(const AlignedResult& r) {
    std::string text;
    for (const FunctionChange& f : r.functions)
        text += (text.empty() ? "" : "; ") + f.name + " " +
                (f.score.change ? ChangeClassName(*f.score.change) : "-") + " " +
                std::to_string(f.score.linesChanged) + " " +
                std::to_string(f.score.Similarity(100)) + "%";
    return text;
}

class AlignedScore : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(AlignedScore, SaysHowMuchAndWhatChanged) {
    const ScoreCase& c = GetParam();
    TinyProgram changed = test::BaseProgram();
    c.change(changed);
    EXPECT_EQ(Scores(Compare(test::BaseProgram(), changed)), c.scores);
}

// mix is push, call, ret; main four lines; read_alpha two; helper_c (added) two.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignedScore,
    ::testing::Values(
        ScoreCase{"a constant changed",
                  [](TinyProgram& p) { Named(p, "mix").ops[0].value = 0x7F4A7C15; },
                  "mix constants 1 66%"},
        ScoreCase{"a call goes to another function",
                  [](TinyProgram& p) { Named(p, "main").ops[0].target = "helper_b"; },
                  "main calls 1 75%"},
        ScoreCase{"another global read",
                  [](TinyProgram& p) { Named(p, "read_alpha").ops[0].target = "g_beta"; },
                  "read_alpha data only 1 50%"},
        ScoreCase{"an instruction deleted",
                  [](TinyProgram& p) { Named(p, "mix").ops.erase(Named(p, "mix").ops.begin()); },
                  "mix logic 1 80%"},
        ScoreCase{
            "a function added and called",
            [](TinyProgram& p) {
                p.functions.insert(p.functions.begin() + 1,
                                   {"helper_c", {{Op::Add, "", 3}, {Op::Ret}}});
                Named(p, "main").ops.insert(Named(p, "main").ops.begin(), {Op::Call, "helper_c"});
            },
            "helper_c logic 2 0%; main logic 1 88%"},
        // The most changed first: the function two lines of logic changed before the one
        // whose constant changed, and that before the one that only moved.
        ScoreCase{"three functions changed",
                  [](TinyProgram& p) {
                      std::swap(p.functions[1], p.functions[2]);
                      Named(p, "mix").ops[0].value = 1;
                      auto& read = Named(p, "read_alpha").ops;
                      read.insert(read.begin(), 2, Op{Op::Add, "", 9});
                  },
                  "read_alpha logic 2 66%; mix constants 1 66%; helper_a - 0 100%"}),
    CaseName<ScoreCase>);

// A function change's places, sizes and name source, and the hunks that point at it.
TEST(AlignedScore, FunctionsKnowTheirPlacesAndTheirHunks) {
    TinyProgram base = test::BaseProgram();
    Named(base, "mix").exported = false;
    TinyProgram changed = base;
    Named(changed, "mix").ops[0].value = 1;
    Named(changed, "main").ops.insert(Named(changed, "main").ops.begin(), {Op::Add, "", 9});
    const AlignedResult r = Compare(base, changed);
    ASSERT_EQ(r.functions.size(), 2u);
    const FunctionChange& main = r.functions[0];
    const FunctionChange& mix = r.functions[1];
    EXPECT_EQ(main.name, "main");
    EXPECT_EQ(main.rawName, "main");
    EXPECT_EQ(main.source, "export");
    EXPECT_EQ(main.end1 - *main.va1, 16u);  // call ×3 (5 bytes each) and ret
    EXPECT_EQ(main.end2 - *main.va2, 21u);  // and the add (5 bytes)
    EXPECT_EQ(mix.name.rfind("sub_", 0), 0u) << mix.name;
    EXPECT_EQ(mix.source, "none");
    ASSERT_EQ(r.lineKinds.size(), r.lines.size());
    for (const AlignedHunk& h : r.hunks) {
        ASSERT_TRUE(h.function) << h.where;
        EXPECT_EQ(h.where.rfind(r.functions[*h.function].name, 0), 0u) << h.where;
        for (std::uint32_t k = 0; k < h.lines2.count; ++k)
            EXPECT_EQ(r.lineKinds[h.lines2.first + k], LineKind::Instruction);
    }
}

// A function the image does not name, moved by code grown before it: each of its hunks,
// the inserted one too, is named as the list names the function, from File 1's place.
TEST(AlignedNames, AnUnnamedFunctionsHunksAreNamedAsTheListNamesIt) {
    TinyProgram base = test::BaseProgram();
    Named(base, "mix").exported = false;
    TinyProgram changed = base;
    auto& main = Named(changed, "main").ops;
    main.insert(main.begin(), 4, Op{Op::Add, "", 9});
    auto& mix = Named(changed, "mix").ops;
    mix.insert(mix.begin() + 1, {Op::Add, "", 5});
    const AlignedResult r = Compare(base, changed);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    ASSERT_EQ(r.functions.size(), 2u);
    const std::string unnamed = r.functions[1].name;
    EXPECT_EQ(unnamed.rfind("sub_", 0), 0u) << unnamed;
    std::vector<std::string> inMix;
    for (const AlignedHunk& h : r.hunks)
        if (h.where.rfind(unnamed, 0) == 0) inMix.push_back(HunkKindName(h.kind));
    EXPECT_EQ(inMix, std::vector<std::string>{"inserted"});
}

// A table that only moved behind the other globals is one moved hunk, its two places and no
// lines, and no byte changed.
TEST(AlignedData, ATableThatOnlyMovedIsOneMovedHunk) {
    TinyProgram base = test::BaseProgram();
    base.globals.insert(base.globals.begin(), {"g_table", 0x11223344, 4});
    TinyProgram moved = base;
    std::rotate(moved.globals.begin(), moved.globals.begin() + 1, moved.globals.end());
    const AlignedResult r = Compare(base, moved);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    EXPECT_EQ(Functions(r), "");
    ASSERT_EQ(Hunks(r), "moved");
    const AlignedHunk& h = r.hunks[0];
    EXPECT_FALSE(h.code);
    EXPECT_EQ(h.file1.start, test::kTinyBase + 0x2000);
    EXPECT_EQ(h.file1.end, test::kTinyBase + 0x2010);
    EXPECT_EQ(h.file2.start, test::kTinyBase + 0x200C);
    EXPECT_EQ(h.file2.end, test::kTinyBase + 0x201C);
    EXPECT_TRUE(h.lines1.empty() && h.lines2.empty());
    for (const SectionResult& s : r.sections) EXPECT_EQ(s.bytesChanged, 0u) << s.name;
}

// A jump whose label now heads inserted code, or headed code now deleted, goes to the same
// place: only the inserted or deleted line differs.
TEST(AlignedLabels, CodeInsertedOrDeletedAtAJumpsLabelLeavesTheJumpAlone) {
    const std::vector<Op> plain = {
        {Op::Skip, "", 1}, {Op::Add, "", 1}, {Op::Add, "", 2}, {Op::Ret}};
    std::vector<Op> headed = plain;
    headed.insert(headed.begin() + 2, {Op::Add, "", 3});  // where the jump lands
    for (const auto& [ops1, ops2, hunks] :
         {std::tuple{plain, headed, "inserted"}, std::tuple{headed, plain, "deleted"}}) {
        TinyProgram a = test::BaseProgram(), b = a;
        Named(a, "helper_a").ops = ops1;
        Named(b, "helper_a").ops = ops2;
        const AlignedResult r = Compare(a, b);
        EXPECT_EQ(Functions(r), "helper_a:changed");
        EXPECT_EQ(Hunks(r), hunks);
    }
}

// Each refusal has its own code: a text file is no image, a PE32+ image does not go with the tiny
// program's kind, and a cancelled run says so.
TEST(AlignedRefusals, AnythingButTwoImagesOfOneKindIsRefused) {
    const auto image = ferlo::test::LoadBytes(test::BuildTiny(test::BaseProgram()), "a.exe");
    const auto text = ferlo::test::LoadBytes({'h', 'e', 'l', 'l', 'o', '\n'}, "a.txt");
    // A section with a single ret is enough here, since the images are to be refused for their
    // kinds and not for their contents.
    const auto pe64 = ferlo::test::LoadBytes(
        ferlo::test::PeBuilder::Pe32Plus().AddSection({.name = ".text", .bytes = {0xC3}}).Build(),
        "b.exe");
    EXPECT_EQ(CompareAligned(*image, *text, {}, nullptr).code, AlignedCode::NotImage);
    EXPECT_EQ(CompareAligned(*image, *pe64, {}, nullptr).code, AlignedCode::KindsDiffer);
    AlignedProgress cancelled;
    // Set before the comparison starts, so the outcome does not depend on timing. The image is
    // compared with itself, which leaves the flag as the only reason to end without Ok.
    cancelled.cancel.store(true);
    EXPECT_EQ(CompareAligned(*image, *image, {}, &cancelled).code, AlignedCode::Cancelled);
}

}  // namespace
}  // namespace ferlo::aligned
