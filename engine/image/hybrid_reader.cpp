// An ARM64EC / ARM64X image's hybrid metadata: the load configuration's CHPEMetadataPointer
// (a VA, at 0xC8 of IMAGE_LOAD_CONFIG_DIRECTORY64) leads to IMAGE_ARM64EC_METADATA, whose
// code map (8-byte entries: the start RVA with the range's kind in its two low bits, the
// length) says which instruction set each range of code is in, and whose entry point ranges
// (12 bytes: start, end, entry thunk) say where x64 callers enter ARM64EC code. The map is
// made sound here (cut to the image, sorted, overlaps left to the earlier range) so that
// every reader after this one can trust it.

#include <algorithm>
#include <string>

#include "engine/image/directory_readers.h"
#include "engine/image/sort_by_key.h"

namespace ferlo::image {

const char* CodeRangeKindName(CodeRangeKind kind) {
    constexpr const char* kNames[] = {"ARM64", "ARM64EC", "x64"};
    return kNames[static_cast<std::size_t>(kind)];
}

const CodeRange* HybridMetadata::RangeAt(std::uint32_t at) const {
    const auto after =
        std::upper_bound(codeMap.begin(), codeMap.end(), at,
                         [](std::uint32_t value, const CodeRange& r) { return value < r.begin; });
    if (after == codeMap.begin()) return nullptr;
    const CodeRange& range = *(after - 1);
    return at < range.end ? &range : nullptr;
}

namespace detail {

namespace {

constexpr std::uint32_t kChpePointerAt = 0xC8;  // CHPEMetadataPointer, 64-bit layout
// IMAGE_ARM64EC_METADATA: the fields read, by their offsets.
constexpr std::uint32_t kVersion = 0x00;
constexpr std::uint32_t kCodeMap = 0x04;
constexpr std::uint32_t kCodeMapCount = 0x08;
constexpr std::uint32_t kEntryRanges = 0x0C;
constexpr std::uint32_t kAlternateEntryPoint = 0x28;
constexpr std::uint32_t kEntryRangeCount = 0x30;
constexpr std::uint32_t kExtraRfeTable = 0x40;
constexpr std::uint32_t kExtraRfeTableSize = 0x44;
constexpr std::uint32_t kMetadataSize = 0x48;
constexpr std::uint64_t kMapEntrySize = 8;
constexpr std::uint64_t kEntryRangeSize = 12;
constexpr std::uint32_t kNoKind = 3;  // the range type that names no instruction set

// Where the metadata lies, when the load configuration points at it.
std::optional<std::uint32_t> MetadataRva(ImageReader& reader) {
    const ImageModel& model = reader.Model();
    const DataDirectory& dir = model.directories[DirLoadConfig];
    if (model.kind != KindPE32Plus || !dir.present || dir.rva == 0) return std::nullopt;
    // The structure's own Size field says how much of it the linker wrote.
    const std::optional<std::uint32_t> size = reader.U32At(dir.rva);
    if (!size || *size < kChpePointerAt + 8) return std::nullopt;
    const std::optional<std::uint64_t> va = reader.U64At(dir.rva + kChpePointerAt);
    if (!va || *va == 0) return std::nullopt;
    const std::optional<std::uint32_t> rva = reader.VaToRva(*va);
    if (!rva || reader.ReadableAt(*rva, 1).empty()) {
        reader.Warn("hybrid metadata: CHPEMetadataPointer points outside the image");
        return std::nullopt;
    }
    return rva;
}

// Entries of `entrySize` bytes at `rva`, `count` of them as the metadata says, cut to what
// the file holds (with a warning naming `table`).
ByteSpan TableAt(ImageReader& reader, std::uint32_t rva, std::uint64_t count,
                 std::uint64_t entrySize, const char* table) {
    const std::uint64_t fits = std::min(count, reader.MaxEntries(entrySize));
    const ByteSpan bytes = reader.ReadableAt(rva, fits * entrySize);
    if (bytes.size() < count * entrySize) {
        reader.Warn(std::string("hybrid metadata: the ") + table + "'s " + std::to_string(count) +
                    " entries run out of the file after " +
                    std::to_string(bytes.size() / entrySize));
    }
    return bytes.first(bytes.size() / entrySize * entrySize);
}

// The code map as the file has it, then sound: inside the image, sorted, no overlaps.
std::vector<CodeRange> ReadCodeMap(ImageReader& reader, ByteSpan table) {
    const std::uint64_t imageEnd = reader.Model().sizeOfImage;
    std::vector<CodeRange> ranges;
    std::uint64_t noKind = 0, outside = 0, cut = 0, unsorted = 0, overlaps = 0;
    for (std::uint64_t at = 0; at < table.size(); at += kMapEntrySize) {
        const std::uint32_t start = *ReadU32(table, at);
        const std::uint64_t length = *ReadU32(table, at + 4);
        const std::uint32_t kind = start & 3;
        const std::uint32_t begin = start & ~3u;
        if (kind == kNoKind) {
            ++noKind;
            continue;
        }
        if (length == 0) continue;
        if (begin >= imageEnd) {
            ++outside;
            continue;
        }
        std::uint64_t end = begin + length;
        if (end > imageEnd) {
            ++cut;
            end = imageEnd;
        }
        if (!ranges.empty() && begin < ranges.back().begin) ++unsorted;
        ranges.push_back(
            {begin, static_cast<std::uint32_t>(end), static_cast<CodeRangeKind>(kind)});
    }
    StableSortByKey(ranges, [](const CodeRange& r) { return std::uint64_t{r.begin}; });
    std::size_t kept = 0;
    for (CodeRange& r : ranges) {
        if (kept != 0 && r.begin < ranges[kept - 1].end) {
            ++overlaps;
            r.begin = ranges[kept - 1].end;
            if (r.begin >= r.end) continue;
        }
        ranges[kept++] = r;
    }
    ranges.resize(kept);
    const auto warn = [&](std::uint64_t count, const char* what) {
        if (count != 0)
            reader.Warn("hybrid metadata: " + std::to_string(count) + " code map ranges " + what);
    };
    warn(noKind, "of no instruction set (type 3); left out");
    warn(outside, "start past the image's end; left out");
    warn(cut, "run past the image's end; cut there");
    warn(unsorted, "out of address order; sorted");
    warn(overlaps, "overlap the range before them; the earlier range keeps the bytes");
    return ranges;
}

std::vector<EntryPointRange> ReadEntryRanges(ImageReader& reader, ByteSpan table) {
    const std::uint64_t imageEnd = reader.Model().sizeOfImage;
    std::vector<EntryPointRange> ranges;
    std::uint64_t bad = 0;
    for (std::uint64_t at = 0; at < table.size(); at += kEntryRangeSize) {
        const EntryPointRange r{*ReadU32(table, at), *ReadU32(table, at + 4),
                                *ReadU32(table, at + 8)};
        if (r.end <= r.begin || r.end > imageEnd || r.entry >= imageEnd) {
            ++bad;
            continue;
        }
        ranges.push_back(r);
    }
    StableSortByKey(ranges, [](const EntryPointRange& r) { return std::uint64_t{r.begin}; });
    if (bad != 0) {
        reader.Warn("hybrid metadata: " + std::to_string(bad) +
                    " entry point ranges empty or outside the image; left out");
    }
    return ranges;
}

}  // namespace

void ReadHybridMetadata(ImageReader& reader) {
    const std::optional<std::uint32_t> rva = MetadataRva(reader);
    if (!rva) return;
    const ByteSpan fields = reader.ReadableAt(*rva, kMetadataSize);
    const auto field = [&](std::uint32_t at) { return ReadU32(fields, at).value_or(0); };
    if (fields.size() < kMetadataSize) {
        reader.Warn("hybrid metadata: cut by the end of its section after " +
                    std::to_string(fields.size()) + " bytes");
    }
    HybridMetadata& hybrid = reader.Model().hybrid;
    hybrid.present = true;
    hybrid.rva = *rva;
    hybrid.version = field(kVersion);
    hybrid.alternateEntryPoint = field(kAlternateEntryPoint);
    hybrid.extraRfeTable = field(kExtraRfeTable);
    hybrid.extraRfeTableSize = field(kExtraRfeTableSize);
    if (const std::uint32_t count = field(kCodeMapCount); count != 0)
        hybrid.codeMap =
            ReadCodeMap(reader, TableAt(reader, field(kCodeMap), count, kMapEntrySize, "code map"));
    if (const std::uint32_t count = field(kEntryRangeCount); count != 0)
        hybrid.entryRanges = ReadEntryRanges(
            reader,
            TableAt(reader, field(kEntryRanges), count, kEntryRangeSize, "entry point ranges"));
}

}  // namespace detail
}  // namespace ferlo::image
