#pragma once
// One self-contained report page, written piece by piece: the head with its inline style,
// the summary, numbered blocks of side-by-side rows, and a small inline script for the
// next / previous difference keys. Every block also links to its neighbours, so the page
// reads the same with scripts off. Nothing is fetched: the page forbids it itself.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo::html {

// How a row of a difference shows, as the window colours its lines.
enum class RowKind : std::uint8_t {
    Context,   // equal on both sides
    Changed,   // a line on each side, differing
    Deleted,   // a line of File 1 only
    Inserted,  // a line of File 2 only
    Moved,     // equal, found elsewhere in the other file
};

// A titled list under the summary, such as the sections that changed; or, `table`, rows of
// columns evened out (the ranked table of functions), shown as they are in monospace.
struct SummaryList {
    std::string title;               // ours
    std::vector<std::string> items;  // raw bytes
    bool table = false;
};

struct PageHead {
    std::string_view title;            // raw bytes, escaped when written
    std::string_view path1;            // raw bytes
    std::string_view path2;            // raw bytes
    std::string_view method;           // "Normal", "Hard", "Aligned"
    std::vector<std::string> summary;  // raw lines
    std::string_view backHref;         // a link of ours back to an index; empty for none
    std::vector<SummaryList> lists;    // shown after the summary, empty ones left out
};

// Where a page stands when one result is split over several pages (a browser opens a page
// of some ten thousand rows at once, not one of hundreds of thousands): its part, the blocks
// on the pages before it, and the pages next to it.
struct PagePart {
    std::size_t index = 0;  // from 0
    std::size_t count = 1;
    std::size_t blocksBefore = 0;
    std::size_t blocks = 0;  // on this page; all of them when the result is one page
    std::string previous;    // links of ours to the neighbouring pages; empty for none
    std::string next;
};

class PageWriter {
  public:
    explicit PageWriter(std::ostream& out) : out_(out) {}

    // `blocks`: how many blocks the result has, for "Difference k of n"; `part`: the blocks of
    // this page among them, with the links that lead on past its first and last block.
    void Begin(const PageHead& head, std::size_t blocks, PagePart part = {});
    // `title`, `explanation` and the column headings are raw bytes.
    void BeginBlock(std::string_view title, std::optional<std::string_view> explanation,
                    std::string_view heading1 = "File 1", std::string_view heading2 = "File 2");
    // An empty side of a Deleted or Inserted row shows as a filler.
    void Row(RowKind kind, std::string_view left, std::string_view right);
    void EndBlock();
    // False when the stream failed anywhere.
    bool End();

  private:
    void Flush(bool always);

    std::ostream& out_;
    std::string chunk_;
    std::size_t block_ = 0;
    std::size_t blocks_ = 0;
    PagePart part_;
};

// The start of a page (doctype, head with the style, opening body) and its end.
void AppendPageStart(std::string& out, std::string_view title);
void AppendPageEnd(std::string& out);

}  // namespace ferlo::html
