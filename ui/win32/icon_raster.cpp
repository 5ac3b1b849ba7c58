/*
 * Draws the icon by testing its shapes at sample points and averaging the results into pixels,
 * then packs such pictures into the bytes of an .ico file. IcoFile calls IconImage per size, which
 * calls RasteriseIcon, which sums what Sample finds inside a pixel. Colours stay premultiplied
 * from FromArgb until ToArgb makes them straight again. No state is kept between calls, so the
 * same sizes give the same bytes.
 */
#include "ui/win32/icon_raster.h"

#include <algorithm>
#include <cmath>

#include "ui/core/icon_shape.h"

namespace ferlo::icon {

namespace {

// 8 x 8 samples a pixel, so an edge's coverage comes in steps of 1/64.
constexpr int kSamplesPerAxis = 8;

// Colour channels already multiplied by alpha, so that samples can be added and averaged as they
// are and a clear sample adds no colour.
struct Premultiplied {
    float a = 0, r = 0, g = 0, b = 0;
};

// 0x80FF0000 gives a = 128/255, about 0.502, and r the same; g and b are 0.
Premultiplied FromArgb(std::uint32_t argb) {
    const float a = static_cast<float>(argb >> 24) / 255.0f;
    const auto channel = [a, argb](int shift) {
        return static_cast<float>((argb >> shift) & 0xff) / 255.0f * a;
    };
    return {a, channel(16), channel(8), channel(0)};
}

// Source-over blending: an opaque top leaves keep at 0 and replaces what is under it, a clear top
// changes nothing.
void Over(Premultiplied& under, const Premultiplied& top) {
    const float keep = 1.0f - top.a;
    under = {top.a + under.a * keep, top.r + under.r * keep, top.g + under.g * keep,
             top.b + under.b * keep};
}

bool InRect(const Rect& rect, float x, float y) {
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

// Clamping leaves a point outside the corner squares where it is, so its distance is 0 and it
// counts as inside. The radius may be at most half of either side, or std::clamp gets its bounds
// the wrong way round.
bool InRoundedRect(const Rect& rect, float radius, float x, float y) {
    if (!InRect(rect, x, y)) return false;
    // Distance to the nearest corner circle's centre, where the point lies in a corner square.
    const float cx = std::clamp(x, rect.x + radius, rect.x + rect.width - radius);
    const float cy = std::clamp(y, rect.y + radius, rect.y + rect.height - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The sign tells on which side of the line from a to b the point lies; 0 is on the line.
float Cross(const Point& a, const Point& b, float x, float y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// Accepting both signs makes the order of the corners, clockwise or not, irrelevant. Points on an
// edge are inside.
bool InTriangle(const std::array<Point, 3>& corners, float x, float y) {
    const float d0 = Cross(corners[0], corners[1], x, y);
    const float d1 = Cross(corners[1], corners[2], x, y);
    const float d2 = Cross(corners[2], corners[0], x, y);
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

// The colour at one point of the 64 x 64 grid.
Premultiplied Sample(float x, float y) {
    // Painted back to front: tile, bars, arrow head.
    Premultiplied colour;
    if (InRoundedRect(kTile, kTileRadius, x, y)) Over(colour, FromArgb(kTile.argb));
    for (const Rect& bar : kBars) {
        if (InRect(bar, x, y)) Over(colour, FromArgb(bar.argb));
    }
    if (InTriangle(kArrowHead, x, y)) Over(colour, FromArgb(kArrow));
    return colour;
}

// Dividing by alpha undoes the premultiplying, hence the early return at 0. A half covered opaque
// red, a = r = 0.5, becomes 0x80FF0000.
std::uint32_t ToArgb(const Premultiplied& colour) {
    if (colour.a <= 0.0f) return 0;
    const auto byte = [](float value) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    return byte(colour.a) << 24 | byte(colour.r / colour.a) << 16 | byte(colour.g / colour.a) << 8 |
           byte(colour.b / colour.a);
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// One icon image: a BITMAPINFOHEADER of twice the height (colour rows, then the mask's), the
// colour rows bottom-up as BGRA, then the 1-bit mask rows (all clear: alpha decides).
std::string IconImage(int size) {
    const auto side = static_cast<std::uint32_t>(size);
    // Mask rows are padded to 32 bits: a side of 48 needs 2 DWORDs, 8 bytes.
    const std::uint32_t maskRowBytes = (side + 31) / 32 * 4;
    std::string image;
    PutLe(image, 40, 4);
    PutLe(image, side, 4);
    PutLe(image, 2 * side, 4);
    PutLe(image, 1, 2);   // planes
    PutLe(image, 32, 2);  // bits per pixel
    PutLe(image, 0, 4);   // no compression
    PutLe(image, side * side * 4 + maskRowBytes * side, 4);
    for (int unused = 0; unused < 4; ++unused) PutLe(image, 0, 4);
    const std::vector<std::uint32_t> pixels = RasteriseIcon(size);
    for (int row = size - 1; row >= 0; --row) {
        for (int column = 0; column < size; ++column) {
            PutLe(image, pixels[static_cast<std::size_t>(row * size + column)], 4);
        }
    }
    image.append(static_cast<std::size_t>(maskRowBytes * side), '\0');
    return image;
}

}  // namespace

std::vector<std::uint32_t> RasteriseIcon(int size) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) *
                                      static_cast<std::size_t>(size));
    const float step = kGrid / static_cast<float>(size * kSamplesPerAxis);
    const float share = 1.0f / (kSamplesPerAxis * kSamplesPerAxis);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            Premultiplied sum;
            for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
                for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
                    const Premultiplied one =
                        Sample((static_cast<float>(column * kSamplesPerAxis + sx) + 0.5f) * step,
                               (static_cast<float>(row * kSamplesPerAxis + sy) + 0.5f) * step);
                    sum = {sum.a + one.a * share, sum.r + one.r * share, sum.g + one.g * share,
                           sum.b + one.b * share};
                }
            }
            pixels[static_cast<std::size_t>(row * size + column)] = ToArgb(sum);
        }
    }
    return pixels;
}

std::string IcoFile(std::span<const int> sizes) {
    std::string directory;
    std::string images;
    PutLe(directory, 0, 2);  // reserved
    PutLe(directory, 1, 2);  // an icon, not a cursor
    PutLe(directory, static_cast<std::uint32_t>(sizes.size()), 2);
    // Offsets count from the start of the file, past 6 header bytes and 16 per entry: with two
    // sizes the first image is at 38.
    const auto firstImage = static_cast<std::uint32_t>(6 + 16 * sizes.size());
    for (const int size : sizes) {
        const std::string image = IconImage(size);
        const std::uint32_t side = size >= 256 ? 0 : static_cast<std::uint32_t>(size);  // 0: 256
        PutLe(directory, side, 1);
        PutLe(directory, side, 1);
        PutLe(directory, 0, 1);   // no palette
        PutLe(directory, 0, 1);   // reserved
        PutLe(directory, 1, 2);   // planes
        PutLe(directory, 32, 2);  // bits per pixel
        PutLe(directory, static_cast<std::uint32_t>(image.size()), 4);
        // Read before this image is appended, while images.size() is still where it will start.
        PutLe(directory, firstImage + static_cast<std::uint32_t>(images.size()), 4);
        images += image;
    }
    return directory + images;
}

}  // namespace ferlo::icon
