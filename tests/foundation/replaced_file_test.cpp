// ReplaceFileAtomically: the new bytes whole, or the old file as it was and no temporary file left.

#include "engine/foundation/replaced_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/pe_builder.h"

namespace ferlo {
namespace {

namespace fs = std::filesystem;

// Runs ReplaceFileAtomically on real files in a fresh temporary directory and judges it by its
// return value, the target's bytes and the number of entries left beside it. The files are read
// and written in binary, so no line-ending translation can blur the comparison.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts entries whatever their names, so a leftover temporary file shows without the test knowing
// what it is called.
std::size_t FilesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

TEST(ReplaceFileAtomically, WritesWholeOrLeavesTheOldFileAsItWas) {
    struct Case {
        const char* name;
        bool writerSucceeds;
        bool streamFails;
        const char* expected;
    };
    const Case cases[] = {
        {"written", true, false, "new text"},
        {"writer reports a failure", false, false, "old text"},
        {"stream fails mid-way", true, true, "old text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        const fs::path out = dir.Path() / "out.txt";
        std::ofstream(out, std::ios::binary) << "old text";
        const bool written = ReplaceFileAtomically(out, [&](std::ostream& file) {
            file << "new";
            if (c.streamFails) file.setstate(std::ios::badbit);
            // With badbit set this insertion writes nothing, and the writer still returns true, so
            // only the stream's state tells of the failure.
            file << " text";
            return c.writerSucceeds;
        });
        EXPECT_EQ(written, std::string(c.expected) == "new text");
        EXPECT_EQ(Read(out), c.expected);
        EXPECT_EQ(FilesIn(dir.Path()), 1u);
    }
}

TEST(ReplaceFileAtomically, FailsWhereNoFileCanBeCreated) {
    const test::TempDir dir;
    EXPECT_FALSE(ReplaceFileAtomically(dir.Path() / "missing" / "out.txt",
                                       [](std::ostream&) { return true; }));
    // Zero entries also means that the missing parent directory was not created on the way.
    EXPECT_EQ(FilesIn(dir.Path()), 0u);
}

}  // namespace
}  // namespace ferlo
