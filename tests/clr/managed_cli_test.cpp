// ferlo-cli on managed images: info shows the CLR header and the metadata, Normal and Hard
// mode say first that IL is no x86, and Debian's mono assemblies read without a warning.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/run_program.h"

namespace ferlo::test {
namespace {

const std::filesystem::path kCorpus = FERLO_CLR_CORPUS_DIR;

#define REQUIRE_CORPUS() \
    if (!FERLO_HAVE_CLR_CORPUS) GTEST_SKIP() << "mcs not found: no managed corpus"

TEST(ManagedCli, InfoShowsTheClrHeaderAndTheTables) {
    REQUIRE_CORPUS();
    const CliRun run = RunCli("info " + Quoted(kCorpus / "base_release" / "corpus.exe"));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* part :
         {"CLR: IL only, runtime 2.5", "Flags: 00000001 (ILONLY)", "EntryPoint: token 06",
          "Strong-name signature: none", "Metadata: v4.0.30319", "#Strings", "#US", "#Blob",
          "#GUID", "Tables: #~ 2.0", "TypeDef", "MethodDef", "AssemblyRef", "Warnings: 0"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    const CliRun json = RunCli("info --json " + Quoted(kCorpus / "base_release" / "corpus.exe"));
    EXPECT_NE(json.out.find("\"clr\": {\"kind\": \"IL only\""), std::string::npos);
    EXPECT_NE(json.out.find("\"metadataVersion\": \"v4.0.30319\""), std::string::npos);
}

TEST(ManagedCli, NormalAndHardModeSayIlIsNoX86) {
    REQUIRE_CORPUS();
    for (const char* mode : {"", "--hard "}) {
        const CliRun run = RunCli(std::string("compare ") + mode +
                                  Quoted(kCorpus / "base_release" / "corpus.exe") + " " +
                                  Quoted(kCorpus / "constant_release" / "corpus.exe"));
        EXPECT_NE(run.err.find("File 1 is a .NET assembly"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("File 2 is a .NET assembly"), std::string::npos);
        EXPECT_EQ(run.out.find(".NET"), std::string::npos);
    }
}

// Every assembly of Debian's mono packages that the machine has: read without a warning.
TEST(ManagedCli, MonoAssembliesReadWithoutWarnings) {
    const std::filesystem::path dir = FERLO_MONO_LIB_DIR;
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no mono assemblies";
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".dll" && ext != ".exe") continue;
        const CliRun run = RunCli("info " + Quoted(entry.path()));
        EXPECT_EQ(run.status, 0) << entry.path();
        EXPECT_NE(run.out.find("\nCLR: "), std::string::npos) << entry.path();
        EXPECT_NE(run.out.find("\nWarnings: 0\n"), std::string::npos) << entry.path();
        ++read;
    }
    EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace ferlo::test
