#include "engine/report/aligned_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ferlo::aligned {
namespace {

// A result with `count` hunks, hunk k a changed line "k" against "k'" (every third one
// deleted, without a second side).
AlignedResult ManyHunks(std::size_t count) {
    AlignedResult result;
    for (std::size_t k = 0; k < count; ++k) {
        AlignedHunk h;
        h.where = "f" + std::to_string(k);
        h.lines1 = {static_cast<std::uint32_t>(result.lines.size()), 1};
        result.lines.Append(std::to_string(k));
        if (k % 3 == 0) {
            h.kind = HunkKind::Deleted;
        } else {
            h.lines2 = {static_cast<std::uint32_t>(result.lines.size()), 1};
            result.lines.Append(std::to_string(k) + "'");
        }
        result.hunks.push_back(std::move(h));
    }
    return result;
}

// Large results are written in pieces at once: each hunk once, in order, whichever piece it
// falls in, and the pieces one after the other are the whole text.
TEST(AlignedText, HunksWrittenInPiecesStayInOrder) {
    for (const std::size_t count : {0u, 1u, 255u, 256u, 257u, 5000u}) {
        const AlignedResult result = ManyHunks(count);
        const std::string text = AlignedText("a", "b", result, "\n");
        std::string joined;
        for (const std::string& piece : AlignedTextPieces("a", "b", result, "\n")) joined += piece;
        EXPECT_EQ(joined, text) << count;

        std::istringstream lines(text);
        std::string line;
        std::size_t next = 0;
        while (std::getline(lines, line)) {
            const std::string header = std::string(next % 3 == 0 ? "deleted" : "changed") + " f" +
                                       std::to_string(next) + ":";
            if (line.rfind(header, 0) != 0) continue;
            ASSERT_TRUE(std::getline(lines, line)) << count;
            const std::string left = std::to_string(next);
            EXPECT_EQ(line, left + std::string(50 - left.size(), ' ') + '\t' +
                                (next % 3 == 0 ? " " : left + "'"))
                << count;
            ++next;
        }
        EXPECT_EQ(next, count);
    }
}

}  // namespace
}  // namespace ferlo::aligned
