#pragma once
// Test-only builder of PE32 / PE32+ images, healthy or deliberately damaged.
//
// Link the CMake target `ferlo_test_support` and include "tests/support/pe_builder.h".
//
//   using namespace ferlo::test;
//   std::vector<std::uint8_t> image = PeBuilder::Pe32()
//       .ImageBase(0x400000)
//       .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = {0x90, 0xC3}})
//       .AddSection({.name = ".data", .virtualAddress = 0x2000, .bytes = Bytes(64, 0xAA)})
//       .Build();
//   TempDir dir;                                         // removed with its files at scope end
//   auto path = WriteFile(dir.Path() / "a.exe", image);  // then LoadFile(path) or ferlo-cli
//   auto file = LoadBytes(image);                        // or a LoadedFile without the disk
//
// Layout: DOS header (e_lfanew at 0x3C, default 0x80), "PE\0\0", the file header, an
// optional header of 224 (PE32) or 240 (PE32+) bytes, the section table right behind it,
// then each section's bytes at its PointerToRawData. By default PointerToRawData is the
// next multiple of 0x200 after the headers and the previous section's data, SizeOfRawData
// and VirtualSize are bytes.size(); the headers are zero-padded to a multiple of 0x200 and
// the file ends right after the last section byte written (or the padded headers).
// Classification needs at least 472 bytes, so to cut an image inside its section table and
// still have it classified as PE, move the NT headers up first (e.g. Lfanew(0x200)).
//
// Damage: DeclaredSectionCount(n) writes n as NumberOfSections whatever was added;
// a section's sizeOfRawData / pointerToRawData may point past the bytes actually written
// (raw data past the end); TruncateTo(n) cuts the finished image to n bytes; Magic(m)
// changes only the Magic field, not the layout (so a PE32+ layout with Magic 0x10B puts
// the table where a PE32 reader does not look); Lfanew(x) moves the NT headers anywhere;
// Patch* overwrite any bytes of a built image.
//
// Data directories: Exports(rva, table), Imports, DelayImports, Relocations, Exceptions (x64),
// Arm64Exceptions, Hybrid (the load configuration with ARM64EC metadata), Tls, Debug and
// Resources each add a data section at `rva` holding the table so described
// (pe_tables.h) and point the directory at it; Symbols(table) appends a COFF symbol table and
// string table to the file and points the file header at them. Directory(index, rva, size)
// writes a directory entry as given, over whatever a table put there; NumberOfRvaAndSizes
// and EntryPoint set those header fields (default: 16 and the first section's address).

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/loaded_file.h"
#include "tests/support/pe_tables.h"

namespace ferlo::test {

struct SectionSpec {
    std::string name{};  // raw name bytes; the first 8 are used
    std::uint32_t virtualAddress = 0x1000;
    std::vector<std::uint8_t> bytes{};                // raw data written at PointerToRawData
    std::optional<std::uint32_t> virtualSize{};       // default: bytes.size()
    std::optional<std::uint32_t> sizeOfRawData{};     // default: bytes.size()
    std::optional<std::uint32_t> pointerToRawData{};  // default: next 0x200 boundary
    std::uint32_t characteristics = 0x60000020;       // code, execute, read
};

class PeBuilder {
  public:
    static PeBuilder Pe32();
    static PeBuilder Pe32Plus();

    PeBuilder& ImageBase(std::uint64_t base);
    PeBuilder& Machine(std::uint16_t machine);  // default: I386 (PE32), AMD64 (PE32+)
    PeBuilder& Magic(std::uint16_t magic);
    PeBuilder& Lfanew(std::uint32_t offset);
    PeBuilder& AddSection(SectionSpec section);
    PeBuilder& DeclaredSectionCount(std::uint16_t count);
    PeBuilder& TruncateTo(std::size_t size);
    PeBuilder& EntryPoint(std::uint32_t rva);
    PeBuilder& NumberOfRvaAndSizes(std::uint32_t count);
    PeBuilder& Directory(std::uint32_t index, std::uint32_t rva, std::uint32_t size);

    PeBuilder& Exports(std::uint32_t rva, ExportSpec table);
    PeBuilder& Imports(std::uint32_t rva, ImportSpec table);
    PeBuilder& DelayImports(std::uint32_t rva, ImportSpec table);
    PeBuilder& Relocations(std::uint32_t rva, RelocationSpec table);
    PeBuilder& Exceptions(std::uint32_t rva, ExceptionSpec table);
    PeBuilder& Arm64Exceptions(std::uint32_t rva, Arm64ExceptionSpec table);
    PeBuilder& Hybrid(std::uint32_t rva, HybridSpec table);  // after ImageBase
    PeBuilder& Tls(std::uint32_t rva, TlsSpec table);
    PeBuilder& Debug(std::uint32_t rva, DebugSpec table);
    PeBuilder& Resources(std::uint32_t rva, ResourceSpec table);
    PeBuilder& Symbols(SymbolSpec table);

    // File offset of the section table as this builder lays it out.
    std::uint32_t SectionTableOffset() const;
    // PointerToRawData of section `index` as Build() places it.
    std::uint32_t RawDataOffset(std::size_t index) const;

    std::vector<std::uint8_t> Build() const;

  private:
    // Writes a table section's bytes given its file offset; its directory entry goes into
    // `directories`.
    using TableWriter = std::function<TableBytes(std::uint32_t fileOffset)>;
    struct DirectoryEntry {
        std::uint32_t rva = 0;
        std::uint32_t size = 0;
    };

    explicit PeBuilder(bool pe32Plus);
    PeBuilder& AddTable(const char* name, std::uint32_t index, std::uint32_t rva,
                        TableWriter writer);
    // Every section with its bytes, table sections included, and the directory entries.
    std::vector<SectionSpec> AllSections(
        std::array<std::optional<DirectoryEntry>, 16>* directories) const;
    std::vector<std::uint32_t> RawDataOffsets(const std::vector<SectionSpec>& sections) const;

    bool pe32Plus_;
    std::uint64_t imageBase_;
    std::uint16_t magic_;
    std::uint16_t machine_;
    std::uint32_t lfanew_ = 0x80;
    std::vector<SectionSpec> sections_;
    std::optional<std::uint16_t> declaredCount_;
    std::optional<std::size_t> truncateTo_;
    std::optional<std::uint32_t> entryPoint_;
    std::uint32_t numberOfRvaAndSizes_ = 16;
    std::vector<TableWriter> tableWriters_;        // per section; empty for plain sections
    std::vector<std::uint32_t> tableDirectories_;  // per section: directory index, 16 for none
    std::array<std::optional<DirectoryEntry>, 16> directoryOverrides_{};
    std::optional<SymbolSpec> symbols_;
};

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t value);
void PatchU16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value);
void PatchU32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value);

// A fresh directory under the system temp directory, removed (with its contents) on
// destruction.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Writes `bytes` to `path` (replacing it) and returns the path.
std::filesystem::path WriteFile(const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes);

// A LoadedFile holding a copy of `bytes`, classified as if read from `name`.
// An empty vector gives the record LoadFile returns for an unreadable file.
std::unique_ptr<LoadedFile> LoadBytes(const std::vector<std::uint8_t>& bytes,
                                      const std::filesystem::path& name = "image.exe");

}  // namespace ferlo::test
