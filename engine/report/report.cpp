#include "engine/report/report.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <vector>

#include "engine/foundation/replaced_file.h"
#include "engine/foundation/worker_threads.h"

namespace ferlo {

namespace {

constexpr std::size_t kColumnWidth = 50;
constexpr std::string_view kRule =
    "---------------------------------------------------------------------------------";
static_assert(kRule.size() == 81);

// Output is written in pieces of this many rows rather than built whole.
constexpr std::size_t kPieceRows = 4096;
constexpr std::size_t kPiecesPerBatch = 16;

// Written as a text file is: every LF inside a path (a POSIX path may hold one) becomes a
// line end too, not only the LF that closes each line. Listing lines hold none.
void AppendPathLine(std::string& text, std::string_view content, std::string_view lineEnd) {
    if (lineEnd != "\n") {
        for (std::size_t lf; (lf = content.find('\n')) != std::string_view::npos;) {
            text.append(content.substr(0, lf));
            text.append(lineEnd);
            content.remove_prefix(lf + 1);
        }
    }
    text.append(content);
    text.append(lineEnd);
}

void AppendLine(std::string& text, std::string_view content, std::string_view lineEnd) {
    text.append(content);
    text.append(lineEnd);
}

void AppendPair(std::string& text, std::string_view left, std::string_view right,
                std::string_view lineEnd) {
    text.append(left);  // as PadToWidth(left, kColumnWidth), without a copy per line
    if (left.size() < kColumnWidth) text.append(kColumnWidth - left.size(), ' ');
    text.push_back('\t');
    AppendLine(text, right, lineEnd);
}

void AppendHeader(std::string& text, std::string_view path1, std::string_view path2,
                  std::string_view lineEnd) {
    AppendPathLine(text, path1, lineEnd);
    AppendPathLine(text, path2, lineEnd);
    AppendLine(text, "", lineEnd);
    AppendLine(text, kRule, lineEnd);
    AppendPair(text, "File 1", "File 2", lineEnd);
    AppendLine(text, kRule, lineEnd);
}

}  // namespace

std::string PadToWidth(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

std::string FormatExport(std::string_view path1, std::string_view path2, LineList lines1,
                         LineList lines2, std::string_view lineEnd) {
    std::ostringstream out;
    WriteExport(out, path1, path2, lines1, lines2, lineEnd);
    return std::move(out).str();
}

bool WriteExport(std::ostream& out, std::string_view path1, std::string_view path2, LineList lines1,
                 LineList lines2, std::string_view lineEnd) {
    const std::size_t rows = lines1.size() < lines2.size() ? lines1.size() : lines2.size();
    std::string header;
    AppendHeader(header, path1, path2, lineEnd);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    // Result lines may be written again from their records, which takes longer than writing
    // them out: a batch of pieces is formatted on several threads, then written in order.
    ThreadBudget budget(DefaultThreadCount());
    std::vector<std::string> pieces(kPiecesPerBatch);
    for (std::size_t first = 0; first < rows; first += kPieceRows * kPiecesPerBatch) {
        const std::size_t count =
            std::min(kPiecesPerBatch, (rows - first + kPieceRows - 1) / kPieceRows);
        ParallelFor(&budget, count, [&](std::size_t index) {
            std::string& piece = pieces[index];
            piece.clear();
            std::string buffer1;
            std::string buffer2;
            const std::size_t from = first + index * kPieceRows;
            const std::size_t to = std::min(rows, from + kPieceRows);
            for (std::size_t k = from; k < to; ++k) {
                AppendPair(piece, lines1.Line(k, buffer1), lines2.Line(k, buffer2), lineEnd);
            }
        });
        for (std::size_t index = 0; index < count; ++index) {
            out.write(pieces[index].data(), static_cast<std::streamsize>(pieces[index].size()));
        }
    }
    out.flush();
    return !out.fail();
}

bool WriteExportFile(const std::filesystem::path& out, std::string_view path1,
                     std::string_view path2, LineList lines1, LineList lines2) {
    return ReplaceFileAtomically(out, [&](std::ostream& file) {
        return WriteExport(file, path1, path2, lines1, lines2, "\r\n");
    });
}

}  // namespace ferlo
