/*
 * Turns an aligned comparison into HTML report pages, one block of side-by-side rows per hunk.
 * SplitIntoPages decides how many hunks go on each page, and WriteAlignedPage writes a single page
 * from a PagePart that says where its hunks begin and how many there are. The markup itself comes
 * from PageWriter, which is driven in a fixed order: Begin, then for each hunk BeginBlock, its
 * rows and EndBlock, and End last. The row count used for splitting has to agree with the rows a
 * block writes.
 */
#include "engine/report/html/aligned_page.h"

#include <algorithm>

#include "engine/foundation/hex_text.h"
#include "engine/report/function_table.h"

namespace ferlo::html {

namespace {

using namespace ferlo::aligned;

constexpr unsigned kAddressDigits = 8;

std::string Hex(std::uint64_t va) {
    return ferlo::Hex(va, kAddressDigits);
}

std::string Range(const HunkSide& side) {
    return Hex(side.start) + "-" + Hex(side.end);
}

// ".rdata: 4 bytes changed", ".text: code differs", ".tls: added"
std::vector<std::string> SectionItems(const AlignedResult& result) {
    std::vector<std::string> items;
    for (const SectionResult& s : result.sections) {
        if (s.status != SectionStatus::Same) items.push_back(s.name + ": " + s.Summary());
    }
    return items;
}

// "export renamed: ferlo_add → ferlo_plus", "import added: KERNEL32.dll!Sleep"
std::vector<std::string> TableItems(const AlignedResult& result) {
    std::vector<std::string> items;
    for (const TableChange& t : result.tables) items.push_back(t.Text());
    return items;
}

// "Debug directory: build records (POGO, VC feature, repro), their bytes differ"
std::vector<std::string> NotComparedItems(const AlignedResult& result) {
    std::vector<std::string> items;
    for (const NotCompared& n : result.notCompared) items.push_back(n.part + ": " + n.reason);
    return items;
}

// "CheckSum: 00016707 -> 0000B3B2", the build-noise fields or the others.
std::vector<std::string> HeaderItems(const AlignedResult& result, bool noise) {
    std::vector<std::string> items;
    // Called once with each value of `noise`, this splits the header changes into two lists
    // without losing or repeating one.
    for (const HeaderChange& h : result.headers)
        if (h.noise == noise) items.push_back(h.Description());
    return items;
}

// How the n-th line pair of a hunk shows: its kind while both sides have a line, a deletion
// or insertion where one side has run out.
RowKind LineKind(HunkKind kind, bool left, bool right) {
    // Indexed by the number of the HunkKind, so the order has to follow that enum.
    constexpr RowKind kKinds[] = {RowKind::Changed, RowKind::Inserted, RowKind::Deleted,
                                  RowKind::Moved};
    // A Changed hunk with three left lines and one right line gives one Changed row, then two
    // Deleted ones. Moved rows keep their kind even where one side has run out.
    if (kind == HunkKind::Moved || (left && right)) return kKinds[static_cast<std::size_t>(kind)];
    return left ? RowKind::Deleted : RowKind::Inserted;
}

// Without a `kind` the rows are context. A side that has run out passes an empty text, so both
// columns stay level.
void Rows(PageWriter& page, const LineStore& lines, LineRange left, LineRange right,
          std::optional<HunkKind> kind) {
    const std::uint32_t rows = std::max(left.count, right.count);
    for (std::uint32_t k = 0; k < rows; ++k) {
        const bool hasLeft = k < left.count;
        const bool hasRight = k < right.count;
        page.Row(kind ? LineKind(*kind, hasLeft, hasRight) : RowKind::Context,
                 hasLeft ? lines[left.first + k] : std::string_view(),
                 hasRight ? lines[right.first + k] : std::string_view());
    }
}

// Counts the rows that the three Rows calls in Block write, each as long as its longer side. The
// first term is widened to size_t so that the sum is not made in 32 bits.
std::size_t Rows(const AlignedHunk& h) {
    return std::size_t{std::max(h.before1.count, h.before2.count)} +
           std::max(h.lines1.count, h.lines2.count) + std::max(h.after1.count, h.after2.count);
}

void Block(PageWriter& page, const LineStore& lines, const AlignedHunk& h) {
    const std::string title = std::string(HunkKindName(h.kind)) + " " + h.where + ": File 1 " +
                              Range(h.file1) + SourceNote(h.source1) + ", File 2 " +
                              Range(h.file2) + SourceNote(h.source2);
    page.BeginBlock(title, h.explanation, "File 1: " + h.file1.section,
                    "File 2: " + h.file2.section);
    Rows(page, lines, h.before1, h.before2, std::nullopt);
    Rows(page, lines, h.lines1, h.lines2, h.kind);
    Rows(page, lines, h.after1, h.after2, std::nullopt);
    page.EndBlock();
}

}  // namespace

// Fills pages greedily and never splits a hunk. With 10000 rows per page, hunks of 6000, 3000,
// 12000 and 10 rows give 2, 1, 1: the third exceeds the limit alone and gets its own page. A
// result without hunks gives one page of 0.
std::vector<std::size_t> SplitIntoPages(const AlignedResult& result, std::size_t rowsPerPage) {
    std::vector<std::size_t> pages{0};
    std::size_t rows = 0;
    for (const AlignedHunk& h : result.hunks) {
        const std::size_t hunkRows = Rows(h);
        // The test for a page that already holds a hunk keeps an oversized hunk from leaving an
        // empty page before it.
        if (pages.back() != 0 && rows + hunkRows > rowsPerPage) {
            pages.push_back(0);
            rows = 0;
        }
        ++pages.back();
        rows += hunkRows;
    }
    return pages;
}

bool WriteAlignedPage(std::ostream& out, PageHead head, const AlignedResult& result,
                      const PagePart& part) {
    if (part.index == 0)
        head.lists = {{"Functions", FunctionTable(result), true},
                      {"Sections", SectionItems(result), false},
                      {"Tables", TableItems(result), false},
                      {"Header fields", HeaderItems(result, false), false},
                      {"Build noise", HeaderItems(result, true), false},
                      {"Not compared", NotComparedItems(result), false}};
    PageWriter page(out);
    // The total over all pages is passed, not this page's share, since blocks are numbered through
    // the whole result.
    page.Begin(head, result.hunks.size(), part);
    // A single page takes every hunk whatever `part.blocks` says, as PageWriter::Begin does.
    const std::size_t end = part.count == 1 ? result.hunks.size() : part.blocksBefore + part.blocks;
    for (std::size_t k = part.blocksBefore; k < end; ++k)
        Block(page, result.lines, result.hunks[k]);
    return page.End();
}

}  // namespace ferlo::html
