/*
 * Lays two line lists side by side under their paths as one string, which WriteExportFile puts on
 * disk in a single write with CRLF line ends.
 */
#include "engine/report.h"

#include <algorithm>
#include <fstream>

namespace ferlo {

namespace {

constexpr std::size_t kColumnWidth = 50;
constexpr std::string_view kRule =
    "---------------------------------------------------------------------------------";
static_assert(kRule.size() == 81);

}  // namespace

std::string PadToWidth(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

std::string FormatExport(std::string_view path1, std::string_view path2,
                         const std::vector<std::string>& lines1,
                         const std::vector<std::string>& lines2, std::string_view lineEnd) {
    std::string text;
    const auto line = [&](std::string_view content) {
        text.append(content);
        text.append(lineEnd);
    };
    // A left text over 50 bytes is not cut: the tab still parts the columns, but no longer lines
    // up.
    const auto pairLine = [&](std::string_view left, std::string_view right) {
        text.append(left);  // as PadToWidth(left, kColumnWidth), without a copy per line
        if (left.size() < kColumnWidth) text.append(kColumnWidth - left.size(), ' ');
        text.push_back('\t');
        line(right);
    };
    // The head is estimated, the rows are counted exactly. With CRLF, the four rule lengths allow
    // 332 bytes beside the paths where 231 are needed, so the appends below do not reallocate.
    std::size_t size = path1.size() + path2.size() + 4 * (kRule.size() + lineEnd.size());
    for (std::size_t k = 0; k < lines1.size() && k < lines2.size(); ++k) {
        size += std::max(lines1[k].size(), kColumnWidth) + 1 + lines2[k].size() + lineEnd.size();
    }
    text.reserve(size);
    line(path1);
    line(path2);
    line("");
    line(kRule);
    pairLine("File 1", "File 2");
    line(kRule);
    for (std::size_t k = 0; k < lines1.size() && k < lines2.size(); ++k) {
        pairLine(lines1[k], lines2[k]);
    }
    return text;
}

bool WriteExportFile(const std::filesystem::path& out, std::string_view path1,
                     std::string_view path2, const std::vector<std::string>& lines1,
                     const std::vector<std::string>& lines2) {
    const std::string text = FormatExport(path1, path2, lines1, lines2, "\r\n");
    // Text mode on Windows would turn each CRLF into CR CR LF.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    // Buffered bytes may reach the file as late as close(), so the state is read after it.
    return !file.fail();
}

}  // namespace ferlo
