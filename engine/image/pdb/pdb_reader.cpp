// ReadPdb: the container, then the fixed streams (1 the PDB info stream, 3 the DBI stream),
// the symbol record stream and each module's stream the DBI stream names.
//
// The PDB info stream: Version, Signature, Age, the GUID, then the named stream map: the
// names' bytes and a hash table of (name offset, stream) pairs behind two bit vectors, the
// present and the deleted slots.

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/image/pdb/msf_file.h"
#include "engine/image/pdb/pdb_streams.h"

namespace ferlo::image::pdb {

namespace {

constexpr std::uint32_t kInfoStream = 1;
constexpr std::uint32_t kDbiStream = 3;
constexpr std::uint64_t kInfoHeaderSize = 28;
constexpr std::uint32_t kC13Signature = 4;

constexpr std::array<const char*, 4> kKindNames{"procedure", "thunk", "data", "public"};

// The stream the named stream map gives `wanted`, read from the map at `at` of `stream`.
std::optional<std::uint32_t> NamedStream(ByteSpan stream, std::uint64_t at,
                                         std::string_view wanted) {
    const std::optional<std::uint32_t> namesSize = ReadU32(stream, at);
    if (!namesSize) return std::nullopt;
    const ByteSpan names = ClampedSubspan(stream, at + 4, *namesSize);
    at += 4 + std::uint64_t{*namesSize};
    const std::optional<std::uint32_t> capacity = ReadU32(stream, at + 4);
    const std::optional<std::uint32_t> presentWords = ReadU32(stream, at + 8);
    if (!capacity || !presentWords || !InBounds(stream, at + 12, std::uint64_t{*presentWords} * 4))
        return std::nullopt;
    const std::uint64_t present = at + 12;
    at = present + std::uint64_t{*presentWords} * 4;
    const std::optional<std::uint32_t> deletedWords = ReadU32(stream, at);
    if (!deletedWords) return std::nullopt;
    at += 4 + std::uint64_t{*deletedWords} * 4;
    const std::uint64_t slots =
        std::min<std::uint64_t>(*capacity, std::uint64_t{*presentWords} * 32);
    for (std::uint64_t slot = 0; slot < slots; ++slot) {
        const std::uint32_t word = *ReadU32(stream, present + slot / 32 * 4);
        if ((word >> (slot % 32) & 1) == 0) continue;
        const std::optional<std::uint32_t> key = ReadU32(stream, at);
        const std::optional<std::uint32_t> value = ReadU32(stream, at + 4);
        if (!key || !value) return std::nullopt;
        at += 8;
        if (detail::NameAt(names, *key).text == wanted) return *value;
    }
    return std::nullopt;
}

}  // namespace

const char* SymbolKindName(SymbolKind kind) {
    return kKindNames[static_cast<std::size_t>(kind)];
}

namespace detail {

CName NameAt(ByteSpan bytes, std::uint64_t offset) {
    if (offset >= bytes.size()) return {};
    const ByteSpan tail = bytes.subspan(static_cast<std::size_t>(offset));
    const auto end = std::find(tail.begin(), tail.end(), std::uint8_t{0});
    return {std::string_view(reinterpret_cast<const char*>(tail.data()),
                             static_cast<std::size_t>(end - tail.begin())),
            end != tail.end()};
}

std::optional<std::uint32_t> ReadInfoStream(PdbReader& reader, ByteSpan stream) {
    if (stream.size() < kInfoHeaderSize) {
        reader.warnings.Add("the PDB info stream is " + std::to_string(stream.size()) +
                            " bytes, too short for its header");
        return std::nullopt;
    }
    PdbFile& pdb = reader.pdb;
    pdb.version = *ReadU32(stream, 0);
    pdb.signature = *ReadU32(stream, 4);
    pdb.age = *ReadU32(stream, 8);
    std::copy_n(stream.begin() + 12, pdb.guid.size(), pdb.guid.begin());
    pdb.valid = true;
    return NamedStream(stream, kInfoHeaderSize, "/names");
}

}  // namespace detail

namespace {

// The symbol record stream and the modules' streams the DBI stream names.
void ReadSymbols(detail::PdbReader& reader, MsfFile& msf, const detail::DbiStreams& streams,
                 std::optional<std::uint32_t> namesStream) {
    PdbFile& pdb = reader.pdb;
    Warnings& warnings = reader.warnings;
    const StreamBytes records = msf.Read(streams.symbolRecords, "symbol record stream", warnings);
    detail::ReadSymbolRecords(reader, records.bytes, kNoModule);
    const StreamBytes strings =
        namesStream ? msf.Read(*namesStream, "names stream", warnings) : StreamBytes();
    std::unordered_map<std::uint32_t, std::uint32_t> fileIndex;
    for (std::uint32_t m = 0; m < pdb.modules.size(); ++m) {
        const Module& module = pdb.modules[m];
        if (module.symbolStream == 0xFFFF) continue;
        const StreamBytes stream = msf.Read(module.symbolStream, "module stream", warnings);
        const ByteSpan symbols = ClampedSubspan(stream.bytes, 0, module.symbolBytes);
        if (symbols.size() >= 4 && *ReadU32(symbols, 0) != kC13Signature) {
            warnings.Add("module " + std::to_string(m) + ": symbols of signature " +
                         std::to_string(*ReadU32(symbols, 0)) + ", not C13; left out");
            continue;
        }
        detail::ReadSymbolRecords(reader, ClampedSubspan(symbols, 4, symbols.size()), m);
        const std::uint64_t c13At = std::uint64_t{module.symbolBytes} + module.c11Bytes;
        detail::ReadC13Lines(reader, ClampedSubspan(stream.bytes, c13At, module.c13Bytes),
                             strings.bytes, fileIndex);
    }
}

PdbFile Read(ByteSpan bytes, bool symbols) {
    PdbFile pdb;
    auto names = std::make_shared<NamePool>();
    Warnings warnings;
    detail::PdbReader reader{pdb, *names, warnings};
    if (std::optional<MsfFile> msf = MsfFile::Open(bytes, warnings)) {
        pdb.blockSize = msf->BlockSize();
        pdb.blockCount = msf->BlockCount();
        pdb.streamCount = msf->StreamCount();
        const StreamBytes info = msf->Read(kInfoStream, "PDB info stream", warnings);
        const std::optional<std::uint32_t> namesStream = detail::ReadInfoStream(reader, info.bytes);
        const StreamBytes dbi = msf->Read(kDbiStream, "DBI stream", warnings);
        if (pdb.valid && dbi.bytes.empty()) {
            warnings.Add("no DBI stream: no modules, no symbols");
        } else if (pdb.valid) {
            const detail::DbiStreams streams = detail::ReadDbiStream(reader, dbi.bytes, symbols);
            if (symbols) ReadSymbols(reader, *msf, streams, namesStream);
        }
    }
    pdb.warnings = warnings.Take();
    pdb.names = std::move(names);
    return pdb;
}

}  // namespace

PdbFile ReadPdb(ByteSpan bytes) {
    return Read(bytes, true);
}

PdbFile ReadPdbIdentity(ByteSpan bytes) {
    return Read(bytes, false);
}

}  // namespace ferlo::image::pdb
