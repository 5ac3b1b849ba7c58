// A changed header field as the text, the window and the HTML page show it.

#include <gtest/gtest.h>

#include "engine/aligned/result/aligned_result.h"

namespace ferlo::aligned {
namespace {

TEST(HeaderChangeDescription, NumbersInHexTextsAsTheyStand) {
    const struct {
        HeaderChange change;
        const char* shown;
    } cases[] = {
        {{"CheckSum", "91911", "46002", true, true}, "CheckSum: 00016707 -> 0000B3B2"},
        {{"ImageBase", "5368709120", "4194304", true, false},
         "ImageBase: 0000000140000000 -> 00400000"},
        {{"PdbPath", "a.pdb", "b.pdb", false, true}, "PdbPath: a.pdb -> b.pdb"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.change.Description(), c.shown);
}

}  // namespace
}  // namespace ferlo::aligned
