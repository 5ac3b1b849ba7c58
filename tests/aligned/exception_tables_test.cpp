// The x64 exception data of two builds of a small program compared entry by entry: each entry
// pairs with the one at its function's counterpart, so moved code changes none, and a handler,
// its data, an entry's unwind codes or an entry gone are each a line of their own.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/aligned/aligned_compare.h"
#include "tests/aligned/case_name.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

using Rvas = std::map<std::string, std::uint32_t>;
using Pdata = ferlo::test::ExceptionSpec;

// Functions of six bytes each (mov eax, imm32; ret), 16-byte aligned, exported by name; an
// exception entry for each, in layout order. `f` has `handler_a` as its handler, with `g`'s
// address as the handler's data. A function named "c_handler" is a jump through the IAT slot
// of msvcrt.dll!__C_specific_handler, whose data is a scope table.
struct X64Program {
    std::vector<std::string> order = {"main", "f", "g", "handler_a", "handler_b"};
    std::function<void(Pdata&, const Rvas&)> tweak = [](Pdata&, const Rvas&) {};
};

constexpr std::uint32_t kIat = 0x5000;  // the first import's slot

std::vector<std::uint8_t> Build(const X64Program& program) {
    constexpr std::uint32_t kText = 0x1000;
    Rvas rvas;
    std::vector<std::uint8_t> text;
    ferlo::test::ExportSpec exports;
    for (const std::string& name : program.order) {
        const auto rva = kText + static_cast<std::uint32_t>(text.size());
        rvas[name] = rva;
        const bool thunk = name == "c_handler";
        const auto value =
            thunk ? kIat - (rva + 6) : static_cast<std::uint32_t>(std::hash<std::string>{}(name));
        text.push_back(thunk ? 0xFF : 0xB8);
        if (thunk) text.push_back(0x25);
        for (int k = 0; k < 4; ++k) text.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
        if (!thunk) text.push_back(0xC3);
        text.resize(text.size() + 10, 0xCC);
        exports.functions.push_back({rva, {name}, std::nullopt});
    }
    Pdata pdata;
    for (const std::string& name : program.order) {
        Pdata::Function entry{.begin = rvas[name], .end = rvas[name] + 6};
        if (name == "f") {
            entry.handler = rvas["handler_a"];
            entry.handlerData = {rvas["g"]};
        }
        pdata.functions.push_back(entry);
    }
    program.tweak(pdata, rvas);
    ferlo::test::ImportSpec imports{
        .modules = {{.dll = "msvcrt.dll", .functions = {{.name = "__C_specific_handler"}}}}};
    return ferlo::test::PeBuilder::Pe32Plus()
        .EntryPoint(kText)
        .AddSection({.name = ".text", .virtualAddress = kText, .bytes = text})
        .Exports(0x3000, exports)
        .Exceptions(0x4000, pdata)
        .Imports(kIat, imports)
        .Build();
}

Pdata::Function& Entry(Pdata& pdata, const Rvas& rvas, const std::string& name) {
    for (Pdata::Function& f : pdata.functions)
        if (f.begin == rvas.at(name)) return f;
    throw std::logic_error("no entry for " + name);
}

struct ExceptionCase {
    const char* name;
    X64Program changed;
    const char* lines;
    const char* functions = "";
};

class ExceptionTables : public ::testing::TestWithParam<ExceptionCase> {};

TEST_P(ExceptionTables, EachChangeIsALineOfItsOwn) {
    const ExceptionCase& c = GetParam();
    const auto file1 = ferlo::test::LoadBytes(Build({}), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(Build(c.changed), "b.exe");
    const AlignedResult r = CompareAligned(*file1, *file2, {}, nullptr);
    ASSERT_EQ(r.code, AlignedCode::Ok);
    std::string lines, functions;
    for (const TableChange& t : r.tables)
        if (t.table != TableKind::Exports) lines += (lines.empty() ? "" : "\n") + t.Text();
    for (const FunctionChange& f : r.functions)
        functions += (functions.empty() ? "" : " ") + f.name + ":" + FunctionStatusName(f.status);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(functions, c.functions);
}

#define ARROW " \xE2\x86\x92 "

INSTANTIATE_TEST_SUITE_P(
    Cases, ExceptionTables,
    ::testing::Values(
        ExceptionCase{"nothing changed", {}, ""},
        // Every function behind it moves, the handler and its data too: no entry differs.
        ExceptionCase{"a function inserted before the others",
                      {.order = {"main", "added", "f", "g", "handler_a", "handler_b"}},
                      "",
                      "added:added"},
        ExceptionCase{"the two handlers swapped in place",
                      {.order = {"main", "f", "g", "handler_b", "handler_a"}},
                      "",
                      "handler_a:moved"},
        ExceptionCase{
            "another handler",
            {.tweak = [](Pdata& s,
                         const Rvas& r) { Entry(s, r, "f").handler = r.at("handler_b"); }},
            "unwind handler of f: handler_a (140001030)" ARROW "handler_b (140001040)"},
        ExceptionCase{"a handler added",
                      {.tweak =
                           [](Pdata& s, const Rvas& r) {
                               Entry(s, r, "g").handler = r.at("handler_a");
                               Entry(s, r, "g").handlerData = {0};
                           }},
                      "unwind handler of g: none" ARROW "handler_a (140001030)"},
        ExceptionCase{
            "the handler's data points at other code",
            {.tweak = [](Pdata& s,
                         const Rvas& r) { Entry(s, r, "f").handlerData = {r.at("main")}; }},
            "unwind handler data of f: g (140001020)" ARROW "main (140001000)"},
        ExceptionCase{"unwind codes of an unchanged function",
                      {.tweak = [](Pdata& s, const Rvas& r) { Entry(s, r, "g").codes = {0x0204}; }},
                      "unwind info of g: prolog 0h, 0 codes 84222325, frame 00, flags 01" ARROW
                      "prolog 0h, 1 codes B4DFDFE3, frame 00, flags 01"},
        ExceptionCase{"an entry gone",
                      {.tweak =
                           [](Pdata& s, const Rvas& r) {
                               std::erase_if(s.functions, [&](const Pdata::Function& f) {
                                   return f.begin == r.at("g");
                               });
                           }},
                      "unwind entry removed: g (140001020)"},
        ExceptionCase{"an entry's range",
                      {.tweak = [](Pdata& s, const Rvas& r) { Entry(s, r, "g").end += 8; }},
                      "unwind range of g: 6h bytes" ARROW "Eh bytes"}),
    CaseName<ExceptionCase>);

// Handler data that is a number is itself, also where it falls among the code that moved.
TEST(ExceptionTables, ANumberAsHandlerDataIsItselfWhereverTheCodeMoved) {
    const auto number = [](Pdata& s, const Rvas& r) { Entry(s, r, "f").handlerData = {0x1011}; };
    const X64Program a{.tweak = number};
    const X64Program b{.order = {"main", "added", "f", "g", "handler_a", "handler_b"},
                       .tweak = number};
    const auto file1 = ferlo::test::LoadBytes(Build(a), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(Build(b), "b.exe");
    const AlignedResult r = CompareAligned(*file1, *file2, {}, nullptr);
    for (const TableChange& t : r.tables) EXPECT_NE(t.table, TableKind::Exceptions) << t.Text();
}

// A scope table's scopes compared by their addresses' counterparts: one of f's scopes now
// jumps to main instead of g, while every function moved.
TEST(ExceptionScopes, AreComparedScopeByScope) {
    const auto scoped = [](const std::string& target) {
        return [target](Pdata& s, const Rvas& r) {
            Pdata::Function& f = Entry(s, r, "f");
            const std::uint32_t at = r.at("f");
            f.handler = r.at("c_handler");
            f.handlerData = {2, at, at + 5, 1, r.at(target), at + 5, at + 6, r.at("handler_a"), 0};
        };
    };
    X64Program a{.order = {"main", "f", "g", "c_handler", "handler_a"}, .tweak = scoped("g")};
    X64Program b{.order = {"main", "added", "f", "g", "c_handler", "handler_a"},
                 .tweak = scoped("main")};
    const auto file1 = ferlo::test::LoadBytes(Build(a), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(Build(b), "b.exe");
    const AlignedResult r = CompareAligned(*file1, *file2, {}, nullptr);
    std::string lines;
    for (const TableChange& t : r.tables)
        if (t.table == TableKind::Exceptions) lines += (lines.empty() ? "" : "\n") + t.Text();
    EXPECT_EQ(lines,
              "unwind scope 1 of f: f (140001010)-f+5 (140001015), handler 1h, target g "
              "(140001020)" ARROW
              "f (140001020)-f+5 (140001025), handler 1h, target main (140001000)");
}

#undef ARROW

}  // namespace
}  // namespace ferlo::aligned
