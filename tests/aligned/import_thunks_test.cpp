// Import thunks named by their import: on mingw-built examples and corpus programs, every
// thunk the with-symbols build's nm shows (a text symbol NAME beside the IAT slot __imp_NAME)
// is, in the stripped build, a function named "dll!import (thunk)" of source "import", and
// no other function is.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/aligned/input/image_side.h"
#include "engine/aligned/listing/code_listing.h"
#include "engine/aligned/listing/functions.h"
#include "engine/foundation/loaded_file.h"
#include "tests/support/run_program.h"

namespace ferlo::aligned {
namespace {

// The thunks nm shows: the address of each text symbol NAME that an IAT slot __imp_NAME
// has, with the slot's address.
std::map<std::uint64_t, std::uint64_t> NmThunks(const std::string& nm,
                                                const std::filesystem::path& image) {
    const test::Outcome out = test::RunCommand(test::Quoted(nm) + " " + test::Quoted(image));
    EXPECT_EQ(out.status, 0) << image;
    std::map<std::string, std::uint64_t> text, slots;
    std::istringstream lines(out.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (!(fields >> address >> type >> name)) continue;  // undefined: no address
        if (type == "T") text[name] = std::stoull(address, nullptr, 16);
        if (type == "I" && name.starts_with("__imp_"))
            slots[name.substr(6)] = std::stoull(address, nullptr, 16);
    }
    std::map<std::uint64_t, std::uint64_t> thunks;
    for (const auto& [name, slot] : slots)
        if (const auto it = text.find(name); it != text.end()) thunks[it->second] = slot;
    return thunks;
}

// One stripped image as the comparison reads it, and its named thunks by address.
struct Read {
    std::unique_ptr<LoadedFile> file;
    std::unique_ptr<ImageSide> side;
    std::map<std::uint64_t, std::string> thunks;
};

Read OurThunks(const std::filesystem::path& image) {
    Read read;
    read.file = LoadFile(image);
    EXPECT_NE(read.file->length, 0u) << image;
    read.side = ReadImageSide(*read.file, {});
    const ImageSide& side = *read.side;
    std::vector<std::uint32_t> starts;
    for (const NamedStart& s : side.starts) starts.push_back(s.rva);
    for (const SideSection& section : side.sections) {
        if (!section.code) continue;
        const Listing listing = ListCodeSection(
            section.bytes, side.space,
            {starts, side.codeTables, side.Relocations(), side.codePointed}, nullptr);
        std::vector<Function> functions = SplitFunctions(listing, side.starts, side.codeTables);
        side.NameThunks(functions, listing);
        for (const Function& f : functions)
            if (f.source == "import") read.thunks[side.space.imageBase + f.rva] = f.name;
    }
    return read;
}

struct Program {
    const char* folder;  // FERLO_IMAGE_FIXTURES_DIR or FERLO_CORPUS_DIR
    const char* stripped;
    const char* symbols;
    int bits;
};

TEST(ImportThunks, EveryThunkOfTheExamplesAndTheCorpusIsNamed) {
    if (!FERLO_HAVE_CORPUS) GTEST_SKIP() << "no mingw-w64";
    const Program programs[] = {
        {FERLO_IMAGE_FIXTURES_DIR, "sample32.exe", "sample32_sym.exe", 32},
        {FERLO_IMAGE_FIXTURES_DIR, "sample64.exe", "sample64_sym.exe", 64},
        {FERLO_IMAGE_FIXTURES_DIR, "ferlo_client32.exe", "ferlo_client32_sym.exe", 32},
        {FERLO_IMAGE_FIXTURES_DIR, "ferlo_client64.exe", "ferlo_client64_sym.exe", 64},
        {FERLO_CORPUS_DIR, "corpus32_base.exe", "corpus32_base.sym.exe", 32},
        {FERLO_CORPUS_DIR, "corpus64_base.exe", "corpus64_base.sym.exe", 64},
        {FERLO_CORPUS_DIR, "corpuscpp32_base.exe", "corpuscpp32_base.sym.exe", 32},
        {FERLO_CORPUS_DIR, "corpuscpp64_base.exe", "corpuscpp64_base.sym.exe", 64},
    };
    for (const Program& p : programs) {
        const std::filesystem::path folder(p.folder);
        const std::map<std::uint64_t, std::uint64_t> expected =
            NmThunks(p.bits == 32 ? FERLO_NM32 : FERLO_NM64, folder / p.symbols);
        const Read ours = OurThunks(folder / p.stripped);
        // The slots' names as the with-symbols build's import table gives them (the examples'
        // two builds place their code alike, their data not quite).
        const Read withSymbols = OurThunks(folder / p.symbols);
        EXPECT_GT(expected.size(), 5u) << p.stripped;
        for (const auto& [va, slot] : expected) {
            const auto it = ours.thunks.find(va);
            ASSERT_NE(it, ours.thunks.end())
                << p.stripped << ": no thunk named at " << std::hex << va;
            EXPECT_EQ(it->second, withSymbols.side->lookup->DescribeVa(slot) + " (thunk)")
                << p.stripped;
        }
        EXPECT_EQ(ours.thunks.size(), expected.size()) << p.stripped;
    }
}

}  // namespace
}  // namespace ferlo::aligned
