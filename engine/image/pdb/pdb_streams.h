#pragma once
// The readers of ReadPdb's streams, in the order it runs them; each fills its part of the
// PdbFile and adds a warning wherever it cuts.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/image/name_pool.h"
#include "engine/image/pdb/msf_file.h"
#include "engine/image/pdb/pdb_file.h"
#include "engine/image/pdb/pdb_warnings.h"

namespace ferlo::image::pdb::detail {

// What the readers share: the file being filled, its names and its warnings.
struct PdbReader {
    PdbFile& pdb;
    NamePool& names;
    Warnings& warnings;
};

// pdb_reader.cpp: the PDB info stream's header; the index of its "/names" stream, if named.
std::optional<std::uint32_t> ReadInfoStream(PdbReader& reader, ByteSpan stream);

// The streams the DBI stream names.
struct DbiStreams {
    std::uint32_t symbolRecords = 0xFFFF;
};
// dbi_stream.cpp: the header; for the names or lines the module infos too, for everything
// the section contributions and the section map as well.
DbiStreams ReadDbiStream(PdbReader& reader, const StreamView& stream, PdbParts parts);

// symbol_records.cpp: how many records of `records` name code or data; those records (of a
// module's stream, or of the record stream's with `module` kNoModule) into out[0 .. count).
std::size_t CountSymbolRecords(const StreamView& records);
void ReadSymbolRecords(PdbReader& reader, const StreamView& records, std::uint32_t module,
                       Symbol* out);

// c13_lines.cpp: a module's C13 subsections; the file names are looked up in the "/names"
// stream `strings`, each file kept once in pdb.files (`fileIndex`: by offset in `strings`).
void ReadC13Lines(PdbReader& reader, ByteSpan c13, ByteSpan strings,
                  std::unordered_map<std::uint32_t, std::uint32_t>& fileIndex);

// The bytes of `bytes` from `offset` up to the first NUL (all of them when there is none),
// and whether the NUL was found.
struct CName {
    std::string_view text;
    bool terminated = false;
};
CName NameAt(ByteSpan bytes, std::uint64_t offset);

}  // namespace ferlo::image::pdb::detail
