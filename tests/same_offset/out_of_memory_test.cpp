// A Hard-mode result that outgrows the memory ends the comparison with its code instead of
// ending the program.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/same_offset/job.h"
#include "engine/same_offset/run.h"
#include "tests/support/pe_builder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FERLO_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FERLO_UNDER_ASAN 1
#endif

namespace ferlo {
namespace {

[[maybe_unused]] std::vector<std::uint8_t> RandomSection(std::uint32_t seed, std::size_t size) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(CompareThreadProc, AResultThatOutgrowsTheMemoryEndsWithItsCode) {
#ifdef FERLO_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#else
    // Two 16 MiB sections that differ everywhere: their Hard-mode result needs about 45 MiB
    // (four bytes a line); the child that compares them, on one thread, may use 32 MiB of
    // address space beyond its own.
    constexpr std::size_t kSectionSize = 16 << 20;
    const auto image = [&](std::uint32_t seed) {
        return test::LoadBytes(test::PeBuilder::Pe32()
                                   .AddSection({.name = ".text",
                                                .virtualAddress = 0x1000,
                                                .bytes = RandomSection(seed, kSectionSize)})
                                   .Build());
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CompareJob job;
        job.file1 = image(1);
        job.file2 = image(2);
        job.singleSection = 0;
        job.scanMode = 0;
        job.threads = 1;
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        std::FILE* status = std::fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        if (status == nullptr || std::fscanf(status, "%lu", &pages) != 1) _exit(3);
        std::fclose(status);
        limit.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (32 << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
        StatusWord word{CmpRunning};
        CompareThreadProc(job, word);
        const bool released = job.lines1.empty() && job.lines2.empty();
        _exit(word.load() == CmpOutOfMemory && released ? 0 : 1);
    }
    int wait = 0;
    ASSERT_EQ(waitpid(child, &wait, 0), child);
    ASSERT_TRUE(WIFEXITED(wait)) << "the comparison ended the process (signal "
                                 << (WIFSIGNALED(wait) ? WTERMSIG(wait) : 0) << ")";
    EXPECT_EQ(WEXITSTATUS(wait), 0);
#endif
}

}  // namespace
}  // namespace ferlo
