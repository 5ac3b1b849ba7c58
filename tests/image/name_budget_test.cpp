// The name budget: lies that make many table entries point at one long run of bytes. Each
// entry is charged for the bytes it makes the reader scan or copy, so the names the model
// holds, counted as its users spell them out (an import as "dll!name"), stay within a few
// times the file's size, and the budget's warning says where the reader stopped.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/image_model.h"
#include "tests/image/image_test_support.h"

namespace ferlo::image {
namespace {

using ferlo::test::Bytes;
using ferlo::test::DebugSpec;
using ferlo::test::ExportSpec;
using ferlo::test::ImportSpec;
using ferlo::test::PeBuilder;
using ferlo::test::RsdsRecord;
using test::HasWarning;
using test::ModelOf;

constexpr std::size_t kEntries = 200;
constexpr std::size_t kLongRun = 60000;
constexpr const char* kBudgetSpent = "names: more name bytes than the file could hold";
constexpr std::uint8_t kGuid[16] = {};

PeBuilder Base() {
    return PeBuilder::Pe32().AddSection(
        {.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x10, 0xC3)});
}

std::uint64_t NameBytes(const ImageModel& model) {
    std::uint64_t total = model.exports.dllName.size();
    for (const ExportEntry& e : model.exports.entries) {
        total += e.name.value_or("").size() + e.forwarder.value_or("").size();
    }
    for (const ImportModule& m : model.imports) {
        for (const ImportFunction& f : m.functions)
            total += m.dll.size() + f.name.value_or("").size();
    }
    for (const NamedSymbol& s : model.symbols) total += s.name.size();
    for (const DebugEntry& d : model.debug) total += d.pdbPath.size();
    return total;
}

// kEntries export names whose pointers all lead to one run of kLongRun bytes without a NUL.
PeBuilder NamePointersAtOneUnterminatedRun() {
    std::vector<std::uint8_t> pointers(4 * kEntries);
    for (std::size_t i = 0; i < kEntries; ++i) ferlo::test::PatchU32(pointers, 4 * i, 0x8000);
    ExportSpec table{.addressOfNames = 0x7000};
    for (std::size_t i = 0; i < kEntries; ++i) {
        table.functions.push_back({.rva = 0x1000, .names = {"f" + std::to_string(1000 + i)}});
    }
    return Base()
        .Exports(0x3000, std::move(table))
        .AddSection({.name = ".names", .virtualAddress = 0x7000, .bytes = pointers})
        .AddSection({.name = ".run", .virtualAddress = 0x8000, .bytes = Bytes(kLongRun, 'A')});
}

PeBuilder ManyNamesOfOneLongForwarder() {
    ExportSpec::Function forwarded{.forwarder = std::string(kLongRun, 'F')};
    for (std::size_t i = 0; i < kEntries; ++i) {
        forwarded.names.push_back("f" + std::to_string(1000 + i));
    }
    return Base().Exports(0x3000, {.functions = {forwarded}});
}

PeBuilder ManyThunksOfOneLongDllName() {
    ImportSpec::Module module{.dll = std::string(kLongRun, 'D')};
    module.functions.assign(kEntries, {.ordinal = 7});
    return Base().Imports(0x5000, {.modules = {module}});
}

// kEntries CodeView entries that all point at the first one's record, whose path has no NUL.
PeBuilder DebugEntriesSharingOneUnterminatedPath() {
    const std::vector<std::uint8_t> record =
        RsdsRecord(kGuid, 1, std::string(kLongRun, 'P'), false);
    const std::uint32_t recordOffset =
        PeBuilder(Base()).Debug(0x2000, {}).RawDataOffset(1) + 28 * kEntries;
    DebugSpec table;
    table.entries.push_back({.data = record});
    table.entries.resize(kEntries, {.sizeOfData = static_cast<std::uint32_t>(record.size()),
                                    .pointerToRawData = recordOffset});
    return Base().Debug(0x2000, std::move(table));
}

TEST(ImageNameBudget, EntriesPointingAtOneLongRunAreChargedForIt) {
    struct Case {
        const char* what;
        PeBuilder image;
    };
    const Case cases[] = {
        {"name pointers at one unterminated run", NamePointersAtOneUnterminatedRun()},
        {"many names of one long forwarder", ManyNamesOfOneLongForwarder()},
        {"many thunks of one long DLL name", ManyThunksOfOneLongDllName()},
        {"debug entries sharing one unterminated path", DebugEntriesSharingOneUnterminatedPath()},
    };
    for (const Case& c : cases) {
        const ImageModel model = ModelOf(c.image);
        EXPECT_TRUE(HasWarning(model, kBudgetSpent)) << c.what << "\n" << test::Warnings(model);
        EXPECT_LE(NameBytes(model), 4 * model.fileLength + 0x10000) << c.what;
    }
}

TEST(ImageNameBudget, EachEntryKeepsItsPlaceWhenTheBudgetIsSpent) {
    const ImageModel names = ModelOf(NamePointersAtOneUnterminatedRun());
    EXPECT_EQ(names.exports.entries.size(), kEntries);
    EXPECT_TRUE(HasWarning(names, "200 name pointers point into nowhere")) << test::Warnings(names);

    const ImageModel forwarders = ModelOf(ManyNamesOfOneLongForwarder());
    ASSERT_EQ(forwarders.exports.entries.size(), kEntries);
    EXPECT_EQ(forwarders.exports.entries.front().forwarder, std::string(kLongRun, 'F'));
    EXPECT_EQ(forwarders.exports.entries.back().forwarder, "");  // still a forwarder, not code
    EXPECT_EQ(forwarders.exports.entries.back().name, "f1199");

    const ImageModel debug = ModelOf(DebugEntriesSharingOneUnterminatedPath());
    ASSERT_EQ(debug.debug.size(), kEntries);
    EXPECT_EQ(debug.debug.front().pdbPath, std::string(kLongRun, 'P'));
    EXPECT_TRUE(debug.debug.back().codeView);
    EXPECT_EQ(debug.debug.back().pdbPath, "");
}

}  // namespace
}  // namespace ferlo::image
