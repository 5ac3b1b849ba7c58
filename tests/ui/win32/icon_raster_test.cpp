/*
 * Checks the drawn icon by sampling single pixels and the icon file by reading its fields as
 * numbers. At turns a point of the drawing grid into a pixel, so the same coordinates serve all
 * the sizes. Le reads the file's little-endian fields, and the directory test carries a running
 * offset that has to match each entry and, at the end, the length of the file.
 */
#include "ui/win32/icon_raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "ui/core/icon_shape.h"

namespace {

using ferlo::icon::IcoFile;
using ferlo::icon::RasteriseIcon;

// Goes from the highest byte down, so the bytes 00 01 read with width 2 give 0x0100, or 256. The
// cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the higher bits.
// The result holds at most four bytes.
std::uint32_t Le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// The pixel under a point of the 64 x 64 grid.
std::uint32_t At(const std::vector<std::uint32_t>& pixels, int size, float x, float y) {
    // Truncation picks the pixel that contains the point: at size 16, x = 19 gives 4.75 and so
    // column 4.
    const auto column = static_cast<int>(x * static_cast<float>(size) / ferlo::icon::kGrid);
    const auto row = static_cast<int>(y * static_cast<float>(size) / ferlo::icon::kGrid);
    return pixels[static_cast<std::size_t>(row * size + column)];
}

TEST(IconRaster, ShapesLandWhereTheGridPutsThemAtEverySize) {
    for (const int size : {16, 32, 64, 256}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint32_t> pixels = RasteriseIcon(size);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size * size));
        EXPECT_EQ(At(pixels, size, 0.5f, 0.5f), 0u) << "outside the tile: transparent";
        // The shift leaves the alpha byte alone, so the colour under a fully transparent pixel
        // does not matter here.
        EXPECT_EQ(At(pixels, size, 2.5f, 2.5f) >> 24, 0u) << "cut off by the rounded corner";
        EXPECT_EQ(At(pixels, size, 19, 31.5f), ferlo::icon::kLeftMark);
        EXPECT_EQ(At(pixels, size, 45, 31.5f), ferlo::icon::kRightMark);
        EXPECT_EQ(At(pixels, size, 31, 5), ferlo::icon::kTile.argb);
        // The arrow's head is narrower than a pixel of the small sizes.
        if (size >= 64) {
            EXPECT_EQ(At(pixels, size, 35, 31.5f), ferlo::icon::kArrow);
        }
    }
}

TEST(IconRaster, IcoFileDirectoryPointsAtOneBitmapPerSize) {
    constexpr std::array<int, 3> kSizes{16, 48, 256};
    const std::string file = IcoFile(kSizes);
    ASSERT_GE(file.size(), 6u + 16u * kSizes.size());
    EXPECT_EQ(Le(file, 0, 2), 0u);
    EXPECT_EQ(Le(file, 2, 2), 1u) << "an icon";
    EXPECT_EQ(Le(file, 4, 2), kSizes.size());
    // Six bytes of header and three entries of 16 bytes put the first bitmap at 54.
    std::size_t expectedOffset = 6 + 16 * kSizes.size();
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        SCOPED_TRACE(kSizes[i]);
        const std::size_t entry = 6 + 16 * i;
        const auto side = static_cast<std::uint32_t>(kSizes[i]);
        EXPECT_EQ(Le(file, entry, 1), side % 256) << "256 is written as 0";
        EXPECT_EQ(Le(file, entry + 1, 1), side % 256);
        EXPECT_EQ(Le(file, entry + 6, 2), 32u) << "bits per pixel";
        // For side 16 the size checked below is 40 + 1024 + 64 = 1128: a mask row of 16 bits fills
        // two bytes and is padded to four. The second bitmap then starts at 54 + 1128 = 1182.
        const std::uint32_t bytes = Le(file, entry + 8, 4);
        const std::uint32_t offset = Le(file, entry + 12, 4);
        EXPECT_EQ(offset, expectedOffset);
        // Header, colour rows, and mask rows padded to four bytes.
        EXPECT_EQ(bytes, 40 + side * side * 4 + (side + 31) / 32 * 4 * side);
        EXPECT_EQ(Le(file, offset, 4), 40u);
        EXPECT_EQ(Le(file, offset + 4, 4), side);
        EXPECT_EQ(Le(file, offset + 8, 4), 2 * side) << "colour and mask";
        // The bottom-left pixel comes first: outside the tile, transparent.
        EXPECT_EQ(Le(file, offset + 40, 4), 0u);
        expectedOffset += bytes;
    }
    // Nothing may follow the last bitmap.
    EXPECT_EQ(file.size(), expectedOffset);
}

}  // namespace
