// The PDB reader over files the test PDB writer makes: everything read from a healthy one,
// in either block layout, and each lie of a hostile one cut with a warning.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/image/pdb/pdb_file.h"
#include "engine/image/pdb/pdb_warnings.h"
#include "engine/image/pdb/source_lines.h"
#include "tests/support/pdb_builder.h"

namespace ferlo::image::pdb {
namespace {

using namespace ferlo::test;

// Builds PDB files in memory and checks what the reader reports of them. TwoModules describes a
// healthy program; PdbStreams turns a description into MSF streams and BuildMsf lays those out as
// file bytes, while BuildPdb goes from description to bytes in one call. Tests that need damage
// change either the description, before streams exist, or the MSF description made from it. The
// counts, offsets and line numbers expected below derive from TwoModules, so a symbol or row added
// there shifts them in several tests.
constexpr std::array<std::uint8_t, 16> kGuid{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The two ages differ on purpose: a reader that took the wrong one for matching would report 3
// instead of 2. Eight symbols are expected from this description: two publics, one global, three
// from a.obj and two from b.obj.
PdbDescription TwoModules() {
    PdbDescription description{.guid = kGuid, .age = 3, .dbiAge = 2};
    description.publics = {Pub32(kPublicFunction, 1, 0x10, "?f@@YAHXZ"),
                           Pub32(kPublicNone, 2, 8, "g_v")};
    description.globals = {Data32(kGData32, 2, 8, "g_v")};
    description.files = {"/src/a.c", "/src/b.h"};
    description.modules.push_back(
        {.name = "a.obj",
         .objectName = "lib.a",
         .symbols = {Proc32(kGProc32, 1, 0x10, 0x20, "f"), SymbolRecord(kEnd, {}),
                     Proc32(kLProc32, 1, 0x30, 0x8, "local_f"), SymbolRecord(kEnd, {}),
                     Data32(kLData32, 2, 0, "s_v")},
         .lines = {
             {.section = 1, .offset = 0x10, .codeSize = 0x20, .file = 0, .rows = {{0, 3}, {6, 4}}},
             {.section = 1, .offset = 0x30, .codeSize = 8, .file = 1, .rows = {{0, 12}}}}});
    // This module has no line blocks, so each row read comes from a.obj. Its kGProc32Id record
    // must come out as an ordinary global procedure.
    description.modules.push_back(
        {.name = "b.obj",
         .objectName = "b.obj",
         .symbols = {Thunk32(1, 0x40, 6, "thunk"), Proc32(kGProc32Id, 1, 0x50, 0x10, "g")}});
    return description;
}

// Matches a part of the text, so that a test can name the lie without repeating the whole warning.
bool HasWarning(const PdbFile& pdb, const std::string& part) {
    return std::any_of(pdb.warnings.begin(), pdb.warnings.end(),
                       [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

std::string Warnings(const PdbFile& pdb) {
    std::string text;
    for (const std::string& w : pdb.warnings) text += w + "\n";
    return text;
}

// One line for each symbol, in the order read: kind, global or local, function or not,
// section:offset+length, module index or * for none, name. Numbers are decimal, so f at 0x10 with
// length 0x20 reads "procedure g f 1:16+32 0 f".
std::string SymbolsText(const PdbFile& pdb) {
    std::string text;
    for (const Symbol& s : pdb.symbols) {
        text += std::string(SymbolKindName(s.kind)) + (s.global ? " g " : " l ") +
                (s.function ? "f " : "- ") + std::to_string(s.section) + ":" +
                std::to_string(s.offset) + "+" + std::to_string(s.length) + " " +
                (s.module == kNoModule ? "*" : std::to_string(s.module)) + " " +
                std::string(s.name) + "\n";
    }
    return text;
}

TEST(PdbReader, EverythingOfAHealthyFileInEitherBlockLayout) {
    // The same description goes through all four pairs of block order and block size; what is read
    // must not depend on how the blocks lie.
    for (const bool scattered : {false, true}) {
        for (const std::uint32_t blockSize : {512u, 4096u}) {
            MsfDescription msf = PdbStreams(TwoModules());
            msf.scattered = scattered;
            msf.blockSize = blockSize;
            const Bytes8 bytes = BuildMsf(msf);
            const PdbFile pdb = ReadPdb(bytes);
            SCOPED_TRACE(std::to_string(blockSize) + (scattered ? " scattered" : " in order"));
            ASSERT_TRUE(pdb.valid);
            EXPECT_TRUE(pdb.warnings.empty()) << Warnings(pdb);
            EXPECT_EQ(pdb.blockSize, blockSize);
            EXPECT_EQ(pdb.guid, kGuid);
            EXPECT_EQ(pdb.age, 3u);
            // The match age is dbiAge, 2, not the age of 3 checked just above.
            EXPECT_EQ(pdb.MatchAge(), 2u);
            EXPECT_EQ(pdb.machine, 0x8664);
            ASSERT_EQ(pdb.modules.size(), 2u);
            EXPECT_EQ(pdb.modules[0].name, "a.obj");
            EXPECT_EQ(pdb.modules[0].objectName, "lib.a");
            EXPECT_EQ(pdb.contributions.size(), 2u);
            EXPECT_EQ(pdb.contributions[1].module, 1);
            ASSERT_EQ(pdb.sectionMap.size(), 1u);
            EXPECT_EQ(pdb.sectionMap[0].length, 0x1000u);
            // Publics come first, then globals, then each module's symbols in module order. g_v
            // appears twice because a public and a global both name it; the reader does not merge
            // them.
            EXPECT_EQ(SymbolsText(pdb),
                      "public g f 1:16+0 * ?f@@YAHXZ\n"
                      "public g - 2:8+0 * g_v\n"
                      "data g - 2:8+0 * g_v\n"
                      "procedure g f 1:16+32 0 f\n"
                      "procedure l f 1:48+8 0 local_f\n"
                      "data l - 2:0+0 0 s_v\n"
                      "thunk l f 1:64+6 1 thunk\n"
                      "procedure g f 1:80+16 1 g\n");
            // Three rows: two of a.c and one of b.h. A row holds an index into files, and its
            // offset is already the block's start plus the row's own: 0x10 + 6 = 0x16.
            ASSERT_EQ(pdb.files.size(), 2u);
            ASSERT_EQ(pdb.lines.size(), 3u);
            EXPECT_EQ(pdb.files[pdb.lines[1].file], "/src/a.c");
            EXPECT_EQ(pdb.lines[1].offset, 0x16u);
            EXPECT_EQ(pdb.lines[1].line, 4u);
            EXPECT_EQ(pdb.files[pdb.lines[2].file], "/src/b.h");
            EXPECT_EQ(pdb.lines[2].line, 12u);
        }
    }
}

// The match age is 2 here too, so the identity read must still reach dbiAge while leaving out
// modules and symbols.
TEST(PdbReader, IdentityReadsNoSymbols) {
    const PdbFile pdb = ReadPdbIdentity(BuildPdb(TwoModules()));
    EXPECT_TRUE(pdb.valid);
    EXPECT_EQ(pdb.guid, kGuid);
    EXPECT_EQ(pdb.MatchAge(), 2u);
    EXPECT_TRUE(pdb.symbols.empty());
    EXPECT_TRUE(pdb.modules.empty());
}

TEST(PdbReader, PartsReadOnlyWhatTheyName) {
    const Bytes8 bytes = BuildPdb(TwoModules());
    const PdbFile names = ReadPdb(bytes, PdbParts::Names);
    // Compared with a full read rather than a fixed number, so the Names part may not lose a
    // symbol that the full read has.
    EXPECT_EQ(names.symbols.size(), ReadPdb(bytes).symbols.size());
    EXPECT_TRUE(names.lines.empty());
    EXPECT_TRUE(names.contributions.empty());
    const PdbFile lines = ReadPdb(bytes, PdbParts::Lines);
    EXPECT_TRUE(lines.symbols.empty());
    EXPECT_EQ(lines.lines.size(), 3u);
    // The modules are still listed when lines alone are asked for, though their symbols are not.
    EXPECT_EQ(lines.modules.size(), 2u);
}

// Where the code at each RVA came from, with the sections at 0x1000 and 0x2000: the rows
// (a.c: 0x10 line 3, 0x16 line 4, block to 0x30; b.h: 0x30 line 12, block to 0x38) and the
// code around them.
TEST(SourceLines, EachAddressTakesItsRowWithinItsBlock) {
    const auto bytes = std::make_shared<const Bytes8>(BuildPdb(TwoModules()));
    const SourceLines lines(bytes, *bytes, {0x1000, 0x2000});
    const struct {
        std::uint32_t rva;
        std::optional<SourceLine> expected;
    } cases[] = {
        {0x100F, std::nullopt},
        {0x1010, SourceLine{"/src/a.c", 3}},
        {0x1015, SourceLine{"/src/a.c", 3}},
        {0x1016, SourceLine{"/src/a.c", 4}},
        {0x102F, SourceLine{"/src/a.c", 4}},
        {0x1030, SourceLine{"/src/b.h", 12}},
        {0x1037, SourceLine{"/src/b.h", 12}},
        {0x1038, std::nullopt},
        {0x2010, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(lines.At(c.rva), c.expected) << std::hex << c.rva;
}

// Bytes with a little-endian word written over them at `at`.
Bytes8 WithU32(Bytes8 bytes, std::size_t at, std::uint32_t value) {
    // Lowest byte first: 1000, which is 0x3E8, is written as E8 03 00 00. The four bytes must
    // already exist, as nothing here grows the buffer.
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

// The largest size_t, which no real count reaches; it marks a case whose symbol count is not
// compared.
constexpr std::size_t kUnchecked = ~std::size_t{0};

TEST(PdbReader, EachLieIsCutWithAWarning) {
    const PdbDescription healthy = TwoModules();
    // Eight for the healthy file. The cases state their loss against it: all - 2 means that
    // b.obj's two symbols are gone and the rest survived.
    const std::size_t all = ReadPdb(BuildPdb(healthy)).symbols.size();
    struct Case {
        const char* what;
        std::function<Bytes8()> bytes;
        const char* warning;
        bool valid;
        std::size_t symbols;  // read despite the lie
    };
    // Damages the MSF description after the streams are made, which allows sizes and block numbers
    // that disagree with the contents. The returned function holds healthy by reference, so it
    // must not outlive this test.
    const auto msf = [&](std::function<void(MsfDescription&)> damage) {
        return [&healthy, damage] {
            MsfDescription description = PdbStreams(healthy);
            damage(description);
            return BuildMsf(description);
        };
    };
    // Damages the description before the streams are made, so the container around the bad record
    // stays consistent.
    const auto pdb = [](std::function<void(PdbDescription&)> damage) {
        return [damage] {
            PdbDescription description = TwoModules();
            damage(description);
            return BuildPdb(description);
        };
    };
    // Replaces both symbols of b.obj with one record. A rejected record therefore leaves all - 2;
    // the name without its NUL is still counted as a symbol, which gives all - 1.
    const auto badModule = [](Bytes8 record) {
        return [record](PdbDescription& s) { s.modules[1].symbols = {record}; };
    };
    // A lie about the superblock, directory or info stream makes the file invalid. One further in
    // leaves it valid with less read: losing the DBI stream, number 3, costs every symbol, even
    // the publics, whose records lie in stream 5.
    const Case cases[] = {
        {"no MSF at all", [] { return Bytes8(100, 'x'); }, "no MSF 7.00 superblock", false, 0},
        {"a block size MSF has not", [&] { return WithU32(BuildPdb(healthy), 32, 1000); },
         "block size 1000", false, 0},
        {"the block map past the file", msf([](MsfDescription& s) { s.blockMapAddress = 50000; }),
         "block map lies outside the file", false, 0},
        {"more blocks declared than the file holds",
         msf([](MsfDescription& s) { s.declaredBlockCount = 100000; }), "100000 blocks declared",
         true, all},
        {"more streams declared than sizes listed",
         msf([](MsfDescription& s) { s.declaredStreams = 1000000; }), "1000000 streams declared",
         false, 0},
        {"the record stream's size past the file", msf([](MsfDescription& s) {
             // The size grows but the contents do not, so all the real records are still there to
             // be read before the missing part.
             s.declaredSizes[5] = static_cast<std::uint32_t>(s.streams[5].size() + 5000);
         }),
         "symbol record stream: a block lies outside the file", true, all},
        {"a size that the directory's block numbers cannot cover",
         msf([](MsfDescription& s) { s.declaredSizes[3] = 0x7FFFFFFF; }),
         "runs out of block numbers", true, 0},
        {"a module's block number past the file", msf([](MsfDescription& s) {
             // The key is stream and block index. Module streams start at 7, so stream 8 is
             // b.obj's, and a.obj's symbols must survive.
             s.blockNumbers[{8, 0}] = 0x00ABCDEF;
         }),
         "module stream: a block lies outside the file", true, all - 2},
        {"the DBI stream is only its header's start",
         msf([](MsfDescription& s) { s.streams[3].resize(40); }), "too short for its header", true,
         0},
        {"a DBI substream larger than the stream",
         msf([](MsfDescription& s) { s.streams[3][24 + 1] = 0x7F; }), "does not fit the stream",
         true, kUnchecked},
        {"an info stream too short for its header",
         msf([](MsfDescription& s) { s.streams[1].resize(20); }), "too short for its header", false,
         0},
        {"a record of length 0", pdb(badModule({0, 0, 0x10, 0x11})), "of length 0", true, all - 2},
        {"a procedure too short for its fields", pdb(badModule(SymbolRecord(kGProc32, {1, 2}))),
         "too short for its fields", true, all - 2},
        {"a name without its NUL",
         pdb(badModule(SymbolRecord(kPub32, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'a', 'b'}))),
         "unterminated", true, all - 1},
        {"a module's symbols of another signature",
         msf([](MsfDescription& s) { s.streams[8][0] = 2; }), "not C13", true, all - 2},
    };
    for (const Case& c : cases) {
        const Bytes8 bytes = c.bytes();
        const PdbFile read = ReadPdb(bytes);
        EXPECT_EQ(read.valid, c.valid) << c.what;
        EXPECT_TRUE(HasWarning(read, c.warning)) << c.what << "\n" << Warnings(read);
        if (c.symbols != kUnchecked) {
            EXPECT_EQ(read.symbols.size(), c.symbols) << c.what << "\n" << SymbolsText(read);
        }
    }
}

TEST(PdbReader, StreamsSharingBlocksAreReadOnlyUpToTheFilesSize) {
    // A thousand modules whose streams are all the first one's: read as given, they would
    // cost hundreds of times the file; read, no more records than the file could hold once.
    PdbDescription description = TwoModules();
    ModuleSpec big{.name = "big.obj"};
    for (std::uint32_t i = 0; i < 2000; ++i)
        big.symbols.push_back(Proc32(kGProc32, 1, 4 * i, 4, "p"));
    description.modules = std::vector<ModuleSpec>(1000, ModuleSpec{.name = "m.obj"});
    description.modules[0] = big;
    // The streams are built once just to learn how long the first module's is. Each module then
    // declares that many symbol bytes, and the streams are built again so that the new figures get
    // in.
    const auto bytesOfBig = static_cast<std::uint32_t>(PdbStreams(description).streams[7].size());
    for (ModuleSpec& m : description.modules) m.declaredSymbolBytes = bytesOfBig;
    MsfDescription msf = PdbStreams(description);
    // Streams 8 to 1006 all become stream 7. Followed blindly, that would be 1000 times 2000
    // procedures, two million symbols from one stored copy.
    for (std::uint32_t m = 1; m < 1000; ++m) msf.aliases[7 + m] = 7;
    const Bytes8 bytes = BuildMsf(msf);
    const PdbFile pdb = ReadPdb(bytes);
    EXPECT_TRUE(HasWarning(pdb, "streams share blocks")) << Warnings(pdb);
    const std::size_t recordBytes = Proc32(kGProc32, 1, 0, 4, "p").size();
    // The lower bound shows that the first module is read whole before the cut; the upper one is
    // how many such records the file could hold if it held nothing else.
    EXPECT_GE(pdb.symbols.size(), 2000u);
    EXPECT_LE(pdb.symbols.size(), bytes.size() / recordBytes);
    // A name before :: is looked up among types and namespaces, so this is the class from
    // pdb_warnings.h and not the function above. The warnings must stay bounded too, however many
    // modules are cut.
    EXPECT_LE(pdb.warnings.size(), Warnings::kMax + 1);
}

TEST(PdbReader, AMillionPublicsAreAllRead) {
    PdbDescription description = TwoModules();
    description.publics.clear();
    description.globals.clear();
    MsfDescription msf = PdbStreams(description);
    msf.blockSize = 4096;
    const Bytes8 record = Pub32(0, 1, 0x20, "v");
    // Stream 5 holds the symbol records. With publics and globals cleared, the million copies are
    // appended to it directly, without a description entry for each.
    Bytes8& records = msf.streams[5];
    records.reserve(1000000 * record.size());
    for (int i = 0; i < 1000000; ++i) records.insert(records.end(), record.begin(), record.end());
    const PdbFile pdb = ReadPdb(BuildMsf(msf));
    // The counterpart of the shared-block test: a large file whose streams are its own must not
    // run into that limit.
    EXPECT_TRUE(pdb.warnings.empty()) << Warnings(pdb);
    EXPECT_EQ(pdb.symbols.size(), 1000000u + 5);  // and the modules' five
}

}  // namespace
}  // namespace ferlo::image::pdb
