// The export directory (pe::export_directory): the DLL name, the ordinal base and the
// address, name and ordinal tables. An address inside the directory is a forwarder's text.

#include <algorithm>
#include <string>
#include <utility>

#include "engine/foundation/pe_layout.h"
#include "engine/image/directory_readers.h"
#include "engine/image/sort_by_key.h"

namespace ferlo::image::detail {

namespace {

// The `count` entries of `entrySize` bytes at `rva`, cut to the part inside the file.
ByteSpan Table(ImageReader& reader, const char* what, std::uint32_t rva, std::uint64_t count,
               std::uint64_t entrySize) {
    const ByteSpan table = reader.ReadableAt(rva, count * entrySize);
    if (table.size() < count * entrySize) {
        reader.Warn(std::string("exports: the ") + what + " claims " + std::to_string(count) +
                    " entries; " + std::to_string(table.size() / entrySize) + " lie in the file");
    }
    return table;
}

}  // namespace

void ReadExports(ImageReader& reader) {
    const DataDirectory& dir = reader.Model().directories[DirExport];
    if (!dir.present || dir.rva == 0) return;
    namespace layout = pe::export_directory;
    const ByteSpan header = reader.ReadableAt(dir.rva, layout::Size);
    if (header.size() < layout::Size) {
        reader.Warn("exports: the directory lies outside the file");
        return;
    }
    ExportTable& exports = reader.Model().exports;
    const std::uint32_t nameRva = *ReadU32(header, layout::Name);
    exports.ordinalBase = *ReadU32(header, layout::Base);
    const std::uint32_t functionCount = *ReadU32(header, layout::NumberOfFunctions);
    const std::uint32_t nameCount = *ReadU32(header, layout::NumberOfNames);
    const ByteSpan addresses =
        Table(reader, "address table", *ReadU32(header, layout::AddressOfFunctions), functionCount,
              layout::AddressSize);
    const ByteSpan names = Table(reader, "name table", *ReadU32(header, layout::AddressOfNames),
                                 nameCount, layout::NameSize);
    const ByteSpan ordinals =
        Table(reader, "ordinal table", *ReadU32(header, layout::AddressOfNameOrdinals), nameCount,
              layout::OrdinalSize);
    if (const std::optional<std::string_view> dll = reader.NameAt(nameRva)) {
        exports.dllName = std::string(*dll);
    } else {
        reader.Warn("exports: the DLL name points into nowhere");
    }

    // (address-table index, name in the file) in name-table order, then grouped by index.
    std::vector<std::pair<std::uint32_t, std::string_view>> named;
    const std::uint64_t addressCount = addresses.size() / layout::AddressSize;
    const std::uint64_t namedCount =
        std::min(names.size() / layout::NameSize, ordinals.size() / layout::OrdinalSize);
    named.reserve(static_cast<std::size_t>(namedCount));
    std::uint64_t badOrdinals = 0;
    std::uint64_t badNames = 0;
    for (std::uint64_t i = 0; i < namedCount; ++i) {
        const std::uint16_t index = *ReadU16(ordinals, layout::OrdinalSize * i);
        if (index >= addressCount) {
            ++badOrdinals;
            continue;
        }
        const std::optional<std::string_view> name =
            reader.NameAt(*ReadU32(names, layout::NameSize * i));
        if (!name) {
            ++badNames;
            continue;
        }
        named.emplace_back(index, *name);
    }
    if (badOrdinals != 0) {
        reader.Warn("exports: " + std::to_string(badOrdinals) +
                    " names refer past the address table; left out");
    }
    if (badNames != 0) {
        reader.Warn("exports: " + std::to_string(badNames) +
                    " name pointers point into nowhere; left out");
    }
    StableSortByKey(named, [](const auto& entry) { return std::uint64_t{entry.first}; });

    const std::uint64_t forwarderEnd = std::uint64_t{dir.rva} + dir.size;
    std::uint64_t badForwarders = 0;
    exports.entries.reserve(static_cast<std::size_t>(addressCount) + named.size());
    auto next = named.begin();
    for (std::uint32_t index = 0; index < addressCount; ++index) {
        const std::uint32_t rva = *ReadU32(addresses, layout::AddressSize * index);
        ExportEntry entry{.name = std::nullopt,
                          .ordinal = exports.ordinalBase + index,
                          .rva = rva,
                          .forwarder = std::nullopt};
        if (rva >= dir.rva && rva < forwarderEnd) {
            const std::optional<std::string_view> text = reader.NameAt(rva);
            if (!text) ++badForwarders;
            entry.forwarder = text ? reader.Keep(*text) : std::string_view();
        }
        const bool hasName = next != named.end() && next->first == index;
        if (rva == 0 && !hasName) continue;  // an unused ordinal
        if (!hasName) exports.entries.push_back(std::move(entry));
        for (bool first = true; next != named.end() && next->first == index;
             ++next, first = false) {
            ExportEntry namedEntry{.name = reader.Keep(next->second),
                                   .ordinal = entry.ordinal,
                                   .rva = entry.rva,
                                   .forwarder = std::nullopt};
            // The names of one forwarder share its text, but each further one is charged it
            // like a name of its own: whoever lists the entries writes the text once per name,
            // and a million names of one long forwarder must not make that output huge.
            if (entry.forwarder) {
                const bool charged = first || reader.Spend(entry.forwarder->size());
                namedEntry.forwarder = charged ? *entry.forwarder : std::string_view();
            }
            exports.entries.push_back(std::move(namedEntry));
        }
    }
    if (badForwarders != 0) {
        reader.Warn("exports: " + std::to_string(badForwarders) +
                    " forwarders without an end in the file; their text left empty");
    }
}

}  // namespace ferlo::image::detail
