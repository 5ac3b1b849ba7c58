/*
 * Collects the description of a PE image through chained setters and turns it into bytes when
 * Build() runs. Table sections are held as callbacks, because a table may need its file offset,
 * which is known once the section sizes are. Build() has AllSections generate the bytes and
 * directory entries, takes offsets from RawDataOffsets, writes the headers, copies the section
 * data, appends the symbols and truncates last. The table setters copy the pointer width and image
 * base they need when called, so a later ImageBase() does not reach them. The remaining helpers
 * patch built images, write them to disk in a temporary directory or wrap them as a LoadedFile.
 */
#include "tests/support/pe_builder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <system_error>

namespace ferlo::test {

namespace {

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kOptionalSizePE32 = 224;
constexpr std::uint32_t kOptionalSizePE32Plus = 240;
constexpr std::uint32_t kSectionHeaderSize = 40;

// Rounds up to a multiple of `alignment`: with 0x200, 0x201 gives 0x400, while 0x200 and 0 stay as
// they are. The sum is taken in 64 bits so that an address plus a size cannot wrap before the
// rounding.
std::uint32_t AlignUp(std::uint64_t value, std::uint32_t alignment) {
    return static_cast<std::uint32_t>((value + alignment - 1) / alignment * alignment);
}

// Writes the low `width` bytes of `value`, lowest first, so 0x00004550 becomes 50 45 00 00, the PE
// signature. The image grows with zeros when the field lies past its end and is never shortened.
// `width` must not exceed 8, the bytes in `value`.
void Put(std::vector<std::uint8_t>& image, std::size_t offset, std::uint64_t value,
         std::size_t width) {
    if (image.size() < offset + width) image.resize(offset + width);
    for (std::size_t i = 0; i < width; ++i) {
        image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The declared size wins over the real one here, but it affects the header field and the layout
// alone; Build() still copies exactly s.bytes.
std::uint32_t RawSize(const SectionSpec& s) {
    return s.sizeOfRawData.value_or(static_cast<std::uint32_t>(s.bytes.size()));
}

}  // namespace

// `pe32Plus_` fixes the layout for the builder's lifetime. The magic and machine values are plain
// header contents, which their setters can change without moving a field.
PeBuilder::PeBuilder(bool pe32Plus)
    : pe32Plus_(pe32Plus),
      imageBase_(pe32Plus ? 0x140000000ull : 0x400000ull),
      magic_(pe32Plus ? 0x20B : 0x10B),
      machine_(pe32Plus ? 0x8664 : 0x014C) {}

PeBuilder PeBuilder::Pe32() {
    return PeBuilder(false);
}
PeBuilder PeBuilder::Pe32Plus() {
    return PeBuilder(true);
}

PeBuilder& PeBuilder::ImageBase(std::uint64_t base) {
    imageBase_ = base;
    return *this;
}
PeBuilder& PeBuilder::Machine(std::uint16_t machine) {
    machine_ = machine;
    return *this;
}

PeBuilder& PeBuilder::Magic(std::uint16_t magic) {
    magic_ = magic;
    return *this;
}
PeBuilder& PeBuilder::Lfanew(std::uint32_t offset) {
    lfanew_ = offset;
    return *this;
}
// The three vectors run in parallel, one element per section, so they must grow together.
// Directory index 16 is one past the last valid slot; it is not used as an index, because
// AllSections skips sections whose writer is empty.
PeBuilder& PeBuilder::AddSection(SectionSpec section) {
    sections_.push_back(std::move(section));
    tableWriters_.emplace_back();
    tableDirectories_.push_back(16);
    return *this;
}
PeBuilder& PeBuilder::DeclaredSectionCount(std::uint16_t count) {
    declaredCount_ = count;
    return *this;
}
PeBuilder& PeBuilder::TruncateTo(std::size_t size) {
    truncateTo_ = size;
    return *this;
}

PeBuilder& PeBuilder::EntryPoint(std::uint32_t rva) {
    entryPoint_ = rva;
    return *this;
}
PeBuilder& PeBuilder::NumberOfRvaAndSizes(std::uint32_t count) {
    numberOfRvaAndSizes_ = count;
    return *this;
}
// An index above 15 throws std::out_of_range.
PeBuilder& PeBuilder::Directory(std::uint32_t index, std::uint32_t rva, std::uint32_t size) {
    directoryOverrides_.at(index) = DirectoryEntry{rva, size};
    return *this;
}

// AddSection pushes an empty writer and the index 16, which the two back() assignments then
// replace. The section's own bytes stay empty until AllSections runs the writer. The
// characteristics mean initialized data, readable.
PeBuilder& PeBuilder::AddTable(const char* name, std::uint32_t index, std::uint32_t rva,
                               TableWriter writer) {
    AddSection({.name = name, .virtualAddress = rva, .characteristics = 0x40000040});
    tableWriters_.back() = std::move(writer);
    tableDirectories_.back() = index;
    return *this;
}
// The lambda holds the table through a shared pointer to const, so copying the std::function, or
// the whole builder, shares one unchanging table. The file offset is ignored because an export
// table refers to its parts by RVA.
PeBuilder& PeBuilder::Exports(std::uint32_t rva, ExportSpec table) {
    return AddTable(".edata", 0, rva,
                    [table = std::make_shared<const ExportSpec>(std::move(table)),
                     rva](std::uint32_t) { return WriteExports(*table, rva); });
}
PeBuilder& PeBuilder::Imports(std::uint32_t rva, ImportSpec table) {
    const bool plus = pe32Plus_;
    return AddTable(".idata", 1, rva,
                    [table = std::make_shared<const ImportSpec>(std::move(table)), rva,
                     plus](std::uint32_t) { return WriteImports(*table, rva, plus, false); });
}
PeBuilder& PeBuilder::DelayImports(std::uint32_t rva, ImportSpec table) {
    const bool plus = pe32Plus_;
    return AddTable(".didat", 13, rva,
                    [table = std::make_shared<const ImportSpec>(std::move(table)), rva,
                     plus](std::uint32_t) { return WriteImports(*table, rva, plus, true); });
}
PeBuilder& PeBuilder::Relocations(std::uint32_t rva, RelocationSpec table) {
    return AddTable(".reloc", 5, rva,
                    [table = std::make_shared<const RelocationSpec>(std::move(table)),
                     rva](std::uint32_t) { return WriteRelocations(*table, rva); });
}
PeBuilder& PeBuilder::Exceptions(std::uint32_t rva, ExceptionSpec table) {
    return AddTable(".pdata", 3, rva,
                    [table = std::make_shared<const ExceptionSpec>(std::move(table)),
                     rva](std::uint32_t) { return WriteExceptions(*table, rva); });
}
PeBuilder& PeBuilder::Arm64Exceptions(std::uint32_t rva, Arm64ExceptionSpec table) {
    return AddTable(".pdata", 3, rva,
                    [table = std::make_shared<const Arm64ExceptionSpec>(std::move(table)),
                     rva](std::uint32_t) { return WriteArm64Exceptions(*table, rva); });
}
// The load configuration points at its metadata by virtual address, so the image base is part of
// the bytes and is captured here.
PeBuilder& PeBuilder::Hybrid(std::uint32_t rva, HybridSpec table) {
    const std::uint64_t base = imageBase_;
    return AddTable(".rdata", 10, rva,
                    [table = std::make_shared<const HybridSpec>(std::move(table)), rva,
                     base](std::uint32_t) { return WriteHybrid(*table, rva, base); });
}
// The callback list is addressed by virtual address, so as with Hybrid, ImageBase() has to come
// before this call.
PeBuilder& PeBuilder::Tls(std::uint32_t rva, TlsSpec table) {
    const bool plus = pe32Plus_;
    const std::uint64_t base = imageBase_;
    return AddTable(".tls", 9, rva,
                    [table = std::make_shared<const TlsSpec>(std::move(table)), rva, plus,
                     base](std::uint32_t) { return WriteTls(*table, rva, plus, base); });
}
PeBuilder& PeBuilder::Resources(std::uint32_t rva, ResourceSpec table) {
    return AddTable(".rsrc", 2, rva,
                    [table = std::make_shared<const ResourceSpec>(std::move(table)),
                     rva](std::uint32_t) { return WriteResources(*table, rva); });
}

// Debug entries carry a file pointer beside the RVA, which makes this the one table that uses the
// offset passed to its writer.
PeBuilder& PeBuilder::Debug(std::uint32_t rva, DebugSpec table) {
    return AddTable(".debug", 6, rva,
                    [table = std::make_shared<const DebugSpec>(std::move(table)), rva](
                        std::uint32_t fileOffset) { return WriteDebug(*table, rva, fileOffset); });
}
PeBuilder& PeBuilder::Symbols(SymbolSpec table) {
    symbols_ = std::move(table);
    return *this;
}

// Generates the tables in two passes. The first uses file offset 0 to learn the sizes, from which
// the real offsets follow; the second writes the final bytes. With a null `directories` it stops
// after the first pass, which is enough for callers that need sizes but not final contents.
std::vector<SectionSpec> PeBuilder::AllSections(
    std::array<std::optional<DirectoryEntry>, 16>* directories) const {
    std::vector<SectionSpec> sections = sections_;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (tableWriters_[i]) sections[i].bytes = tableWriters_[i](0).bytes;
    }
    if (directories == nullptr) return sections;
    // Sizes do not depend on the file offset, so the layout above holds.
    const std::vector<std::uint32_t> offsets = RawDataOffsets(sections);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (!tableWriters_[i]) continue;
        TableBytes table = tableWriters_[i](offsets[i]);
        sections[i].bytes = std::move(table.bytes);
        (*directories)[tableDirectories_[i]] =
            DirectoryEntry{table.directoryRva, table.directorySize};
    }
    // Explicit entries go last so that they replace those of the tables. If two tables share an
    // index, as Exceptions and Arm64Exceptions do, the section added later has already won.
    for (std::size_t d = 0; d < directories->size(); ++d) {
        if (directoryOverrides_[d]) (*directories)[d] = directoryOverrides_[d];
    }
    return sections;
}

// The 24 bytes are the signature (4) and the file header (20). With the default e_lfanew the table
// starts at 0x80 + 24 + 224 = 0x178 for PE32 and at 0x188 for PE32+.
std::uint32_t PeBuilder::SectionTableOffset() const {
    return lfanew_ + 24 + (pe32Plus_ ? kOptionalSizePE32Plus : kOptionalSizePE32);
}

// Two PE32 sections of 2 bytes each show the defaults: the headers end at 376 + 80 = 456, so the
// first goes to 0x200, and its end at 0x202 sends the second to 0x400.
std::vector<std::uint32_t> PeBuilder::RawDataOffsets(
    const std::vector<SectionSpec>& sections) const {
    std::vector<std::uint32_t> offsets;
    std::uint64_t next =
        std::uint64_t{SectionTableOffset()} + std::uint64_t{kSectionHeaderSize} * sections.size();
    for (const SectionSpec& s : sections) {
        const std::uint32_t at = s.pointerToRawData.value_or(AlignUp(next, kFileAlignment));
        offsets.push_back(at);
        // Reserves the larger of the declared size and the bytes present. Taking the maximum with
        // the old `next` keeps a section with an explicit low pointer from pulling later sections
        // back over earlier data.
        next = std::max<std::uint64_t>(
            next, std::uint64_t{at} + std::max<std::uint64_t>(RawSize(s), s.bytes.size()));
    }
    return offsets;
}

// The first pass is sufficient because offsets depend on sizes, not on contents. An index past the
// last section throws.
std::uint32_t PeBuilder::RawDataOffset(std::size_t index) const {
    return RawDataOffsets(AllSections(nullptr)).at(index);
}

std::vector<std::uint8_t> PeBuilder::Build() const {
    std::vector<std::uint8_t> image(0x40, 0);
    image[0] = 'M';
    image[1] = 'Z';
    Put(image, 0x3C, lfanew_, 4);

    const std::size_t nt = lfanew_;
    const std::size_t optional = nt + 24;
    const std::uint32_t optionalSize = pe32Plus_ ? kOptionalSizePE32Plus : kOptionalSizePE32;
    std::array<std::optional<DirectoryEntry>, 16> directories{};
    const std::vector<SectionSpec> sections = AllSections(&directories);
    const std::vector<std::uint32_t> offsets = RawDataOffsets(sections);
    const std::size_t headersEnd = SectionTableOffset() + kSectionHeaderSize * sections.size();

    // Starts at one section alignment to cover the headers, so an image without sections still
    // reports 0x1000. A section of 2 bytes at 0x1000 raises it to 0x2000.
    std::uint32_t imageEnd = kSectionAlignment;
    for (const SectionSpec& s : sections) {
        const std::uint32_t vsize =
            s.virtualSize.value_or(static_cast<std::uint32_t>(s.bytes.size()));
        imageEnd =
            std::max(imageEnd, AlignUp(std::uint64_t{s.virtualAddress} + vsize, kSectionAlignment));
    }

    // Signature and file header.
    Put(image, nt, 0x00004550, 4);
    Put(image, nt + 4, machine_, 2);
    Put(image, nt + 6, declaredCount_.value_or(static_cast<std::uint16_t>(sections.size())), 2);
    Put(image, nt + 20, optionalSize, 2);                 // SizeOfOptionalHeader
    Put(image, nt + 22, pe32Plus_ ? 0x0022 : 0x0102, 2);  // Characteristics

    // Optional header: the fields a loader or a disassembler looks at.
    Put(image, optional, magic_, 2);
    Put(image, optional + 16,
        entryPoint_.value_or(sections.empty() ? 0 : sections.front().virtualAddress), 4);
    // PE32 has BaseOfData at 24 and a four-byte ImageBase at 28; PE32+ drops the former and widens
    // the latter. Both end at 32, so the fields from there to 68 share their offsets.
    if (pe32Plus_) {
        Put(image, optional + 24, imageBase_, 8);
    } else {
        Put(image, optional + 28, imageBase_, 4);
    }
    Put(image, optional + 32, kSectionAlignment, 4);
    Put(image, optional + 36, kFileAlignment, 4);
    Put(image, optional + 40, 4, 2);         // MajorOperatingSystemVersion
    Put(image, optional + 48, 4, 2);         // MajorSubsystemVersion
    Put(image, optional + 56, imageEnd, 4);  // SizeOfImage
    Put(image, optional + 60, AlignUp(headersEnd, kFileAlignment), 4);  // SizeOfHeaders
    Put(image, optional + 68, 3, 2);                                    // Subsystem: console
    // The stack and heap sizes before this field are four values of 8 bytes instead of 4, which
    // moves it from 92 to 108.
    Put(image, optional + (pe32Plus_ ? 108 : 92), numberOfRvaAndSizes_, 4);
    // Gives the optional header its full size even if no directory near its end is set, so that
    // the section table starts where SectionTableOffset says.
    if (image.size() < optional + optionalSize) image.resize(optional + optionalSize);
    for (std::size_t d = 0; d < directories.size(); ++d) {
        if (!directories[d]) continue;
        const std::size_t at = optional + (pe32Plus_ ? 112 : 96) + 8 * d;
        Put(image, at, directories[d]->rva, 4);
        Put(image, at + 4, directories[d]->size, 4);
    }

    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SectionSpec& s = sections[i];
        const std::size_t h = SectionTableOffset() + kSectionHeaderSize * i;
        // memcpy does not grow the image as Put does, so the whole header must exist first.
        if (image.size() < h + kSectionHeaderSize) image.resize(h + kSectionHeaderSize);
        std::memcpy(&image[h], s.name.data(), std::min<std::size_t>(s.name.size(), 8));
        Put(image, h + 8, s.virtualSize.value_or(static_cast<std::uint32_t>(s.bytes.size())), 4);
        Put(image, h + 12, s.virtualAddress, 4);
        Put(image, h + 16, RawSize(s), 4);
        Put(image, h + 20, offsets[i], 4);
        Put(image, h + 36, s.characteristics, 4);
    }
    image.resize(std::max<std::size_t>(image.size(), AlignUp(headersEnd, kFileAlignment)));
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SectionSpec& s = sections[i];
        // A section without bytes leaves the file length alone, even when its header declares raw
        // data.
        if (s.bytes.empty()) continue;
        // Gaps between sections are filled with zeros. Where explicit pointers overlap, the later
        // section overwrites the earlier one, or even the headers.
        if (image.size() < offsets[i] + s.bytes.size()) image.resize(offsets[i] + s.bytes.size());
        std::copy(s.bytes.begin(), s.bytes.end(), image.begin() + offsets[i]);
    }
    // The table goes at the current end of the file, unaligned. Its offset is stored before the
    // insertion; the header field already exists, so that Put does not change the size it records.
    // Auxiliary records count as records: a symbol with auxCount 2 adds 3.
    if (symbols_) {
        const std::vector<std::uint8_t> table = WriteSymbols(*symbols_);
        Put(image, nt + 12, image.size(), 4);  // PointerToSymbolTable
        std::uint32_t records = 0;
        for (const SymbolSpec::Symbol& symbol : symbols_->symbols) records += 1u + symbol.auxCount;
        Put(image, nt + 16, symbols_->numberOfSymbols.value_or(records), 4);
        image.insert(image.end(), table.begin(), table.end());
    }
    // Runs after everything else so that the cut can fall in any part. A limit beyond the end does
    // not extend the file.
    if (truncateTo_ && *truncateTo_ < image.size()) image.resize(*truncateTo_);
    return image;
}

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t value) {
    return std::vector<std::uint8_t>(count, value);
}

// Patching past the end extends the image with zeros, as Put does.
void PatchU16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value) {
    Put(image, offset, value, 2);
}

void PatchU32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value) {
    Put(image, offset, value, 4);
}

// create_directory returns false when the path already exists, and the loop then tries another
// name; other failures throw. The counter keeps names distinct within the process, the random part
// between processes.
TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("ferlo-test-" + std::to_string(seed()) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(path_)) return;
    }
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// The stream is closed when the function returns, so the caller can open the path at once.
std::filesystem::path WriteFile(const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::unique_ptr<LoadedFile> LoadBytes(const std::vector<std::uint8_t>& bytes,
                                      const std::filesystem::path& name) {
    auto file = std::make_unique<LoadedFile>();
    if (bytes.empty()) return file;
    file->length = static_cast<std::uint32_t>(bytes.size());
    file->bytes = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), file->bytes.get());
    file->path = name;
    // Classification reads the record itself, so it comes after the fields are filled.
    file->kind = ClassifyFile(*file);
    return file;
}

}  // namespace ferlo::test
