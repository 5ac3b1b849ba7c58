// ferlo-cli under an address-space limit (ulimit -v), in every mode: each run ends with its
// result, or with exit 2 and the message for a result larger than the memory; never with a
// signal, whichever allocation or thread start failed, on whichever thread.

#include "engine/foundation/out_of_memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/crafted_images.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FERLO_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FERLO_UNDER_SANITIZER 1
#endif

namespace ferlo {
namespace {

using test::Quoted;

class OutOfMemory : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef FERLO_UNDER_SANITIZER
        GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#endif
        constexpr std::size_t kBytes = 1 << 20;
        for (const char* folder : {"one", "two"}) std::filesystem::create_directory(Dir() / folder);
        // Random code, and the same with a byte in every 4 KiB changed: every mode has a
        // result for them, given the memory.
        const std::vector<std::uint8_t> code = test::RandomBytes(kBytes, 1);
        std::vector<std::uint8_t> edited = code;
        for (std::size_t at = 0; at < kBytes; at += 4096) edited[at] ^= 0xFF;
        test::WriteFile(Dir() / "one/a.exe", test::SharedBlockImage(1, code));
        test::WriteFile(Dir() / "two/a.exe", test::SharedBlockImage(1, edited));
        test::WriteFile(Dir() / "headers.exe",
                        test::SharedBlockImage(4096, test::RandomBytes(512, 3)));
    }
    const std::filesystem::path& Dir() const {
        return dir_.Path();
    }

    // `arguments` run with at most `kib` KiB of address space.
    test::CliRun Limited(std::size_t kib, const std::string& arguments) const {
        const std::filesystem::path err = Dir() / "stderr";
        const test::Outcome outcome =
            test::RunCommand("ulimit -v " + std::to_string(kib) + "; exec " +
                             Quoted(FERLO_CLI_PATH) + " " + arguments + " 2>" + Quoted(err));
        return {outcome.status, outcome.out, test::ReadText(err)};
    }

    test::TempDir dir_;
};

TEST_F(OutOfMemory, EveryModeEndsWithItsResultOrTheMessage) {
    const std::string a = Quoted(Dir() / "one/a.exe"), b = Quoted(Dir() / "two/a.exe");
    const std::string folders = Quoted(Dir() / "one") + " " + Quoted(Dir() / "two");
    const std::string commands[] = {
        "compare --aligned " + a + " " + b,
        "compare --aligned --json " + a + " " + b,
        "compare --aligned --html " + Quoted(Dir() / "page.html") + " " + a + " " + b,
        "compare " + a + " " + b,
        "compare --hard " + a + " " + b,
        "compare --hard --json " + a + " " + b,
        "compare " + folders,
        "compare --hard " + folders,
        "info --json " + Quoted(Dir() / "headers.exe"),
        "compare --aligned " + Quoted(Dir() / "headers.exe") + " " + Quoted(Dir() / "headers.exe"),
    };
    // From 16 MiB on: below it the program cannot even start (its static objects do not fit).
    for (const std::size_t kib : {16u << 10, 32u << 10, 64u << 10, 128u << 10, 512u << 10})
        for (const std::string& command : commands) {
            const test::CliRun run = Limited(kib, command);
            SCOPED_TRACE(std::to_string(kib) + " KiB: " + command + "\n" + run.err);
            ASSERT_GE(run.status, 0) << "ended by a signal";
            ASSERT_LE(run.status, 2);
            // A file the memory cannot hold is told as one that cannot be read.
            if (run.status == 2) {
                EXPECT_TRUE(run.err.find(kOutOfMemoryMessage) != std::string::npos ||
                            run.err.find("cannot read") != std::string::npos);
            }
        }
}

TEST_F(OutOfMemory, AnAlignedComparisonTooLargeEndsWithTheMessage) {
    const test::CliRun run = Limited(32 << 10, "compare --aligned " + Quoted(Dir() / "one/a.exe") +
                                                   " " + Quoted(Dir() / "two/a.exe"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("ferlo-cli: ") + kOutOfMemoryMessage + "\n");
}

}  // namespace
}  // namespace ferlo
