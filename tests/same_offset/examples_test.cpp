// Real pairs: a small C program built with mingw-w64 for 32 and 64 bit, once with a constant
// changed and once with an inserted statement.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/same_offset/listing.h"
#include "engine/same_offset/run.h"

namespace ferlo {
namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class Examples : public ::testing::TestWithParam<const char*> {
  protected:
    void Compare(const char* variant) {
        if (!FERLO_HAVE_EXAMPLES) GTEST_SKIP() << "examples not built (no mingw-w64)";
        const std::string dir = FERLO_EXAMPLES_DIR;
        const std::string bits = GetParam();
        job_.singleSection = 0;
        ASSERT_TRUE(job_.OpenFiles(dir + "/sample" + bits + "_a.exe",
                                   dir + "/sample" + bits + "_" + variant + ".exe"));
        ASSERT_EQ(ferlo::Run(job_), CmpOk);
        ASSERT_FALSE(job_.lines1.empty());
        lines1_ = job_.lines1.Text();
        lines2_ = job_.lines2.Text();
    }
    CompareJob job_;
    LineStore lines1_;
    LineStore lines2_;
};

TEST_P(Examples, AChangedConstantShowsOnBothSidesAndNothingElse) {
    Compare("b");
    std::size_t changed = 0;
    for (std::size_t k = 0; k < lines1_.size(); ++k) {
        const std::string left(lines1_[k]);
        if (left == kArrowLine1) continue;
        ASSERT_TRUE(EndsWith(left, " 000003E8h")) << left;
        std::string right = left;
        right.replace(right.size() - 9, 8, "000004D2");
        EXPECT_EQ(lines2_[k], right);
        ++changed;
    }
    EXPECT_GE(changed, 1u);
}

TEST_P(Examples, AnInsertedStatementShowsOnFile2sSide) {
    Compare("c");
    // argc * 7 as the compilers write it: shift (or scale) by 8, then subtract argc.
    const std::string inserted =
        std::string(GetParam()) == "32" ? " sub eax, dword ptr [ebp+08h]" : " sub eax, esi";
    const auto only2 = std::find_if(lines2_.begin(), lines2_.end(), [&](std::string_view line) {
        return EndsWith(line, inserted) &&
               std::find(lines1_.begin(), lines1_.end(), line) == lines1_.end();
    });
    EXPECT_NE(only2, lines2_.end()) << inserted;
    // The code behind it moved: the same call site calls a target that moved along.
    const auto moved = std::find_if(lines1_.begin(), lines1_.end(), [](std::string_view line) {
        return line.find(" call ") != std::string_view::npos;
    });
    ASSERT_NE(moved, lines1_.end());
    const std::string_view across = lines2_[static_cast<std::size_t>(moved - lines1_.begin())];
    EXPECT_EQ(across.substr(0, 14), (*moved).substr(0, 14));
    EXPECT_NE(across, *moved);
}

INSTANTIATE_TEST_SUITE_P(Bits, Examples, ::testing::Values("32", "64"));

}  // namespace
}  // namespace ferlo
