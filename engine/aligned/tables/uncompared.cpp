/*
 * Lists the parts of two images that differ but get no detailed comparison, each with a reason to
 * show the reader. It takes the raw bytes of the DOS stub, the debug records, the ARM64 unwind
 * tables and the data directories from both files and compares them for equality. Helpers return
 * an empty span for a part that is absent or has no place in the file, so a part empty on both
 * sides counts as equal and is not listed.
 */
#include "engine/aligned/tables/uncompared.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/machine.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint64_t kDosHeaderSize = 0x40;
constexpr std::uint64_t kSignatureSize = 4;  // "PE\0\0", before the Machine field

bool SameBytes(ByteSpan a, ByteSpan b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The bytes between the DOS header and the PE signature.
ByteSpan DosStub(const image::ImageModel& m, ByteSpan file) {
    const image::HeaderField* machine = m.FindField("Machine");
    // The test keeps the length computed below from wrapping. With the Machine field at 84h, the
    // signature is at 80h and the stub is 84h - 4 - 40h = 40h bytes long.
    if (machine == nullptr || machine->fileOffset < kDosHeaderSize + kSignatureSize) return {};
    return ClampedSubspan(file, kDosHeaderSize,
                          machine->fileOffset - kSignatureSize - kDosHeaderSize);
}

// The debug entries' types and data but the CodeView record's, which the header fields read.
std::string BuildRecordsDiffer(const image::ImageModel& m1, ByteSpan f1,
                               const image::ImageModel& m2, ByteSpan f2) {
    std::string types;
    const std::size_t count = std::max(m1.debug.size(), m2.debug.size());
    // Entries are paired by position, not by type, so a record inserted in the middle can make the
    // later ones count as different too.
    for (std::size_t k = 0; k < count; ++k) {
        const image::DebugEntry* a = k < m1.debug.size() ? &m1.debug[k] : nullptr;
        const image::DebugEntry* b = k < m2.debug.size() ? &m2.debug[k] : nullptr;
        // At least one pointer is set because `k` is below the larger count. File 1's entry gives
        // the name when both exist.
        const image::DebugEntry& one = a != nullptr ? *a : *b;
        if (one.type == image::DebugCodeView) continue;
        const bool same = a != nullptr && b != nullptr && a->type == b->type &&
                          SameBytes(ClampedSubspan(f1, a->pointerToRawData, a->sizeOfData),
                                    ClampedSubspan(f2, b->pointerToRawData, b->sizeOfData));
        if (same) continue;
        const std::string name = image::DebugTypeName(one.type);
        // A type whose name is already in the text is not added again, so several differing
        // records of one type give a single mention.
        if (types.find(name) == std::string::npos) types += (types.empty() ? "" : ", ") + name;
    }
    return types;
}

// A directory's bytes that no comparison reads: the certificate's by file offset, the bound
// imports' wherever they lie (the listing skips them), any other's in the headers.
ByteSpan DirectoryBytes(const image::ImageModel& m, ByteSpan file, std::uint32_t index) {
    const image::DataDirectory& d = m.directories[index];
    if (!d.present || d.size == 0) return {};
    // For the certificate directory the PE format stores a file offset in the address field, so it
    // must not go through RvaToOffset.
    if (index == image::DirCertificate) return ClampedSubspan(file, d.rva, d.size);
    // A directory inside a section yields nothing here and so causes no entry; bound imports are
    // exempt from this test.
    if (index != image::DirBoundImport && m.SectionOfRva(d.rva)) return {};
    const std::optional<std::uint32_t> offset = m.RvaToOffset(d.rva);
    return offset ? ClampedSubspan(file, *offset, d.size) : ByteSpan{};
}

// An image's ARM64 .pdata: the exception directory of an ARM64 image, and an ARM64EC
// image's table in its hybrid metadata.
std::vector<ByteSpan> Arm64Pdata(const image::ImageModel& m, ByteSpan file) {
    std::vector<ByteSpan> tables;
    // A table whose RVA has no file offset still adds an empty span, so the number of tables
    // reflects what the image declares.
    const auto at = [&](std::uint32_t rva, std::uint32_t size) {
        const std::optional<std::uint32_t> offset = m.RvaToOffset(rva);
        tables.push_back(offset ? ClampedSubspan(file, *offset, size) : ByteSpan{});
    };
    const image::DataDirectory& d = m.directories[image::DirException];
    // Both conditions can hold for one image, in which case the exception directory comes first
    // and the hybrid table second. SameTables compares by position and relies on this order.
    if (MachineCodeSet(m.machine, m.kind) == CodeSet::A64 && d.present) at(d.rva, d.size);
    if (m.hybrid.present) at(m.hybrid.extraRfeTable, m.hybrid.extraRfeTableSize);
    return tables;
}

bool SameTables(const std::vector<ByteSpan>& a, const std::vector<ByteSpan>& b) {
    // The four-iterator form also requires equal counts, so one table against none is a difference
    // even if that table is empty.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameBytes);
}

std::string ReasonFor(std::uint32_t index) {
    switch (index) {
        case image::DirCertificate:
            return "a signature over the file, outside the image; its bytes differ";
        case image::DirBoundImport:
            return "the loader's cache of bound addresses; its bytes differ";
        default:
            // This wording fits because DirectoryBytes returns bytes for the remaining directories
            // just when they lie outside the sections.
            return "lies outside every section; its bytes differ";
    }
}

}  // namespace

std::vector<NotCompared> UncomparedParts(const image::ImageModel& model1, ByteSpan file1,
                                         const image::ImageModel& model2, ByteSpan file2) {
    std::vector<NotCompared> out;
    // The entries come out in a fixed order: stub, debug records, ARM64 unwind data, then
    // directories by index.
    if (!SameBytes(DosStub(model1, file1), DosStub(model2, file2)))
        out.push_back({"DOS stub",
                       "the bytes before the PE header (a DOS program, the linker's Rich "
                       "record); they differ"});
    const std::string records = BuildRecordsDiffer(model1, file1, model2, file2);
    if (!records.empty())
        out.push_back({"Debug directory", "the linker's build records (" + records +
                                              ") beside the CodeView one; they differ"});
    // The x64 unwind data is compared entry by entry; ARM64's is not yet.
    if (!SameTables(Arm64Pdata(model1, file1), Arm64Pdata(model2, file2)))
        out.push_back({"ARM64 unwind data",
                       "the .pdata entries (and the .xdata records they point at) are not "
                       "compared entry by entry; the .pdata bytes differ"});
    for (std::uint32_t index = 0; index < image::kDirectoryCount; ++index) {
        const ByteSpan a = DirectoryBytes(model1, file1, index);
        const ByteSpan b = DirectoryBytes(model2, file2, index);
        // A directory with bytes here in one file and none in the other is unequal as well, so it
        // is listed.
        if (SameBytes(a, b)) continue;
        out.push_back({std::string(image::DirectoryName(index)) + " directory", ReasonFor(index)});
    }
    return out;
}

}  // namespace ferlo::aligned
