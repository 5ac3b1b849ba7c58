#pragma once
// The result of an aligned comparison: plain data that the command line and the window
// both render.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/line_store.h"

namespace ferlo::aligned {

enum class AlignedCode : std::int32_t {
    Ok = 0,
    NotImage = 1,     // a file is no PE32 / PE32+ image
    KindsDiffer = 2,  // one PE32, the other PE32+
    Cancelled = 3,
};

// "Ok", "File 1 is no PE image." ... as the command line prints them.
const char* AlignedMessage(AlignedCode code);

enum class HunkKind : std::uint8_t { Changed, Inserted, Deleted, Moved };
const char* HunkKindName(HunkKind kind);  // "changed", "inserted", "deleted", "moved"

struct HunkSide {
    std::string section;
    std::uint64_t start = 0;  // VA, image base included
    std::uint64_t end = 0;    // exclusive; equal to start for an empty side
};

// Lines [first, first + count) of the result's line store.
struct LineRange {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool empty() const { return count == 0; }
};

struct AlignedHunk {
    HunkKind kind = HunkKind::Changed;
    bool code = true;
    std::optional<std::string> explanation;
    std::string where;  // the enclosing function + offset, or section + offset
    HunkSide file1, file2;
    LineRange lines1, lines2;                    // the differing lines only
    LineRange before1, before2, after1, after2;  // context, when asked for
};

enum class FunctionStatus : std::uint8_t { Changed, Added, Removed, Moved };
const char* FunctionStatusName(FunctionStatus status);  // "changed", "added", ...

struct FunctionChange {
    std::string name;  // its name, or sub_ and its VA
    std::optional<std::uint64_t> va1, va2;
    FunctionStatus status = FunctionStatus::Changed;
};

enum class SectionStatus : std::uint8_t { Same, Differs, Added, Removed };
const char* SectionStatusName(SectionStatus status);  // "same", "differs", "added", "removed"

struct SectionResult {
    std::string name;
    SectionStatus status = SectionStatus::Same;
    bool code = false;
    std::uint64_t bytesChanged = 0;  // data sections: bytes in differing hunks (larger side)
    bool beyondSense = false;        // the alignment gave up: the section counts as differing whole
    // How its content was compared: "code", "bytes", "size" (no raw data), "exports",
    // "imports", "relocations", "exceptions", "eh_frame", or "not compared" (debug data,
    // whose differences change nothing the program does: `noise`).
    std::string comparedBy;
    bool noise = false;  // differs in nothing the program does; not counted against "same"

    // What the summary says of it: "added", "code differs", "4 bytes changed", "imports
    // differ", "differs beyond sense", "debug data differs, not compared (build noise)".
    std::string Summary() const;
};

// The tables the image model reads, compared entry by entry by what the entries refer to.
enum class TableKind : std::uint8_t {
    Exports,
    Imports,
    Relocations,
    Exceptions,
    EhFrame,
    Resources
};
const char* TableKindName(TableKind kind);  // "exports", "imports", ..., "eh_frame", "resources"

enum class TableChangeKind : std::uint8_t { Added, Removed, Changed };
const char* TableChangeKindName(TableChangeKind kind);  // "added", "removed", "changed"

// One difference in a table: "export renamed: f → g", "import added: KERNEL32.dll!Sleep",
// "relocation removed at main+5", "unwind handler of f: g → h".
struct TableChange {
    TableKind table = TableKind::Exports;
    TableChangeKind kind = TableChangeKind::Changed;
    std::string text;          // the whole line, printable
    std::string side1, side2;  // what each file holds there; empty where a file has nothing
};

// A part of the image whose bytes differ and that is not compared, and why (debug records,
// a signature): it changes nothing the program does, so it does not count against "same".
struct NotCompared {
    std::string part;    // "Debug directory", "Certificate"
    std::string reason;  // "build records (POGO, VC feature, repro)"
};

struct HeaderChange {
    std::string field;
    std::string value1, value2;  // numbers in decimal, texts as they are
    bool numeric = true;
    bool noise = false;  // differs between builds of one source

    // "field: old -> new" as the text, the window and the HTML show it: numbers in eight (or,
    // past 32 bits, sixteen) upper-case hexadecimal digits like every other number shown.
    std::string Description() const;
    // One file's value as Description shows it (`file` 1 or 2).
    std::string Shown(int file) const;
};

struct AlignedResult {
    AlignedCode code = AlignedCode::Ok;
    std::vector<SectionResult> sections;
    std::vector<HeaderChange> headers;
    std::vector<FunctionChange> functions;
    std::vector<AlignedHunk> hunks;
    LineStore lines;  // every hunk's lines, in the ranges the hunks name
    std::vector<TableChange> tables;
    std::vector<NotCompared> notCompared;

    // No difference apart from build noise.
    bool Same() const;
};

}  // namespace ferlo::aligned
