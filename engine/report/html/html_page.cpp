/*
 * Writes a self-contained HTML report page, with its style and script inline, to a stream.
 * PageWriter gathers the markup in a string and hands it on in large chunks, so a long page is
 * never held whole. Calls must come in page order: Begin, then BeginBlock, Row and EndBlock for
 * each block, then End, which alone reports whether writing worked. Block numbers run through all
 * pages of a report, and the same numbers form the anchors by which blocks link to each other,
 * across pages too.
 */
#include "engine/report/html/html_page.h"

#include <array>
#include <ostream>

#include "engine/report/html/html_text.h"

namespace ferlo::html {

namespace {

// 1 MiB: large enough to make stream writes rare, small enough to bound the memory.
constexpr std::size_t kChunk = 1 << 20;

// The class names are shared with kRowClasses, AppendCell and the markup below, so a rename has to
// be made in both. content-visibility lets the browser skip laying out blocks that are off screen,
// which matters with thousands of rows.
constexpr std::string_view kStyle = R"(
body{font:14px/1.4 system-ui,sans-serif;margin:1em 2em;color:#1d1d1f;background:#fff}
h1{font-size:1.4em;margin:.2em 0}h2{font-size:1.05em;margin:0}
code,pre,td.l,td.r{font-family:ui-monospace,"DejaVu Sans Mono",monospace;font-size:13px}
.paths{margin:.3em 0}.summary{margin:.3em 0 1em;padding-left:1.2em}
section.block{margin:1.2em 0;border:1px solid #c8ccd0}
section.block{content-visibility:auto;contain-intrinsic-size:auto 12em}
section.block>header{display:flex;gap:1em;align-items:baseline;background:#eef1f4;padding:.3em .6em}
section.block>header nav{margin-left:auto}.why{margin:.2em .6em;font-style:italic}
table{border-collapse:collapse;width:100%}
table.diff{table-layout:fixed}table.diff col{width:50%}
table.diff th{background:#f6f7f8;text-align:left;padding:.1em .6em}
td.l,td.r{white-space:pre;overflow:hidden;text-overflow:ellipsis;padding:0 .6em;vertical-align:top}
td.l{border-right:1px solid #c8ccd0}
tr.chg td{background:#fff1c2}tr.del td.l{background:#ffd9d6}tr.ins td.r{background:#d3f5d3}
tr.mov td{background:#dbe7ff}td.none{background:#eceef0!important}
table.pairs td,table.pairs th{border-bottom:1px solid #e2e4e6;padding:.15em .6em;text-align:left}
tr.s-differs td.st,tr.s-only1 td.st,tr.s-only2 td.st,tr.s-not-comparable td.st{color:#a33}
tr.s-unreadable td.st{color:#a33;font-weight:bold}tr.s-noise td.st,tr.s-identical td.st{color:#2a6}
)";

// Keys n and p go to the next and previous block; the links do the same without it.
constexpr std::string_view kScript = R"(
(function () {
  var blocks = document.querySelectorAll("section.block");
  var at = -1;
  document.addEventListener("keydown", function (event) {
    if (blocks.length === 0 || (event.key !== "n" && event.key !== "p")) return;
    at = event.key === "n" ? Math.min(at + 1, blocks.length - 1) : Math.max(at - 1, 0);
    blocks[at].scrollIntoView();
  });
  document.body.setAttribute("data-navigation", "keys");
})();
)";

// Indexed by the number of the RowKind, so the order has to follow that enum.
constexpr std::array<const char*, 5> kRowClasses{"ctx", "chg", "del", "ins", "mov"};

// `side` is "l" or "r", the class the style colours by; a filler gets "none" as well, which greys
// the cell.
void AppendCell(std::string& out, const char* side, bool filler, std::string_view text) {
    out += "<td class=\"";
    out += side;
    out += filler ? " none\">" : "\">";
    AppendText(out, text);
    out += "</td>";
}

// `page`: empty for a block of this page.
void AppendBlockLink(std::string& out, std::string_view page, std::size_t block,
                     const char* label) {
    // Block 12 gives "#d12" on this page, or the other page's name followed by "#d12"; the anchor
    // is the id that BeginBlock writes.
    out += "<a href=\"";
    AppendText(out, page);
    out += "#d" + std::to_string(block) + "\">" + label + "</a>";
}

}  // namespace

void AppendPageStart(std::string& out, std::string_view title) {
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // The policy lets the page load nothing from outside and allows inline style and script. An
    // image or a linked style sheet added later would be refused until the policy names it.
    out +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width\">\n<title>";
    AppendText(out, title);
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n";
}

// The script has to stand after the blocks, because it collects them once, as soon as it runs.
void AppendPageEnd(std::string& out) {
    out += "<script>";
    out += kScript;
    out += "</script>\n</body>\n</html>\n";
}

void PageWriter::Begin(const PageHead& head, std::size_t blocks, PagePart part) {
    blocks_ = blocks;
    // A lone page holds all blocks, so its caller need not fill in the count; BeginBlock relies on
    // it to find the last block.
    if (part.count == 1) part.blocks = blocks;
    // `part` is moved from here on, so the code below reads `part_`.
    part_ = std::move(part);
    // Numbering goes on from the earlier pages: after 40 blocks there, the first block here
    // becomes 41.
    block_ = part_.blocksBefore;
    AppendPageStart(chunk_, head.title);
    if (!head.backHref.empty()) {
        chunk_ += "<p><a href=\"";
        AppendText(chunk_, head.backHref);
        chunk_ += "\">All pairs</a></p>\n";
    }
    chunk_ += "<h1>";
    AppendText(chunk_, head.title);
    chunk_ += "</h1>\n<p class=\"paths\">File 1: <code>";
    AppendText(chunk_, head.path1);
    chunk_ += "</code><br>File 2: <code>";
    AppendText(chunk_, head.path2);
    chunk_ += "</code><br>Method: ";
    AppendText(chunk_, head.method);
    chunk_ += "</p>\n";
    // With 40 blocks before and 25 here, the second page reads "differences 41 to 65".
    if (part_.count > 1) {
        chunk_ += "<p>Page " + std::to_string(part_.index + 1) + " of " +
                  std::to_string(part_.count) + ": differences " +
                  std::to_string(part_.blocksBefore + 1) + " to " +
                  std::to_string(part_.blocksBefore + part_.blocks);
        const auto link = [this](const std::string& href, const char* label) {
            // The first page has no previous and the last no next; an empty name leaves the link
            // out.
            if (href.empty()) return;
            chunk_ += " <a href=\"";
            AppendText(chunk_, href);
            chunk_ += "\">";
            chunk_ += label;
            chunk_ += "</a>";
        };
        link(part_.previous, "previous page");
        link(part_.next, "next page");
        chunk_ += "</p>\n";
    }
    chunk_ += "<ul class=\"summary\">\n";
    for (const std::string& line : head.summary) {
        chunk_ += "<li>";
        AppendText(chunk_, line);
        chunk_ += "</li>\n";
    }
    chunk_ += "</ul>\n";
    bool listed = false;
    for (const SummaryList& list : head.lists) {
        if (list.items.empty()) continue;
        listed = true;
        chunk_ += "<h2>";
        AppendText(chunk_, list.title);
        chunk_ += "</h2>\n";
        // The rows of a table are already evened out with spaces, which <pre> keeps and a list
        // item would collapse.
        if (list.table) {
            chunk_ += "<pre class=\"summary\">";
            for (const std::string& item : list.items) {
                AppendText(chunk_, item);
                chunk_ += '\n';
            }
            chunk_ += "</pre>\n";
            continue;
        }
        chunk_ += "<ul class=\"summary\">\n";
        for (const std::string& item : list.items) {
            chunk_ += "<li>";
            AppendText(chunk_, item);
            chunk_ += "</li>\n";
        }
        chunk_ += "</ul>\n";
    }
    // `blocks` counts the whole result, so a later page, which has no lists, does not claim this.
    // Changes shown in a list alone, such as a header field, also prevent it.
    if (blocks == 0 && !listed) chunk_ += "<p>No difference found.</p>\n";
}

// Leaves the section and its table body open for Row; EndBlock closes them.
void PageWriter::BeginBlock(std::string_view title, std::optional<std::string_view> explanation,
                            std::string_view heading1, std::string_view heading2) {
    ++block_;
    chunk_ += "<section class=\"block\" id=\"d" + std::to_string(block_) + "\">\n<header><h2>";
    chunk_ += "Difference " + std::to_string(block_) + " of " + std::to_string(blocks_);
    chunk_ += "</h2><span>";
    AppendText(chunk_, title);
    chunk_ += "</span><nav>";
    // On a page with blocks 41 to 65, the previous link of 41 leads to #d40 on the page before,
    // and the next link of 65 to #d66 on the page after. Links in between stay on this page.
    const bool first = block_ == part_.blocksBefore + 1;
    const bool last = block_ == part_.blocksBefore + part_.blocks;
    if (block_ > 1) AppendBlockLink(chunk_, first ? part_.previous : "", block_ - 1, "previous");
    if (block_ > 1 && block_ < blocks_) chunk_ += " ";
    if (block_ < blocks_) AppendBlockLink(chunk_, last ? part_.next : "", block_ + 1, "next");
    chunk_ += "</nav></header>\n";
    if (explanation) {
        chunk_ += "<p class=\"why\">";
        AppendText(chunk_, *explanation);
        chunk_ += "</p>\n";
    }
    chunk_ += "<table class=\"diff\"><colgroup><col><col></colgroup>\n<thead><tr><th>";
    AppendText(chunk_, heading1);
    chunk_ += "</th><th>";
    AppendText(chunk_, heading2);
    chunk_ += "</th></tr></thead>\n<tbody>\n";
}

void PageWriter::Row(RowKind kind, std::string_view left, std::string_view right) {
    chunk_ += "<tr class=\"";
    chunk_ += kRowClasses[static_cast<std::size_t>(kind)];
    chunk_ += "\">";
    // Fillers depend on the kind, not on the text: an empty line in a Changed row shows as a plain
    // empty cell.
    AppendCell(chunk_, "l", kind == RowKind::Inserted, left);
    AppendCell(chunk_, "r", kind == RowKind::Deleted, right);
    chunk_ += "</tr>\n";
    // Checking after each row keeps the buffer near one chunk, however long a block is.
    Flush(false);
}

void PageWriter::EndBlock() {
    chunk_ += "</tbody></table>\n</section>\n";
}

bool PageWriter::End() {
    AppendPageEnd(chunk_);
    Flush(true);
    out_.flush();
    // A failed write earlier on leaves its mark in the stream's state, so one check here covers
    // the whole page.
    return !out_.fail();
}

// `always` forces out the rest at the end of the page; otherwise less than a full chunk stays in
// the buffer.
void PageWriter::Flush(bool always) {
    if (!always && chunk_.size() < kChunk) return;
    out_.write(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
    chunk_.clear();
}

}  // namespace ferlo::html
