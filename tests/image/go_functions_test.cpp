// Go's function table: every layout from Go 1.2 on in hand-made tables, with the text base
// in the header or in the module data record, and the tables' lies; then real programs that
// Debian's Go built for Windows against `go tool nm`, stripped and not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/loaded_file.h"
#include "engine/image/image_model.h"
#include "tests/image/image_test_support.h"
#include "tests/support/run_program.h"

namespace ferlo::image {
namespace {

using ferlo::test::Bytes;
using ferlo::test::PeBuilder;
using test::HasWarning;
using test::ModelOf;
using test::Warnings;

// These place the sections that ImageWith builds. A table has 0x3000 bytes before it would run
// into .data.
constexpr std::uint32_t kImageBase = 0x400000;
constexpr std::uint32_t kTextRva = 0x1000;
constexpr std::uint32_t kTableRva = 0x3000;
constexpr std::uint32_t kDataRva = 0x6000;

enum class Layout { Go12, Go116, Go118, Go120 };

// No end is stored: as in Go's table, a function ends where the next one starts, and the last at
// TableSpec's endRva.
struct GoFunction {
    std::uint32_t rva = 0;
    std::string name;
};

// A table as Go's linker lays it out for a 32-bit image, and the lies a case tells in it.
struct TableSpec {
    // The defaults describe an honest 1.20 table, so a case names its functions, their end and the
    // one thing it falsifies.
    Layout layout = Layout::Go120;
    std::vector<GoFunction> functions;
    std::uint32_t endRva = 0;  // where the last function ends
    bool textInHeader = true;  // 1.18 on: else the header holds 0
    // Replaces the count in the header only; the entries and records written still follow the real
    // number of functions.
    std::optional<std::uint32_t> declaredCount{};
    std::optional<std::size_t> nameOutside{};  // this function's name offset points past the names
    std::optional<std::size_t> recordDiffers{};  // this function's record names another start
};

// Writes a little-endian word and grows the vector with zeros when the word ends past it, so
// TableBytes can write entries and records at computed offsets without sizing the buffer first.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    if (out.size() < at + 4) out.resize(at + 4);
    for (std::size_t k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

std::uint32_t Magic(Layout layout) {
    switch (layout) {
        case Layout::Go12:
            return 0xFFFFFFFBu;
        case Layout::Go116:
            return 0xFFFFFFFAu;
        case Layout::Go118:
            return 0xFFFFFFF0u;
        case Layout::Go120:
            break;
    }
    return 0xFFFFFFF1u;
}

// Builds header, names, entries and records, with the names last in the 1.2 layout. An entry pairs
// a function's start with the offset of its record, and the record repeats the start and adds the
// offset of the name. That repetition is what recordDiffers breaks.
std::vector<std::uint8_t> TableBytes(const TableSpec& shape) {
    const bool offsets = shape.layout == Layout::Go118 || shape.layout == Layout::Go120;
    // Words that follow the eight fixed bytes: 1, 7 or 8, so the header takes 12, 36 or 40 bytes.
    const std::uint32_t words = shape.layout == Layout::Go12 ? 1 : offsets ? 8 : 7;
    const std::uint32_t headerSize = 8 + 4 * words;
    const auto count = static_cast<std::uint32_t>(shape.functions.size());
    std::vector<std::uint8_t> out(headerSize, 0);
    Put32(out, 0, Magic(shape.layout));
    out[6] = 1;  // the instruction quantum
    out[7] = 4;  // the pointer size
    Put32(out, 8, shape.declaredCount.value_or(count));
    // The names, ahead of the entries from Go 1.16 on.
    std::vector<std::uint32_t> nameOffsets;
    std::string names;
    for (const GoFunction& f : shape.functions) {
        // Offsets are taken before each name is appended. For kThree they are 0, 13 and 23, each
        // name counting its terminating zero.
        nameOffsets.push_back(static_cast<std::uint32_t>(names.size()));
        names += f.name + '\0';
    }
    const auto namesAt = static_cast<std::uint32_t>(out.size());
    if (shape.layout != Layout::Go12) {
        out.insert(out.end(), names.begin(), names.end());
        // Rounds up to a multiple of 4 so that the entries are aligned: 41 bytes would become 44.
        out.resize((out.size() + 3) & ~std::size_t{3});
    }
    const auto entriesAt = static_cast<std::uint32_t>(out.size());
    // What record offsets count from: the table's first byte in the 1.2 layout, the first entry in
    // the later ones.
    const std::uint32_t recordsBase = shape.layout == Layout::Go12 ? 0 : entriesAt;
    const std::uint32_t textVa = kImageBase + kTextRva;
    // From 1.18 on a start is an offset from the text base, before that a full address: RVA 0x1040
    // is written as 0x40 or as 0x401040.
    const auto start = [&](std::uint32_t rva) {
        return offsets ? rva - kTextRva : kImageBase + rva;
    };
    // Leaves room for the entries and the closing end address. With three functions the records
    // begin 36 bytes after the first entry.
    const std::uint32_t recordsAt = entriesAt + 8 * (count + 1) + 4;
    // Names count from the header in the older layout, which puts them behind the records.
    const std::uint32_t nameBase = shape.layout == Layout::Go12 ? recordsAt + 8 * count : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t record = recordsAt + 8 * i;
        Put32(out, entriesAt + 8 * i, start(shape.functions[i].rva));
        Put32(out, entriesAt + 8 * i + 4, record - recordsBase);
        // An empty optional equals no index, so without a lie no record differs. One byte is
        // enough to make the two starts disagree.
        const bool differs = shape.recordDiffers == i;
        Put32(out, record, start(shape.functions[i].rva) + (differs ? 1 : 0));
        Put32(out, record + 4, shape.nameOutside == i ? 0x7FFFFFF0u : nameBase + nameOffsets[i]);
    }
    // Closes the last function: there is no next entry to read its end from.
    Put32(out, entriesAt + 8 * count, start(shape.endRva));
    if (shape.layout == Layout::Go12) {
        // The last record ends exactly where the buffer does, at recordsAt + 8 * count, so the
        // names land at nameBase. Anything appended before them would shift every name offset.
        out.insert(out.end(), names.begin(), names.end());
    } else {
        // Just behind the names, before the padding. Three header offsets share this place, since
        // the table has no content for them.
        const auto cu = static_cast<std::uint32_t>(namesAt + names.size());
        std::vector<std::uint32_t> fields{count, 0};
        if (offsets) fields.push_back(shape.textInHeader ? textVa : 0);
        for (std::uint32_t v : {namesAt, cu, cu, cu, entriesAt}) fields.push_back(v);
        // Starts at 1 because word 0 already holds the count, possibly a false one that must stay.
        // The text base is pushed only for the layouts with offsets, which is why the names'
        // offset is word 3 there and word 2 in 1.16.
        for (std::size_t k = 1; k < fields.size(); ++k) Put32(out, 8 + 4 * k, fields[k]);
    }
    return out;
}

// The module data record: the header, the names, the text base at word 22.
std::vector<std::uint8_t> ModuleData(const std::vector<std::uint8_t>& table) {
    // The record starts 0x20 bytes into otherwise zeroed data. For a 1.20 table it holds 0x403000
    // (the header), 0x403028 (the names, behind a 40-byte header) and, 88 bytes in, 0x401000 (the
    // text base).
    std::vector<std::uint8_t> out(0x100, 0);
    const std::uint32_t headerVa = kImageBase + kTableRva;
    Put32(out, 0x20, headerVa);
    // Word 3 sits at byte 8 + 4 * 3 = 20. It is the names' offset only from 1.18 on, so tables of
    // the older layouts must not be passed here. Three bytes are read, enough for offsets below 16
    // MiB.
    const auto namesOffset =  // word 3
        static_cast<std::uint32_t>(table[20] | table[21] << 8 | table[22] << 16);
    Put32(out, 0x24, headerVa + namesOffset);
    Put32(out, 0x20 + 22 * 4, kImageBase + kTextRva);
    return out;
}

// The default data is all zeros, so there is no module data record unless a test passes one. The
// entry point 0x1F00 lies behind the functions of kThree, which end at 0x1180.
PeBuilder ImageWith(const std::vector<std::uint8_t>& table,
                    const std::vector<std::uint8_t>& data = Bytes(0x100, 0)) {
    return PeBuilder::Pe32()
        .ImageBase(kImageBase)
        .AddSection({.name = ".text", .virtualAddress = kTextRva, .bytes = Bytes(0x1000, 0xC3)})
        .AddSection({.name = ".rdata",
                     .virtualAddress = kTableRva,
                     .bytes = table,
                     .characteristics = 0x40000040})
        .AddSection({.name = ".data",
                     .virtualAddress = kDataRva,
                     .bytes = data,
                     .characteristics = 0xC0000040})
        .EntryPoint(0x1F00);
}

// "rva:name-end" per start of Go's, the name "-" when it has none.
std::vector<std::string> GoStarts(const ImageModel& model) {
    std::vector<std::string> out;
    for (const FunctionStart& f : model.functions) {
        // The entry point and pointers give starts of their own, which would otherwise mix with
        // the table's.
        if (f.source != FunctionSource::Go) continue;
        char text[64];
        // The name is a view and need not end in a zero, so it is copied into a string for %s. A
        // text of more than 63 characters would be cut, not overrun the buffer.
        std::snprintf(text, sizeof text, "%X:%s-%X", f.rva,
                      f.name ? std::string(*f.name).c_str() : "-", f.endRva);
        out.push_back(text);
    }
    return out;
}

// Ascending, as the table requires, and the first starts at the text base, so its offset is 0 in
// the newer layouts.
const std::vector<GoFunction> kThree{
    {0x1000, "runtime.text"}, {0x1040, "main.main"}, {0x1100, "main.(*T).String"}};

// One expectation serves every layout, since they differ in how the table is stored and not in
// what it says. The last end, 0x1180, comes from the closing address and the others from the next
// entry.
TEST(GoFunctions, EveryLayoutNamesItsFunctionsWithTheirEnds) {
    const std::vector<std::string> expected{"1000:runtime.text-1040", "1040:main.main-1100",
                                            "1100:main.(*T).String-1180"};
    for (const Layout layout : {Layout::Go12, Layout::Go116, Layout::Go118, Layout::Go120}) {
        const ImageModel model = ModelOf(
            ImageWith(TableBytes({.layout = layout, .functions = kThree, .endRva = 0x1180})));
        EXPECT_EQ(GoStarts(model), expected) << static_cast<int>(layout) << "\n" << Warnings(model);
        EXPECT_TRUE(model.warnings.empty()) << Warnings(model);
    }
}

// Both images hold the same table and differ only in .data. Without the record, an offset such as
// 0x40 cannot be turned into an address, so no function is reported at all rather than wrong ones.
TEST(GoFunctions, ATextBaseOfZeroIsTakenFromTheModuleData) {
    const std::vector<std::uint8_t> table =
        TableBytes({.functions = kThree, .endRva = 0x1180, .textInHeader = false});
    const ImageModel found = ModelOf(ImageWith(table, ModuleData(table)));
    EXPECT_EQ(GoStarts(found).size(), 3u) << Warnings(found);
    const ImageModel lost = ModelOf(ImageWith(table));
    EXPECT_TRUE(GoStarts(lost).empty());
    EXPECT_TRUE(HasWarning(lost, "has no text base")) << Warnings(lost);
}

TEST(GoFunctions, APointerIntoAGoFunctionIsNoStartOfItsOwn) {
    // Relocated words of .data: one at main.main, one into its middle (a switch's case).
    std::vector<std::uint8_t> data(0x100, 0);
    // 0x1040 is the start of main.main and 0x1050 lies before its end at 0x1100. The first stays a
    // pointer start beside Go's own; the second gives none.
    Put32(data, 0, kImageBase + 0x1040);
    Put32(data, 4, kImageBase + 0x1050);
    const ImageModel model = ModelOf(
        ImageWith(TableBytes({.functions = kThree, .endRva = 0x1180}), data)
            .Relocations(0x8000, {.blocks = {{.page = kDataRva, .entries = {0x3000, 0x3004}}}}));
    std::vector<std::uint32_t> pointers;
    for (const FunctionStart& f : model.functions)
        if (f.source == FunctionSource::Pointer) pointers.push_back(f.rva);
    EXPECT_EQ(pointers, std::vector<std::uint32_t>{0x1040}) << Warnings(model);
}

// A table that fails its first checks is not taken for one and is passed over without a warning.
// Once it is accepted, a lie costs only the name or the entries concerned, and the model warns.
TEST(GoFunctions, TheTablesLiesAreCutAndWarnedOf) {
    struct Case {
        const char* what;
        TableSpec shape;
        std::vector<std::string> starts;
        const char* warning;  // nullptr: none
    };
    // In the first list entry 1 starts at 0x1100 and the next at 0x1040, so entry 1 would end
    // before it starts and the list is cut there. In the second, b lies in .rdata and is dropped,
    // yet its start still serves as the end of a, hence "1000:a-3000".
    const std::vector<GoFunction> backwards{{0x1000, "a"}, {0x1100, "b"}, {0x1040, "c"}};
    const std::vector<GoFunction> inData{{0x1000, "a"}, {0x3000, "b"}};
    // In the expected starts, "1040:--1100" is a function without a name: the first dash stands
    // for the name, the second precedes the end.
    const Case cases[] = {
        {"more functions than the table holds: no table",
         {.functions = kThree, .endRva = 0x1180, .declaredCount = 0x10000000},
         {},
         nullptr},
        {"the first record names another start: no table",
         {.functions = kThree, .endRva = 0x1180, .recordDiffers = 0},
         {},
         nullptr},
        {"a later record names another start",
         {.functions = kThree, .endRva = 0x1180, .recordDiffers = 1},
         {"1000:runtime.text-1040", "1040:--1100", "1100:main.(*T).String-1180"},
         "1 functions whose record disagrees"},
        {"a name past the names",
         {.functions = kThree, .endRva = 0x1180, .nameOutside = 2},
         {"1000:runtime.text-1040", "1040:main.main-1100", "1100:--1180"},
         "left unnamed"},
        {"starts out of order",
         {.functions = backwards, .endRva = 0x1180},
         {"1000:a-1100"},
         "entry 1 lies out of order"},
        {"a start outside the code",
         {.functions = inData, .endRva = 0x3010},
         {"1000:a-3000"},
         "1 functions outside the code"},
    };
    for (const Case& c : cases) {
        const ImageModel model = ModelOf(ImageWith(TableBytes(c.shape)));
        EXPECT_EQ(GoStarts(model), c.starts) << c.what << "\n" << Warnings(model);
        if (c.warning != nullptr) {
            EXPECT_TRUE(HasWarning(model, c.warning)) << c.what << "\n" << Warnings(model);
        } else {
            EXPECT_TRUE(model.warnings.empty()) << c.what << "\n" << Warnings(model);
        }
    }
}

// A name as both tables spell it: the symbol table's ABI suffix (".abi0") left out, and what
// brackets hold written "..." as Go's own table writes the names of generated functions
// ("type..eq.[5]internal/cpu.option" there is "type..eq.[...]internal/cpu.option").
std::string Spelled(std::string name) {
    if (name.ends_with(".abi0")) name.resize(name.size() - 5);
    return std::regex_replace(name, std::regex(R"(\[[^\]]*\])"), "[...]");
}

// What `go tool nm -size` says of a program: "VA size name" per text symbol, the linker's
// two markers (runtime.text and runtime.etext, no functions of their own) left out.
std::multiset<std::string> NmFunctions(const std::filesystem::path& exe) {
    // GOCACHE is set for this one command, which keeps go's cache within the fixture directory.
    const ferlo::test::Outcome nm = ferlo::test::RunCommand(
        "GOCACHE=" + ferlo::test::Quoted(std::filesystem::path(FERLO_GO_FIXTURES_DIR) / "cache") +
        " " + ferlo::test::Quoted(FERLO_GO) + " tool nm -size " + ferlo::test::Quoted(exe));
    // Not an ASSERT, which returns without a value and so cannot be used in a function that
    // returns a set.
    EXPECT_EQ(nm.status, 0) << nm.out;
    std::multiset<std::string> out;
    std::istringstream lines(nm.out);
    std::string va, size, type, name;
    // The name is the rest of the line and not one more word, because Go symbol names can contain
    // spaces.
    while (lines >> va >> size >> type && std::getline(lines >> std::ws, name)) {
        if (type != "T" || name == "runtime.text" || name == "runtime.etext") continue;
        out.insert(va + " " + size + " " + Spelled(name));
    }
    return out;
}

// Writes the lines in the form NmFunctions gives them: lower-case hex address, decimal size, name.
// With the base 0x400000, a function from 0x1040 to 0x1100 becomes "401040 192 main.main". A
// multiset lets the two be compared whatever their order, and still counts duplicates.
std::multiset<std::string> ModelFunctions(const ImageModel& model) {
    std::multiset<std::string> out;
    for (const FunctionStart& f : model.functions) {
        if (f.source != FunctionSource::Go) continue;
        char va[24];
        std::snprintf(va, sizeof va, "%llx",
                      static_cast<unsigned long long>(model.imageBase + f.rva));
        out.insert(std::string(va) + " " + std::to_string(f.endRva - f.rva) + " " +
                   Spelled(std::string(f.name.value_or(""))));
    }
    return out;
}

// The parameter is a program's base name: "go32" stands for go32.exe and go32_stripped.exe.
class GoPrograms : public testing::TestWithParam<const char*> {};

TEST_P(GoPrograms, TheTableNamesWhatGoToolNmListsStrippedOrNot) {
    if (!FERLO_HAVE_GO_FIXTURES) GTEST_SKIP() << "no go";
    const std::filesystem::path dir(FERLO_GO_FIXTURES_DIR);
    const std::filesystem::path exe = dir / (std::string(GetParam()) + ".exe");
    const std::unique_ptr<LoadedFile> file = LoadFile(exe);
    ASSERT_NE(file->length, 0u) << exe;
    const ImageModel model = ReadImageModel(*file);
    EXPECT_TRUE(model.warnings.empty()) << Warnings(model);
    const std::multiset<std::string> ours = ModelFunctions(model);
    EXPECT_EQ(ours, NmFunctions(exe));
    // Guards against two lists that agree but lack the program's own functions. The leading space
    // makes the match cover the whole name, since a space separates it from the size.
    for (const char* name :
         {"main.main", "main.total", "main.square.area", "main.(*square).area"}) {
        EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [&](const std::string& line) {
            return line.ends_with(std::string(" ") + name);
        })) << name;
    }
    const std::unique_ptr<LoadedFile> stripped =
        LoadFile(dir / (std::string(GetParam()) + "_stripped.exe"));
    ASSERT_NE(stripped->length, 0u);
    const ImageModel strippedModel = ReadImageModel(*stripped);
    // With no COFF symbols left, the names compared next cannot have come from the symbol table.
    EXPECT_TRUE(strippedModel.symbols.empty());
    // Compared with the unstripped model, already checked against nm, so addresses, sizes and
    // names must all survive stripping.
    EXPECT_EQ(ModelFunctions(strippedModel), ours);
}

INSTANTIATE_TEST_SUITE_P(Windows, GoPrograms, testing::Values("go32", "go64"));

}  // namespace
}  // namespace ferlo::image
