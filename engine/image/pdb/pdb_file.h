#pragma once
// What a PDB file says about the image it belongs to, read once into plain data by ReadPdb:
// the PDB info stream (GUID, age), the DBI stream (modules, section contributions, the
// section map), the symbols of the publics / globals record stream and of each module's
// stream (procedures with their lengths, thunks, data), and the modules' C13 line numbers.
//
// Like the image model it never fails as a whole: a stream that lies is cut where it stops
// making sense and a line is added to `warnings`. Nothing is read outside the file, and the
// work is linear in the file's size (streams that share blocks are read only up to it).
// Addresses are the PDB's own: a section number (1-based) and an offset into it.
// Names are views into the bytes read (a record that spans two runs of blocks has its name
// copied into `names`): valid while both the bytes and the PdbFile (or a copy of it) live.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/byte_reader.h"
#include "engine/image/name_pool.h"

namespace ferlo::image::pdb {

enum class SymbolKind : std::uint8_t {
    Procedure,  // S_GPROC32, S_LPROC32 and their _ID and _DPC forms: a function with its length
    Thunk,      // S_THUNK32
    Data,       // S_GDATA32, S_LDATA32
    Public,     // S_PUB32 of the publics
};
// "procedure", "thunk", "data", "public"
const char* SymbolKindName(SymbolKind kind);

struct Symbol {
    SymbolKind kind = SymbolKind::Procedure;
    bool global = false;    // S_G*: visible outside its module; publics are global
    bool function = false;  // procedures and thunks; publics flagged code or function
    std::uint16_t section = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;      // procedures and thunks; 0 otherwise
    std::uint32_t module = 0;      // index into modules; kNoModule for the record stream's
    std::uint32_t recordKind = 0;  // the CodeView record kind, as read
    std::string_view name;
};
inline constexpr std::uint32_t kNoModule = 0xFFFFFFFFu;

struct Module {
    std::string_view name;        // the object file, or "* Linker *"
    std::string_view objectName;  // the library it came from, or the object again
    std::uint16_t symbolStream = 0xFFFF;
    std::uint32_t symbolBytes = 0;  // the symbol records, their 4-byte signature included
    std::uint32_t c11Bytes = 0;
    std::uint32_t c13Bytes = 0;
    std::uint16_t sourceFiles = 0;
};

struct SectionContribution {
    std::uint16_t section = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t characteristics = 0;
    std::uint16_t module = 0;
};

struct SectionMapEntry {
    std::uint16_t flags = 0;
    std::uint16_t frame = 0;  // the section number
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// One row of a module's line table: the `size` bytes of code from `offset` on (up to the
// next row of the same block, or the end of the block's code) belong to `line` of
// `files[file]`.
struct LineRow {
    std::uint16_t section = 0;
    std::uint32_t offset = 0;
    std::uint32_t line = 0;
    std::uint32_t file = 0;  // index into PdbFile::files
    std::uint32_t size = 0;
};

struct PdbFile {
    bool valid = false;  // the container and the PDB info stream could be read
    std::uint32_t blockSize = 0;
    std::uint32_t blockCount = 0;
    std::uint32_t streamCount = 0;
    std::uint32_t version = 0;    // PDB info stream: 20000404 for VC70
    std::uint32_t signature = 0;  // its time stamp
    std::uint32_t age = 0;        // PDB info stream age
    std::array<std::uint8_t, 16> guid{};
    bool hasDbi = false;
    std::uint32_t dbiAge = 0;  // the age images are matched with: not raised by source indexing
    std::uint16_t machine = 0;

    std::vector<Module> modules;
    std::vector<SectionContribution> contributions;
    std::vector<SectionMapEntry> sectionMap;
    std::vector<Symbol> symbols;  // record stream first, then module by module, each in order
    std::vector<std::string_view> files;  // source files the line rows name
    std::vector<LineRow> lines;           // module by module, block by block
    std::vector<std::string> warnings;
    std::shared_ptr<const NamePool> names;

    // The age an image's CodeView record must carry: the DBI stream's, else the info stream's.
    std::uint32_t MatchAge() const { return hasDbi ? dbiAge : age; }
};

// What ReadPdb reads: the identity (the container, the PDB info stream and the DBI stream's
// header); with it the modules and either their symbols (names) or their line numbers
// (lines); or everything (both, the section contributions and the section map too).
enum class PdbParts : std::uint8_t { Identity, Names, Lines, Everything };

// Never fails: bytes that are no PDB give valid == false and a warning. The modules' streams
// are read on the threads the machine has to spare.
PdbFile ReadPdb(ByteSpan bytes, PdbParts parts = PdbParts::Everything);
// Only what matching a PDB to an image needs: ReadPdb(bytes, PdbParts::Identity).
PdbFile ReadPdbIdentity(ByteSpan bytes);

}  // namespace ferlo::image::pdb
