// CompareJob's preparing operations: Reset, FreeFiles and OpenFiles.

#include "engine/same_offset/job.h"

#include <gtest/gtest.h>

#include "tests/support/pe_builder.h"

namespace ferlo {
namespace {

namespace fs = std::filesystem;

// Exercises how a CompareJob is prepared and released, using an image that loads, an empty file
// and a path that is never written. OpenFiles fills the paths, files and info views, FreeFiles
// drops files and views, and Reset puts the fields back to their starting values with fresh,
// unattached views. The last test stands apart from the fixture and checks the text ResultMessage
// gives for each result code.
class JobTest : public ::testing::Test {
  protected:
    // Has to stay the first member: members are initialised in the order of declaration, and the
    // ones below write their files into this folder.
    test::TempDir dir;
    const fs::path exe = test::WriteFile(
        dir.Path() / "a.exe", test::PeBuilder::Pe32()
                                  .AddSection({.name = ".text", .bytes = test::Bytes(16, 0xC3)})
                                  .Build());
    const fs::path empty = test::WriteFile(dir.Path() / "empty.exe", {});
    const fs::path missing = dir.Path() / "missing.exe";
};

TEST_F(JobTest, ResetRestoresEveryField) {
    CompareJob job;
    ASSERT_TRUE(job.OpenFiles(exe, exe));
    // Every field checked after Reset is moved off its starting value first, here or by OpenFiles;
    // otherwise a Reset that skipped it would go unnoticed. A new field needs a line in both
    // places.
    job.singleSection = 0;
    job.scanMode = 0;
    job.lines1.Append(ResultLines::kFiller);
    job.lines2.AppendArrow();
    job.diffTotal = 7;
    job.progressPos = 8;
    job.progressRange = 9;
    job.section1 = 3;
    job.section2 = 4;
    job.Reset();  // without FreeFiles first: the leftover files are freed, not leaked
    EXPECT_EQ(job.singleSection, 1);
    EXPECT_EQ(job.scanMode, 1);
    EXPECT_TRUE(job.path1.empty());
    EXPECT_TRUE(job.path2.empty());
    EXPECT_TRUE(job.lines1.empty());
    EXPECT_TRUE(job.lines2.empty());
    EXPECT_EQ(job.diffTotal, 0u);
    EXPECT_EQ(job.progressPos.load(), 0u);
    EXPECT_EQ(job.progressRange.load(), 0u);
    EXPECT_EQ(job.section1, -1);
    EXPECT_EQ(job.section2, -1);
    EXPECT_EQ(job.file1, nullptr);
    EXPECT_EQ(job.file2, nullptr);
    // Unlike FreeFiles, which leaves the info pointers null, Reset leaves objects that merely
    // point to no file.
    ASSERT_NE(job.info1, nullptr);
    ASSERT_NE(job.info2, nullptr);
    EXPECT_EQ(job.info1->file, nullptr);
    EXPECT_EQ(job.info2->file, nullptr);
}

TEST_F(JobTest, OpenFilesLoadsBothAndAttachesTheViews) {
    CompareJob job;
    job.FreeFiles();
    job.Reset();
    ASSERT_TRUE(job.OpenFiles(exe, exe));
    EXPECT_EQ(job.path1, exe);
    EXPECT_EQ(job.path2, exe);
    EXPECT_EQ(job.file1->kind, KindPE32);
    // One path given for both sides is still loaded twice, so each side has a file object of its
    // own.
    EXPECT_NE(job.file1.get(), job.file2.get());
    EXPECT_EQ(job.info1->file, job.file1.get());
    EXPECT_EQ(job.info2->file, job.file2.get());
}

TEST_F(JobTest, OpenFilesFailsWhenEitherFileDoesNotLoadAndKeepsTheOther) {
    struct Case {
        const char* what;
        fs::path first;
        fs::path second;
        bool firstLoaded;
        bool secondLoaded;
    };
    const Case cases[] = {
        {"File 1 missing", missing, exe, false, true},
        {"File 2 missing", exe, missing, true, false},
        {"File 1 empty", empty, exe, false, true},
        {"File 2 empty", exe, empty, true, false},
        {"both missing", missing, missing, false, false},
    };
    for (const Case& c : cases) {
        CompareJob job;
        EXPECT_FALSE(job.OpenFiles(c.first, c.second)) << c.what;
        EXPECT_EQ(job.path1, c.first) << c.what;
        EXPECT_EQ(job.path2, c.second) << c.what;
        // A failed load does not show as a null pointer: the file object exists with length 0,
        // whether the file was missing or empty. Code that looks at one side after a failure must
        // check the length.
        ASSERT_NE(job.file1, nullptr) << c.what;
        ASSERT_NE(job.file2, nullptr) << c.what;
        EXPECT_EQ(job.file1->length != 0, c.firstLoaded) << c.what;
        EXPECT_EQ(job.file2->length != 0, c.secondLoaded) << c.what;
        // The view is attached even though OpenFiles returned false.
        EXPECT_EQ(job.info1->file, job.file1.get()) << c.what;
        // Freeing must also work after a failed open, with one or both files not loaded.
        job.FreeFiles();
        EXPECT_EQ(job.file1, nullptr) << c.what;
        EXPECT_EQ(job.file2, nullptr) << c.what;
        EXPECT_EQ(job.info1, nullptr) << c.what;
        EXPECT_EQ(job.info2, nullptr) << c.what;
    }
}

TEST(ResultMessage, EveryCodeAndNothingElse) {
    // A null message means there is nothing to report: a comparison still running, one that
    // succeeded, or a number outside the known codes, such as 8 and -2.
    const std::pair<std::int32_t, const char*> cases[] = {
        {CmpRunning, nullptr},
        {CmpOk, nullptr},
        {CmpDisasmFailed, "DisAsm failed."},
        {CmpDifferentVA, "Different VA."},
        {CmpDifferentFileType, "Different file type."},
        {CmpEmptyFile, "Different file size,please try Hard mode."},
        {CmpDifferentSectionSize, "Different section size,please try Hard mode."},
        {CmpBadSectionIndex, "Different sections number,please try Hard mode."},
        {CmpTooManyDifferences, "So many differences,please try Hard mode."},
        {CmpOutOfMemory, "Not enough memory for the result,please try Normal mode."},
        {8, nullptr},
        {-2, nullptr},
    };
    for (const auto& [code, message] : cases) {
        if (message == nullptr) {
            EXPECT_EQ(ResultMessage(code), nullptr) << code;
        } else {
            // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
            EXPECT_STREQ(ResultMessage(code), message) << code;
        }
    }
}

}  // namespace
}  // namespace ferlo
