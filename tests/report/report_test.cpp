// The export text: paths, rules, the header, padded pairs and the line ends.

#include "engine/report/report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ferlo {
namespace {

// Pins the export layout at three levels: the padding of a single text, the complete text in
// memory, and the same text written to a stream or a file. The padding and layout tests compare
// with literals, while the later ones build on them: the stream test assembles its expectation
// with PadToWidth, and the file test takes FormatExport's text as its reference. A deliberate
// layout change therefore has to be made in the literals first.
const std::string kRule(81, '-');

TEST(PadToWidth, PadsShortTextAndLeavesLongTextAlone) {
    EXPECT_EQ(PadToWidth("", 3), "   ");
    EXPECT_EQ(PadToWidth("ab", 3), "ab ");
    EXPECT_EQ(PadToWidth("abc", 3), "abc");
    EXPECT_EQ(PadToWidth("abcd", 3), "abcd");
}

TEST(FormatExport, LaysOutPathsHeaderAndPairs) {
    const std::string longLine(55, 'x');
    const std::string text =
        FormatExport("/a/one.exe", "/b/two.exe", {"x", longLine}, {"00401000 nop", ""}, "\n");
    // "File 1" with 44 spaces and "x" with 49 both fill 50 columns before the tab. The
    // 55-character line overruns the column uncut, and its empty partner still leaves the tab in
    // place.
    const std::string expected = "/a/one.exe\n/b/two.exe\n\n" + kRule + "\n" + "File 1" +
                                 std::string(44, ' ') + "\tFile 2\n" + kRule + "\n" + "x" +
                                 std::string(49, ' ') + "\t00401000 nop\n" + longLine + "\t\n";
    EXPECT_EQ(text, expected);
}

TEST(FormatExport, EveryLineFeedBecomesTheGivenLineEnd) {
    // A path may hold a line feed of its own; written as text it becomes CR LF like the rest.
    const std::string text = FormatExport("dir\none.exe", "p2", {"a"}, {"b"}, "\r\n");
    // Twenty characters: 5 for "dir" with its line end, 9 for "one.exe", 4 for "p2" and 2 for the
    // blank line.
    EXPECT_EQ(text.substr(0, 20), "dir\r\none.exe\r\np2\r\n\r\n");
    EXPECT_EQ(text.substr(text.size() - 4), "\tb\r\n");
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\n') {
            ASSERT_EQ(text[k - 1], '\r') << "at " << k;
        }
    }
    EXPECT_EQ(FormatExport("dir\none.exe", "p2", {"a"}, {"b"}, "\n").substr(0, 16),
              "dir\none.exe\np2\n\n");
}

TEST(WriteExport, StreamsTheWholeLayoutInPieces) {
    std::vector<std::string> lines1;
    std::vector<std::string> lines2;
    std::string expected =
        "a\nb\n\n" + kRule + "\n" + PadToWidth("File 1", 50) + "\tFile 2\n" + kRule + "\n";
    for (int k = 0; k < 40000; ++k) {  // some 4 MB: several pieces
        lines1.push_back("00401000 mov eax, " + std::to_string(k));
        lines2.push_back(std::string(static_cast<std::size_t>(k % 70), 'x'));
        // Cycles the second side through lengths 0 to 69, so empty lines and lines beyond 50 both
        // occur; the second side is never padded.
        expected += PadToWidth(lines1.back(), 50) + "\t" + lines2.back() + "\n";
    }
    std::ostringstream out;
    ASSERT_TRUE(WriteExport(out, "a", "b", lines1, lines2, "\n"));
    EXPECT_EQ(out.str(), expected);
}

TEST(WriteExportFile, WritesTheCrLfLayoutWithUtf8PathsAndNoByteOrderMark) {
    const std::filesystem::path out =
        std::filesystem::path(::testing::TempDir()) / "ferlo_export_test.txt";
    // The literal is split because a hex escape takes in every hex digit that follows: "\xBCbe"
    // would read as one oversized escape.
    const std::string path1 =
        "C:\\Programme\\\xC3\xBC"
        "ber.exe";  // "über" in UTF-8
    ASSERT_TRUE(WriteExportFile(out, path1, "two.exe", {"a"}, {"b"}));
    // Binary mode keeps the CR LF pairs as they stand in the file. Comparing the whole content
    // also rules out a byte order mark in front.
    std::ifstream in(out, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(written, FormatExport(path1, "two.exe", {"a"}, {"b"}, "\r\n"));
    std::filesystem::remove(out);
}

TEST(WriteExportFile, ReportsAFileThatCannotBeCreated) {
    const std::filesystem::path out =
        std::filesystem::path(::testing::TempDir()) / "no_such_folder_ferlo" / "out.txt";
    EXPECT_FALSE(WriteExportFile(out, "a", "b", {"x"}, {"y"}));
}

}  // namespace
}  // namespace ferlo
