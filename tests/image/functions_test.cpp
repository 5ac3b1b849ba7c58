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

// The common x64 image: 0xC3 (ret) fills RVA 0x1000 to 0x1FFF, and 0x2000 starts a writable data
// section without code. Each call returns a builder of its own, so what one case chains on cannot
// leak into the next. The entry point at 0x1800 is why the lists expected of this image hold
// "1800:entry".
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
    // The model's own order is kept, so a comparison with an expected list also checks the
    // sorting.
    std::vector<std::string> out;
    for (const FunctionStart& f : model.functions) {
        // Eight hex digits and the terminator at most for a 32-bit RVA, so 16 bytes are enough.
        char rva[16];
        std::snprintf(rva, sizeof rva, "%X", f.rva);
        out.push_back(std::string(rva) + ":" + FunctionSourceName(f.source) +
                      (f.name ? ":" + std::string(*f.name) : ""));
    }
    return out;
}

// An entry whose unwind info is chained describes a further range of another function, so it must
// not count as a start. Each case also expects the entry point, which has no exception entry here.
TEST(ImageFunctions, ExceptionEntriesFollowChainsToThePrimaryFunction) {
    struct Case {
        const char* what;
        ExceptionSpec table;
        std::vector<std::string> starts;
        const char* warning;  // nullptr: none
    };
    // chainTo is an index into the same table. In the chain of two, entry 2 leads to entry 1 and
    // that to entry 0, so only 0x1000 is a start. In the loop, entries 0 and 1 name each other and
    // no primary function is ever reached: both are dropped, while the unrelated 0x1300 stays.
    // Unwind info that cannot be found leaves the entry as a start, with a warning.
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
        // The exception table goes to 0x4000, clear of .data, which ends at 0x2100.
        const ImageModel model = ModelOf(Code64().Exceptions(0x4000, c.table));
        EXPECT_EQ(Starts(model), c.starts) << c.what;
        if (c.warning != nullptr) {
            EXPECT_TRUE(HasWarning(model, c.warning)) << c.what << "\n" << test::Warnings(model);
        } else {
            // Without an expected warning the whole list must be empty, so an unrelated warning
            // fails the case too.
            EXPECT_TRUE(model.warnings.empty()) << c.what << "\n" << test::Warnings(model);
        }
    }
    // The starts do not show where a function ends, so one chained table is read again for that.
    // The part at 0x1100 to 0x1120 must not stretch the primary function, whose end stays 0x1010.
    // Index 0 is that function because the list is sorted by address.
    const ImageModel model = ModelOf(Code64().Exceptions(
        0x4000, {.functions = {{.begin = 0x1000, .end = 0x1010},
                               {.begin = 0x1100, .end = 0x1120, .chainTo = 0}}}));
    EXPECT_EQ(model.functions[0].endRva, 0x1010u);
}

// Several sources name the same addresses on purpose: one address gives one start per source, not
// a merged one. The export at 0x2010 lies in .data and so gives no start. TLS callbacks are
// virtual addresses, so 0x140001200 becomes RVA 0x1200, while 0x1000 lies below the image base and
// is refused.
TEST(ImageFunctions, EverySourceInOneSortedList) {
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
    // Order is by address first, then by source: at 0x1100 export, pdata, tls, symbol, and at
    // 0x1800 the entry ahead of the symbol. A symbol's value counts from its section, so main is
    // 0x1000 + 0x800 = 0x1800.
    const std::vector<std::string> expected = {"1100:export:Exported",
                                               "1100:pdata",
                                               "1100:tls",
                                               "1100:symbol:a_long_function_name",
                                               "1200:tls",
                                               "1800:entry",
                                               "1800:symbol:main"};
    EXPECT_EQ(Starts(model), expected);
    // Of five symbols three are kept: the section symbol .text, with its auxiliary record, and the
    // file symbol crt.c are left out. The assertion must stop the test here, since index 2 is read
    // next.
    ASSERT_EQ(model.symbols.size(), 3u);
    EXPECT_EQ(model.symbols[2].name, "counter");
    // Section 2 starts at 0x2000, and 0x2000 + 0x10 = 0x2010. Type 0 is not a function type, so
    // counter is kept as a symbol but is missing from the starts.
    EXPECT_EQ(model.symbols[2].rva, 0x2010u);
    EXPECT_FALSE(model.symbols[2].function);
    EXPECT_TRUE(HasWarning(model, "tls: callback 2 lies outside the image"))
        << test::Warnings(model);
}

// Writes the low `width` bytes of the value, lowest first: 0x401050 with width 4 gives 50 10 40
// 00. The vector is not grown, so at + width must lie within it.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, int width) {
    for (int k = 0; k < width; ++k)
        bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
}

// Relocated words of data that hold addresses of code start functions (a vtable); those
// among the code do only in a constructor list (-1, the functions, 0), which is data, and
// is one also where an entry's relocation is missing.
TEST(ImageFunctions, CodeThatOnlyPointersReachStartsAFunction) {
    // With the image base 0x400000, the word 0x401010 means RVA 0x1010. The words at 0x84, 0xA0
    // and 0xA4 are relocated, the one at 0x88 is not.
    std::vector<std::uint8_t> text = Bytes(0x100, 0xC3);
    for (const auto& [at, value] :
         std::vector<std::pair<std::size_t, std::uint32_t>>{{0x80, 0xFFFFFFFF},
                                                            {0x84, 0x401010},
                                                            {0x88, 0x401020},
                                                            {0x8C, 0},  // constructors
                                                            {0x90, 0xFFFFFFFF},
                                                            {0x94, 0},  // destructors
                                                            {0xA0, 0x401030},
                                                            {0xA4, 0x401040}})  // a jump table
        PutWord(text, at, value, 4);
    std::vector<std::uint8_t> data = Bytes(0x10, 0);
    PutWord(data, 0, 0x401050, 4);  // a method
    PutWord(data, 4, 0x402008, 4);  // data
    // A relocation entry holds its type in the top four bits and the offset within the page in the
    // low twelve: 0x3084 is a 32-bit address at 0x1000 + 0x84.
    const ImageModel model = ModelOf(
        PeBuilder::Pe32()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = text})
            .AddSection({.name = ".data",
                         .virtualAddress = 0x2000,
                         .bytes = data,
                         .characteristics = 0xC0000040})
            .EntryPoint(0x1000)
            .Relocations(0x4000, {.blocks = {{.page = 0x1000, .entries = {0x3084, 0x30A0, 0x30A4}},
                                             {.page = 0x2000, .entries = {0x3000, 0x3004}}}}));
    // 0x1020 counts although its word has no relocation, because it stands in the constructor
    // list. The jump table's targets 0x1030 and 0x1040 do not count although theirs are relocated.
    // Of the words in .data only 0x1050 points to code.
    EXPECT_EQ(Starts(model), (std::vector<std::string>{"1000:entry", "1010:pointer", "1020:pointer",
                                                       "1050:pointer"}));
    ASSERT_EQ(model.dataTables.size(), 2u);
    for (const DataTable& t : model.dataTables) EXPECT_EQ(t.kind, DataTableKind::CtorList);
    // The first list is four words from its -1 to its 0, so 16 bytes, and ends at 0x1090, where
    // the second begins. That one holds no function and is still reported, with 8 bytes.
    EXPECT_EQ(model.dataTables[0].rva, 0x1080u);
    EXPECT_EQ(model.dataTables[0].size, 16u);
    EXPECT_EQ(model.dataTables[1].rva, 0x1090u);
    EXPECT_EQ(model.dataTables[1].size, 8u);
}

// A frame's range says which addresses lie inside a function: a pointer there is no start.
TEST(ImageFunctions, APointerInsideAFunctionStartsNone) {
    // The frame runs from 0x1060 to 0x1070. The first pointer hits its begin and is a start beside
    // the pdata one; the second, three bytes further in, gives none.
    std::vector<std::uint8_t> data = Bytes(0x10, 0);
    PutWord(data, 0, 0x140001060, 8);
    PutWord(data, 8, 0x140001063, 8);
    const ImageModel model = ModelOf(
        PeBuilder::Pe32Plus()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x100, 0xC3)})
            .AddSection({.name = ".data",
                         .virtualAddress = 0x2000,
                         .bytes = data,
                         .characteristics = 0xC0000040})
            .EntryPoint(0x1000)
            .Exceptions(0x3000, {.functions = {{.begin = 0x1060, .end = 0x1070}}})
            .Relocations(0x4000, {.blocks = {{.page = 0x2000, .entries = {0xA000, 0xA008}}}}));
    EXPECT_EQ(Starts(model),
              (std::vector<std::string>{"1000:entry", "1060:pdata", "1060:pointer"}));
}

// The names are views into the model's pool: a copy must keep them after the original goes.
TEST(ImageFunctions, ACopyOfTheModelKeepsItsNamesAfterTheOriginalIsGone) {
    // Held in an optional so that the test can destroy it before the end of the scope.
    std::optional<ImageModel> original =
        ModelOf(Code64()
                    .Exports(0x3000, {.functions = {{.rva = 0x1100, .names = {"Exported"}}}})
                    .Symbols({.symbols = {{.name = "a_long_function_name", .value = 0x100}}}));
    const ImageModel copy = *original;
    // Must be taken before the reset. The strings own their text, so the expectation does not
    // depend on the pool under test.
    const std::vector<std::string> expected = Starts(*original);
    original.reset();
    EXPECT_EQ(Starts(copy), expected);
    EXPECT_EQ(copy.exports.entries.at(0).name, "Exported");
    EXPECT_EQ(copy.symbols.at(0).name, "a_long_function_name");
}

// A damaged table must not cost the names that can still be read: what lies outside is dropped,
// the rest is kept, and a warning tells of it.
TEST(ImageFunctions, EachSymbolTableLieGivesABoundedTableAndAWarning) {
    struct Case {
        const char* what;
        SymbolSpec table;
        std::vector<std::string> names;
        const char* warning;
    };
    // Longer than the eight bytes a COFF symbol record has for a name, so it is stored in the
    // string table, which the first two cases damage.
    const SymbolSpec::Symbol longName{.name = "a_long_function_name", .value = 0x100};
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
        // An empty list of names means that they are not checked, not that the model must have
        // none.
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
