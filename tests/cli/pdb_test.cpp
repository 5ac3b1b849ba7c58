// ferlo-cli and the PDBs, end to end: info shows the PDB found and lists its names, Aligned
// mode's hunks are named and given their source lines from both files' PDBs, a PDB given that does
// not match is used with a warning, one found that does not match is refused with one, --symbol-dir
// and _NT_SYMBOL_PATH's cache folder are searched as symbol stores, and folder pairs look in the
// folders --symbols gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/pdb_builder.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo::test {
namespace {

namespace fs = std::filesystem;

// Builds one shell command. The environment assignments come first, so they apply to this run
// alone, and the redirection comes last and must bring its own leading blank. Arguments are
// inserted as they are, so callers quote the paths.
Outcome Run(const std::string& arguments, const std::string& environment, const char* redirection) {
    return RunCommand(environment + " " + Quoted(FERLO_CLI_PATH) + " " + arguments + redirection);
}
Outcome Cli(const std::string& arguments, const std::string& environment = "") {
    return Run(arguments, environment, " 2>/dev/null");
}
// Standard error instead of standard output.
Outcome CliErrors(const std::string& arguments, const std::string& environment = "") {
    // The order matters: standard error is first pointed at the captured output, then the normal
    // output is discarded. The other way round both would be discarded, and every check for an
    // empty result would pass.
    return Run(arguments, environment, " 2>&1 >/dev/null");
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

fs::path Fixture(const std::string& name) {
    return fs::path(FERLO_PDB_FIXTURES_DIR) / name;
}

// Base for the tests that need the prebuilt fixture images. They are skipped when the tools to
// build those are absent; the PdbSearchCli tests make their own files and run regardless.
class PdbCli : public testing::Test {
  protected:
    void SetUp() override {
        if (!FERLO_HAVE_PDB_FIXTURES) GTEST_SKIP() << "no clang-cl, lld-link or llvm-pdbutil";
    }
};

TEST_F(PdbCli, InfoShowsThePdbAndListsItsNames) {
    const Outcome text = Cli("info " + Quoted(Fixture("msvc_3.exe")));
    ASSERT_EQ(text.status, 0);
    // No option names a PDB here, so info has to find it by itself. The newlines at both ends make
    // this a match of the whole line.
    EXPECT_TRUE(Has(text.out, "\nPDB: used  " + Fixture("msvc_3.pdb").string() + "\n")) << text.out;
    EXPECT_TRUE(Has(text.out, ", matches the CodeView record\n")) << text.out;
    const Outcome symbols = Cli("info --symbols " + Quoted(Fixture("mingw_3.exe")));
    ASSERT_EQ(symbols.status, 0);
    // Functions are listed as "pdb" and data as "pdb-data". The newline after each name keeps a
    // longer name with the same beginning from matching.
    for (const char* line :
         {"  pdb       helper\n", "  pdb       shapes::Circle::Area\n", "  pdb-data  g_counter\n"})
        EXPECT_TRUE(Has(symbols.out, line)) << line << "\n" << symbols.out;
}

// helper's one line, "return x * VARIANT + g_counter;", in the fixtures' source.
constexpr const char* kHelperLine = "program.cpp:27)";

TEST_F(PdbCli, AlignedHunksAreNamedAndPlacedFromBothPdbs) {
    for (const char* toolchain : {"msvc", "mingw"}) {
        const std::string pair = Quoted(Fixture(std::string(toolchain) + "_3.exe")) + " " +
                                 Quoted(Fixture(std::string(toolchain) + "_5.exe"));
        const Outcome out = Cli("compare --aligned " + pair);
        EXPECT_EQ(out.status, 1) << toolchain;
        const std::size_t hunk = out.out.find("\nchanged helper: File 1 ");
        ASSERT_NE(hunk, std::string::npos) << toolchain << "\n" << out.out;
        // Cuts out the header line with its newline. With `hunk` at 10 and the next newline at 50,
        // it takes 40 characters from 11 on, so up to and including 50. The check for the end of
        // the line below needs that newline.
        const std::string header = out.out.substr(hunk + 1, out.out.find('\n', hunk + 1) - hunk);
        // The first check finds the source line just before File 2's part, the second finds it at
        // the end of the header, so both files must have their place.
        EXPECT_TRUE(Has(header, kHelperLine + std::string(", File 2 "))) << header;
        EXPECT_TRUE(Has(header, kHelperLine + std::string("\n"))) << header;
        // PDBs that match their images must cause no warning.
        EXPECT_EQ(CliErrors("compare --aligned " + pair).out, "") << toolchain;
        const Outcome json = Cli("compare --aligned --json " + pair);
        // The text spans the end of File 1's source entry and the start of File 2's, so one match
        // covers both keys.
        EXPECT_TRUE(Has(json.out, "program.cpp\", \"line\": 27}, \"source2\": {\"file\": "))
            << json.out;
    }
}

TEST_F(PdbCli, APdbGivenIsUsedWithAWarningWhenItDoesNotMatch) {
    // File 1 is given the PDB of the other build. The command runs twice below, since each helper
    // keeps only one stream: first for the warning, then for the names that are still taken from
    // that PDB.
    const std::string args = "compare --aligned " + Quoted(Fixture("msvc_3.exe")) + " " +
                             Quoted(Fixture("msvc_5.exe")) + " --pdb1 " +
                             Quoted(Fixture("msvc_5.pdb"));
    const Outcome errors = CliErrors(args);
    EXPECT_TRUE(Has(errors.out, "ferlo-cli: warning: File 1: PDB ")) << errors.out;
    EXPECT_TRUE(Has(errors.out, "msvc_5.pdb used as given, though its GUID")) << errors.out;
    EXPECT_TRUE(Has(Cli(args).out, "\nchanged helper: File 1 "));
}

constexpr std::uint8_t kGuid[16] = {0x45, 0xA6, 0x05, 0x9C, 0x75, 0x99, 0x33, 0x94,
                                    0x4C, 0x4C, 0x44, 0x20, 0x50, 0x44, 0x42, 0x2E};

// A PDB naming one function of the image below, for the CodeView record's GUID and `age`.
Bytes8 Pdb(std::uint32_t age) {
    PdbDescription description{.guid = {}, .age = age, .dbiAge = age};
    std::copy(std::begin(kGuid), std::end(kGuid), description.guid.begin());
    // Section 1, offset 0x10: with .text at 0x1000 the function lies at 0x1010.
    description.modules.push_back(
        {.name = "a.obj", .symbols = {Proc32(kGProc32, 1, 0x10, 0x20, "named_f")}});
    return BuildPdb(description);
}

TEST(PdbSearchCli, RefusedBesideFoundInAStore) {
    TempDir dir;
    const fs::path image = WriteFile(
        dir.Path() / "app.exe",
        PeBuilder::Pe32Plus()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x100, 0xC3)})
            .Debug(0x2000, {.entries = {{.data = RsdsRecord(kGuid, 2, "app.pdb")}}})
            .Build());
    // This PDB has the GUID of the image's record but age 3 instead of 2, so the age alone makes
    // it refused.
    WriteFile(dir.Path() / "app.pdb", Pdb(3));
    const fs::path store = dir.Path() / "store";
    // A store keeps a file under its name and then a key: the GUID's digits followed by the age,
    // here the final 2.
    fs::create_directories(store / "app.pdb" / "9C05A645997594334C4C44205044422E2");
    WriteFile(store / "app.pdb" / "9C05A645997594334C4C44205044422E2" / "app.pdb", Pdb(2));

    const Outcome refused = CliErrors("info " + Quoted(image));
    EXPECT_TRUE(Has(refused.out, "ferlo-cli: warning: PDB ")) << refused.out;
    EXPECT_TRUE(Has(refused.out,
                    "app.pdb refused: its GUID 9C05A645-9975-9433-4C4C-44205044422E "
                    "age 3 is not the image's"))
        << refused.out;
    EXPECT_TRUE(Has(Cli("info " + Quoted(image)).out, "\nPDB: refused  ")) << refused.out;

    const std::string found = "  pdb     named_f\n";
    // The refused PDB still lies beside the image, so this also shows that a refusal does not end
    // the search.
    EXPECT_TRUE(
        Has(Cli("info --symbols --symbol-dir " + Quoted(store) + " " + Quoted(image)).out, found));
    // The path gives a cache folder and then a server. The server's name ends in .invalid, which
    // is reserved and never resolves, so only the cache folder can supply the PDB.
    const std::string environment =
        "_NT_SYMBOL_PATH=" + Quoted("srv*" + store.string() + "*https://symbols.invalid");
    EXPECT_TRUE(Has(Cli("info --symbols " + Quoted(image), environment).out, found));
    // Once a matching PDB is found, the refused one beside the image is no longer warned about.
    EXPECT_EQ(CliErrors("info --symbols " + Quoted(image), environment).out, "");
}

// A build of app.exe in a folder of its own, its function at 0x1010 "mov eax, value; ret".
fs::path AppFolder(const fs::path& root, const char* name, std::uint8_t value) {
    Bytes8 text(0x100, 0xC3);
    const std::uint8_t code[] = {0xB8, value, 0, 0, 0, 0xC3};
    // Offset 0x10 is where Pdb() places named_f. Only `value` differs between two builds, so the
    // difference lies inside the named function.
    std::copy(std::begin(code), std::end(code), text.begin() + 0x10);
    fs::create_directories(root / name);
    WriteFile(root / name / "app.exe",
              PeBuilder::Pe32Plus()
                  .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = text})
                  .Debug(0x2000, {.entries = {{.data = RsdsRecord(kGuid, 2, "app.pdb")}}})
                  .Build());
    return root / name;
}

TEST(PdbSearchCli, FolderPairsFindTheirPdbsInTheFoldersGiven) {
    TempDir dir;
    const std::string folders =
        Quoted(AppFolder(dir.Path(), "a", 0x90)) + " " + Quoted(AppFolder(dir.Path(), "b", 0xCC));
    const fs::path store = dir.Path() / "store";
    fs::create_directories(store);
    // The PDB lies directly in the folder, without the key folders used in the test above.
    WriteFile(store / "app.pdb", Pdb(2));
    // Compares the two folders with `options` and returns the text of all pair pages joined
    // together. The report is deleted first, so a page from an earlier call cannot satisfy a later
    // check.
    const auto page = [&](const std::string& options) {
        const fs::path out = dir.Path() / "report";
        fs::remove_all(out);
        EXPECT_EQ(Cli("compare " + folders + " --html " + Quoted(out) + options).status, 1);
        std::string html;
        for (const auto& entry : fs::directory_iterator(out / "pairs")) html += ReadText(entry);
        return html;
    };
    // Without the option the name is absent, which proves that in the next run it comes from the
    // folder given.
    EXPECT_FALSE(Has(page(""), "named_f"));
    EXPECT_TRUE(Has(page(" --symbols " + Quoted(store)), "named_f"));
    // A single PDB is refused for a folder comparison with status 2, and the message points to the
    // option to use instead.
    const Outcome pdb = CliErrors("compare " + folders + " --pdb1 " + Quoted(store / "app.pdb"));
    EXPECT_EQ(pdb.status, 2);
    EXPECT_TRUE(Has(pdb.out, "for folders give --symbols DIR")) << pdb.out;
}

}  // namespace
}  // namespace ferlo::test
