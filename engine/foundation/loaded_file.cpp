#include "engine/foundation/loaded_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string_view>
#include <system_error>

#include "engine/foundation/byte_reader.h"
#include "engine/foundation/file_identity.h"
#include "engine/foundation/pe_layout.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ferlo {

namespace {

// The length is a 32-bit count: anything from 4 GiB on is refused rather than cut short.
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;

// An open regular file and its size. Closes the handle on every path.
class OpenedFile {
  public:
    explicit OpenedFile(const std::filesystem::path& path);
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile();

    // True when the file is open, regular, and its size is from 1 byte to below 4 GiB.
    bool Usable() const { return usable_; }
    std::uint32_t Size() const { return size_; }
    // What was opened, whatever path named it (nothing when the system cannot tell).
    const std::optional<FileIdentity>& Identity() const { return identity_; }
    // Reads exactly Size() bytes from the start into `out`; false on any short read.
    bool ReadAll(std::uint8_t* out) const;
    // Maps the whole file read-only; nullptr on failure.
    const std::uint8_t* Map() const;

  private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    std::uint32_t size_ = 0;
    bool usable_ = false;
    std::optional<FileIdentity> identity_;
};

#ifdef _WIN32

OpenedFile::OpenedFile(const std::filesystem::path& path) {
    // Shared with other readers only: a process holding the file open for writing makes
    // the open fail.
    handle_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return;
    if (GetFileType(handle_) != FILE_TYPE_DISK) return;
    identity_ = IdentityOfHandle(handle_);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) return;
    if (size.QuadPart <= 0 || static_cast<std::uint64_t>(size.QuadPart) > kMaxFileSize) return;
    size_ = static_cast<std::uint32_t>(size.QuadPart);
    usable_ = true;
}

OpenedFile::~OpenedFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

bool OpenedFile::ReadAll(std::uint8_t* out) const {
    std::uint32_t done = 0;
    while (done < size_) {
        DWORD got = 0;
        if (!ReadFile(handle_, out + done, size_ - done, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

const std::uint8_t* OpenedFile::Map() const {
    HANDLE mapping = CreateFileMappingW(handle_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return nullptr;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);  // the view keeps the mapping alive until it is unmapped
    return static_cast<const std::uint8_t*>(view);
}

void AdviseLargeBuffer(std::uint8_t*, std::size_t) {}

#else

OpenedFile::OpenedFile(const std::filesystem::path& path) {
    // POSIX has no share modes: a file another process is writing is read as it stands.
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    struct stat info {};
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    identity_ = FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                             static_cast<std::uint64_t>(info.st_ino)};
    if (info.st_size <= 0 || static_cast<std::uint64_t>(info.st_size) > kMaxFileSize) return;
    size_ = static_cast<std::uint32_t>(info.st_size);
    usable_ = true;
}

OpenedFile::~OpenedFile() {
    if (fd_ >= 0) close(fd_);
}

bool OpenedFile::ReadAll(std::uint8_t* out) const {
    std::uint32_t done = 0;
    while (done < size_) {
        const ssize_t got = pread(fd_, out + done, size_ - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // error, or the file shrank while we read it
        done += static_cast<std::uint32_t>(got);
    }
    return true;
}

const std::uint8_t* OpenedFile::Map() const {
    void* view = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    return view == MAP_FAILED ? nullptr : static_cast<const std::uint8_t*>(view);
}

// Faulting in a fresh 100 MB buffer 4 KiB at a time costs as much as reading the file into
// it; transparent huge pages halve the whole load (bench/foundation). Only buffers this
// large are their own mapping in the allocator, so the hint touches no shared heap pages.
constexpr std::size_t kHugePageHintSize = std::size_t{32} << 20;

void AdviseLargeBuffer(std::uint8_t* buffer, std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (size < kHugePageHintSize) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = (reinterpret_cast<std::uintptr_t>(buffer) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) / page * page;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)size;
#endif
}

#endif

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.native();
#endif
}

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// An extension that decides the kind by itself: with magics, the file must start with one
// of them (else the kind is unknown); without, the extension alone decides.
struct ExtensionRule {
    std::string_view extension;
    FileKind kind;
    std::array<std::string_view, 2> magics;
};

using namespace std::string_view_literals;

// Checked in this order; the first equal extension decides.
constexpr std::array<ExtensionRule, 18> kExtensionRules{{
    {"bmp", KindBMP, {"\x42\x4D"sv}},
    {"png", KindPNG, {"\x89\x50\x4E\x47"sv}},
    {"jpg", KindJPEG, {"\xFF\xD8\xFF\xE0"sv, "\xFF\xD8\xFF\xE1"sv}},
    {"jpeg", KindJPEG, {"\xFF\xD8\xFF\xE0"sv, "\xFF\xD8\xFF\xE1"sv}},
    {"gif", KindGIF, {"\x47\x49\x46\x38"sv}},
    {"psd", KindPSD, {"\x38\x42\x50\x53"sv}},
    {"tif", KindTIFF, {"\x49\x49\x2A\x00"sv}},
    {"tiff", KindTIFF, {"\x49\x49\x2A\x00"sv}},
    {"wmf", KindWMF, {"\xD7\xCD\xC6\x9A"sv}},
    {"tga", KindTGA, {}},
    {"ico", KindICO, {}},
    {"txt", KindText, {}},
    {"ini", KindText, {}},
    {"htm", KindText, {}},
    {"html", KindText, {}},
    {"cpp", KindText, {}},
    {"c", KindText, {}},
    {"h", KindText, {}},
}};

bool StartsWith(ByteSpan bytes, std::string_view magic) {
    if (bytes.size() < magic.size()) return false;
    return std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

std::int32_t KindFromRule(const ExtensionRule& rule, ByteSpan bytes) {
    bool hasMagic = false;
    for (std::string_view magic : rule.magics) {
        if (magic.empty()) continue;
        hasMagic = true;
        if (StartsWith(bytes, magic)) return rule.kind;
    }
    return hasMagic ? KindUnknown : rule.kind;
}

constexpr std::uint32_t kMinMzSize = 64;
constexpr std::uint32_t kMinPeSize = 472;
constexpr std::size_t kTextTestBytes = 256;

std::int32_t KindFromHeaders(ByteSpan bytes) {
    if (bytes.size() < kMinMzSize || !StartsWith(bytes, "MZ"sv)) return KindUnknown;
    if (bytes.size() < kMinPeSize) return KindMZ;
    const std::uint32_t nt = *ReadU32(bytes, pe::e_lfanew);
    if (!InBounds(bytes, nt, 4) || !StartsWith(bytes.subspan(nt), "PE\0\0"sv)) return KindMZ;
    const std::optional<std::uint16_t> magic = ReadU16(bytes, std::uint64_t{nt} + pe::Magic.pe32At);
    if (!magic) return KindMZ;
    return *magic == pe::MagicPE32Plus ? KindPE32Plus : KindPE32;
}

constexpr std::array<const char*, 14> kKindNames{"Unknown", "PE32", "PE32+", "MZ",   "GIF",
                                                 "BMP",     "Text", "PNG",   "JPEG", "ICO",
                                                 "WMF",     "TGA",  "TIFF",  "PSD"};

}  // namespace

const char* FileKindName(std::int32_t kind) {
    const std::int64_t slot = std::int64_t{kind} + 1;
    if (slot < 0 || slot >= static_cast<std::int64_t>(kKindNames.size())) return kKindNames[0];
    return kKindNames[static_cast<std::size_t>(slot)];
}

// LoadFile reads straight into the record's own buffer instead of copying out of
// MapFileReadOnly's view: bench/foundation measures it no slower than a plain read() loop
// and faster than mapping + copying, at 1 MiB and at 100 MiB. A file cut short by another
// process while it is read also fails the read instead of faulting on a vanished page.
std::unique_ptr<LoadedFile> LoadFile(const std::filesystem::path& path) {
    return LoadFile(path, std::nullopt);
}

std::unique_ptr<LoadedFile> LoadFile(const std::filesystem::path& path,
                                     const std::optional<FileIdentity>& expected) {
    auto file = std::make_unique<LoadedFile>();
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) return file;
    const OpenedFile opened(path);
    if (!opened.Usable()) return file;
    if (expected && opened.Identity() != expected) return file;
    // Not value-initialised: every byte is read over. No memory is refused like no file.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[opened.Size()]);
    if (!buffer) return file;
    AdviseLargeBuffer(buffer.get(), opened.Size());
    if (!opened.ReadAll(buffer.get())) return file;
    file->length = opened.Size();
    file->bytes = std::move(buffer);
    file->path = path;
    file->kind = ClassifyFile(*file);
    return file;
}

MappedView::~MappedView() {
    Release();
}

void MappedView::Release() {
    if (data == nullptr) return;
#ifdef _WIN32
    UnmapViewOfFile(data);
#else
    munmap(const_cast<std::uint8_t*>(data), size);
#endif
    data = nullptr;
    size = 0;
}

bool MapFileReadOnly(const std::filesystem::path& path, MappedView& view) {
    view.Release();
    if (path.empty()) return false;
    const OpenedFile opened(path);
    if (!opened.Usable()) return false;
    const std::uint8_t* data = opened.Map();
    if (data == nullptr) return false;
    view.data = data;
    view.size = opened.Size();
    return true;
}

std::string GetFileExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::int32_t ClassifyFile(const LoadedFile& file) {
    const ByteSpan bytes = FileBytes(file);
    if (bytes.empty()) return KindUnknown;
    const std::string extension = AsciiLower(GetFileExtension(PathText(file.path)));
    for (const ExtensionRule& rule : kExtensionRules) {
        if (rule.extension == extension) return KindFromRule(rule, bytes);
    }
    if (IsTextBuffer(bytes.data(), std::min(bytes.size(), kTextTestBytes))) return KindText;
    return KindFromHeaders(bytes);
}

bool IsTextBuffer(const std::uint8_t* bytes, std::size_t count) {
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return true;  // UTF-16 LE mark
    std::size_t i = 0;
    while (i + 1 < count) {
        const std::uint8_t b = bytes[i];
        const std::uint8_t n = bytes[i + 1];
        if (b >= 0x20 && b <= 0x7E) {
            i += 1;
        } else if (b >= 0x81 && b <= 0xFE && n >= 0x40 && n <= 0xFE) {
            i += 2;  // a double-byte character (GB2312 / GBK ranges)
        } else if (b == 0x0D && n == 0x0A) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace ferlo
