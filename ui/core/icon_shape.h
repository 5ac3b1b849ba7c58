#pragma once
// The application icon as plain shapes on a 64 x 64 grid: two listings side by side with one
// line marked in each and an arrow from one mark to the other. The Qt program paints it with
// its painter; the Windows build rasterises it into the .ico resource without any toolkit.

#include <array>
#include <cstdint>

namespace ferlo::icon {

struct Rect {
    float x, y, width, height;
    std::uint32_t argb;
};

struct Point {
    float x, y;
};

inline constexpr float kGrid = 64.0f;

// The dark tile under everything, with rounded corners.
inline constexpr Rect kTile{2, 2, 60, 60, 0xff24415e};
inline constexpr float kTileRadius = 8;

inline constexpr std::uint32_t kPaper = 0xfff4f6f8;
inline constexpr std::uint32_t kText = 0xff8a98a8;
inline constexpr std::uint32_t kLeftMark = 0xffe0623a;
inline constexpr std::uint32_t kRightMark = 0xff3aa0e0;
inline constexpr std::uint32_t kArrow = 0xffffd24a;

// Painted in order over the tile.
inline constexpr std::array<Rect, 13> kBars{{
    {8, 10, 22, 44, kPaper},
    {34, 10, 22, 44, kPaper},
    {11, 15, 16, 3, kText},
    {11, 21, 12, 3, kText},
    {11, 39, 14, 3, kText},
    {11, 45, 10, 3, kText},
    {37, 15, 16, 3, kText},
    {37, 21, 12, 3, kText},
    {37, 39, 14, 3, kText},
    {37, 45, 10, 3, kText},
    {9, 28, 20, 7, kLeftMark},
    {35, 28, 20, 7, kRightMark},
    {27, 30, 7, 3, kArrow},  // the arrow's shaft
}};

// The arrow's head, last of all.
inline constexpr std::array<Point, 3> kArrowHead{{{33, 27.5f}, {38, 31.5f}, {33, 35.5f}}};

}  // namespace ferlo::icon
