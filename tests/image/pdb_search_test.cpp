// Finding an image's PDB: _NT_SYMBOL_PATH's local folders, the symbol store's key, the
// places tried and their order, matching by GUID and age, and the names the model takes.

#include "engine/image/pdb/pdb_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/image/name_lookup.h"
#include "tests/image/image_test_support.h"
#include "tests/support/pdb_builder.h"

namespace ferlo::image {
namespace {

using namespace ferlo::test;
using Path = std::filesystem::path;

// Checks how an image's PDB is found and what its names add to the image model. The first tests
// cover the parts of the search on their own: folders, key and candidate paths. The later ones
// write PDBs into a temporary folder, read a small image through Searched, and look at the outcome
// and the functions and data named. Image and Pdb are made to fit each other: same GUID, matching
// sections, and age 2 for a match, so the age passed to Pdb decides whether it is accepted.
constexpr std::uint8_t kGuidBytes[16] = {0x45, 0xA6, 0x05, 0x9C, 0x75, 0x99, 0x33, 0x94,
                                         0x4C, 0x4C, 0x44, 0x20, 0x50, 0x44, 0x42, 0x2E};
// The same bytes as kGuidBytes, as a std::array for the records and descriptions, while RsdsRecord
// is given the plain array. If the two drifted apart, no PDB here would match its image.
constexpr std::array<std::uint8_t, 16> kGuid{0x45, 0xA6, 0x05, 0x9C, 0x75, 0x99, 0x33, 0x94,
                                             0x4C, 0x4C, 0x44, 0x20, 0x50, 0x44, 0x42, 0x2E};

// The native string is wide on Windows and narrow elsewhere; going through Path lets the same
// literals serve both.
Path::string_type Native(const std::string& text) {
    return Path(text).native();
}

TEST(PdbSearch, LocalFoldersOfTheSymbolPath) {
    struct Case {
        const char* value;
        std::vector<std::string> folders;
    };
    // Folders keep the order of the path. Web addresses and network shares are dropped, as is the
    // empty store between two asterisks. The srv prefix may be in either case, and the DLL name
    // after symsrv is not taken for a folder. An element with an unknown prefix is skipped whole,
    // yet the one after it still counts.
    const Case cases[] = {
        {"", {}},
        {"/local/syms", {"/local/syms"}},
        {"srv*C:\\sym*https://symbols.invalid/download", {"C:\\sym"}},
        {"SRV*C:\\up*http://symbols.invalid", {"C:\\up"}},
        {"srv*https://symbols.invalid", {}},
        {"srv**https://symbols.invalid", {}},
        {"cache*D:\\c;srv*E:\\s*\\\\server\\share*http://y", {"D:\\c", "E:\\s"}},
        {"symsrv*symsrv.dll*F:\\x*http://z", {"F:\\x"}},
        {"http://a;\\\\srv\\share;//srv/share", {}},
        {"unknown*H:\\x;/after", {"/after"}},
    };
    for (const Case& c : cases) {
        std::vector<Path> expected(c.folders.begin(), c.folders.end());
        EXPECT_EQ(LocalSymbolFolders(Native(c.value)), expected) << c.value;
    }
}

TEST(PdbSearch, SymbolStoreKeyAndGuidText) {
    // The GUID's first three fields are stored little-endian, so 45 A6 05 9C prints as 9C05A645,
    // while the last eight bytes print in order. The age follows in hex without padding: 1 adds
    // "1" and 0x1A adds "1A".
    EXPECT_EQ(SymbolStoreKey(kGuid, 1), "9C05A645997594334C4C44205044422E1");
    EXPECT_EQ(SymbolStoreKey(kGuid, 0x1A), "9C05A645997594334C4C44205044422E1A");
    EXPECT_EQ(GuidText(kGuid), "9C05A645-9975-9433-4C4C-44205044422E");
}

DebugEntry Record(const std::string& path, std::uint32_t age) {
    DebugEntry record;
    record.codeView = true;
    record.guid = kGuid;
    record.age = age;
    record.pdbPath = path;
    return record;
}

TEST(PdbSearch, PlacesInTheirOrderEachOnce) {
    SymbolSearch search;
    search.folders = {"/s"};
    search.ntSymbolPath = Native("srv*/cache*https://symbols.invalid");
    const std::string key = "9C05A645997594334C4C44205044422E2";
    // Beside the image comes first, then the path in the record, then the given folders, then
    // those of the symbol path; each folder is tried flat and then by key. The file name is taken
    // after the backslash whatever the platform. The image's own name would give /x/app.pdb again,
    // and it is listed once.
    EXPECT_EQ(PdbCandidates(Record("C:\\build\\app.pdb", 2), "/x/app.exe", search),
              (std::vector<Path>{"/x/app.pdb", "C:\\build\\app.pdb", "/s/app.pdb",
                                 "/s/app.pdb/" + key + "/app.pdb", "/cache/app.pdb",
                                 "/cache/app.pdb/" + key + "/app.pdb"}));
    // When the names differ, both are tried beside the image, the record's name before the
    // image's.
    EXPECT_EQ(PdbCandidates(Record("out/lib.pdb", 2), "/x/prog.exe", {}),
              (std::vector<Path>{"/x/lib.pdb", "/x/prog.pdb", "out/lib.pdb"}));
    // Without a path in the record, the image's name is all there is to go by.
    EXPECT_EQ(PdbCandidates(Record("", 2), "/x/prog.exe", {}), (std::vector<Path>{"/x/prog.pdb"}));
}

// An image of code at 0x1000 and data at 0x2000 whose CodeView record names app.pdb of kGuid
// and age 2, or no record at all.
Bytes8 Image(bool record = true) {
    // Section 1 is .text and section 2 is .data, which turns the PDB's 1:0x10 into RVA 0x1010 and
    // 2:8 into 0x2008.
    PeBuilder builder = PeBuilder::Pe32Plus();
    builder.AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x100, 0xC3)})
        .AddSection({.name = ".data",
                     .virtualAddress = 0x2000,
                     .bytes = Bytes(0x40, 0),
                     .characteristics = 0xC0000040});
    if (record)
        builder.Debug(0x3000, {.entries = {{.data = RsdsRecord(kGuidBytes, 2, "app.pdb")}}});
    return builder.Build();
}

Bytes8 Pdb(std::uint32_t age) {
    // Both ages get the same value, so the match age is the argument.
    PdbDescription description{.guid = kGuid, .age = age, .dbiAge = age};
    // The publics overlap the symbols below on purpose: f and g_v are named twice, code_label has
    // no other symbol, and nowhere lies in section 9, which the image lacks.
    description.publics = {
        Pub32(kPublicFunction, 1, 0x10, "?f@@YAXXZ"), Pub32(kPublicNone, 1, 0x80, "code_label"),
        Pub32(kPublicNone, 2, 0x8, "?g_v@@3HA"), Pub32(kPublicNone, 9, 0, "nowhere")};
    description.globals = {Data32(kGData32, 2, 0x8, "g_v")};
    description.modules.push_back(
        {.name = "a.obj",
         .symbols = {Proc32(kGProc32, 1, 0x10, 0x20, "f"), SymbolRecord(kEnd, {}),
                     Thunk32(1, 0x40, 6, "thunk"), Data32(kLData32, 2, 0x10, "s_v")}});
    return BuildPdb(description);
}

// The model comes from fresh bytes, not from the file at that path, so record = false takes effect
// even though the tests write an image with a record there. FindPdbNames then adds names to the
// model in place.
ImageModel Searched(const Path& image, const SymbolSearch& search, bool record = true) {
    ImageModel model = ReadImageModel(*LoadBytes(Image(record), image));
    FindPdbNames(model, image, search);
    return model;
}

TEST(PdbSearch, TheMatchingPdbNamesFunctionsAndData) {
    TempDir dir;
    const Path image = WriteFile(dir.Path() / "app.exe", Image());
    WriteFile(dir.Path() / "app.pdb", Pdb(2));
    const ImageModel model = Searched(image, {});
    EXPECT_EQ(model.pdb.status, PdbStatus::Used);
    EXPECT_TRUE(model.pdb.matches);
    EXPECT_EQ(model.pdb.path, dir.Path() / "app.pdb");
    // The first place, beside the image, already matches, so the search stops there.
    EXPECT_EQ(model.pdb.tried, 1u);
    EXPECT_TRUE(model.pdb.message.empty());
    EXPECT_TRUE(test::HasWarning(model, "1 symbols lie in sections the image does not have"))
        << test::Warnings(model);
    // Collects name@start-end in decimal: f is 0x1010 to 0x1030, hence 4112-4144.
    std::vector<std::string> pdbStarts;
    for (const FunctionStart& f : model.functions) {
        if (f.source == FunctionSource::Pdb)
            pdbStarts.push_back(std::string(*f.name) + "@" + std::to_string(f.rva) + "-" +
                                std::to_string(f.endRva));
    }
    // The procedure's name, not the public's; a public in code with no end.
    EXPECT_EQ(pdbStarts,
              (std::vector<std::string>{"f@4112-4144", "thunk@4160-4166", "code_label@4224-0"}));
    // Functions are f, thunk and code_label; data are g_v and s_v. A public that shares its
    // address with a better symbol is not counted again, nor is the one in section 9.
    EXPECT_EQ(model.pdb.functions, 3u);
    EXPECT_EQ(model.pdb.data, 2u);
    const NameLookup lookup(model);
    EXPECT_EQ(lookup.Describe(0x1014), "f+4");
    EXPECT_EQ(lookup.Describe(0x1030), ".text+30h");  // past f's end
    EXPECT_EQ(lookup.Describe(0x200C), "g_v+4");      // the data symbol's name, not the public's
    EXPECT_EQ(lookup.Describe(0x2010), "s_v");
}

TEST(PdbSearch, AMismatchIsRefusedAndTheSearchGoesOn) {
    TempDir dir;
    const Path image = WriteFile(dir.Path() / "app.exe", Image());
    // Same GUID, but age 3 against the record's 2: the age alone is enough for a refusal.
    WriteFile(dir.Path() / "app.pdb", Pdb(3));
    const ImageModel refused = Searched(image, {});
    EXPECT_EQ(refused.pdb.status, PdbStatus::Refused);
    EXPECT_EQ(refused.pdb.age, 3u);
    EXPECT_NE(refused.pdb.message.find("refused: its GUID 9C05A645-9975-9433-4C4C-44205044422E "
                                       "age 3 is not the image's GUID"),
              std::string::npos)
        << refused.pdb.message;
    // A refused PDB must leave no names behind in the model.
    EXPECT_EQ(std::count_if(refused.functions.begin(), refused.functions.end(),
                            [](const FunctionStart& f) { return f.source == FunctionSource::Pdb; }),
              0);

    // The refused file stays beside the image and is tried first, so finding the store's copy
    // shows that a refusal does not end the search. The key ends in 2, the record's age.
    const Path store = dir.Path() / "store";
    const Path keyed = store / "app.pdb" / "9C05A645997594334C4C44205044422E2";
    std::filesystem::create_directories(keyed);
    WriteFile(keyed / "app.pdb", Pdb(2));
    // The store is reached once through the symbol path and once as a given folder, with the same
    // result.
    for (const bool environment : {false, true}) {
        SymbolSearch search;
        if (environment) {
            search.ntSymbolPath = Native("srv*" + store.string() + "*https://symbols.invalid");
        } else {
            search.folders = {store};
        }
        const ImageModel found = Searched(image, search);
        EXPECT_EQ(found.pdb.status, PdbStatus::Used) << environment;
        EXPECT_EQ(found.pdb.path, keyed / "app.pdb");
        // The earlier refusal must not linger in the message once a match is found.
        EXPECT_TRUE(found.pdb.message.empty()) << found.pdb.message;
        EXPECT_EQ(found.pdb.functions, 3u);
    }
}

TEST(PdbSearch, EachOutcomeWithoutAMatch) {
    TempDir dir;
    const Path image = WriteFile(dir.Path() / "app.exe", Image());
    // Neither file is called app.pdb, so the unforced cases below do not come across them.
    const Path other = WriteFile(dir.Path() / "other.pdb", Pdb(7));
    const Path text = WriteFile(dir.Path() / "text.pdb", Bytes(600, 'x'));
    struct Case {
        const char* what;
        SymbolSearch search;
        bool record;
        PdbStatus status;
        const char* message;  // a part of it; "" for none
        std::size_t functions;
    };
    SymbolSearch forcedOther;
    forcedOther.forced = other;
    SymbolSearch forcedText;
    forcedText.forced = text;
    SymbolSearch forcedMissing;
    forcedMissing.forced = dir.Path() / "missing.pdb";
    // A forced PDB is used even when it does not match or there is nothing to match; the message
    // then says so, and the three functions are still added. If it cannot be read, the status is
    // Unreadable, not NotFound.
    const Case cases[] = {
        {"no PDB anywhere", {}, true, PdbStatus::NotFound, "", 0},
        {"no CodeView record", {}, false, PdbStatus::NoRecord, "", 0},
        {"a PDB given that does not match", forcedOther, true, PdbStatus::Used,
         "used as given, though its GUID", 3},
        {"a PDB given to an image without a record", forcedOther, false, PdbStatus::Used,
         "has no CodeView record to match", 3},
        {"a PDB given that is none", forcedText, true, PdbStatus::Unreadable,
         "cannot be read as one (pdb: no MSF 7.00 superblock)", 0},
        {"a PDB given that is missing", forcedMissing, true, PdbStatus::Unreadable,
         "cannot be read", 0},
    };
    for (const Case& c : cases) {
        const ImageModel model = Searched(image, c.search, c.record);
        EXPECT_EQ(model.pdb.status, c.status) << c.what;
        EXPECT_EQ(model.pdb.functions, c.functions) << c.what;
        // An empty part would be found in any message, so the cases that expect none need a check
        // of their own.
        if (*c.message == '\0') {
            EXPECT_TRUE(model.pdb.message.empty()) << c.what << ": " << model.pdb.message;
        } else {
            EXPECT_NE(model.pdb.message.find(c.message), std::string::npos)
                << c.what << ": " << model.pdb.message;
        }
    }
}

TEST(PdbSearch, ManyNamesInHashOrderOnePerAddressTheProcedureFirst) {
    ImageModel model = ReadImageModel(*LoadBytes(
        PeBuilder::Pe32Plus()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x10000, 0xC3)})
            .Build()));
    // Drops the starts that reading the image may have found, so that function i below is the one
    // at offset 4 * i.
    model.functions.clear();
    pdb::PdbFile pdb;
    constexpr std::uint32_t kCount = 5000;  // past the size sorted by comparison
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < kCount; ++i) names.push_back("f" + std::to_string(i));
    for (std::uint32_t i = 0; i < kCount; ++i) {
        // 7919 shares no factor with 5000, so each address comes up once but out of order: 0,
        // 2919, 838 and so on.
        const std::uint32_t at = (i * 7919) % kCount;  // a permutation: the publics' hash order
        pdb.symbols.push_back({.kind = pdb::SymbolKind::Public,
                               .global = true,
                               .function = true,
                               .section = 1,
                               .offset = 4 * at,
                               .name = "pub"});
    }
    // Every second address also gets a procedure. These come after all the publics, so a procedure
    // has to win by its kind and not by being first.
    for (std::uint32_t i = 0; i < kCount; i += 2) {
        pdb.symbols.push_back({.kind = pdb::SymbolKind::Procedure,
                               .global = true,
                               .function = true,
                               .section = 1,
                               .offset = 4 * i,
                               .length = 4,
                               .name = names[i]});
    }
    AddPdbNames(model, pdb);
    // 7500 symbols go in, and one function for each address comes out.
    ASSERT_EQ(model.functions.size(), kCount);
    // The result is sorted by address. For i = 2 it is f2 from 0x1008 to 0x100C; for i = 3 it is
    // the public at 0x100C, whose end of 0 means that none is known.
    for (std::uint32_t i = 0; i < kCount; ++i) {
        const FunctionStart& f = model.functions[i];
        ASSERT_EQ(f.rva, 0x1000 + 4 * i);
        ASSERT_EQ(*f.name, i % 2 == 0 ? names[i] : "pub") << i;
        ASSERT_EQ(f.endRva, i % 2 == 0 ? f.rva + 4 : 0u) << i;
    }
}

}  // namespace
}  // namespace ferlo::image
