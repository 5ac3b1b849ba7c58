#include "engine/folder/build_noise.h"

#include <algorithm>
#include <cstring>

namespace ferlo::folder {

namespace {

// The certificate data is 8-byte aligned: a certificate that ends less than that before the
// end of the file closes it.
constexpr std::uint64_t kCertificateAlignment = 8;

// Leaves the ranges sorted, non-empty and disjoint, which the search in InRanges relies on. Ends
// are exclusive, so touching ranges join: {4, 8} and {8, 12} become {4, 12}.
void Merge(std::vector<ByteRange>& ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    std::vector<ByteRange> merged;
    for (const ByteRange& range : ranges) {
        if (range.begin >= range.end) continue;
        if (!merged.empty() && range.begin <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, range.end);
        } else {
            merged.push_back(range);
        }
    }
    ranges = std::move(merged);
}

bool InRanges(const std::vector<ByteRange>& ranges, std::uint64_t offset) {
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), offset,
        [](std::uint64_t value, const ByteRange& range) { return value < range.begin; });
    // Only the last range that begins at or before the offset can hold it. With {4, 12} and {20,
    // 24}, offset 12 finds {4, 12} and fails on its exclusive end.
    return after != ranges.begin() && offset < std::prev(after)->end;
}

}  // namespace

std::vector<ByteRange> BuildNoiseRanges(const image::ImageModel& model) {
    std::vector<ByteRange> ranges;
    for (const image::HeaderField& field : model.headerFields) {
        if (field.buildNoise) ranges.push_back({field.fileOffset, field.fileOffset + field.width});
    }
    // The certificate's directory entry (its place and size) moves with the certificate.
    const image::DataDirectory& certificate = model.directories[image::DirCertificate];
    if (certificate.present) {
        const std::uint64_t entry = certificate.entryOffset;
        ranges.push_back({entry, entry + sizeof certificate.rva + sizeof certificate.size});
    }
    for (const image::DebugEntry& entry : model.debug) {
        const std::uint64_t stamp = entry.timeDateStampOffset;
        ranges.push_back({stamp, stamp + sizeof entry.timeDateStamp});
        if (entry.type == image::DebugCodeView || entry.type == image::DebugRepro) {
            ranges.push_back(
                {entry.pointerToRawData, std::uint64_t{entry.pointerToRawData} + entry.sizeOfData});
        }
    }
    Merge(ranges);
    return ranges;
}

std::uint64_t NoiseFreeLength(const image::ImageModel& model) {
    const image::DataDirectory& certificate = model.directories[image::DirCertificate];
    const std::uint64_t end = std::uint64_t{certificate.rva} + certificate.size;
    // The certificate directory holds a file offset, not an RVA. Fewer than 8 bytes may follow the
    // data as padding: offset 9000 and size 1000 in a file of 10004 bytes give 9000. `end` is
    // checked against the file length before the subtraction, which would otherwise wrap.
    const bool closesFile = certificate.present && certificate.size != 0 &&
                            certificate.rva < model.fileLength && end <= model.fileLength &&
                            model.fileLength - end < kCertificateAlignment;
    return closesFile ? certificate.rva : model.fileLength;
}

bool OnlyBuildNoiseDiffers(const LoadedFile& file1, const LoadedFile& file2) {
    if (file1.kind != file2.kind || !IsPEKind(file1.kind)) return false;
    const image::ImageModel model1 = image::ReadImageModel(file1);
    const image::ImageModel model2 = image::ReadImageModel(file2);
    const std::uint64_t length = NoiseFreeLength(model1);
    if (length != NoiseFreeLength(model2)) return false;
    const std::vector<ByteRange> noise1 = BuildNoiseRanges(model1);
    const std::vector<ByteRange> noise2 = BuildNoiseRanges(model2);
    const std::uint8_t* bytes1 = file1.bytes.get();
    const std::uint8_t* bytes2 = file2.bytes.get();
    bool differs = file1.length != file2.length;
    // Whole stretches compared at once; byte by byte only where they differ.
    constexpr std::uint64_t kStretch = 4096;
    for (std::uint64_t at = 0; at < length; at += kStretch) {
        const std::uint64_t count = std::min(kStretch, length - at);
        if (std::memcmp(bytes1 + at, bytes2 + at, count) == 0) continue;
        for (std::uint64_t k = at; k < at + count; ++k) {
            if (bytes1[k] == bytes2[k]) continue;
            if (!InRanges(noise1, k) || !InRanges(noise2, k)) return false;
            differs = true;
        }
    }
    return differs;
}

}  // namespace ferlo::folder
