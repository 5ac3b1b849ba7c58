// Function starts from every source: the entry point, exports, x64 exception entries with
// their chains, TLS callbacks and COFF symbols; and the symbol table's lies.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/image/image_model.h"
#include "tests/image/image_test_support.h"

namespace ferlo::image {
namespace {

using ferlo::test::Bytes;
using ferlo::test::ExceptionSpec;
using ferlo::test::PeBuilder;
using ferlo::test::SymbolSpec;
using test::HasWarning;
using test::ModelOf;

// Checks that function starts from different parts of an x64 image are gathered into one list
// ordered by address, and that damaged exception or symbol data leaves a usable result with a
// warning. Code64 is the common base: executable code at 0x1000 to 0x1FFF, writable data without
// the execute flag at 0x2000, and an entry point at 0x1800 that therefore turns up in the expected
// lists. Tests add tables to that builder, read the model and compare the text that Starts makes
// of its functions.
PeBuilder Code64() {
    return PeBuilder::Pe32Plus()
        .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x1000, 0xC3)})
        .AddSection({.name = ".data",
                     .virtualAddress = 0x2000,
                     .bytes = Bytes(0x100, 0),
                     .characteristics = 0xC0000040})
        .EntryPoint(0x1800);
}

// "rva:source[:name]" per start.
std::vector<std::string> Starts(const ImageModel& model) {
    // Keeps the model's order, so comparing the result also checks the sorting. The strings own
    // their text and stay valid after the model is gone.
    std::vector<std::string> out;
    for (const FunctionStart& f : model.functions) {
        char rva[16];
        std::snprintf(rva, sizeof rva, "%X", f.rva);
        out.push_back(std::string(rva) + ":" + FunctionSourceName(f.source) +
                      (f.name ? ":" + std::string(*f.name) : ""));
    }
    return out;
}

TEST(ImageFunctions, ExceptionEntriesFollowChainsToThePrimaryFunction) {
    struct Case {
        const char* what;
        ExceptionSpec table;
        std::vector<std::string> starts;
        const char* warning;  // nullptr: none
    };
    // In chainTo, 0 is a real link to the first entry. A chained entry is a further part of
    // another function and gives no start: in the chain of two, entry 2 leads to 1 and 1 to 0, so
    // only 0x1000 remains. In the loop entries 0 and 1 lead to each other, neither has a primary,
    // and both drop out while the unrelated 0x1300 survives. Unreadable unwind info does the
    // opposite: the entry is kept as a function of its own.
    const Case cases[] = {
        {"plain entries",
         {.functions = {{.begin = 0x1000, .end = 0x1010}, {.begin = 0x1010, .end = 0x1040}}},
         {"1000:pdata", "1010:pdata", "1800:entry"},
         nullptr},
        {"a chained part of the function before it",
         {.functions = {{.begin = 0x1000, .end = 0x1010},
                        {.begin = 0x1100, .end = 0x1120, .chainTo = 0}}},
         {"1000:pdata", "1800:entry"},
         nullptr},
        {"a chain of two",
         {.functions = {{.begin = 0x1000, .end = 0x1010},
                        {.begin = 0x1100, .end = 0x1120, .chainTo = 0},
                        {.begin = 0x1200, .end = 0x1220, .chainTo = 1}}},
         {"1000:pdata", "1800:entry"},
         nullptr},
        {"a chain that loops",
         {.functions = {{.begin = 0x1000, .end = 0x1010, .chainTo = 1},
                        {.begin = 0x1100, .end = 0x1120, .chainTo = 0},
                        {.begin = 0x1300, .end = 0x1310}}},
         {"1300:pdata", "1800:entry"},
         "longer than 32 steps (a loop)"},
        {"unwind info in no section",
         {.functions = {{.begin = 0x1000, .end = 0x1010, .unwindRva = 0x00700000}}},
         {"1000:pdata", "1800:entry"},
         "taken as functions of their own"},
    };
    for (const Case& c : cases) {
        const ImageModel model = ModelOf(Code64().Exceptions(0x4000, c.table));
        EXPECT_EQ(Starts(model), c.starts) << c.what;
        if (c.warning != nullptr) {
            EXPECT_TRUE(HasWarning(model, c.warning)) << c.what << "\n" << test::Warnings(model);
        } else {
            EXPECT_TRUE(model.warnings.empty()) << c.what << "\n" << test::Warnings(model);
        }
    }
    const ImageModel model = ModelOf(Code64().Exceptions(
        0x4000, {.functions = {{.begin = 0x1000, .end = 0x1010},
                               {.begin = 0x1100, .end = 0x1120, .chainTo = 0}}}));
    // The end is that of the primary entry itself; the chained part, which ends at 0x1120, does
    // not stretch it.
    EXPECT_EQ(model.functions[0].endRva, 0x1010u);
}

TEST(ImageFunctions, EverySourceInOneSortedList) {
    // DataExport and counter both land at 0x2010 in .data, which is not executable, so neither is
    // a function start. TLS callbacks are stored as virtual addresses: 0x140001200 less the image
    // base 0x140000000 gives 0x1200, while 0x1000 lies below the base and is reported as callback
    // 2, counted from 0. Symbol values are relative to their section, so main is 0x1000 + 0x800 =
    // 0x1800.
    const ImageModel model = ModelOf(
        Code64()
            .Exports(0x3000, {.functions = {{.rva = 0x1100, .names = {"Exported"}},
                                            {.rva = 0x2010, .names = {"DataExport"}}}})
            .Exceptions(0x4000, {.functions = {{.begin = 0x1100, .end = 0x1180}}})
            .Tls(0x5000, {.callbacks = {0x140001200, 0x140001100, 0x1000}})
            .Symbols(
                {.symbols = {
                     {.name = "main", .value = 0x800},
                     {.name = "a_long_function_name", .value = 0x100},
                     {.name = "counter", .value = 0x10, .section = 2, .type = 0},
                     {.name = ".text", .value = 0, .type = 0, .storageClass = 3, .auxCount = 1},
                     {.name = "crt.c", .section = -2, .storageClass = 103}}}));
    // An address found by several sources is listed once for each of them, not merged. At equal
    // addresses the order is export, pdata, tls, symbol, and the entry point comes before a
    // symbol.
    const std::vector<std::string> expected = {"1100:export:Exported",
                                               "1100:pdata",
                                               "1100:tls",
                                               "1100:symbol:a_long_function_name",
                                               "1200:tls",
                                               "1800:entry",
                                               "1800:symbol:main"};
    EXPECT_EQ(Starts(model), expected);
    // The section symbol .text, with its auxiliary record, and the file symbol crt.c are left out,
    // so three of the five remain.
    ASSERT_EQ(model.symbols.size(), 3u);
    EXPECT_EQ(model.symbols[2].name, "counter");
    EXPECT_EQ(model.symbols[2].rva, 0x2010u);
    EXPECT_FALSE(model.symbols[2].function);
    EXPECT_TRUE(HasWarning(model, "tls: callback 2 lies outside the image"))
        << test::Warnings(model);
}

// The names are views into the model's pool: a copy must keep them after the original goes.
TEST(ImageFunctions, ACopyOfTheModelKeepsItsNamesAfterTheOriginalIsGone) {
    // Held in an optional so that the original can be destroyed while the copy lives on.
    std::optional<ImageModel> original =
        ModelOf(Code64()
                    .Exports(0x3000, {.functions = {{.rva = 0x1100, .names = {"Exported"}}}})
                    .Symbols({.symbols = {{.name = "a_long_function_name", .value = 0x100}}}));
    const ImageModel copy = *original;
    const std::vector<std::string> expected = Starts(*original);
    original.reset();
    EXPECT_EQ(Starts(copy), expected);
    EXPECT_EQ(copy.exports.entries.at(0).name, "Exported");
    EXPECT_EQ(copy.symbols.at(0).name, "a_long_function_name");
}

TEST(ImageFunctions, EachSymbolTableLieGivesABoundedTableAndAWarning) {
    struct Case {
        const char* what;
        SymbolSpec table;
        std::vector<std::string> names;
        const char* warning;
    };
    // COFF stores names of up to eight bytes in the symbol record itself. This one is longer, so
    // it has to come from the string table that the cases damage.
    const SymbolSpec::Symbol longName{.name = "a_long_function_name", .value = 0x100};
    // Damage to the string table's end or size does not cost the names that can still be read. An
    // offset past the table drops that symbol altogether, while main, stored inline, stays. An
    // empty name list means only the warning is checked.
    const Case cases[] = {
        {"an unterminated string table",
         {.symbols = {{.name = "main"}, longName}, .terminated = false},
         {"main", "a_long_function_name"},
         "the string table is not terminated"},
        {"a string table size past the file",
         {.symbols = {longName}, .stringTableSize = 0x7FFFFFF0},
         {"a_long_function_name"},
         "the string table's 2147483632 bytes run out of the file"},
        {"a long name offset past the table",
         {.symbols = {{.name = "main"}, {.name = "x", .stringOffset = 0x10000}}},
         {"main"},
         "1 long names lie outside the string table"},
        {"more symbols than the file holds",
         {.symbols = {{.name = "main"}}, .numberOfSymbols = 0x10000000},
         {},
         "268435456 symbols declared"},
    };
    for (const Case& c : cases) {
        const ImageModel model = ModelOf(Code64().Symbols(c.table));
        if (!c.names.empty()) {
            std::vector<std::string> names;
            for (const NamedSymbol& s : model.symbols) names.emplace_back(s.name);
            EXPECT_EQ(names, c.names) << c.what;
        }
        EXPECT_TRUE(HasWarning(model, c.warning)) << c.what << "\n" << test::Warnings(model);
    }
}

}  // namespace
}  // namespace ferlo::image
