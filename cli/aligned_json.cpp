// The aligned comparison as one JSON document. The names are a contract for scripts:
// {"method": "aligned", "file1", "file2", "summary", "sections", "headers", "functions", "hunks",
//  "tables", "notCompared"}.

#include <map>

#include "cli/aligned_report.h"
#include "cli/json_text.h"

namespace ferlo::cli {
namespace {

using namespace ferlo::aligned;

void Key(std::string& out, const char* key) {
    out += '"';
    out += key;
    out += "\": ";
}

void StringList(std::string& out, const std::vector<std::string>& lines) {
    out += '[';
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) out += ", ";
        AppendJsonString(out, lines[k]);
    }
    out += ']';
}

void LineList(std::string& out, const LineStore& lines, LineRange range) {
    out += '[';
    for (std::uint32_t k = 0; k < range.count; ++k) {
        if (k > 0) out += ", ";
        AppendJsonString(out, lines[range.first + k]);
    }
    out += ']';
}

void OptionalVa(std::string& out, const std::optional<std::uint64_t>& va) {
    out += va ? std::to_string(*va) : "null";
}

// A table change's side: null where the file holds nothing.
void OptionalText(std::string& out, const std::string& text) {
    if (text.empty()) {
        out += "null";
    } else {
        AppendJsonString(out, text);
    }
}

void HeaderValue(std::string& out, const HeaderChange& h, const std::string& value) {
    if (h.numeric) {
        out += value;
    } else {
        AppendJsonString(out, value);
    }
}

void Side(std::string& out, const HunkSide& side) {
    out += "{\"section\": ";
    AppendJsonString(out, side.section);
    out += ", \"start\": " + std::to_string(side.start) + ", \"end\": " + std::to_string(side.end) +
           "}";
}

void Summary(std::string& out, const AlignedResult& result) {
    std::size_t counts[4] = {};
    for (const FunctionChange& f : result.functions) ++counts[static_cast<std::size_t>(f.status)];
    out += "{\"same\": ";
    out += result.Same() ? "true" : "false";
    out += ", \"functionsChanged\": " + std::to_string(counts[0]);
    out += ", \"functionsAdded\": " + std::to_string(counts[1]);
    out += ", \"functionsRemoved\": " + std::to_string(counts[2]);
    out += ", \"functionsMoved\": " + std::to_string(counts[3]);
    std::vector<std::string> added, removed;
    std::string bytes = "{";
    for (const SectionResult& s : result.sections) {
        if (s.status == SectionStatus::Added) added.push_back(s.name);
        if (s.status == SectionStatus::Removed) removed.push_back(s.name);
        if (!s.code && s.status == SectionStatus::Differs) {
            if (bytes.size() > 1) bytes += ", ";
            AppendJsonString(bytes, s.name);
            bytes += ": " + std::to_string(s.bytesChanged);
        }
    }
    bytes += '}';
    out += ", \"bytesChanged\": " + bytes;
    out += ", \"sectionsAdded\": ";
    StringList(out, added);
    out += ", \"sectionsRemoved\": ";
    StringList(out, removed);
    std::size_t noise = 0;
    for (const HeaderChange& h : result.headers) noise += h.noise ? 1 : 0;
    out += ", \"headersChanged\": " + std::to_string(result.headers.size() - noise);
    out += ", \"noiseChanged\": " + std::to_string(noise);
    out += ", \"tablesChanged\": " + std::to_string(result.tables.size()) + "}";
}

}  // namespace

std::string AlignedJson(std::string_view path1, std::string_view path2,
                        const AlignedResult& result) {
    std::string out = "{\"method\": \"aligned\", \"file1\": ";
    AppendJsonString(out, path1);
    out += ", \"file2\": ";
    AppendJsonString(out, path2);
    out += ",\n \"summary\": ";
    Summary(out, result);
    out += ",\n \"sections\": [";
    for (std::size_t k = 0; k < result.sections.size(); ++k) {
        const SectionResult& s = result.sections[k];
        out += k == 0 ? "\n  {" : ",\n  {";
        Key(out, "name");
        AppendJsonString(out, s.name);
        out += ", \"status\": \"";
        out += SectionStatusName(s.status);
        out += "\", \"code\": ";
        out += s.code ? "true" : "false";
        out += ", \"bytesChanged\": " + std::to_string(s.bytesChanged);
        out += ", \"comparedBy\": ";
        AppendJsonString(out, s.comparedBy);
        out += ", \"noise\": ";
        out += s.noise ? "true}" : "false}";
    }
    out += "],\n \"headers\": [";
    for (std::size_t k = 0; k < result.headers.size(); ++k) {
        const HeaderChange& h = result.headers[k];
        out += k == 0 ? "\n  {" : ",\n  {";
        Key(out, "field");
        AppendJsonString(out, h.field);
        out += ", \"file1\": ";
        HeaderValue(out, h, h.value1);
        out += ", \"file2\": ";
        HeaderValue(out, h, h.value2);
        out += ", \"noise\": ";
        out += h.noise ? "true}" : "false}";
    }
    out += "],\n \"functions\": [";
    for (std::size_t k = 0; k < result.functions.size(); ++k) {
        const FunctionChange& f = result.functions[k];
        out += k == 0 ? "\n  {" : ",\n  {";
        Key(out, "name");
        AppendJsonString(out, f.name);
        out += ", ";
        Key(out, "rawName");
        AppendJsonString(out, f.rawName);
        out += ", \"file1\": ";
        OptionalVa(out, f.va1);
        out += ", \"file2\": ";
        OptionalVa(out, f.va2);
        out += ", \"status\": \"";
        out += FunctionStatusName(f.status);
        out += "\"}";
    }
    out += "],\n \"hunks\": [";
    for (std::size_t k = 0; k < result.hunks.size(); ++k) {
        const AlignedHunk& h = result.hunks[k];
        out += k == 0 ? "\n  {" : ",\n  {";
        out += "\"kind\": \"";
        out += HunkKindName(h.kind);
        out += "\", \"explanation\": ";
        if (h.explanation) {
            AppendJsonString(out, *h.explanation);
        } else {
            out += "null";
        }
        out += ", \"function\": ";
        AppendJsonString(out, h.where);
        out += ",\n   \"file1\": ";
        Side(out, h.file1);
        out += ", \"file2\": ";
        Side(out, h.file2);
        out += ",\n   \"lines1\": ";
        LineList(out, result.lines, h.lines1);
        out += ", \"lines2\": ";
        LineList(out, result.lines, h.lines2);
        if (!h.before1.empty() || !h.before2.empty() || !h.after1.empty() || !h.after2.empty()) {
            out += ",\n   \"context\": {\"before1\": ";
            LineList(out, result.lines, h.before1);
            out += ", \"before2\": ";
            LineList(out, result.lines, h.before2);
            out += ", \"after1\": ";
            LineList(out, result.lines, h.after1);
            out += ", \"after2\": ";
            LineList(out, result.lines, h.after2);
            out += '}';
        }
        out += '}';
    }
    out += "],\n \"tables\": [";
    for (std::size_t k = 0; k < result.tables.size(); ++k) {
        const TableChange& t = result.tables[k];
        out += k == 0 ? "\n  {" : ",\n  {";
        Key(out, "table");
        AppendJsonString(out, TableKindName(t.table));
        out += ", \"kind\": \"";
        out += TableChangeKindName(t.kind);
        out += "\", \"text\": ";
        AppendJsonString(out, t.text);
        out += ", \"file1\": ";
        OptionalText(out, t.side1);
        out += ", \"file2\": ";
        OptionalText(out, t.side2);
        out += '}';
    }
    out += "],\n \"notCompared\": [";
    for (std::size_t k = 0; k < result.notCompared.size(); ++k) {
        const NotCompared& n = result.notCompared[k];
        out += k == 0 ? "\n  {" : ",\n  {";
        Key(out, "part");
        AppendJsonString(out, n.part);
        out += ", \"reason\": ";
        AppendJsonString(out, n.reason);
        out += '}';
    }
    out += "]}\n";
    return out;
}

}  // namespace ferlo::cli
