// ClassifyFile over the whole kind table: extension first, then the text test, then the
// MZ / PE headers with their 64- and 472-byte thresholds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/loaded_file.h"
#include "tests/support/pe_builder.h"

namespace ferlo {
namespace {

using Image = std::vector<std::uint8_t>;

// The length comes from the std::string, and a bare literal reaches it as a C string that ends at
// its first zero byte. "\xFF\xD8\xFF\xE1\x00" therefore arrives as four bytes. Rows that need
// embedded zeros pass an explicit length, as in std::string("PE\0\0", 4), or spell out an Image.
Image FromText(const std::string& text) {
    return Image(text.begin(), text.end());
}

// Takes `head` by value and grows that copy, so images shared between rows, such as `printable`,
// stay unchanged.
Image Concat(Image head, const Image& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Appends the one section after the caller's settings, so a row can pass in a builder that already
// has, say, Magic(0x107).
Image Pe(test::PeBuilder builder) {
    return builder.AddSection({.name = ".text", .bytes = test::Bytes(0x40, 0xCC)}).Build();
}

// "MZ" followed by zero bytes up to `size`: fails the text test at the first zero byte.
Image MzOnly(std::size_t size) {
    // `size` must be at least 2, since the subtraction is unsigned and would wrap. The e_lfanew
    // field at 0x3C to 0x3F is all zero once it fits. Size 64 is the first that holds it whole,
    // because 0x3C + 4 = 64.
    return Concat(FromText("MZ"), test::Bytes(size - 2, 0));
}

// Replaces the four bytes at 0x3C, so the image must have at least 64 bytes. The change is made to
// a copy, which lets several rows damage the same `pe32`.
Image WithLfanew(Image image, std::uint32_t lfanew) {
    test::PatchU32(image, 0x3C, lfanew);
    return image;
}

// One row of the table. `path` takes part in the result, because its extension is looked at before
// the bytes; `what` only labels a failure. Each row owns its bytes, so none depends on the locals
// of Cases().
struct Case {
    const char* what;
    const char* path;
    Image bytes;
    std::int32_t expected;
};

std::vector<Case> Cases() {
    const Image pe32 = Pe(test::PeBuilder::Pe32());
    const Image pe32Plus = Pe(test::PeBuilder::Pe32Plus());
    // Longer than the 256 bytes the text test looks at, so zeros appended after it lie out of its
    // reach.
    const Image printable(300, 'a');
    // Offsets behind the less obvious rows: the text test walks indexes 0 to 255 and does not test
    // the last one alone. A zero after 255 letters sits at index 255 and passes, while one after
    // 254 letters is tested and fails. In the final row the signature is at 600 and the file
    // header takes 20 bytes, so Magic is at 600 + 4 + 20 = 624 and the file ends at 626. The row
    // before it stops at 604, leaving no Magic to read, and falls back to KindMZ.
    return {
        // Nothing loaded.
        {"empty file", "a.exe", {}, KindUnknown},
        // PE images by their headers.
        {"PE32", "a.exe", pe32, KindPE32},
        {"PE32+", "a.exe", pe32Plus, KindPE32Plus},
        {"odd Magic counts as PE32", "a.exe", Pe(test::PeBuilder::Pe32().Magic(0x107)), KindPE32},
        {"upper-case extension", "A.EXE", pe32, KindPE32},
        {"no dot: the whole path is the extension", "/tmp/c", pe32, KindPE32},
        {"dot in a directory name", "/tmp/tools.old/file", pe32, KindPE32},
        {"image extension in a directory name", "/tmp/x.png/file", pe32, KindPE32},
        // The extension decides before the bytes.
        {"PE named .png", "a.png", pe32, KindUnknown},
        {"PE named .txt", "a.txt", pe32, KindText},
        {"PE named .ico", "a.ico", pe32, KindICO},
        {"PE named .tga", "a.tga", pe32, KindTGA},
        {"PE named .jpeg", "a.jpeg", pe32, KindUnknown},
        {"binary named .ini", "a.ini", test::Bytes(10, 0), KindText},
        {"binary named .htm", "a.htm", test::Bytes(10, 0), KindText},
        {"binary named .html", "a.html", test::Bytes(10, 0), KindText},
        {"binary named .cpp", "a.cpp", test::Bytes(10, 0), KindText},
        {"binary named .c", "a.c", test::Bytes(10, 0), KindText},
        {"binary named .H", "a.H", test::Bytes(10, 0), KindText},
        // Image magics.
        {"bmp", "a.bmp", FromText("BM\x01\x02"), KindBMP},
        {"png", "a.PNG", FromText("\x89PNG\r\n\x1A\n"), KindPNG},
        {"jpg E0", "a.jpg", FromText("\xFF\xD8\xFF\xE0"), KindJPEG},
        {"jpeg E1", "a.jpeg", FromText("\xFF\xD8\xFF\xE1\x00"), KindJPEG},
        {"jpg E2", "a.jpg", FromText("\xFF\xD8\xFF\xE2"), KindUnknown},
        {"gif", "a.gif", FromText("GIF89a"), KindGIF},
        {"psd", "a.psd", FromText("8BPS"), KindPSD},
        {"tif little-endian", "a.tif", Image{0x49, 0x49, 0x2A, 0x00, 1}, KindTIFF},
        {"tiff little-endian", "a.tiff", Image{0x49, 0x49, 0x2A, 0x00}, KindTIFF},
        {"tiff big-endian", "a.tiff", Image{0x4D, 0x4D, 0x00, 0x2A}, KindUnknown},
        {"wmf", "a.wmf", FromText("\xD7\xCD\xC6\x9A"), KindWMF},
        {"magic cut short", "a.png", FromText("\x89P"), KindUnknown},
        {"text named .gif", "a.gif", FromText("hello"), KindUnknown},
        // The text test over the first 256 bytes.
        {"one byte", "a.bin", Image{0x00}, KindText},
        {"UTF-16 byte-order mark", "a.bin", Concat(Image{0xFF, 0xFE}, test::Bytes(100, 0)),
         KindText},
        {"UTF-16 mark named .png", "a.png", Concat(Image{0xFF, 0xFE}, test::Bytes(100, 0)),
         KindUnknown},
        {"CR LF text", "a.log", FromText("line one\r\nline two\r\n"), KindText},
        {"LF-only text", "a.log", FromText("line one\nline two\n"), KindUnknown},
        {"tab", "a.log", FromText("a\tb"), KindUnknown},
        {"lone CR", "a.log", FromText("a\rb"), KindUnknown},
        {"0x7F", "a.log",
         FromText("a\x7F"
                  "b"),
         KindUnknown},
        {"0x80", "a.log",
         FromText("a\x80"
                  "b"),
         KindUnknown},
        {"0xFF FF", "a.log",
         FromText("a\xFF\xFF"
                  "b"),
         KindUnknown},
        {"double-byte characters", "a.log", FromText("\xC4\xE3\xBA\xC3 ok"), KindText},
        {"lead byte without trail byte", "a.log", FromText("\xC4 ok"), KindUnknown},
        {"last byte never tested alone", "a.log", FromText("abc\x01"), KindText},
        {"binary after 256 text bytes", "a.log", Concat(printable, test::Bytes(10, 0)), KindText},
        {"binary at byte 255 only", "a.log", Concat(Image(255, 'a'), Image{0x00, 0x00, 0x00}),
         KindText},
        {"binary at byte 254", "a.log", Concat(Image(254, 'a'), Image{0x00, 0x00, 0x00}),
         KindUnknown},
        {"short text starting with MZ", "a.dat", FromText("MZ is printable\r\n"), KindText},
        // MZ without PE, and the 64 / 472 byte thresholds.
        {"MZ, 40 bytes", "a.exe", MzOnly(40), KindUnknown},
        {"MZ, 63 bytes", "a.exe", MzOnly(63), KindUnknown},
        {"MZ, 64 bytes", "a.exe", MzOnly(64), KindMZ},
        {"MZ, 100 bytes", "a.exe", MzOnly(100), KindMZ},
        {"MZ, 471 bytes", "a.exe", MzOnly(471), KindMZ},
        {"MZ, 472 bytes, no PE signature", "a.exe", MzOnly(472), KindMZ},
        {"LF text starting with MZ", "a.exe", Concat(FromText("MZ\n"), Image(100, 'a')), KindMZ},
        {"not MZ", "a.exe", Concat(FromText("ZM"), test::Bytes(600, 0)), KindUnknown},
        {"PE cut below 472 bytes", "a.exe", Image(pe32.begin(), pe32.begin() + 471), KindMZ},
        {"e_lfanew past the end", "a.exe", WithLfanew(pe32, 0x7FFFFFF0), KindMZ},
        {"e_lfanew near 4 GiB", "a.exe", WithLfanew(pe32, 0xFFFFFFFE), KindMZ},
        {"signature in the last 4 bytes, Magic outside", "a.exe",
         WithLfanew(Concat(MzOnly(600), FromText(std::string("PE\0\0", 4))), 600), KindMZ},
        {"Magic in the last 2 bytes", "a.exe",
         WithLfanew(Concat(Concat(MzOnly(600), FromText(std::string("PE\0\0", 4))),
                           Concat(test::Bytes(20, 0), Image{0x0B, 0x02})),
                    600),
         KindPE32Plus},
    };
}

// EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the message gives
// the label and path to find the row by.
TEST(ClassifyFile, KindTable) {
    for (const Case& c : Cases()) {
        // The path is passed along with the bytes because the same image gives KindPE32 as "a.exe"
        // but KindText as "a.txt".
        const auto file = test::LoadBytes(c.bytes, c.path);
        EXPECT_EQ(ClassifyFile(*file), c.expected) << c.what << " (" << c.path << ")";
    }
}

// With any content, a .txt name alone gives KindText, as the table shows. Here the length is still
// zero, so this pins that the emptiness check comes before the extension.
TEST(ClassifyFile, ZeroLengthWithPathIsUnknown) {
    LoadedFile file;
    file.path = "a.txt";
    EXPECT_EQ(ClassifyFile(file), KindUnknown);
}

// The count, not the array size, sets which byte is last. An empty range is text because nothing
// in it can fail.
TEST(IsTextBuffer, CountLimitsTheWalk) {
    const std::uint8_t bytes[] = {'a', 'b', 0x00, 0x00};
    EXPECT_TRUE(IsTextBuffer(bytes, 0));
    EXPECT_TRUE(IsTextBuffer(bytes, 3));  // the zero at index 2 is the last byte: untested
    // With four bytes the zero at index 2 is no longer last, so it is tested and fails. The
    // one-byte {0x00} row of the table passes by the same rule.
    EXPECT_FALSE(IsTextBuffer(bytes, 4));
}

TEST(FileKindName, NamesEveryCode) {
    EXPECT_STREQ(FileKindName(KindPE32), "PE32");
    EXPECT_STREQ(FileKindName(KindPE32Plus), "PE32+");
    EXPECT_STREQ(FileKindName(KindPSD), "PSD");
    EXPECT_STREQ(FileKindName(KindUnknown), "Unknown");
    // Codes without a name, including a negative one, must still yield a readable string, so
    // callers can print a kind without checking its range first.
    EXPECT_STREQ(FileKindName(13), "Unknown");
    EXPECT_STREQ(FileKindName(INT32_MIN), "Unknown");
}

}  // namespace
}  // namespace ferlo
