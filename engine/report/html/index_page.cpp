/*
 * Builds the index of a folder comparison as one string and writes it to the stream in a single
 * call. The totals come first, then one table row per IndexRow in the order given. Paths, totals
 * and row fields pass through AppendText, so bytes from a file name cannot open a tag or end an
 * attribute.
 */
#include "engine/report/html/index_page.h"

#include <ostream>

#include "engine/report/html/html_page.h"
#include "engine/report/html/html_text.h"

namespace ferlo::html {

bool WriteIndexPage(std::ostream& out, const IndexHead& head, const std::vector<IndexRow>& rows) {
    std::string page;
    AppendPageStart(page, "Folder comparison");
    page += "<h1>Folder comparison</h1>\n<p class=\"paths\">DIR1: <code>";
    AppendText(page, head.dir1);
    page += "</code><br>DIR2: <code>";
    AppendText(page, head.dir2);
    page += "</code><br>Method: ";
    AppendText(page, head.method);
    page += "</p>\n<ul class=\"summary\">\n";
    for (const std::string& line : head.totals) {
        page += "<li>";
        AppendText(page, line);
        page += "</li>\n";
    }
    page +=
        "</ul>\n<table class=\"pairs\">\n<thead><tr><th>Path</th><th>Status</th>"
        "<th>Summary</th></tr></thead>\n<tbody>\n";
    for (const IndexRow& row : rows) {
        page += "<tr class=\"s-";
        // The key ends up in a class name, so a key "same" gives the row the class "s-same".
        AppendText(page, row.statusKey);
        page += "\"><td><code>";
        if (!row.href.empty()) {
            page += "<a href=\"";
            AppendText(page, row.href);
            page += "\">";
        }
        AppendText(page, row.relative);
        if (!row.href.empty()) page += "</a>";
        page += "</code></td><td class=\"st\">";
        AppendText(page, row.status);
        page += "</td><td>";
        AppendText(page, row.summary);
        page += "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    AppendPageEnd(page);
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    // Flushed before the check, so that a write error still held back by buffering counts as a
    // failure too.
    out.flush();
    return !out.fail();
}

}  // namespace ferlo::html
