// ARM64 .pdata: 8-byte entries, the function's start RVA and a word whose two low bits say
// what the rest is. Flag 0: the RVA of an .xdata record, whose first word holds the
// function's length in 4-byte units (bits 0-17); flag 1: packed unwind data, the length in
// bits 2-12; flag 2: a packed fragment of a function begun elsewhere (no start of its own);
// flag 3 is reserved.

#include <string>

#include "engine/image/directory_readers.h"

namespace ferlo::image::detail {

namespace {

constexpr std::uint64_t kEntrySize = 8;
constexpr std::uint32_t kFlagXdata = 0;
constexpr std::uint32_t kFlagPacked = 1;
constexpr std::uint32_t kFlagFragment = 2;

}  // namespace

void ReadArm64Pdata(ImageReader& reader, std::uint32_t rva, std::uint32_t size,
                    std::string_view table) {
    const ByteSpan bytes = reader.ReadableAt(rva, size);
    const std::string where(table);
    if (bytes.size() < size) {
        reader.Warn(where + ": the table's " + std::to_string(size / kEntrySize) +
                    " entries run out of the file after " +
                    std::to_string(bytes.size() / kEntrySize));
    }
    std::vector<ImageReader::CodeStart>& starts = reader.CodeStarts();
    starts.reserve(starts.size() + bytes.size() / kEntrySize);
    std::uint64_t reserved = 0, unreadable = 0;
    for (std::uint64_t at = 0; at + kEntrySize <= bytes.size(); at += kEntrySize) {
        const std::uint32_t begin = *ReadU32(bytes, at);
        const std::uint32_t unwind = *ReadU32(bytes, at + 4);
        std::uint64_t length = 0;
        switch (unwind & 3) {
            case kFlagXdata: {
                const std::optional<std::uint32_t> header = reader.U32At(unwind);
                if (!header) {
                    ++unreadable;
                    break;
                }
                length = std::uint64_t{*header & 0x3FFFF} * 4;
                break;
            }
            case kFlagPacked:
                length = std::uint64_t{(unwind >> 2) & 0x7FF} * 4;
                break;
            case kFlagFragment:
                continue;
            default:
                ++reserved;
                continue;
        }
        const std::uint64_t end = begin + length;
        starts.push_back({begin,
                          length != 0 && end <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(end) : 0,
                          FunctionSource::Pdata});
    }
    if (unreadable != 0) {
        reader.Warn(where + ": " + std::to_string(unreadable) +
                    " entries' .xdata records lie outside the file; their lengths unknown");
    }
    if (reserved != 0) {
        reader.Warn(where + ": " + std::to_string(reserved) +
                    " entries of the reserved kind 3; left out");
    }
}

}  // namespace ferlo::image::detail
