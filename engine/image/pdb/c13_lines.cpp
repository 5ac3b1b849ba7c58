// C13 debug subsections: Kind, Length, the data, padded to four bytes. Two of them give line
// numbers: the file checksums (0xF4: each entry a name offset into the "/names" stream, a
// checksum size and kind, the checksum, padded to four bytes) and the lines (0xF2: the code
// range's offset, section, flags and size, then blocks of a checksum entry's offset, a line
// count, the block's size, the (offset, line) pairs and, when the flags say so, columns).
// The "/names" stream: a signature, a version, the strings' size, the strings.

#include "engine/image/pdb/pdb_streams.h"

namespace ferlo::image::pdb::detail {

namespace {

constexpr std::uint32_t kLines = 0xF2;
constexpr std::uint32_t kFileChecksums = 0xF4;
constexpr std::uint32_t kIgnored = 0x80000000u;
constexpr std::uint16_t kHasColumns = 1;
constexpr std::uint64_t kLinesHeaderSize = 12;
constexpr std::uint64_t kBlockHeaderSize = 12;
constexpr std::uint64_t kNamesHeaderSize = 12;
constexpr std::uint32_t kLineNumberMask = 0xFFFFFF;
// Line numbers the compilers write for code of no line.
constexpr std::uint32_t kHiddenLine = 0xFEEFEE;
constexpr std::uint32_t kHiddenLineOld = 0xF00F00;

struct Subsection {
    std::uint32_t kind;
    ByteSpan data;
};

// The subsections of `c13`, the first cut one last.
std::vector<Subsection> Subsections(PdbReader& reader, ByteSpan c13) {
    std::vector<Subsection> out;
    std::uint64_t at = 0;
    while (at + 8 <= c13.size()) {
        const std::uint32_t kind = *ReadU32(c13, at);
        const std::uint32_t length = *ReadU32(c13, at + 4);
        const ByteSpan data = ClampedSubspan(c13, at + 8, length);
        if (data.size() < length) reader.warnings.Add("C13 lines: a subsection runs out; cut");
        if ((kind & kIgnored) == 0) out.push_back({kind, data});
        at += 8 + ((std::uint64_t{length} + 3) & ~std::uint64_t{3});
    }
    return out;
}

class FileNames {
  public:
    FileNames(PdbReader& reader, ByteSpan strings,
              std::unordered_map<std::uint32_t, std::uint32_t>& index)
        : reader_(reader), index_(index) {
        const std::optional<std::uint32_t> size = ReadU32(strings, 8);
        if (size) strings_ = ClampedSubspan(strings, kNamesHeaderSize, *size);
    }

    // The file index of the checksum entry at `entry` of `checksums`.
    std::optional<std::uint32_t> Of(ByteSpan checksums, std::uint32_t entry) {
        const std::optional<std::uint32_t> nameOffset = ReadU32(checksums, entry);
        if (!nameOffset || *nameOffset >= strings_.size()) return std::nullopt;
        const auto [it, added] =
            index_.try_emplace(*nameOffset, static_cast<std::uint32_t>(reader_.pdb.files.size()));
        if (added)
            reader_.pdb.files.push_back(reader_.names.Add(NameAt(strings_, *nameOffset).text));
        return it->second;
    }

  private:
    PdbReader& reader_;
    std::unordered_map<std::uint32_t, std::uint32_t>& index_;
    ByteSpan strings_;
};

void ReadLineBlocks(PdbReader& reader, ByteSpan lines, ByteSpan checksums, FileNames& files,
                    std::uint64_t& unnamed) {
    if (lines.size() < kLinesHeaderSize) return;
    const std::uint32_t base = *ReadU32(lines, 0);
    const std::uint16_t section = *ReadU16(lines, 4);
    const bool columns = (*ReadU16(lines, 6) & kHasColumns) != 0;
    const std::uint64_t codeEnd = std::uint64_t{base} + *ReadU32(lines, 8);
    const std::uint64_t pairSize = columns ? 12 : 8;
    std::uint64_t at = kLinesHeaderSize;
    while (at + kBlockHeaderSize <= lines.size()) {
        const std::uint32_t entry = *ReadU32(lines, at);
        const std::uint64_t declared = *ReadU32(lines, at + 4);
        const std::uint64_t fits = (lines.size() - at - kBlockHeaderSize) / pairSize;
        const std::uint64_t count = std::min(declared, fits);
        if (count < declared) reader.warnings.Add("C13 lines: a block's lines run out; cut");
        const std::optional<std::uint32_t> file = files.Of(checksums, entry);
        if (!file) ++unnamed;
        for (std::uint64_t i = 0; file && i < count; ++i) {
            const std::uint64_t pair = at + kBlockHeaderSize + 8 * i;
            const std::uint32_t line = *ReadU32(lines, pair + 4) & kLineNumberMask;
            if (line == kHiddenLine || line == kHiddenLineOld) continue;
            const std::uint64_t offset = std::uint64_t{base} + *ReadU32(lines, pair);
            const std::uint64_t next =
                i + 1 < count ? std::uint64_t{base} + *ReadU32(lines, pair + 8) : codeEnd;
            reader.pdb.lines.push_back(
                {.section = section,
                 .offset = static_cast<std::uint32_t>(offset),
                 .line = line,
                 .file = *file,
                 .size = static_cast<std::uint32_t>(next > offset ? next - offset : 0)});
        }
        at += kBlockHeaderSize + count * pairSize;
    }
}

}  // namespace

void ReadC13Lines(PdbReader& reader, ByteSpan c13, ByteSpan strings,
                  std::unordered_map<std::uint32_t, std::uint32_t>& fileIndex) {
    const std::vector<Subsection> subsections = Subsections(reader, c13);
    ByteSpan checksums;
    for (const Subsection& s : subsections)
        if (s.kind == kFileChecksums) checksums = s.data;
    FileNames files(reader, strings, fileIndex);
    std::uint64_t unnamed = 0;
    for (const Subsection& s : subsections)
        if (s.kind == kLines) ReadLineBlocks(reader, s.data, checksums, files, unnamed);
    if (unnamed != 0) {
        reader.warnings.Add("C13 lines: " + std::to_string(unnamed) +
                            " blocks name no file in the names stream; left out");
    }
}

}  // namespace ferlo::image::pdb::detail
