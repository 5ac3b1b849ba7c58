// ferlo-cli on managed images: info shows the CLR header and the metadata, Normal and Hard
// mode say first that IL is no x86, and Debian's mono assemblies read without a warning.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/loaded_file.h"
#include "engine/image/clr/assembly.h"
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

namespace ferlo::test {
namespace {

// A rebuild differs in its MVID and time stamp only: the same, but for build noise.
TEST(ManagedCli, MvidAndTimeStampAreBuildNoise) {
    if (!FERLO_HAVE_CLR_CORPUS) GTEST_SKIP() << "mcs not found: no managed corpus";
    const std::filesystem::path base = kCorpus / "base_release" / "corpus.exe";
    const std::unique_ptr<LoadedFile> file = LoadFile(base);
    ASSERT_TRUE(file);
    const image::ImageModel model = image::ReadImageModel(*file);
    const std::optional<image::clr::Assembly> assembly =
        image::clr::ReadAssembly(model, FileBytes(*file));
    ASSERT_TRUE(assembly && assembly->mvid);
    std::vector<std::uint8_t> bytes(file->bytes.get(), file->bytes.get() + file->length);
    const auto mvid =
        std::search(bytes.begin(), bytes.end(), assembly->mvid->begin(), assembly->mvid->end());
    ASSERT_NE(mvid, bytes.end());
    mvid[3] ^= 0x5A;
    const std::uint32_t nt = bytes[0x3C] | std::uint32_t{bytes[0x3D]} << 8;
    bytes[nt + 8] ^= 0x01;  // TimeDateStamp
    // One folder per build tree: the ci and asan trees may run this at once.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("ferlo_clr_noise_" + std::to_string(std::hash<std::string>{}(FERLO_CLI_PATH)));
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    std::filesystem::copy_file(base, dir / "a" / "corpus.exe",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "b" / "corpus.exe", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const CliRun run = RunCli("compare --aligned " + Quoted(dir / "a" / "corpus.exe") + " " +
                              Quoted(dir / "b" / "corpus.exe"));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("(same)"), std::string::npos);
    EXPECT_NE(run.out.find("header MVID: "), std::string::npos);
    const CliRun folder = RunCli("compare " + Quoted(dir / "a") + " " + Quoted(dir / "b"));
    EXPECT_EQ(folder.status, 0) << folder.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ferlo::test

namespace ferlo::test {
namespace {

// The corpus's base with its CLR header patched into the other managed kinds: ILONLY cleared
// (mixed-mode), and a ManagedNativeHeader pointing at a ReadyToRun signature in the code
// section's slack.
enum class Kind { Mixed, ReadyToRun };

std::filesystem::path PatchedKind(const std::filesystem::path& source, Kind kind,
                                  const std::filesystem::path& out) {
    const std::unique_ptr<LoadedFile> file = LoadFile(source);
    const image::ImageModel model = image::ReadImageModel(*file);
    std::vector<std::uint8_t> bytes(file->bytes.get(), file->bytes.get() + file->length);
    const auto put32 = [&](std::uint64_t at, std::uint32_t value) {
        for (unsigned i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    const std::uint32_t header = *model.RvaToOffset(model.directories[image::DirClr].rva);
    put32(header + 16, 0);  // Flags: not IL only
    if (kind == Kind::ReadyToRun) {
        // The code section grown by 16 bytes of its slack, which hold the signature.
        const image::ImageSection& text = model.sections.front();
        const std::uint32_t end = (text.header.virtualSize + 7) & ~7u;
        const std::uint32_t nt = bytes[0x3C] | std::uint32_t{bytes[0x3D]} << 8;
        put32(nt + 248 + 8, end + 16);  // the first section header's VirtualSize
        put32(text.header.pointerToRawData + end, 0x00525452);  // "RTR"
        put32(header + 64, text.header.virtualAddress + end);
        put32(header + 68, 16);
    }
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return out;
}

// Recognised in info; in Aligned mode the IL compared method by method beside the native
// path, which shows the IL and metadata as bytes, never as x86.
TEST(ManagedCli, MixedModeAndReadyToRunAreRecognisedAndTheirIlCompared) {
    if (!FERLO_HAVE_CLR_CORPUS) GTEST_SKIP() << "mcs not found: no managed corpus";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("ferlo_clr_kind_" + std::to_string(std::hash<std::string>{}(FERLO_CLI_PATH)));
    std::filesystem::create_directories(dir);
    struct Case {
        Kind kind;
        const char* info;
    };
    for (const Case& c :
         {Case{Kind::Mixed, "CLR: mixed-mode"}, Case{Kind::ReadyToRun, "CLR: ReadyToRun"}}) {
        SCOPED_TRACE(c.info);
        const std::filesystem::path a =
            PatchedKind(kCorpus / "base_release" / "corpus.exe", c.kind, dir / "a.exe");
        const std::filesystem::path b =
            PatchedKind(kCorpus / "constant_release" / "corpus.exe", c.kind, dir / "b.exe");
        const CliRun info = RunCli("info " + Quoted(a));
        EXPECT_NE(info.out.find(c.info), std::string::npos);
        EXPECT_NE(info.out.find("\nWarnings: 0\n"), std::string::npos);
        const CliRun run = RunCli("compare --aligned " + Quoted(a) + " " + Quoted(b));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find("constant 5 → 7"), std::string::npos);
        EXPECT_NE(run.out.find("Corpus.Program::Scale(int32)"), std::string::npos);
        EXPECT_EQ(run.out.find("sub_"), std::string::npos) << "IL listed as x86:\n" << run.out;
        EXPECT_NE(run.err.find("managed images with native code"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ferlo::test
