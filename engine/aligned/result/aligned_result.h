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
    MachineNotDecoded = 4,  // an image of a processor the mode does not decode
    OutOfMemory = 5,        // an allocation failed: the result would be larger than the memory
};

// "Ok", "File 1 is no PE image." ... as the command line prints them.
const char* AlignedMessage(AlignedCode code);

enum class HunkKind : std::uint8_t { Changed, Inserted, Deleted, Moved };
const char* HunkKindName(HunkKind kind);  // "changed", "inserted", "deleted", "moved"

// The source file and line some code came from, as the image's PDB gives them.
struct SourcePlace {
    std::string file;
    std::uint32_t line = 0;
    std::string Text() const;  // "file:line"
};
// " (file:line)" for a source that is known, else nothing: what follows a side's range.
std::string SourceNote(const std::optional<SourcePlace>& source);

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

// The kinds of operand in which code lines side by side can differ, as explanations name
// them ("call target helper_a → helper_b").
enum class OperandKind : std::uint8_t {
    CallTarget,         // a call goes elsewhere
    JumpTarget,         // a jump goes elsewhere
    TailCall,           // a jump to the start of a function goes to another one
    Reads,              // a memory operand refers to another place
    Writes,             // the same, where the instruction stores
    Address,            // an immediate or lea address
    Pointer,            // a relocated word in code
    Import,             // another import
    Constant,           // a number that is no address
    StackOffset,        // a displacement from the stack or frame pointer
    FieldOffset,        // a displacement from any other register
    Register,           // another register
    RelocationRemoved,  // the same number, an address in File 1 only
    RelocationAdded,    // the same number, an address in File 2 only
    VectorLength,       // the same vector instruction over xmm, ymm or zmm
    String,             // IL: another string literal
};
const char* OperandKindName(OperandKind kind);  // "call target", "jump target", "reads", ...

// One operand in which code lines side by side differ: what each side holds there, places by
// their names. `to` is empty for a relocation added or removed.
struct OperandChange {
    OperandKind what = OperandKind::Constant;
    std::string from, to;
    // Addresses whose names cannot tell them apart: `from` and `to` are the numbers.
    bool unnamed = false;
    bool operator==(const OperandChange&) const = default;
};

// How a changed function differs, from the most to the least telling; a function whose
// hunks fall in several classes takes the first of them.
enum class ChangeClass : std::uint8_t {
    Logic,                // instructions or control flow differ (or lines are added, removed)
    Constants,            // numbers that are no addresses
    Calls,                // call targets, tail calls, imports
    Data,                 // the places the code reads, writes or takes the address of
    RegistersAndOffsets,  // the same instruction shapes, other registers or displacements
};
// "logic", "constants", "calls", "data only", "registers and offsets only"
const char* ChangeClassName(ChangeClass change);

// What a listing line shows: an instruction (vector instructions shown by their bytes too),
// bytes in code that are no instruction, or data (a relocated word in code, a data
// section's row of bytes).
enum class LineKind : std::uint8_t { Instruction, Bytes, Data };
const char* LineKindName(LineKind kind);  // "instruction", "bytes", "data"

struct AlignedHunk {
    HunkKind kind = HunkKind::Changed;
    bool code = true;
    std::optional<std::string> explanation;
    // A code hunk whose sides differ in operands only: each distinct change, in order.
    std::optional<std::vector<OperandChange>> operands;
    ChangeClass change = ChangeClass::Logic;  // what a code hunk's lines differ in
    std::optional<std::uint32_t> function;    // index into the result's functions
    std::string where;  // the enclosing function + offset, or section + offset
    HunkSide file1, file2;
    // Where a code side's first line came from, as its image's PDB says; none without.
    std::optional<SourcePlace> source1, source2;
    LineRange lines1, lines2;                    // the differing lines only
    LineRange before1, before2, after1, after2;  // context, when asked for
};

enum class FunctionStatus : std::uint8_t { Changed, Added, Removed, Moved };
const char* FunctionStatusName(FunctionStatus status);  // "changed", "added", ...

// How much of a function changed, counted in the lines it shows (padding left out).
struct ChangeScore {
    std::uint32_t lines1 = 0, lines2 = 0;      // each side's lines; 0 where it has none
    std::uint32_t changed1 = 0, changed2 = 0;  // of those, the lines in its hunks
    std::uint32_t linesChanged = 0;            // the rows its hunks take side by side
    std::optional<ChangeClass> change;         // none for a function that only moved

    // The share of both sides' lines that are equal after addresses are resolved, in
    // [0, `scale`], rounded down: `scale` only when no line changed.
    std::uint32_t Similarity(std::uint32_t scale) const;
};

struct FunctionChange {
    std::string name;     // its name as a reader writes it (demangled), or sub_ and its VA
    std::string rawName;  // the name as the file spells it
    // Where the name came from: "export", "symbol", ... as image::FunctionSourceName says;
    // "none" for sub_.
    std::string source;
    std::optional<std::uint64_t> va1, va2;
    // Exclusive ends beside va1 and va2: where the last line ends, padding behind left out.
    std::uint64_t end1 = 0, end2 = 0;
    FunctionStatus status = FunctionStatus::Changed;
    ChangeScore score;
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
    Resources,
    Metadata  // a managed image's types, members, attributes, references and resources
};
const char* TableKindName(TableKind kind);  // "exports", "imports", ..., "eh_frame", "resources"

enum class TableChangeKind : std::uint8_t { Added, Removed, Changed };
const char* TableChangeKindName(TableChangeKind kind);  // "added", "removed", "changed"

// One difference in a table: "export renamed: f → g", "import added: KERNEL32.dll!Sleep",
// "relocation removed at main+5", "unwind handler of f: g → h".
struct TableChange {
    TableKind table = TableKind::Exports;
    TableChangeKind kind = TableChangeKind::Changed;
    std::string what;          // "export renamed: ", "import added: ", "relocation removed at "
    std::string side1, side2;  // what each file holds there; empty where a file has nothing

    // The whole line: `what` and the side that is there, or both with an arrow between.
    std::string Text() const;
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
    LineStore lines;                  // every hunk's lines, in the ranges the hunks name
    std::vector<LineKind> lineKinds;  // one per line of `lines`
    std::vector<TableChange> tables;
    std::vector<NotCompared> notCompared;
    // What the comparison was given but could not use (a PDB refused), in words, for the
    // front end to show; never a difference.
    std::vector<std::string> warnings;
    std::string refusal;  // MachineNotDecoded: which file, which machine, in words

    // No difference apart from build noise.
    bool Same() const;
};

// AlignedMessage of the result's code, the refusal for MachineNotDecoded.
const char* AlignedMessage(const AlignedResult& result);

}  // namespace ferlo::aligned
