// The aligned comparison as text:
//
//   FILE1
//   FILE2
//
//   Summary: 1 function changed, 0 added, 0 removed, 0 moved
//   status   lines  similarity  class  File 1    size 1  File 2    size 2  name
//   changed      1        93 %  logic  00401560      54  00401560      73  main
//   .rdata: 4 bytes changed
//   header AddressOfEntryPoint: 4960 -> 4976
//   ----------------------------------------------------------------------------------
//   File 1                                            <TAB>File 2
//   ----------------------------------------------------------------------------------
//   inserted main+1Eh: File 1 0040157E-0040157E, File 2 0040157E-00401591 (main.c:12)
//                                                     <TAB>0040157E mov eax, dword ptr [ebp+08h]
//
// Context lines, when asked for, stand before and after a hunk's lines, indented by two.

#include "engine/report/aligned_text.h"

#include <algorithm>
#include <span>
#include <vector>

#include "engine/aligned/parallel.h"
#include "engine/aligned/result/result_counts.h"
#include "engine/foundation/hex_text.h"
#include "engine/report/function_table.h"

namespace ferlo::aligned {
namespace {

constexpr std::size_t kColumnWidth = 50;
constexpr std::string_view kRule =
    "---------------------------------------------------------------------------------";
constexpr std::string_view kFiller = " ";
constexpr std::size_t kHeaderGuess = 16;  // bytes of a row beside its lines, over a column
// The hunks' text is written in up to this many pieces at once, of at least so many hunks.
constexpr std::size_t kTextPieces = 16;
constexpr std::size_t kHunksPerPiece = 256;

std::string Hex(std::uint64_t va) {
    return ferlo::Hex(va, 8);
}

class TextOut {
  public:
    explicit TextOut(std::string_view lineEnd) : end_(lineEnd) {}
    void Line(std::string_view text) {
        out_ += text;
        out_ += end_;
    }
    void Pair(std::string_view left, std::string_view right) {
        out_ += left;
        if (left.size() < kColumnWidth) out_.append(kColumnWidth - left.size(), ' ');
        out_ += '\t';
        Line(right);
    }
    // The two ranges side by side, the shorter one evened out with fillers.
    void Sides(const LineStore& lines, LineRange left, LineRange right, std::string_view indent) {
        const std::uint32_t rows = std::max(left.count, right.count);
        for (std::uint32_t k = 0; k < rows; ++k)
            Pair(k < left.count ? Indented(indent, lines[left.first + k], left_) : kFiller,
                 k < right.count ? Indented(indent, lines[right.first + k], right_) : kFiller);
    }
    void Reserve(std::size_t bytes) { out_.reserve(bytes); }
    std::string Take() { return std::move(out_); }

  private:
    // `line` behind `indent`, in `buffer` when there is an indent.
    static std::string_view Indented(std::string_view indent, std::string_view line,
                                     std::string& buffer) {
        if (indent.empty()) return line;
        buffer.assign(indent).append(line);
        return buffer;
    }

    std::string_view end_;
    std::string out_;
    std::string left_, right_;  // indented lines, kept to spare an allocation per line
};

std::string Counted(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what;
}

void Summary(TextOut& out, const AlignedResult& result) {
    const ResultCounts counts = CountResult(result);
    const std::size_t changed = counts.Functions(FunctionStatus::Changed);
    out.Line(
        "Summary: " + Counted(changed, changed == 1 ? "function changed" : "functions changed") +
        ", " + Counted(counts.Functions(FunctionStatus::Added), "added") + ", " +
        Counted(counts.Functions(FunctionStatus::Removed), "removed") + ", " +
        Counted(counts.Functions(FunctionStatus::Moved), "moved") +
        (result.Same() ? " (same)" : ""));
    for (const std::string& row : FunctionTable(result)) out.Line(row);
    for (const SectionResult& s : result.sections) {
        if (s.status == SectionStatus::Same) continue;
        out.Line(s.name + ": " + s.Summary());
    }
    for (const TableChange& t : result.tables) out.Line(t.Text());
    for (const HeaderChange& h : result.headers)
        out.Line("header " + h.Description() + (h.noise ? " (build noise)" : ""));
    for (const NotCompared& n : result.notCompared)
        out.Line("not compared: " + n.part + ", " + n.reason);
}

// A hunk's header line and its two sides.
void Hunk(TextOut& out, const AlignedHunk& h, const LineStore& lines) {
    std::string header = std::string(HunkKindName(h.kind)) + " " + h.where + ": File 1 " +
                         Hex(h.file1.start) + "-" + Hex(h.file1.end) + SourceNote(h.source1) +
                         ", File 2 " + Hex(h.file2.start) + "-" + Hex(h.file2.end) +
                         SourceNote(h.source2);
    if (h.explanation) header += ": " + *h.explanation;
    out.Line(header);
    out.Sides(lines, h.before1, h.before2, "  ");
    out.Sides(lines, h.lines1, h.lines2, "");
    out.Sides(lines, h.after1, h.after2, "  ");
}

// The text of hunks [begin, end): room for it at once, so that it grows by no copies of itself.
std::string Hunks(std::span<const AlignedHunk> hunks, const LineStore& lines,
                  std::string_view lineEnd) {
    std::size_t rows = 0, text = 0;
    for (const AlignedHunk& h : hunks) {
        rows += 1 + std::max(h.before1.count, h.before2.count) +
                std::max(h.lines1.count, h.lines2.count) + std::max(h.after1.count, h.after2.count);
        for (const LineRange& r : {h.before1, h.before2, h.lines1, h.lines2, h.after1, h.after2})
            for (std::uint32_t k = 0; k < r.count; ++k) text += lines[r.first + k].size();
    }
    TextOut out(lineEnd);
    out.Reserve(text + rows * (kColumnWidth + kHeaderGuess + lineEnd.size()));
    for (const AlignedHunk& h : hunks) Hunk(out, h, lines);
    return out.Take();
}

}  // namespace

std::vector<std::string> AlignedTextPieces(std::string_view path1, std::string_view path2,
                                           const AlignedResult& result, std::string_view lineEnd) {
    TextOut out(lineEnd);
    out.Line(path1);
    out.Line(path2);
    out.Line("");
    Summary(out, result);
    if (!result.hunks.empty()) {
        out.Line(kRule);
        out.Pair("File 1", "File 2");
        out.Line(kRule);
    }
    // Then the hunks in pieces at once.
    const std::span<const AlignedHunk> hunks = result.hunks;
    const std::size_t pieces =
        hunks.empty() ? 0 : std::min(kTextPieces, hunks.size() / kHunksPerPiece + 1);
    std::vector<std::string> texts(1 + pieces);
    texts[0] = out.Take();
    OnThreads(pieces, [&](std::size_t p) {
        const std::size_t first = hunks.size() * p / pieces;
        const std::size_t last = hunks.size() * (p + 1) / pieces;
        texts[1 + p] = Hunks(hunks.subspan(first, last - first), result.lines, lineEnd);
    });
    return texts;
}

std::string AlignedText(std::string_view path1, std::string_view path2, const AlignedResult& result,
                        std::string_view lineEnd) {
    std::vector<std::string> pieces = AlignedTextPieces(path1, path2, result, lineEnd);
    std::size_t size = 0;
    for (const std::string& piece : pieces) size += piece.size();
    std::string text = std::move(pieces[0]);
    text.reserve(size);
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        text += pieces[k];
        std::string().swap(pieces[k]);
    }
    return text;
}

}  // namespace ferlo::aligned
