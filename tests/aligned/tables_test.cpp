// The tables of two builds of the tiny program (tiny_program.h) compared by what their entries
// refer to: each change to an export, an import or a relocation is one line of its own, and
// code that only moved changes none of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "engine/aligned/aligned_compare.h"
#include "engine/aligned/tables/export_compare.h"
#include "tests/aligned/case_name.h"
#include "tests/aligned/tiny_program.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

using test::Op;
using test::TinyFunction;
using test::TinyProgram;
using Module = ferlo::test::ImportSpec::Module;

AlignedResult Compare(const TinyProgram& a, const TinyProgram& b) {
    const auto file1 = ferlo::test::LoadBytes(test::BuildTiny(a), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(test::BuildTiny(b), "b.exe");
    return CompareAligned(*file1, *file2, {}, nullptr);
}

TinyFunction& Named(TinyProgram& p, const std::string& name) {
    for (TinyFunction& f : p.functions)
        if (f.name == name) return f;
    throw std::logic_error("no function " + name);
}

// The base program with two DLLs imported and the globals' addresses relocated (read in two
// places).
TinyProgram Base() {
    TinyProgram p = test::BaseProgram();
    auto& mix = Named(p, "mix").ops;
    mix.insert(mix.begin(), {Op::Load, "g_beta"});
    p.imports.modules = {
        Module{.dll = "KERNEL32.dll",
               .functions = {{.name = "CloseHandle"},
                             {.name = "CreateSemaphoreA"},
                             {.name = "Sleep"}}},
        Module{.dll = "WS2_32.dll", .functions = {{.ordinal = 23}, {.ordinal = 115}}}};
    p.relocated = true;
    return p;
}

std::string Lines(const AlignedResult& r) {
    std::string text;
    for (const TableChange& t : r.tables) text += (text.empty() ? "" : "\n") + t.Text();
    return text;
}

struct TableCase {
    const char* name;
    std::function<void(TinyProgram&)> change;
    const char* lines;           // the table lines, one per change, in order
    bool reversed = false;       // the changed build is File 1
    const char* functions = "";  // the functions changed, added or removed
};

class TableChanges : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableChanges, EachChangeIsALineOfItsOwn) {
    const TableCase& c = GetParam();
    const TinyProgram base = Base();
    TinyProgram changed = base;
    c.change(changed);
    const AlignedResult r = c.reversed ? Compare(changed, base) : Compare(base, changed);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    EXPECT_EQ(Lines(r), c.lines);
    EXPECT_EQ(r.Same(), std::string(c.lines).empty());
    std::string functions;
    for (const FunctionChange& f : r.functions)
        functions += (functions.empty() ? "" : " ") + f.name + ":" + FunctionStatusName(f.status);
    EXPECT_EQ(functions, c.functions);
}

#define ARROW " \xE2\x86\x92 "

INSTANTIATE_TEST_SUITE_P(
    Cases, TableChanges,
    ::testing::Values(
        TableCase{"nothing changed", [](TinyProgram&) {}, ""},
        // Every function and global behind the new one moves: no export or relocation differs.
        TableCase{"a function inserted before the others",
                  [](TinyProgram& p) {
                      p.functions.insert(p.functions.begin() + 1,
                                         {"z_helper", {{Op::Add, "", 3}, {Op::Ret}}});
                  },
                  "export added: z_helper", false, "z_helper:added"},
        TableCase{"a global inserted before the others",
                  [](TinyProgram& p) {
                      p.globals.insert(p.globals.begin(), {"z_first", 11});
                  },
                  "export added: z_first"},
        TableCase{"an export renamed",
                  [](TinyProgram& p) { Named(p, "helper_a").exportName = "helper_x"; },
                  "export renamed: helper_a" ARROW "helper_x"},
        // The ordinals follow the names: those behind it are renumbered, in one line.
        TableCase{"an export no longer named",
                  [](TinyProgram& p) { Named(p, "helper_b").exported = false; },
                  "export removed: helper_b\n"
                  "export ordinals of 3 exports: main 6, mix 7, read_alpha 8" ARROW
                  "main 5, mix 6, read_alpha 7"},
        TableCase{"the DLL name changed", [](TinyProgram& p) { p.dllName = "other.dll"; },
                  "export DLL name: test.dll" ARROW "other.dll"},
        TableCase{"an import added",
                  [](TinyProgram& p) {
                      p.imports.modules[0].functions.push_back({.name = "CreateSemaphoreW"});
                  },
                  "import added: KERNEL32.dll!CreateSemaphoreW"},
        TableCase{
            "an import renamed",
            [](TinyProgram& p) { p.imports.modules[0].functions[1].name = "CreateSemaphoreW"; },
            "import renamed: KERNEL32.dll!CreateSemaphoreA" ARROW "KERNEL32.dll!CreateSemaphoreW"},
        TableCase{"an import by ordinal removed",
                  [](TinyProgram& p) { p.imports.modules[1].functions.pop_back(); },
                  "import removed: WS2_32.dll!#115"},
        TableCase{"a DLL removed", [](TinyProgram& p) { p.imports.modules.pop_back(); },
                  "import removed: WS2_32.dll!#23\nimport removed: WS2_32.dll!#115"},
        // The loader finds DLLs in any case, by name whatever the hint; the slots only move.
        TableCase{"the DLL name in other case, hints and order changed",
                  [](TinyProgram& p) {
                      p.imports.modules[0].dll = "kernel32.dll";
                      p.imports.modules[0].functions[0].hint = 7;
                      std::swap(p.imports.modules[0], p.imports.modules[1]);
                  },
                  ""},
        TableCase{"a delay import added",
                  [](TinyProgram& p) {
                      p.delayImports.modules = {
                          Module{.dll = "USER32.dll", .functions = {{.name = "MessageBoxW"}}}};
                  },
                  "delay import added: USER32.dll!MessageBoxW"},
        // The code's bytes stay as they are: no hunk of equal lines, a line for the place.
        TableCase{"a relocation dropped",
                  [](TinyProgram& p) { Named(p, "read_alpha").ops[0].unrelocated = true; },
                  "relocation removed at read_alpha+1 (00401031)"},
        TableCase{"a relocation added",
                  [](TinyProgram& p) { Named(p, "read_alpha").ops[0].unrelocated = true; },
                  "relocation added at read_alpha+1 (00401031)", true},
        // Without relocations every address in the code is one: the code reads the same.
        TableCase{"every relocation dropped", [](TinyProgram& p) { p.relocated = false; },
                  "relocated places: 2" ARROW "none"},
        TableCase{"a relocation dropped where the code moved",
                  [](TinyProgram& p) {
                      Named(p, "read_alpha").ops[0].unrelocated = true;
                      std::swap(p.functions[1], p.functions[2]);
                  },
                  "relocation removed at read_alpha+1 (00401031)", false, "helper_a:moved"}),
    CaseName<TableCase>);

// An MSVC DLL keeps its exports in .rdata, among data the listing compares by bytes (the
// directory skipped there): an export renamed is a line, and the result differs.
TEST(TableChanges, AnExportRenamedInsideRdataIsALine) {
    const auto inRdata = [](const TinyProgram& p) {
        std::vector<std::uint8_t> image = test::BuildTiny(p);
        const std::string from(".edata\0\0", 8), to(".rdata\0\0", 8);
        const auto at = std::search(image.begin(), image.end(), from.begin(), from.end());
        std::copy(to.begin(), to.end(), at);
        return ferlo::test::LoadBytes(image);
    };
    const TinyProgram base = Base();
    TinyProgram renamed = base;
    Named(renamed, "helper_a").exportName = "helper_x";
    const auto file1 = inRdata(base), file2 = inRdata(renamed);
    const AlignedResult r = CompareAligned(*file1, *file2, {}, nullptr);
    EXPECT_EQ(Lines(r), "export renamed: helper_a" ARROW "helper_x");
    EXPECT_FALSE(r.Same());
    for (const SectionResult& s : r.sections) {
        if (s.name == ".rdata") {
            EXPECT_EQ(s.comparedBy, "bytes");
        }
    }
}

#undef ARROW

}  // namespace
}  // namespace ferlo::aligned

namespace ferlo::aligned {
namespace {

// Exports compared directly, every address its own counterpart (a map of no sections).
struct ExportCase {
    const char* name;
    std::vector<image::ExportEntry> entries1, entries2;
    const char* lines;
};

class ExportEntries : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportEntries, AreComparedByWhatTheyReferTo) {
    const ExportCase& c = GetParam();
    const AddressMap map;
    const PlaceNames names(0x10000000, {}, nullptr);
    const TableFrame frame{map, names, names, 0x10000000, 0x10000000};
    std::string text;
    for (const TableChange& t :
         CompareExports({"a.dll", 1, c.entries1}, {"a.dll", 1, c.entries2}, frame))
        text += (text.empty() ? "" : "\n") + t.Text();
    EXPECT_EQ(text, c.lines);
}

#define ARROW " \xE2\x86\x92 "

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportEntries,
    ::testing::Values(
        ExportCase{"a name points elsewhere",
                   {{"f", 1, 0x1000, std::nullopt}},
                   {{"f", 1, 0x1010, std::nullopt}},
                   "export target of f: 10001000h (10001000)" ARROW "10001010h (10001010)"},
        ExportCase{"a forwarder changed",
                   {{"f", 1, 0x3000, "NTDLL.RtlAllocateHeap"}},
                   {{"f", 1, 0x3000, "NTDLL.RtlReAllocateHeap"}},
                   "export target of f: forwarded to NTDLL.RtlAllocateHeap" ARROW
                   "forwarded to NTDLL.RtlReAllocateHeap"},
        // Gone and come at one place: one export renamed, whatever its ordinal became.
        ExportCase{"a name gone and one come at one place",
                   {{"f", 1, 0x1000, std::nullopt}, {"g", 2, 0x1010, std::nullopt}},
                   {{"g", 1, 0x1010, std::nullopt}, {"h", 2, 0x1000, std::nullopt}},
                   "export renamed: f" ARROW "h\nexport ordinals of 2 exports: f 1, g 2" ARROW
                   "f 2, g 1"},
        // Elsewhere, but with the ordinal of the one gone: renamed too, and retargeted.
        ExportCase{"a name gone and one come with its ordinal",
                   {{"f", 4, 0x1000, std::nullopt}},
                   {{"h", 4, 0x1020, std::nullopt}},
                   "export renamed: f" ARROW "h\nexport target of f: 10001000h (10001000)" ARROW
                   "10001020h (10001020)"},
        ExportCase{
            "exports by ordinal only",
            {{std::nullopt, 5, 0x1000, std::nullopt}, {std::nullopt, 6, 0x1010, std::nullopt}},
            {{std::nullopt, 5, 0x1000, std::nullopt}, {std::nullopt, 7, 0x1030, std::nullopt}},
            "export removed: #6\nexport added: #7"},
        ExportCase{"a name given to an ordinal",
                   {{std::nullopt, 5, 0x1000, std::nullopt}},
                   {{"f", 5, 0x1000, std::nullopt}},
                   "export renamed: #5" ARROW "f"}),
    CaseName<ExportCase>);

#undef ARROW

}  // namespace
}  // namespace ferlo::aligned
