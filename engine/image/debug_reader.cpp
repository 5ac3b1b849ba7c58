// The debug directory: a table of entries (pe::debug_directory). A CodeView entry's data is an
// RSDS record: "RSDS", the GUID, the age, the NUL-terminated PDB path.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/foundation/pe_layout.h"
#include "engine/image/directory_readers.h"

namespace ferlo::image {

namespace {

// Signature 4, GUID 16 and age 4 bytes; the path starts right behind them.
constexpr std::uint64_t kRsdsHeaderSize = 24;

struct TypeName {
    std::uint32_t type;
    const char* name;
};

// Types 18 and 19 have no row, so the table is searched by type and must not be indexed by it.
constexpr std::array<TypeName, 19> kTypeNames{{
    {0, "Unknown"},
    {1, "COFF"},
    {2, "CodeView"},
    {3, "FPO"},
    {4, "Misc"},
    {5, "Exception"},
    {6, "Fixup"},
    {7, "OMAP to Src"},
    {8, "OMAP from Src"},
    {9, "Borland"},
    {10, "Reserved10"},
    {11, "CLSID"},
    {12, "VC Feature"},
    {13, "POGO"},
    {14, "ILTCG"},
    {15, "MPX"},
    {16, "Repro"},
    {17, "Embedded PDB"},
    {20, "Ex DLL Characteristics"},
}};

}  // namespace

// A type without a row gives the same text as type 0. The result points to a string literal and
// needs no freeing.
const char* DebugTypeName(std::uint32_t type) {
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == type) return entry.name;
    }
    return "Unknown";
}

namespace detail {

namespace {

void ReadCodeView(ImageReader& reader, DebugEntry& entry) {
    std::optional<std::uint64_t> offset;
    // The file pointer wins; the RVA is translated only when that pointer is zero. With neither,
    // the data stays empty and ends in the warning below.
    if (entry.pointerToRawData != 0) {
        offset = entry.pointerToRawData;
    } else if (entry.addressOfRawData != 0) {
        offset = reader.Model().RvaToOffset(entry.addressOfRawData);
    }
    const ByteSpan data =
        offset ? ClampedSubspan(reader.Bytes(), *offset, entry.sizeOfData) : ByteSpan();
    // The size test must come first: it keeps memcmp inside the data and guarantees that the age
    // read at offset 20 has a value.
    if (data.size() < kRsdsHeaderSize || std::memcmp(data.data(), "RSDS", 4) != 0) {
        reader.Warn("debug: a CodeView entry without an RSDS record in the file");
        return;
    }
    entry.codeView = true;
    // The GUID bytes are kept in file order, with no swapping of its leading integer fields.
    std::copy_n(data.begin() + 4, entry.guid.size(), entry.guid.begin());
    entry.age = *ReadU32(data, 20);
    const std::optional<ImageReader::ScannedName> path =
        reader.ScanName(ClampedSubspan(data, kRsdsHeaderSize, ImageReader::kMaxNameLength));
    // The entry still counts as CodeView here, with its GUID and age but no path.
    if (!path) return;
    if (!path->terminated) reader.Warn("debug: the PDB path is not terminated; cut");
    entry.pdbPath = path->text;
}

}  // namespace

void ReadDebugDirectory(ImageReader& reader) {
    const DataDirectory& dir = reader.Model().directories[DirDebug];
    if (!dir.present || dir.rva == 0 || dir.size == 0) return;
    namespace layout = pe::debug_directory;
    const ByteSpan table = reader.ReadableAt(dir.rva, dir.size);
    if (table.size() < dir.size) {
        reader.Warn("debug: the directory's " + std::to_string(dir.size / layout::Size) +
                    " entries run out of the file after " +
                    std::to_string(table.size() / layout::Size));
    }
    // The table lies in the file contiguously: each entry's file offset follows from its place.
    const std::uint64_t tableOffset =
        table.empty() ? 0 : static_cast<std::uint64_t>(table.data() - reader.Bytes().data());
    for (std::uint64_t at = 0; at + layout::Size <= table.size(); at += layout::Size) {
        DebugEntry entry;
        entry.timeDateStamp = *ReadU32(table, at + layout::TimeDateStamp);
        entry.timeDateStampOffset =
            static_cast<std::uint32_t>(tableOffset + at + layout::TimeDateStamp);
        entry.type = *ReadU32(table, at + layout::Type);
        entry.sizeOfData = *ReadU32(table, at + layout::SizeOfData);
        entry.addressOfRawData = *ReadU32(table, at + layout::AddressOfRawData);
        entry.pointerToRawData = *ReadU32(table, at + layout::PointerToRawData);
        if (entry.type == DebugCodeView) ReadCodeView(reader, entry);
        reader.Model().debug.push_back(std::move(entry));
    }
}

}  // namespace detail

}  // namespace ferlo::image
