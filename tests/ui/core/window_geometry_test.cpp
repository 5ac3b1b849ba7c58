// How controls follow a resize, a stored window place fitted to the screens, and the kept
// splitter.
#include "ui/core/window_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferlo::core {
namespace {

// Each axis follows its own rule. With 100 more in width and 50 more in height, Far shifts the
// position (10 to 110, 20 to 70), while Grow keeps the position and adds to the size (30 to 130,
// 40 to 90).
TEST(Resized, KeepsTheNearEdgeTheFarEdgeOrGrows) {
    const Box base{10, 20, 30, 40};
    EXPECT_EQ(Resized(base, {Follow::Near, Follow::Near}, 100, 50), base);
    EXPECT_EQ(Resized(base, {Follow::Far, Follow::Far}, 100, 50), (Box{110, 70, 30, 40}));
    EXPECT_EQ(Resized(base, {Follow::Grow, Follow::Near}, 100, 50), (Box{10, 20, 130, 40}));
    EXPECT_EQ(Resized(base, {Follow::Near, Follow::Grow}, 100, 50), (Box{10, 20, 30, 90}));
}

TEST(FitToScreens, KeepsAPlaceOnAScreenAndBringsBackOneThatIsNot) {
    // The screens sit side by side, the second starting at x 1920, so coordinates past the first
    // screen can still be valid.
    const std::vector<Box> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const Box minimum{0, 0, 513, 379};
    struct Case {
        const char* what;
        Box stored;
        Box fitted;
    };
    // A place off the screens is moved by as little as fits the chosen screen: x 4000 becomes 1920
    // - 800 = 1120, and y -900 becomes 0. Size is cut to the screen or raised to the minimum.
    const Case cases[] = {
        {"on the first screen", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"on the second screen", {2000, 50, 900, 700}, {2000, 50, 900, 700}},
        {"title mostly on a screen, the rest off it", {1500, 900, 800, 600}, {1500, 900, 800, 600}},
        {"a screen that is gone", {4000, 100, 800, 600}, {1120, 100, 800, 600}},
        {"above every screen", {100, -900, 800, 600}, {100, 0, 800, 600}},
        {"larger than its screen", {1920, -10, 3000, 2000}, {1920, 0, 1280, 1024}},
        {"smaller than the minimum", {10, 10, 100, 100}, {10, 10, 513, 379}},
    };
    for (const Case& c : cases) {
        const std::optional<Box> fitted = FitToScreens(c.stored, screens, minimum, 24);
        ASSERT_TRUE(fitted) << c.what;
        EXPECT_EQ(*fitted, c.fitted) << c.what;
    }
    // Without a screen there is nothing to fit to, so the result is empty.
    EXPECT_FALSE(FitToScreens({0, 0, 10, 10}, {}, minimum, 24));
}

TEST(FirstWindowPlace, TakesMostOfTheScreenUpToALimitCentredAndNeverBelowTheMinimum) {
    const Box minimum{0, 0, 513, 379};
    struct Case {
        const char* what;
        Box screen;
        Box place;
    };
    // The window takes 85 percent of each side: 1024 x 600 gives 870 x 510, centred at (1024 -
    // 870) / 2 = 77 and 45. The limit is 1600 x 1000. For a screen below the minimum, centring
    // would give a negative position, yet the window starts at the screen's origin.
    const Case cases[] = {
        {"a small screen", {0, 0, 1024, 600}, {77, 45, 870, 510}},
        {"a large screen: the limit", {0, 0, 2560, 1440}, {480, 220, 1600, 1000}},
        {"a work area off the origin", {1920, 30, 1280, 1000}, {2016, 105, 1088, 850}},
        {"a screen below the minimum", {0, 0, 500, 300}, {0, 0, 513, 379}},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstWindowPlace(c.screen, minimum), c.place) << c.what;
}

TEST(KeptSplitter, TakesThreePartsWithBothPanesWide) {
    struct Case {
        std::vector<int> kept;
        std::optional<int> list;  // nothing: no splitter taken
    };
    const Case cases[] = {
        {{}, std::nullopt},           {{120, 300, 280}, 120},        {{0, 300, 280}, 0},
        {{-4, 300, 280}, 0},          {{120, 0, 280}, std::nullopt}, {{120, 300}, std::nullopt},
        {{1, 2, 3, 4}, std::nullopt},
    };
    // A list width of zero or less is taken as 0, but a pane width of 0 rejects the whole
    // splitter, as does a count other than three.
    for (const Case& c : cases) {
        WindowSettings settings;
        settings.splitter = c.kept;
        const std::optional<SplitterSizes> sizes = KeptSplitter(settings);
        ASSERT_EQ(sizes.has_value(), c.list.has_value()) << testing::PrintToString(c.kept);
        // Past this point the kept list has three parts, which the indexing below relies on.
        if (!sizes) continue;
        EXPECT_EQ(sizes->list, *c.list);
        EXPECT_EQ(sizes->pane1, c.kept[1]);
        EXPECT_EQ(sizes->pane2, c.kept[2]);
    }
}

}  // namespace
}  // namespace ferlo::core
