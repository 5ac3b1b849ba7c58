// The example builds are deterministic: each a/b pair differs only inside .text, so the
// comparison's end-to-end tests can rely on where the differences lie.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/foundation/loaded_file.h"
#include "engine/foundation/pe_image.h"

namespace ferlo {
namespace {

TEST(Examples, ConstantChangeTouchesOnlyTheCodeSection) {
    if (!FERLO_HAVE_EXAMPLES) GTEST_SKIP() << "examples not built (no mingw-w64)";
    for (const char* bits : {"32", "64"}) {
        const std::string dir = FERLO_EXAMPLES_DIR;
        const auto a = LoadFile(dir + "/sample" + bits + "_a.exe");
        const auto b = LoadFile(dir + "/sample" + bits + "_b.exe");
        ASSERT_NE(a->length, 0u) << bits;
        ASSERT_EQ(a->length, b->length) << bits;
        ASSERT_EQ(UsableSectionCount(*a), UsableSectionCount(*b)) << bits;
        for (std::uint32_t i = 0; i < UsableSectionCount(*a); ++i) {
            const SectionHeader ha = *ReadSectionHeader(*a, i);
            const SectionHeader hb = *ReadSectionHeader(*b, i);
            const auto ra = SectionRawBytes(*a, ha);
            const auto rb = SectionRawBytes(*b, hb);
            ASSERT_EQ(ra.size(), rb.size()) << bits << " " << SectionName(ha);
            const bool same = std::equal(ra.begin(), ra.end(), rb.begin());
            EXPECT_EQ(same, SectionName(ha) != ".text") << bits << " " << SectionName(ha);
        }
    }
}

}  // namespace
}  // namespace ferlo
