// LoadFile and MapFileReadOnly on real files: what loads, and every way a file is refused.

#include "engine/foundation/loaded_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "tests/support/pe_builder.h"

namespace ferlo {
namespace {

namespace fs = std::filesystem;

// GoogleTest constructs a new fixture for each test, so files written by one test are not shared
// with another through `dir`.
class LoadedFileTest : public ::testing::Test {
  protected:
    fs::path Write(const char* name, const std::vector<std::uint8_t>& bytes) {
        return test::WriteFile(dir.Path() / name, bytes);
    }
    // A sparse file of `size` bytes; false where the file system cannot make one.
    bool MakeSparse(const fs::path& path, std::uintmax_t size) {
        // Only the file name is used here, so `path` must lie directly in `dir`; otherwise the
        // file created and the file resized would differ.
        Write(path.filename().c_str(), {});
        std::error_code error;
        // The error_code overload reports failure without throwing, which lets the caller skip the
        // test instead of failing it.
        fs::resize_file(path, size, error);
        return !error;
    }
    test::TempDir dir;
    const std::vector<std::uint8_t> image =
        test::PeBuilder::Pe32()
            .AddSection({.name = ".text", .bytes = test::Bytes(0x80, 0x90)})
            .Build();
};

// LoadFile signals refusal through an object with empty fields, not a null pointer, so callers
// dereference the result first and then look at the length. The path is blank too, so it can't
// identify the refused file.
void ExpectNotLoaded(const LoadedFile& file, const std::string& what) {
    EXPECT_EQ(file.length, 0u) << what;
    EXPECT_EQ(file.bytes, nullptr) << what;
    EXPECT_TRUE(file.path.empty()) << what;
    EXPECT_EQ(file.kind, KindUnknown) << what;
}

TEST_F(LoadedFileTest, LoadsACopyOfTheWholeFileAndClassifiesIt) {
    const fs::path path = Write("a.exe", image);
    const auto file = LoadFile(path);
    // Must stop the test on a mismatch, because std::equal below reads image.size() bytes from the
    // loaded buffer.
    ASSERT_EQ(file->length, image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), file->bytes.get()));
    EXPECT_EQ(file->path, path);
    EXPECT_EQ(file->kind, KindPE32);
}

TEST_F(LoadedFileTest, CopiesAreIndependentOfTheFileAndOfEachOther) {
    const fs::path path = Write("a.exe", image);
    const auto first = LoadFile(path);
    const auto second = LoadFile(path);
    EXPECT_NE(first->bytes.get(), second->bytes.get());
    // With the file gone, the first copy must stay readable while a new load fails. That rules out
    // both a view of the file and a cached result.
    fs::remove(path);
    EXPECT_EQ(first->bytes[0], 'M');
    EXPECT_EQ(LoadFile(path)->length, 0u);
}

TEST_F(LoadedFileTest, RefusedFilesAreNotLoaded) {
    const fs::path missing = dir.Path() / "missing.exe";
    const fs::path empty = Write("empty.exe", {});
    const fs::path fifo = dir.Path() / "fifo";
    // Nothing opens the other end, so an ordinary blocking open for reading would hang here rather
    // than fail.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path unreadable = Write("locked.exe", image);
    fs::permissions(unreadable, fs::perms::none);
    struct Case {
        const char* what;
        fs::path path;
    };
    const Case cases[] = {
        {"empty path", {}},    {"missing file", missing},
        {"empty file", empty}, {"directory", dir.Path()},
        {"FIFO", fifo},
    };
    for (const Case& c : cases) {
        ExpectNotLoaded(*LoadFile(c.path), c.what);
        MappedView view;
        EXPECT_FALSE(MapFileReadOnly(c.path, view)) << c.what;
        EXPECT_EQ(view.data, nullptr) << c.what;
    }
    // Root can read the file in spite of its permissions, so the check only makes sense for other
    // users.
    if (geteuid() != 0) ExpectNotLoaded(*LoadFile(unreadable), "no read permission");
}

TEST_F(LoadedFileTest, FilesOf4GiBOrMoreAreRefused) {
    // Cut down to 32 bits, these sizes become 0 and 5. The first would look like an empty file,
    // but the second would pass for a five-byte one, so the full size has to be compared.
    for (std::uintmax_t size : {std::uintmax_t{1} << 32, (std::uintmax_t{1} << 32) + 5}) {
        const fs::path path = dir.Path() / "huge.exe";
        if (!MakeSparse(path, size)) GTEST_SKIP() << "no sparse files here";
        ExpectNotLoaded(*LoadFile(path), std::to_string(size));
        MappedView view;
        EXPECT_FALSE(MapFileReadOnly(path, view)) << size;
    }
}

TEST_F(LoadedFileTest, MapFileReadOnlyViewsTheWholeFileUntilReleased) {
    const fs::path path = Write("a.exe", image);
    MappedView view;
    // Mapping does not classify: the three-byte file further down maps just as well as this image.
    ASSERT_TRUE(MapFileReadOnly(path, view));
    ASSERT_EQ(view.size, image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), view.data));
    // Mapping again into the same view releases the first mapping.
    ASSERT_TRUE(MapFileReadOnly(Write("b.exe", {1, 2, 3}), view));
    EXPECT_EQ(view.size, 3u);
    view.Release();
    EXPECT_EQ(view.data, nullptr);
    EXPECT_EQ(view.size, 0u);
}

// Directory separators have no special meaning: "/tmp/x.png/file" would give "png/file", which
// matches no image type. Case is kept, so "EXE" and "exe" remain different strings here.
TEST(GetFileExtension, AfterTheLastDotAnywhereInThePath) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.exe", "exe"},         {"A.EXE", "EXE"},
        {"archive.tar.gz", "gz"}, {"C:\\tools.old\\file", "old\\file"},
        {"/tmp/c", "/tmp/c"},     {"trailing.", ""},
        {".hidden", "hidden"},    {"", ""},
    };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(GetFileExtension(path), extension) << path;
}

}  // namespace
}  // namespace ferlo
