#pragma once
// One input file read wholly into memory, and what kind of file it is.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/foundation/file_identity.h"

namespace ferlo {

enum FileKind : std::int32_t {
    KindUnknown = -1,
    KindPE32 = 0,
    KindPE32Plus = 1,
    KindMZ = 2,
    KindGIF = 3,
    KindBMP = 4,
    KindText = 5,
    KindPNG = 6,
    KindJPEG = 7,
    KindICO = 8,
    KindWMF = 9,
    KindTGA = 10,
    KindTIFF = 11,
    KindPSD = 12,
};

// True for the kinds the comparisons and the image model read: PE32 and PE32+ images.
constexpr bool IsPEKind(std::int32_t kind) {
    return kind == KindPE32 || kind == KindPE32Plus;
}

struct LoadedFile {
    std::filesystem::path path;             // set only when the read succeeded
    std::uint32_t length = 0;               // 0: not loaded
    std::unique_ptr<std::uint8_t[]> bytes;  // exactly `length` bytes
    std::int32_t kind = KindUnknown;
};

// The loaded bytes as a span (empty when nothing is loaded).
inline std::span<const std::uint8_t> FileBytes(const LoadedFile& file) {
    return file.bytes ? std::span<const std::uint8_t>(file.bytes.get(), file.length)
                      : std::span<const std::uint8_t>();
}

// Short name of a FileKind code: "PE32", "PE32+", "MZ", "GIF", ..., "Unknown" for -1 and
// anything outside the table.
const char* FileKindName(std::int32_t kind);

// Never null; success is length != 0. Files that cannot be read, empty files and files of
// 4 GiB or more (the length is a 32-bit count) all give length 0, kind -1 and an empty path.
std::unique_ptr<LoadedFile> LoadFile(const std::filesystem::path& path);

// As above, and the file opened must be `expected` (when given): a path swapped for another
// file since `expected` was taken gives length 0. The file is opened once and checked
// through the open handle, so nothing else is read under that name.
std::unique_ptr<LoadedFile> LoadFile(const std::filesystem::path& path,
                                     const std::optional<FileIdentity>& expected);

// A read-only view of a whole file (a memory mapping); released by the destructor.
class MappedView {
  public:
    MappedView() = default;
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    ~MappedView();
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    void Release();
};

// Maps the whole regular file read-only into `view`. False (and `view` left empty) for an
// empty path, a file that cannot be opened, is not a regular file, is empty or is 4 GiB or
// larger, or a failed mapping.
bool MapFileReadOnly(const std::filesystem::path& path, MappedView& view);

// Characters after the last "." anywhere in the path (directories included), not lowered;
// the whole path when it holds no ".".
std::string GetFileExtension(const std::string& path);

// FileKind code of a loaded file, from its path's extension and its bytes; never reads
// outside the file's bytes.
std::int32_t ClassifyFile(const LoadedFile& file);

// The text test over the first `count` bytes (callers pass at most 256).
bool IsTextBuffer(const std::uint8_t* bytes, std::size_t count);

}  // namespace ferlo
