// ferlo-cli info, end to end: the JSON document's names and types on every mingw-built image,
// the text and --symbols forms, and a hostile image's warnings.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/image/image_model.h"
#include "tests/cli/cli_run.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/json_value.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo::image {
namespace {

using ferlo::test::CliRun;
using ferlo::test::JsonValue;
using ferlo::test::Quoted;
using ferlo::test::RunCli;
using Kind = JsonValue::Kind;

// Runs ferlo-cli info on real and built images and checks the JSON document, the text form and the
// symbol list. InfoJson runs the command and parses its output, and ExpectContractShape then
// checks the names and types that scripts rely on. For the mingw images, the counts in the
// document are also compared with the model that the library reads from the same file. Tests that
// need a mingw or Go toolchain skip themselves when its images were not built; the hostile image
// is built in memory and needs neither.
JsonValue InfoJson(const std::filesystem::path& path) {
    const CliRun out = RunCli("info --json " + Quoted(path));
    EXPECT_EQ(out.status, 0) << path;
    std::optional<JsonValue> doc = ferlo::test::ParseJson(out.out);
    EXPECT_TRUE(doc) << path << "\n" << out.out;
    return doc.value_or(JsonValue{});
}

// Takes the result of Find directly, so a missing key arrives as a null pointer and counts as a
// failure. The integer value must be set as well as the kind, because tests below dereference it.
bool IsInt(const JsonValue* v) {
    return v != nullptr && v->kind == Kind::Number && v->integer;
}
// Null is an accepted value but a missing key is not: an export without a name must still carry
// "name".
bool IsStringOrNull(const JsonValue* v) {
    return v != nullptr && (v->kind == Kind::String || v->kind == Kind::Null);
}

// The shapes the issue gives for scripts, checked on every item.
void ExpectContractShape(const JsonValue& doc, const std::string& what) {
    // ASSERT returns from this function at the first missing array, so the loops below can
    // dereference these keys.
    for (const char* key :
         {"exports", "imports", "functions", "warnings", "sections", "directories", "debug"}) {
        ASSERT_TRUE(doc.Find(key) && doc.Find(key)->kind == Kind::Array) << what << " " << key;
    }
    for (const JsonValue& e : doc.Find("exports")->items) {
        EXPECT_TRUE(IsStringOrNull(e.Find("name")) && IsInt(e.Find("ordinal")) &&
                    IsInt(e.Find("rva")) && IsStringOrNull(e.Find("forwarder")))
            << what;
    }
    for (const JsonValue& m : doc.Find("imports")->items) {
        ASSERT_TRUE(m.Find("dll") && m.Find("dll")->kind == Kind::String) << what;
        ASSERT_TRUE(m.Find("delay") && m.Find("delay")->kind == Kind::Bool) << what;
        ASSERT_TRUE(m.Find("functions") && m.Find("functions")->kind == Kind::Array) << what;
        for (const JsonValue& f : m.Find("functions")->items) {
            // An import has a null ordinal or an integer one, but the key itself must be there.
            const JsonValue* ordinal = f.Find("ordinal");
            EXPECT_TRUE(IsStringOrNull(f.Find("name")) && IsInt(f.Find("iat")) &&
                        (IsInt(ordinal) || (ordinal && ordinal->kind == Kind::Null)))
                << what;
        }
    }
    const JsonValue* relocations = doc.Find("relocations");
    ASSERT_TRUE(relocations && IsInt(relocations->Find("count")) && relocations->Find("byType") &&
                relocations->Find("byType")->kind == Kind::Object)
        << what;
    for (const JsonValue& f : doc.Find("functions")->items) {
        EXPECT_TRUE(IsInt(f.Find("rva")) && IsStringOrNull(f.Find("name"))) << what;
        // A missing source becomes an empty string, which is not in the list below and fails with
        // the item's file name instead of dereferencing null.
        const std::string source = f.Find("source") ? f.Find("source")->text : "";
        // The list is closed: a source name outside it fails, so a new one that these images can
        // yield has to be added here.
        EXPECT_TRUE(source == "entry" || source == "export" || source == "pdata" ||
                    source == "tls" || source == "symbol" || source == "eh_frame" ||
                    source == "pdb" || source == "pointer")
            << what << " " << source;
    }
    for (const JsonValue& w : doc.Find("warnings")->items) EXPECT_EQ(w.kind, Kind::String) << what;
    // These header fields must be JSON integers; a hexadecimal string such as "0x400000" would not
    // pass.
    for (const char* key :
         {"machine", "imageBase", "entryPoint", "subsystem", "timeDateStamp", "checkSum"}) {
        EXPECT_TRUE(IsInt(doc.Find(key))) << what << " " << key;
    }
}

TEST(CliInfo, JsonOnEveryMingwImageAgreesWithTheModel) {
    if (!FERLO_HAVE_EXAMPLES) GTEST_SKIP() << "no mingw-w64";
    for (const test::Fixture& fixture : test::MingwFixtures()) {
        const std::string what = fixture.path.filename().string();
        const JsonValue doc = InfoJson(fixture.path);
        ExpectContractShape(doc, what);
        // The library reads the same file in this process, which gives the counts below a
        // reference without fixed numbers in the test.
        const ImageModel model = ReadImageModel(*LoadFile(fixture.path));
        EXPECT_EQ(doc.Find("kind")->text, fixture.bits == 32 ? "PE32" : "PE32+") << what;
        EXPECT_EQ(doc.Find("exports")->items.size(), model.exports.entries.size()) << what;
        EXPECT_EQ(doc.Find("imports")->items.size(), model.imports.size()) << what;
        EXPECT_EQ(doc.Find("functions")->items.size(), model.functions.size()) << what;
        EXPECT_EQ(*doc.Find("relocations")->Find("count")->integer, model.relocations.total)
            << what;
        EXPECT_TRUE(doc.Find("warnings")->items.empty()) << what;
        // The model's base is unsigned while the parsed JSON integer is signed, so the cast keeps
        // the comparison between equal types.
        EXPECT_EQ(*doc.Find("imageBase")->integer, static_cast<std::int64_t>(model.imageBase))
            << what;
        // One function with the source "symbol" is enough to set this. It has to be set for
        // fixtures built with symbols and stay unset for the others, and the debug array follows
        // the same split.
        bool symbolSource = false;
        for (const JsonValue& f : doc.Find("functions")->items)
            symbolSource |= f.Find("source")->text == "symbol";
        EXPECT_EQ(symbolSource, fixture.symbols) << what;
        EXPECT_EQ(doc.Find("debug")->items.empty(), !fixture.symbols) << what;
    }
}

TEST(CliInfo, TextAndSymbolsForms) {
    if (!FERLO_HAVE_EXAMPLES) GTEST_SKIP() << "no mingw-w64";
    const std::filesystem::path dll =
        std::filesystem::path(FERLO_IMAGE_FIXTURES_DIR) / "ferlo_test64_sym.dll";
    const CliRun text = RunCli("info " + Quoted(dll));
    ASSERT_EQ(text.status, 0);
    // The pieces cover an export forwarded to another DLL, an import by ordinal and a CodeView
    // debug entry. They are searched for one by one, so their order in the text is not checked.
    for (const char* line : {"Kind: PE32+\n", "  1       ", "-> KERNEL32.HeapAlloc  ferlo_alloc\n",
                             "(by ordinal)\n", "Warnings: 0\n", "  CodeView (2)  RSDS "}) {
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
    }
    const CliRun symbols = RunCli("info --symbols " + Quoted(dll));
    ASSERT_EQ(symbols.status, 0);
    std::istringstream lines(symbols.out);
    std::string previous;
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // Must come before the substr calls and be fatal, since the first eight characters are
        // taken as the address.
        ASSERT_GE(line.size(), 12u) << line;
        // Addresses have a fixed width of eight digits, so comparing them as text orders them as
        // numbers. Equal neighbours are allowed, as two names may share an address; the empty
        // start value sorts before any line.
        EXPECT_LE(previous, line.substr(0, 8)) << "not sorted by RVA at " << line;
        previous = line.substr(0, 8);
    }
    EXPECT_GT(count, 20u);
    for (const char* line : {"  export  ferlo_add\n", "  symbol  ferlo_hidden\n",
                             "  data    ferlo_data\n", "  import  KERNEL32.dll!"}) {
        EXPECT_NE(symbols.out.find(line), std::string::npos) << line;
    }
    // The two output forms exclude each other. Only failure is required here, while a file that
    // cannot be opened must give exactly 2.
    EXPECT_NE(RunCli("info --json --symbols " + Quoted(dll)).status, 0);
    EXPECT_EQ(RunCli("info /nonexistent/file.exe").status, 2);
}

TEST(CliInfo, AGoProgramWithoutSymbolsListsGosNames) {
    if (!FERLO_HAVE_GO_FIXTURES) GTEST_SKIP() << "no go";
    const std::filesystem::path exe =
        std::filesystem::path(FERLO_GO_FIXTURES_DIR) / "go32_stripped.exe";
    const CliRun text = RunCli("info " + Quoted(exe));
    EXPECT_NE(text.out.find(", go "), std::string::npos) << text.out;
    const CliRun symbols = RunCli("info --symbols " + Quoted(exe));
    ASSERT_EQ(symbols.status, 0);
    // The Go names are expected whole, with package and receiver as in main.(*square).area,
    // although the program was stripped.
    for (const char* line :
         {"  go      main.main\n", "  go      main.(*square).area\n", "  import  kernel32.dll!"}) {
        EXPECT_NE(symbols.out.find(line), std::string::npos) << line << "\n" << symbols.out;
    }
}

TEST(CliInfo, AHostileImageGivesItsWarningsAndEscapedNames) {
    using ferlo::test::Bytes;
    using ferlo::test::PeBuilder;
    ferlo::test::TempDir dir;
    // Several kinds of damage in one file: control characters in names, a name byte that is not
    // UTF-8, a count of 1000000 functions where one is given, and a relocation block of size 0,
    // which a reader stepping by block size would never get past. In ".te\x01xt" the escape ends
    // before the x, since x is no hexadecimal digit.
    const auto path = ferlo::test::WriteFile(
        dir.Path() / "hostile.exe",
        PeBuilder::Pe32()
            .AddSection(
                {.name = ".te\x01xt", .virtualAddress = 0x1000, .bytes = Bytes(0x100, 0xC3)})
            .Exports(0x2000, {.dllName = "bad\\name\x7F.dll",
                              .functions = {{.rva = 0x1000, .names = {"f\xFF"}}},
                              .numberOfFunctions = 1000000})
            .Relocations(0x3000,
                         {.blocks = {{.page = 0x1000, .entries = {0x3010}, .sizeOfBlock = 0}}})
            .Build());
    // InfoJson itself requires status 0 and a document that parses, so the damage must end up as
    // warnings and escapes, not as a failed run.
    const JsonValue doc = InfoJson(path);
    ExpectContractShape(doc, "hostile");
    // A lower bound, so that a reader which reports more about this image still passes.
    EXPECT_GE(doc.Find("warnings")->items.size(), 2u);
    const CliRun text = RunCli("info " + Quoted(path));
    EXPECT_EQ(text.status, 0);
    // The text form shows the control byte as the four visible characters \x01.
    EXPECT_NE(text.out.find("  .te\\x01xt  "), std::string::npos) << text.out;
    // The backslash in the DLL name is doubled, which keeps a real one apart from the start of an
    // escape such as \x7F.
    EXPECT_NE(text.out.find("(bad\\\\name\\x7F.dll, ordinal base 1)"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("relocations: a block of size 0"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace ferlo::image
