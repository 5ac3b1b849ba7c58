#pragma once
// Test-only writer of PDB files (MSF 7.00), healthy or deliberately damaged.
//
//   using namespace ferlo::test;
//   PdbDescription pdb{.guid = ..., .age = 1};
//   pdb.publics.push_back(Pub32(kPublicFunction, 1, 0x10, "f"));
//   pdb.modules.push_back({.name = "a.obj", .symbols = {Proc32(kGProc32, 1, 0x10, 0x20, "f")}});
//   MsfDescription msf = PdbStreams(pdb);   // the streams, numbered as below
//   msf.declaredSizes[5] = 1 << 20;  // damage: a stream size past the file
//   std::vector<std::uint8_t> bytes = BuildMsf(msf);
//
// Streams of PdbStreams: 0 the old directory (empty), 1 the PDB info stream (its named
// stream map names "/names"), 2 TPI (empty), 3 DBI, 4 IPI (empty), 5 the symbol records
// (the publics, then the globals), 6 "/names", then one stream per module.
// BuildMsf lays out: block 0 the superblock, blocks 1 and 2 the free block maps, then each
// stream's blocks (in order, or from last to first with `scattered`), the directory's
// blocks, and the block that lists them.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferlo::test {

using Bytes8 = std::vector<std::uint8_t>;

struct MsfDescription {
    std::uint32_t blockSize = 512;
    std::vector<Bytes8> streams{};
    // Damage.
    std::map<std::uint32_t, std::uint32_t> declaredSizes{};  // stream -> size the directory says;
                                                             // missing blocks listed past the file
    std::map<std::uint32_t, std::uint32_t> aliases{};  // stream -> stream whose blocks it shares
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> blockNumbers{};  // (stream, n)
    std::optional<std::uint32_t> declaredStreams{};     // NumStreams as written
    std::optional<std::uint32_t> declaredBlockCount{};  // NumBlocks as written
    std::optional<std::uint32_t> blockMapAddress{};     // BlockMapAddr as written
    bool scattered = false;                             // each stream's blocks backwards
};

Bytes8 BuildMsf(const MsfDescription& description);

// CodeView record kinds.
inline constexpr std::uint16_t kLProc32 = 0x110F;
inline constexpr std::uint16_t kGProc32 = 0x1110;
inline constexpr std::uint16_t kGProc32Id = 0x1147;
inline constexpr std::uint16_t kThunk32 = 0x1102;
inline constexpr std::uint16_t kLData32 = 0x110C;
inline constexpr std::uint16_t kGData32 = 0x110D;
inline constexpr std::uint16_t kPub32 = 0x110E;
inline constexpr std::uint16_t kEnd = 0x0006;
inline constexpr std::uint32_t kPublicNone = 0;
inline constexpr std::uint32_t kPublicFunction = 2;

// One record: RecordLen, RecordKind, `fields`, padded to four bytes.
Bytes8 SymbolRecord(std::uint16_t kind, const Bytes8& fields);
Bytes8 Proc32(std::uint16_t kind, std::uint16_t section, std::uint32_t offset, std::uint32_t length,
              const std::string& name);
Bytes8 Thunk32(std::uint16_t section, std::uint32_t offset, std::uint16_t length,
               const std::string& name);
Bytes8 Data32(std::uint16_t kind, std::uint16_t section, std::uint32_t offset,
              const std::string& name);
Bytes8 Pub32(std::uint32_t flags, std::uint16_t section, std::uint32_t offset,
             const std::string& name);

// One block of a module's C13 lines: code at `offset` of `section` in `file` (an index
// into PdbDescription::files), each (offset from there, line) pair a row.
struct LineBlock {
    std::uint16_t section = 1;
    std::uint32_t offset = 0;
    std::uint32_t codeSize = 0;
    std::uint32_t file = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rows{};
};

struct ModuleSpec {
    std::string name = "a.obj";
    std::string objectName = "a.obj";
    std::vector<Bytes8> symbols{};
    std::vector<LineBlock> lines{};
    std::optional<std::uint32_t> declaredSymbolBytes{};  // damage: SymByteSize as written
};

struct PdbDescription {
    std::array<std::uint8_t, 16> guid{};
    std::uint32_t age = 1;
    std::uint32_t dbiAge = 1;
    std::vector<Bytes8> publics{};  // records of the symbol record stream
    std::vector<Bytes8> globals{};
    std::vector<ModuleSpec> modules{};
    std::vector<std::string> files{};  // source files the line blocks name
};

MsfDescription PdbStreams(const PdbDescription& description);

inline Bytes8 BuildPdb(const PdbDescription& description) {
    return BuildMsf(PdbStreams(description));
}

void PutU16(Bytes8& bytes, std::uint16_t value);
void PutU32(Bytes8& bytes, std::uint32_t value);

}  // namespace ferlo::test
