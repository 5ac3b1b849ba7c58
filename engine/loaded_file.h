#pragma once
// One input file read wholly into memory, and what kind of file it is.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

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

struct LoadedFile {
    std::filesystem::path path;          // set only when the read succeeded
    std::uint32_t length = 0;            // 0: not loaded
    std::unique_ptr<std::uint8_t[]> bytes;  // exactly `length` bytes
    std::int32_t kind = KindUnknown;
};

// Never null; success is length != 0.
std::unique_ptr<LoadedFile> LoadFile(const std::filesystem::path& path);

// A read-only view of a whole file; released by the destructor.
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

bool MapFileReadOnly(const std::filesystem::path& path, MappedView& view);

std::string GetFileExtension(const std::string& path);
std::int32_t ClassifyFile(const LoadedFile& file);
bool IsTextBuffer(const std::uint8_t* bytes, std::size_t count);

}  // namespace ferlo
