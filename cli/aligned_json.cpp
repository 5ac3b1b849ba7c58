// The aligned comparison as one JSON document. The names are a contract for scripts:
// {"method": "aligned", "file1", "file2", "summary", "sections", "headers", "functions", "hunks",
//  "tables", "notCompared"}. A function: name, rawName, file1 / file2 (its start, or null),
// status, source, range1 / range2 ({start, end} or null), similarity, class, linesChanged.
// A hunk: kind, explanation, operands (its operand changes {what, from, to}, or null),
// function (where it lies), functionIndex, file1 / file2, source1 / source2 (where each
// side's first line came from, {file, line} from the PDB, or null), lines1 / lines2 and each
// line's kind beside them (lines1Kinds / lines2Kinds), context.

#include <map>

#include "cli/aligned_report.h"
#include "cli/json_text.h"
#include "engine/aligned/result/result_counts.h"

namespace ferlo::cli {
namespace {

using namespace ferlo::aligned;

// Writes the key unescaped, so it must be plain text with no quote or backslash, as the literals
// passed here are. The caller writes any comma before it.
void Key(std::string& out, const char* key) {
    out += '"';
    out += key;
    out += "\": ";
}

// An empty list becomes [], never null, so a script can loop over it without a check.
void StringList(std::string& out, const std::vector<std::string>& lines) {
    out += '[';
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) out += ", ";
        AppendJsonString(out, lines[k]);
    }
    out += ']';
}

// A text, null where it is empty (a table change's side the file lacks).
void OptionalText(std::string& out, const std::string& text) {
    // Emptiness is the only sign of a missing side here, so a text that is present but empty is
    // written as null too.
    if (text.empty()) {
        out += "null";
    } else {
        AppendJsonString(out, text);
    }
}

// "key": [the lines], "keyKinds": [each one's kind].
void LineList(std::string& out, const AlignedResult& result, const char* key, LineRange range) {
    Key(out, key);
    out += '[';
    for (std::uint32_t k = 0; k < range.count; ++k) {
        if (k > 0) out += ", ";
        AppendJsonString(out, result.lines[range.first + k]);
    }
    out += "], \"";
    out += key;
    out += "Kinds\": [";
    for (std::uint32_t k = 0; k < range.count; ++k) {
        if (k > 0) out += ", ";
        out += '"';
        out += LineKindName(result.lineKinds[range.first + k]);
        out += '"';
    }
    out += ']';
}

// {"start": VA, "end": VA}, or null where the file has no such function.
void Range(std::string& out, const std::optional<std::uint64_t>& va, std::uint64_t end) {
    // The start address alone decides: without it, end is ignored, whatever it holds.
    if (!va) {
        out += "null";
        return;
    }
    out += "{\"start\": " + std::to_string(*va) + ", \"end\": " + std::to_string(end) + "}";
}

// A share in [0, 1] to four places, rounded down: 1 only when nothing changed.
void Share(std::string& out, const ChangeScore& score) {
    // The share is handled as a whole number of ten-thousandths, so no floating-point formatting
    // or locale can affect the digits.
    constexpr std::uint32_t kScale = 10000;
    const std::uint32_t share = score.Similarity(kScale);
    if (share == kScale) {
        out += '1';
        return;
    }
    // Adding the scale keeps the leading zeros, and substr drops the extra 1. A share of 7 becomes
    // 10007, then "0007", giving 0.0007; 9050 becomes "9050", is trimmed to "905" and gives 0.905.
    // A share of 0 keeps one digit and gives 0.0. This needs a share below kScale, as a full one
    // has returned above.
    std::string digits = std::to_string(kScale + share).substr(1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    out += "0." + digits;
}

// [{"what": "call target", "from": ..., "to": ...}, ...], or null.
void Operands(std::string& out, const std::optional<std::vector<OperandChange>>& operands) {
    // Null and [] mean different things: null is a list that was not set, [] one that was set but
    // holds nothing.
    if (!operands) {
        out += "null";
        return;
    }
    out += '[';
    for (std::size_t k = 0; k < operands->size(); ++k) {
        const OperandChange& c = (*operands)[k];
        out += k == 0 ? "{" : ", {";
        Key(out, "what");
        AppendJsonString(out, OperandKindName(c.what));
        out += ", \"from\": ";
        AppendJsonString(out, c.from);
        out += ", \"to\": ";
        // Only this side can become null; an empty "from" is written as "".
        OptionalText(out, c.to);
        out += '}';
    }
    out += ']';
}

// Addresses are written in decimal, as JSON has no hexadecimal numbers: 0x401000 appears as
// 4198400.
void OptionalVa(std::string& out, const std::optional<std::uint64_t>& va) {
    out += va ? std::to_string(*va) : "null";
}

void HeaderValue(std::string& out, const HeaderChange& h, const std::string& value) {
    // A numeric value goes out without quotes or escaping, so its text must already be a valid
    // JSON number; a hexadecimal or empty text would break the whole document.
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

// {"file": ..., "line": N}, or null.
void Source(std::string& out, const std::optional<SourcePlace>& source) {
    if (!source) {
        out += "null";
        return;
    }
    out += "{\"file\": ";
    AppendJsonString(out, source->file);
    out += ", \"line\": " + std::to_string(source->line) + "}";
}

// Function, header and noise totals come from CountResult, while one pass over the sections
// gathers the added names, the removed names and the byte counts. Those three are collected apart
// because each is a separate value in the output.
void Summary(std::string& out, const AlignedResult& result) {
    const ResultCounts counts = CountResult(result);
    out += "{\"same\": ";
    out += result.Same() ? "true" : "false";
    out += ", \"functionsChanged\": " + std::to_string(counts.Functions(FunctionStatus::Changed));
    out += ", \"functionsAdded\": " + std::to_string(counts.Functions(FunctionStatus::Added));
    out += ", \"functionsRemoved\": " + std::to_string(counts.Functions(FunctionStatus::Removed));
    out += ", \"functionsMoved\": " + std::to_string(counts.Functions(FunctionStatus::Moved));
    std::vector<std::string> added, removed;
    // The object grows in its own string, so its length tells whether an entry came before: only
    // the opening brace means size 1 and no comma. A single differing .data section with 12
    // changed bytes gives {".data": 12}, and none gives {}.
    std::string bytes = "{";
    for (const SectionResult& s : result.sections) {
        if (s.status == SectionStatus::Added) added.push_back(s.name);
        if (s.status == SectionStatus::Removed) removed.push_back(s.name);
        // Code sections are left out here, as are added and removed ones; their byte counts still
        // appear in the "sections" array.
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
    out += ", \"headersChanged\": " + std::to_string(counts.headers);
    out += ", \"noiseChanged\": " + std::to_string(counts.noise);
    out += ", \"tablesChanged\": " + std::to_string(result.tables.size()) + "}";
}

}  // namespace

// Appends everything to one string in a fixed order, with the helpers above writing the nested
// values. Keys and punctuation are written by hand, so a new field must bring its own comma and
// quotes, and any free text must go through AppendJsonString.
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
        // The separator and line break come before each entry, not after it. That avoids a
        // trailing comma, which JSON forbids, and leaves an empty list as []. The later arrays
        // follow the same pattern.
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
        // The closing brace of the entry is part of this text, so a field added after "noise" has
        // to move it.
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
        // "file1" and "range1" both depend on va1, so they are null together; the same holds for
        // va2 and the second file.
        OptionalVa(out, f.va1);
        out += ", \"file2\": ";
        OptionalVa(out, f.va2);
        out += ", \"status\": \"";
        out += FunctionStatusName(f.status);
        out += "\",\n   \"source\": ";
        AppendJsonString(out, f.source);
        out += ", \"range1\": ";
        Range(out, f.va1, f.end1);
        out += ", \"range2\": ";
        Range(out, f.va2, f.end2);
        out += ",\n   \"similarity\": ";
        Share(out, f.score);
        out += ", \"class\": ";
        // The class is optional, and a function without one gets null instead of a name.
        if (f.score.change) {
            AppendJsonString(out, ChangeClassName(*f.score.change));
        } else {
            out += "null";
        }
        out += ", \"linesChanged\": " + std::to_string(f.score.linesChanged) + "}";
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
        out += ", \"operands\": ";
        Operands(out, h.operands);
        out += ", \"function\": ";
        AppendJsonString(out, h.where);
        out += ", \"functionIndex\": ";
        // Tests whether an index is present, not its value, so index 0 is written as 0 and not as
        // null.
        out += h.function ? std::to_string(*h.function) : "null";
        out += ",\n   \"file1\": ";
        Side(out, h.file1);
        out += ", \"file2\": ";
        Side(out, h.file2);
        out += ", \"source1\": ";
        Source(out, h.source1);
        out += ", \"source2\": ";
        Source(out, h.source2);
        out += ",\n   ";
        LineList(out, result, "lines1", h.lines1);
        out += ", ";
        LineList(out, result, "lines2", h.lines2);
        // The "context" key is left out when all four ranges are empty, so readers must treat it
        // as optional. If even one has lines, all four lists and their kinds are written, the
        // empty ones as [].
        if (!h.before1.empty() || !h.before2.empty() || !h.after1.empty() || !h.after2.empty()) {
            out += ",\n   \"context\": {";
            LineList(out, result, "before1", h.before1);
            out += ", ";
            LineList(out, result, "before2", h.before2);
            out += ", ";
            LineList(out, result, "after1", h.after1);
            out += ", ";
            LineList(out, result, "after2", h.after2);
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
        // The wording comes from the change itself; the two sides follow separately, so scripts
        // need not parse it.
        AppendJsonString(out, t.Text());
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
    // Closes the last array and the document, and ends the output with a line break.
    out += "]}\n";
    return out;
}

}  // namespace ferlo::cli
