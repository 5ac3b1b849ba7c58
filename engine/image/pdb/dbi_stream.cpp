// The DBI stream: a 64-byte header (VersionSignature, VersionHeader, Age, the globals',
// publics' and symbol records' stream numbers, the substreams' sizes, Flags, Machine), then
// its substreams in this order: module infos, section contributions, section map, source
// files, type server map, EC, optional debug header.

#include <algorithm>
#include <array>

#include "engine/image/pdb/pdb_streams.h"

namespace ferlo::image::pdb::detail {

namespace {

// Reads the fixed header first, then lays the seven substreams end to end by the sizes it gives,
// each held to the bytes left, and parses the first three into reader.pdb. ReadDbiStream drives
// this and stops early as `parts` asks; the three readers each see only the span of their own
// substream. Those spans may share one scratch buffer, so a substream has to be used up before the
// next is fetched. Bad data ends in a warning and shorter tables.
constexpr std::uint64_t kHeaderSize = 64;
constexpr std::uint64_t kModuleInfoSize = 64;  // before its two names
constexpr std::uint64_t kMapEntrySize = 20;
constexpr std::uint32_t kContributionsV60 = 0xEFFE0000u + 19970605u;
constexpr std::uint32_t kContributionsV2 = 0xEFFE0000u + 20140516u;

// The substreams in stream order, by the header offset of their size.
constexpr std::array<std::uint64_t, 7> kSubstreamSizeAt{24, 28, 32, 36, 40, 52, 48};
// Indices into kSubstreamSizeAt, and so into `sizes` and `starts`; they must keep the stream's
// order. In that array 52 stands before 48 because the EC substream comes before the optional
// debug header, though its size is stored after the other's.
enum Substream { ModuleInfos, Contributions, SectionMap };

// Records vary in length, so each one's end is known only after both of its names are found. A
// module is appended only when both are terminated; a cut record leaves no half-filled entry.
void ReadModules(PdbReader& reader, ByteSpan infos) {
    std::uint64_t at = 0;
    while (at + kModuleInfoSize <= infos.size()) {
        Module module;
        module.symbolStream = *ReadU16(infos, at + 34);
        module.symbolBytes = *ReadU32(infos, at + 36);
        module.c11Bytes = *ReadU32(infos, at + 40);
        module.c13Bytes = *ReadU32(infos, at + 44);
        module.sourceFiles = *ReadU16(infos, at + 48);
        const CName name = NameAt(infos, at + kModuleInfoSize);
        const CName object = NameAt(infos, at + kModuleInfoSize + name.text.size() + 1);
        if (!name.terminated || !object.terminated) {
            reader.warnings.Add("module infos: the last module's names run out of the substream");
            return;
        }
        // The text may lie in the caller's scratch buffer, which the next substream can overwrite,
        // so the view kept is the one Add returns.
        module.name = reader.names.Add(name.text);
        module.objectName = reader.names.Add(object.text);
        reader.pdb.modules.push_back(module);
        // The 2 counts the names' terminators. With two six-character names the first record ends
        // at 64 + 12 + 2 = 78, and the next begins at 80.
        at += kModuleInfoSize + name.text.size() + object.text.size() + 2;
        at = (at + 3) & ~std::uint64_t{3};
    }
    // Rounding up may carry `at` past the end after a whole last record, which is no error; only 1
    // to 63 bytes left over are reported.
    if (at < infos.size()) reader.warnings.Add("module infos: a partial module info at the end");
}

// The fields read here lie at the same offsets in both versions; only the step from entry to entry
// differs. A table too short for its version gives nothing, and a partial last entry is dropped
// without a warning.
void ReadContributions(PdbReader& reader, ByteSpan table) {
    const std::optional<std::uint32_t> version = ReadU32(table, 0);
    if (!version) return;
    if (*version != kContributionsV60 && *version != kContributionsV2) {
        reader.warnings.Add("section contributions of an unknown version; left out");
        return;
    }
    const std::uint64_t entrySize = *version == kContributionsV2 ? 32 : 28;
    for (std::uint64_t at = 4; at + entrySize <= table.size(); at += entrySize) {
        reader.pdb.contributions.push_back({.section = *ReadU16(table, at),
                                            .offset = *ReadU32(table, at + 4),
                                            .size = *ReadU32(table, at + 8),
                                            .characteristics = *ReadU32(table, at + 12),
                                            .module = *ReadU16(table, at + 16)});
    }
}

void ReadSectionMap(PdbReader& reader, ByteSpan map) {
    const std::optional<std::uint16_t> count = ReadU16(map, 0);
    if (!count) return;
    // A 50-byte map has room for (50 - 4) / 20 = 2 entries, so a count of 3 gives a warning and
    // two rows. The size test keeps a map of two or three bytes from wrapping the subtraction.
    const std::uint64_t fits = map.size() >= 4 ? (map.size() - 4) / kMapEntrySize : 0;
    if (*count > fits) reader.warnings.Add("the section map's entries run out of the substream");
    for (std::uint64_t i = 0; i < *count && i < fits; ++i) {
        const std::uint64_t at = 4 + i * kMapEntrySize;
        reader.pdb.sectionMap.push_back({.flags = *ReadU16(map, at),
                                         .frame = *ReadU16(map, at + 6),
                                         .offset = *ReadU32(map, at + 12),
                                         .length = *ReadU32(map, at + 16)});
    }
}

}  // namespace

DbiStreams ReadDbiStream(PdbReader& reader, const StreamView& stream, PdbParts parts) {
    DbiStreams streams;
    std::vector<std::uint8_t> scratch;
    const ByteSpan header = stream.Bytes(0, kHeaderSize, scratch);
    if (header.size() < kHeaderSize) {
        reader.warnings.Add("the DBI stream is too short for its header");
        return streams;
    }
    PdbFile& pdb = reader.pdb;
    // Set only once the whole header is there, since it makes MatchAge answer with dbiAge instead
    // of the info stream's age.
    pdb.hasDbi = true;
    pdb.dbiAge = *ReadU32(header, 8);
    pdb.machine = *ReadU16(header, 58);
    streams.symbolRecords = *ReadU16(header, 20);
    if (parts == PdbParts::Identity) return streams;
    std::array<std::uint32_t, kSubstreamSizeAt.size()> sizes{};
    std::array<std::uint64_t, kSubstreamSizeAt.size()> starts{};
    std::uint64_t at = kHeaderSize;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Read as signed: a negative size counts as 0, and the next substream starts at the same
        // place. In a 100-byte stream a first size of 50 is cut to 36; `at` is then 100 and the
        // later substreams come out empty.
        const auto size = static_cast<std::int32_t>(*ReadU32(header, kSubstreamSizeAt[i]));
        const std::uint64_t fits = at < stream.Size() ? stream.Size() - at : 0;
        starts[i] = at;
        sizes[i] = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(size < 0 ? 0 : static_cast<std::uint32_t>(size), fits));
        if (size < 0 || sizes[i] < static_cast<std::uint32_t>(size)) {
            reader.warnings.Add("DBI substream " + std::to_string(i) + " of " +
                                std::to_string(size) + " bytes does not fit the stream; cut");
        }
        at += sizes[i];
    }
    // Reuses `scratch`, which may be what `header` views, so the header must not be read after the
    // first call.
    const auto part = [&](Substream s) { return stream.Bytes(starts[s], sizes[s], scratch); };
    ReadModules(reader, part(ModuleInfos));
    if (parts != PdbParts::Everything) return streams;
    ReadContributions(reader, part(Contributions));
    ReadSectionMap(reader, part(SectionMap));
    return streams;
}

}  // namespace ferlo::image::pdb::detail
