#pragma once
// What a PE32 / PE32+ image says about itself beyond its section table: the header fields
// by name, the data directories, exports, imports, base relocations, function starts, COFF
// symbols, the debug directory, the resources and the x64 unwind data. Built once from a LoadedFile
// by ReadImageModel; plain data afterwards, safe to share between threads for reading.
//
// Every table of a hostile image may lie. Reading never fails as a whole: a table is cut
// where it stops making sense and a line is added to `warnings`. Nothing is read outside
// the file, every walk is bounded, and the work is linear in the file's size.
//
// Names (exports, imports, symbols, DLL names, the PDB path) are the raw bytes of the file;
// the caller escapes them for display. The names of exports, forwarders, symbols and function
// starts are views into the model's name pool: valid while the model (or a copy of it) lives.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/loaded_file.h"
#include "engine/foundation/pe_image.h"
#include "engine/image/name_pool.h"

namespace ferlo::image {

class SourceLines;

// The 16 data directories in their table order.
enum DirectoryIndex : std::uint32_t {
    DirExport = 0,
    DirImport = 1,
    DirResource = 2,
    DirException = 3,
    DirCertificate = 4,  // its "RVA" is a file offset
    DirBaseRelocation = 5,
    DirDebug = 6,
    DirArchitecture = 7,
    DirGlobalPtr = 8,
    DirTls = 9,
    DirLoadConfig = 10,
    DirBoundImport = 11,
    DirIat = 12,
    DirDelayImport = 13,
    DirClr = 14,
    DirReserved = 15,
};
inline constexpr std::uint32_t kDirectoryCount = 16;

// "Export", "Import", "Resource", "Exception", "Certificate", "Base Relocation", "Debug",
// "Architecture", "Global Ptr", "TLS", "Load Config", "Bound Import", "IAT", "Delay Import",
// "CLR", "Reserved"; nullptr past the table.
const char* DirectoryName(std::uint32_t index);

struct DataDirectory {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
    bool present = false;           // inside NumberOfRvaAndSizes and inside the file
    std::uint32_t entryOffset = 0;  // file offset of its entry in the table, when present
};

// One field of the COFF file header or the optional header, in header order, with the
// PE/COFF specification's name ("Machine", "TimeDateStamp", "AddressOfEntryPoint",
// "ImageBase", "CheckSum", "Subsystem", ...). PE32 and PE32+ lay the optional header out
// differently (BaseOfData only in PE32; ImageBase and the stack/heap sizes 8 bytes in PE32+).
struct HeaderField {
    const char* name = "";
    std::uint64_t value = 0;
    std::uint32_t fileOffset = 0;
    std::uint8_t width = 0;   // bytes: 1, 2, 4 or 8
    bool buildNoise = false;  // TimeDateStamp, CheckSum: differ between builds of one source
};

struct ImageSection {
    SectionHeader header;
    std::string name;  // raw bytes up to the first zero; "/N" resolved through the string table
    bool executable = false;  // IMAGE_SCN_CNT_CODE or IMAGE_SCN_MEM_EXECUTE
};

// One exported name, or one unnamed exported ordinal; an address with two names is two
// entries. A forwarder's RVA lies inside the export directory and is no code.
struct ExportEntry {
    std::optional<std::string_view> name;
    std::uint32_t ordinal = 0;  // biased: OrdinalBase + index
    std::uint32_t rva = 0;
    std::optional<std::string_view> forwarder;  // "NTDLL.RtlAllocateHeap"
};

struct ExportTable {
    std::string dllName;
    std::uint32_t ordinalBase = 0;
    std::vector<ExportEntry> entries;  // in address-table order, then name order
};

struct ImportFunction {
    std::optional<std::string> name;       // by name ...
    std::optional<std::uint16_t> ordinal;  // ... or by ordinal
    std::uint16_t hint = 0;
    std::uint32_t iatRva = 0;  // the slot the loader fills; code reads it
};

struct ImportModule {
    std::string dll;
    bool delay = false;  // from the delay-load import directory
    std::vector<ImportFunction> functions;
};

// "KERNEL32.dll!CreateFileW", "WS2_32.dll!#23" for an import by ordinal.
std::string ImportName(const ImportModule& module, const ImportFunction& function);

enum RelocationType : std::uint8_t {
    RelAbsolute = 0,  // padding, no fix-up
    RelHigh = 1,
    RelLow = 2,
    RelHighLow = 3,
    RelHighAdj = 4,
    RelDir64 = 10,
};

// The relocated places: RVAs ascending, each with its width in bytes (4 for HIGHLOW, 8 for
// DIR64). Other types are counted in `countByType` and skipped.
struct RelocationTable {
    std::vector<std::uint32_t> rvas;
    std::vector<std::uint8_t> widths;
    std::array<std::uint32_t, 16> countByType{};
    std::uint32_t total = 0;  // every entry read, padding (ABSOLUTE) included

    // Width of the relocated value at exactly `rva`, 0 when none.
    std::uint8_t WidthAt(std::uint32_t rva) const;
    // Index of the first relocated RVA >= `rva` (rvas.size() when none), for walking a range.
    std::size_t FirstAtOrAfter(std::uint32_t rva) const;
};

// Go: a Go program's function table (its pclntab). Pointer: a relocated word of data, or of
// a constructor list, that holds an address of code no frame (pdata, eh_frame) nor Go's table
// places inside a function. Import: an ARM64 import thunk (adrp x16 / ldr x16 / br x16),
// named after the import whose IAT slot it jumps through.
enum class FunctionSource : std::uint8_t {
    Entry,
    Export,
    Pdata,
    Tls,
    Symbol,
    EhFrame,
    Pdb,
    Go,
    Pointer,
    Import
};
inline constexpr std::size_t kFunctionSourceCount = 10;
// "entry", "export", "pdata", "tls", "symbol", "eh_frame", "pdb", "go", "pointer", "import"
const char* FunctionSourceName(FunctionSource source);

// A known start of code. One record per (rva, source); sorted by rva, then source.
struct FunctionStart {
    std::uint32_t rva = 0;
    FunctionSource source = FunctionSource::Entry;
    std::optional<std::string_view> name;  // an export's, a symbol's, a PDB's or Go's; else none
    std::uint32_t endRva = 0;  // exclusive end when known (pdata, a PDB's length, Go), else 0
};

// One FDE of .eh_frame: the code it describes, and its language-specific data area (the C++
// exception tables of the code, mingw's .gcc_except_table), 0 when it has none; for comparing
// two images' frames, its CIE's personality routine and a hash of how the two unwind.
struct FrameEntry {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;  // exclusive
    std::uint32_t lsda = 0;
    std::uint32_t personality = 0;  // 0: none
    // The CIE's alignment factors, return register and initial instructions, and the FDE's
    // call frame instructions.
    std::uint64_t instructions = 0;
};

// A table the compiler or the linker put among the code: data, not instructions. CtorList:
// mingw's __CTOR_LIST__ / __DTOR_LIST__ (an all-ones word, the functions, a zero word).
// Il, Metadata: a managed image's method bodies, and its CLR header, metadata, managed
// resources and strong-name signature, where they lie among the code.
enum class DataTableKind : std::uint8_t { Lsda, CtorList, Il, Metadata };
// "lsda", "ctor list", "IL", "metadata"
const char* DataTableKindName(DataTableKind kind);

struct DataTable {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
    DataTableKind kind = DataTableKind::Lsda;
};

// A named address from the COFF symbol table (functions and data alike), or a PDB's data
// symbol, for the lookup.
struct NamedSymbol {
    std::uint32_t rva = 0;
    std::string_view name;  // long names resolved through the string table
    bool function = false;  // complex type "function" (0x20)
    bool fromPdb = false;   // a PDB's data symbol or data public
};

// The debug entry types the engine looks at; DebugTypeName names them all.
enum DebugType : std::uint32_t {
    DebugCodeView = 2,
    DebugRepro = 16,
};

// One x64 RUNTIME_FUNCTION and what its UNWIND_INFO says, for comparing two images' exception
// data entry by entry. The handler data is kept as words (ImageModel::unwindData): one for a
// handler unknown (an RVA or a number: a C++ FuncInfo, an LSDA, a GS cookie's place), a
// count and four words per scope for the C scope-table handlers the image imports.
struct UnwindEntry {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t infoRva = 0;   // odd: 1 + the RVA of the RUNTIME_FUNCTION it continues
    std::uint32_t infoSize = 0;  // bytes the info, its codes and handler data take; 0: unread
    std::uint8_t versionAndFlags = 0;
    std::uint8_t prologSize = 0;
    std::uint8_t frame = 0;  // frame register (low 4 bits) and its scaled offset
    std::uint8_t codeCount = 0;
    std::uint64_t codesHash = 0;           // of the unwind codes' bytes
    std::optional<std::uint32_t> handler;  // UNW_FLAG_EHANDLER / UHANDLER
    std::optional<std::uint32_t> chained;  // UNW_FLAG_CHAININFO: BeginAddress continued
    std::uint32_t firstData = 0;           // the handler data: unwindData[firstData, + dataCount)
    std::uint32_t dataCount = 0;
    bool scopeTable = false;  // the data is a scope count, then begin, end, handler, target each
};

// One resource of the resource tree: its type, name and language (each an ID, or a name when
// the tree names it: UTF-8, the ID 0 then) and where its data lies.
struct ResourceEntry {
    std::uint32_t typeId = 0;
    std::uint32_t nameId = 0;
    std::uint32_t languageId = 0;
    std::string typeName, name, languageName;
    std::uint32_t dataRva = 0;
    std::uint32_t size = 0;
    std::uint32_t codePage = 0;
};

struct DebugEntry {
    std::uint32_t type = 0;  // 2 CodeView, 12 VC feature, 13 POGO, 16 repro, ...
    std::uint32_t timeDateStamp = 0;
    std::uint32_t timeDateStampOffset = 0;  // its file offset
    std::uint32_t sizeOfData = 0;
    std::uint32_t addressOfRawData = 0;
    std::uint32_t pointerToRawData = 0;
    // CodeView RSDS record, when the entry is one and lies inside the file.
    bool codeView = false;
    std::array<std::uint8_t, 16> guid{};
    std::uint32_t age = 0;
    std::string pdbPath;
};
// "CodeView", "POGO", "Repro", ... ; "Unknown" for types not in the table.
const char* DebugTypeName(std::uint32_t type);

// What the search for the image's PDB came to (engine/image/pdb/pdb_search.h).
enum class PdbStatus : std::uint8_t {
    NotSearched,  // no search was made
    NoRecord,     // the image has no CodeView record and no PDB was given
    NotFound,     // no file at any of the places tried
    Refused,      // PDBs were found, none with the record's GUID and age
    Unreadable,   // the PDB given, or every one found, could not be read as one
    Used,         // its names are in the model
};
// "not searched", "no record", "not found", "refused", "unreadable", "used"
const char* PdbStatusName(PdbStatus status);

struct PdbUse {
    PdbStatus status = PdbStatus::NotSearched;
    std::filesystem::path path;           // the PDB used, else the first one refused or unreadable
    std::array<std::uint8_t, 16> guid{};  // what that PDB says
    std::uint32_t age = 0;
    bool matches = false;       // its GUID and age are the CodeView record's
    bool forced = false;        // named by the user (--pdb), used whether it matches or not
    std::size_t tried = 0;      // places looked at
    std::string message;        // why a PDB was refused or could not be read; empty otherwise
    std::size_t functions = 0;  // names the model took from it
    std::size_t data = 0;
};

// The instruction set of one range of a hybrid image's code, as its code map says: ARM64
// (A64 code of the native view), ARM64EC (A64 code of the x64-compatible view) or x64.
enum class CodeRangeKind : std::uint8_t { Arm64, Arm64EC, X64 };
// "ARM64", "ARM64EC", "x64"
const char* CodeRangeKindName(CodeRangeKind kind);

struct CodeRange {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;  // exclusive
    CodeRangeKind kind = CodeRangeKind::Arm64;
};

// Where x64 code entering a range of ARM64EC code goes: its entry thunk.
struct EntryPointRange {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;  // exclusive
    std::uint32_t entry = 0;
};

// An ARM64EC or ARM64X image's hybrid metadata (IMAGE_ARM64EC_METADATA), found through the
// load configuration's CHPEMetadataPointer whatever the Machine field says. The code map is
// kept as the loader can trust it: inside the image, in address order, never overlapping;
// where the file's map lies, the model says so in a warning and keeps what is sound.
struct HybridMetadata {
    bool present = false;
    std::uint32_t rva = 0;
    std::uint32_t version = 0;
    std::vector<CodeRange> codeMap;
    std::vector<EntryPointRange> entryRanges;  // in address order, inside the image
    std::uint32_t alternateEntryPoint = 0;     // 0: none
    std::uint32_t extraRfeTable = 0;           // the ARM64 .pdata of an ARM64EC image's A64 code
    std::uint32_t extraRfeTableSize = 0;

    // The range of the code map holding the RVA `at`, if any.
    const CodeRange* RangeAt(std::uint32_t at) const;
};

// The part of the image's address space a section holds, as RvaToOffset searches it:
// ascending, never overlapping (where two sections claim the same RVAs, the one that starts
// lower, or comes first in the table, keeps them).
struct SectionSpan {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;    // exclusive
    std::size_t section = 0;  // index into ImageModel::sections
};

struct ImageModel {
    std::int32_t kind = KindUnknown;  // KindPE32 or KindPE32Plus when the model is filled
    std::uint32_t fileLength = 0;
    std::vector<HeaderField> headerFields;  // COFF header, then optional header
    std::uint16_t machine = 0;
    std::uint32_t timeDateStamp = 0;
    std::uint32_t checkSum = 0;
    std::uint16_t subsystem = 0;
    std::uint64_t imageBase = 0;  // the real one, for PE32+ too
    std::uint32_t entryPointRva = 0;
    std::uint32_t sizeOfImage = 0;
    std::uint32_t sizeOfHeaders = 0;
    std::array<DataDirectory, kDirectoryCount> directories{};
    std::vector<ImageSection> sections;  // the usable section headers, in table order
    std::vector<SectionSpan> sectionSpans;

    ExportTable exports;
    std::vector<ImportModule> imports;  // import directory first, then delay imports
    RelocationTable relocations;
    std::vector<FunctionStart> functions;
    std::vector<FrameEntry> frames;     // in .eh_frame order
    std::vector<DataTable> dataTables;  // sorted by rva, never overlapping
    std::vector<NamedSymbol> symbols;   // sorted by rva
    std::vector<DebugEntry> debug;
    std::vector<ResourceEntry> resources;  // in tree order: type, name, language
    HybridMetadata hybrid;                 // ARM64EC / ARM64X images only
    std::vector<UnwindEntry> unwind;       // x64 exception directory, in table order
    std::vector<std::uint32_t> unwindData;
    std::vector<std::string> warnings;
    PdbUse pdb;
    // Own the bytes of the names above (the image's; the PDB's: its mapped file, which most
    // of its names are views of, and the pool of those copied out); shared by copies.
    std::shared_ptr<const NamePool> namePool;
    std::shared_ptr<const void> pdbNames;
    // The PDB's line numbers, when it has any (engine/image/pdb/source_lines.h).
    std::shared_ptr<const SourceLines> sourceLines;

    // File offset of `rva`: below the first section's address (and inside SizeOfHeaders) it
    // is the offset itself; inside a section's virtual range it is PointerToRawData plus
    // the distance, when that lies inside the section's raw data; otherwise none.
    std::optional<std::uint32_t> RvaToOffset(std::uint32_t rva) const;
    // Index into `sections` of the section whose virtual range holds `rva`.
    std::optional<std::size_t> SectionOfRva(std::uint32_t rva) const;
    // The header field of that name, nullptr when the file ends before it or the layout has
    // none (BaseOfData in PE32+); FieldValue gives 0 then.
    const HeaderField* FindField(std::string_view name) const;
    std::uint64_t FieldValue(std::string_view name) const;
};

// Never fails: anything but a PE32 / PE32+ file gives a model with kind KindUnknown and a
// warning. `file` must outlive nothing: the model copies what it keeps.
ImageModel ReadImageModel(const LoadedFile& file);

}  // namespace ferlo::image
