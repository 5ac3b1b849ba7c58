#include "engine/aligned/input/image_side.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/aligned/input/cxx_rva_words.h"
#include "engine/aligned/input/repeated_bytes.h"
#include "engine/aligned/input/resource_words.h"
#include "engine/aligned/parallel.h"
#include "engine/foundation/machine.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kDiscardable = 0x02000000;
constexpr std::uint32_t kPage = 0x1000;  // the slack behind the last section reaches this far

// Sections whose content the model's tables hold (or that only repeat what the code says),
// compared through the tables rather than byte by byte. (".eh_fram" is how the eight-byte
// name field holds ".eh_frame".)
struct ApartName {
    std::string_view name;
    TableKind table;
};
constexpr std::array<ApartName, 7> kApartByName = {{{".idata", TableKind::Imports},
                                                    {".edata", TableKind::Exports},
                                                    {".pdata", TableKind::Exceptions},
                                                    {".xdata", TableKind::Exceptions},
                                                    {".eh_fram", TableKind::EhFrame},
                                                    {".eh_frame", TableKind::EhFrame},
                                                    {".reloc", TableKind::Relocations}}};

// The directories whose tables the comparison reads, by the table that compares them.
struct DirectoryTable {
    image::DirectoryIndex directory;
    TableKind table;
};
constexpr std::array<DirectoryTable, 7> kDirectoryTables = {{
    {image::DirExport, TableKind::Exports},
    {image::DirImport, TableKind::Imports},
    {image::DirIat, TableKind::Imports},
    {image::DirDelayImport, TableKind::Imports},
    {image::DirException, TableKind::Exceptions},
    {image::DirBaseRelocation, TableKind::Relocations},
    {image::DirResource, TableKind::Resources},
}};

// Discardable sections of debug data: DWARF, in full names or the string table's "/4".
bool DebugSection(std::string_view name, std::uint32_t characteristics) {
    if ((characteristics & kDiscardable) == 0) return false;
    const bool longName = name.size() > 1 && name[0] == '/' &&
                          name.find_first_not_of("0123456789", 1) == std::string_view::npos;
    return longName || name.starts_with(".debug") || name.starts_with(".zdebug");
}

// Directories whose tables hold RVAs that move with the code, and the build's debug data.
constexpr std::array<image::DirectoryIndex, 8> kApartDirectories = {
    image::DirExport, image::DirImport, image::DirException,   image::DirBaseRelocation,
    image::DirDebug,  image::DirIat,    image::DirDelayImport, image::DirBoundImport};

std::uint64_t NameHash(const image::ImportModule& module, const image::ImportFunction& function) {
    std::string dll = module.dll;
    std::transform(dll.begin(), dll.end(), dll.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    std::uint64_t h = HashBytes(0x494D50ull, dll);
    return function.name ? HashBytes(h, *function.name) : HashWord(h, function.ordinal.value_or(0));
}

// Whether a code section of `m` holds A64 code: an ARM64 image's do; in a hybrid image the
// code map says, and a section it gives ranges of both sets is listed with the set of most
// of its bytes (`mixed` says so).
bool A64Section(const image::ImageModel& m, const SectionHeader& h, bool& mixed) {
    mixed = false;
    const bool machine = MachineCodeSet(m.machine, m.kind) == CodeSet::A64;
    if (!m.hybrid.present) return machine;
    const std::uint64_t begin = h.virtualAddress;
    const std::uint64_t end = begin + std::max(h.virtualSize, h.sizeOfRawData);
    std::uint64_t a64 = 0, x64 = 0;
    for (const image::CodeRange& r : m.hybrid.codeMap) {
        const std::uint64_t from = std::max<std::uint64_t>(begin, r.begin);
        const std::uint64_t to = std::min<std::uint64_t>(end, r.end);
        if (from >= to) continue;
        (r.kind == image::CodeRangeKind::X64 ? x64 : a64) += to - from;
    }
    mixed = a64 != 0 && x64 != 0;
    return a64 == 0 && x64 == 0 ? machine : a64 >= x64;
}

std::vector<RvaRange> Merged(std::vector<RvaRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const RvaRange& a, const RvaRange& b) { return a.rva < b.rva; });
    std::vector<RvaRange> out;
    for (const RvaRange& r : ranges) {
        if (r.size == 0) continue;
        const std::uint64_t end = std::uint64_t{r.rva} + r.size;
        if (!out.empty() && r.rva <= std::uint64_t{out.back().rva} + out.back().size) {
            const std::uint64_t last = std::uint64_t{out.back().rva} + out.back().size;
            out.back().size = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::max(last, end) - out.back().rva, 0xFFFFFFFFu));
        } else {
            out.push_back({r.rva, static_cast<std::uint32_t>(
                                      std::min<std::uint64_t>(end - r.rva, 0xFFFFFFFFu))});
        }
    }
    return out;
}

}  // namespace

void ImageSide::NameThunks(std::vector<Function>& functions, const Listing& listing) const {
    for (Function& f : functions) {
        if (!f.name.empty() || f.table) continue;
        const std::optional<std::uint32_t> slot = ThunkSlot(listing, f);
        if (!slot) continue;
        const image::Place place = lookup->Find(*slot);
        if (place.kind != image::PlaceKind::Import || place.offset != 0) continue;
        f.name = std::string(place.name) + " (thunk)";
        f.source = "import";
    }
}

std::unique_ptr<ImageSide> ReadImageSide(const LoadedFile& file,
                                         const image::SymbolSearch& symbols) {
    auto side = std::make_unique<ImageSide>();
    side->model = image::ReadImageModel(file);
    image::FindPdbNames(side->model, file.path, symbols);
    const image::ImageModel& m = side->model;
    side->lookup = std::make_unique<image::NameLookup>(m);
    for (const image::ImportModule& module : m.imports)
        for (const image::ImportFunction& function : module.functions)
            side->imports.push_back({function.iatRva, NameHash(module, function)});
    std::sort(side->imports.begin(), side->imports.end(),
              [](const ImportSlot& a, const ImportSlot& b) { return a.iatRva < b.iatRva; });
    side->space = {m.imageBase, m.sizeOfImage, side->imports, !m.relocations.rvas.empty()};
    side->relocRvas = m.relocations.rvas;
    side->relocWidths = m.relocations.widths;
    side->starts.reserve(m.functions.size());
    for (const image::FunctionStart& start : m.functions)
        side->starts.push_back(
            {start.rva, std::string(start.name.value_or(std::string_view())),
             start.name ? image::FunctionSourceName(start.source) : std::string_view(),
             start.endRva});
    // One start per RVA, a named one first, with the furthest end any of them knows.
    std::stable_sort(side->starts.begin(), side->starts.end(),
                     [](const NamedStart& a, const NamedStart& b) {
                         return a.rva != b.rva ? a.rva < b.rva : !a.name.empty() && b.name.empty();
                     });
    std::vector<NamedStart>& starts = side->starts;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (kept != 0 && starts[kept - 1].rva == starts[i].rva) {
            starts[kept - 1].endRva = std::max(starts[kept - 1].endRva, starts[i].endRva);
        } else {
            if (kept != i) starts[kept] = std::move(starts[i]);
            ++kept;
        }
    }
    starts.resize(kept);
    // The starts are the model's as the comparison takes them: nothing reads the model's again.
    side->model.functions = {};
    std::vector<RvaRange> skipped;
    for (const image::DirectoryIndex index : kApartDirectories) {
        const image::DataDirectory& d = m.directories[index];
        if (d.present) skipped.push_back({d.rva, d.size});
    }
    for (const image::DebugEntry& entry : m.debug)
        skipped.push_back({entry.addressOfRawData, entry.sizeOfData});
    side->skipped = Merged(std::move(skipped));
    const ByteSpan fileBytes = FileBytes(file);
    for (const image::ImageSection& s : m.sections) {
        SideSection section;
        section.name = s.name;
        section.rva = s.header.virtualAddress;
        ByteSpan raw = ClampedSubspan(fileBytes, s.header.pointerToRawData, s.header.sizeOfRawData);
        if (s.header.virtualSize != 0 && s.header.virtualSize < raw.size())
            raw = raw.first(s.header.virtualSize);
        bool mixed = false;
        const bool a64 = s.executable && A64Section(m, s.header, mixed);
        section.bytes = {raw, s.header.virtualAddress, m.kind == KindPE32Plus, a64};
        if (mixed)
            side->warnings.push_back("section " + s.name +
                                     " holds A64 and x64 code ranges; listed as " +
                                     (a64 ? "A64" : "x64") + " code, the set of most of it");
        section.virtualSize =
            std::max<std::uint32_t>(s.header.virtualSize, static_cast<std::uint32_t>(raw.size()));
        section.code = s.executable;
        for (const ApartName& apart : kApartByName)
            if (apart.name == s.name) section.tables.push_back(apart.table);
        section.debug = DebugSection(s.name, s.header.characteristics);
        section.apart = !section.code && (section.debug || !section.tables.empty());
        for (const DirectoryTable& d : kDirectoryTables) {
            const image::DataDirectory& dir = m.directories[d.directory];
            if (dir.present && dir.rva - section.rva < std::max(section.virtualSize, 1u) &&
                std::find(section.tables.begin(), section.tables.end(), d.table) ==
                    section.tables.end())
                section.tables.push_back(d.table);
        }
        if (section.code) side->codeRanges.push_back({section.rva, section.virtualSize});
        side->sections.push_back(std::move(section));
    }
    std::vector<FileRange> ranges;
    for (const SideSection& s : side->sections) {
        const ByteSpan b = s.bytes.bytes;
        ranges.push_back(
            s.apart || b.empty()
                ? FileRange{}
                : FileRange{static_cast<std::uint64_t>(b.data() - fileBytes.data()), b.size()});
    }
    const std::vector<bool> repeated = RepeatedRanges(ranges);
    for (std::size_t k = 0; k < side->sections.size(); ++k)
        side->sections[k].repeated = repeated[k];
    std::sort(side->codeRanges.begin(), side->codeRanges.end(),
              [](const RvaRange& x, const RvaRange& y) { return x.rva < y.rva; });
    for (const image::DataTable& t : m.dataTables)
        if (std::any_of(side->codeRanges.begin(), side->codeRanges.end(),
                        [&](const RvaRange& r) { return r.Contains(t.rva); }))
            side->codeTables.push_back({t.rva, t.size});
    std::vector<std::uint32_t> sectionStarts;
    for (const SideSection& s : side->sections) sectionStarts.push_back(s.rva);
    std::sort(sectionStarts.begin(), sectionStarts.end());
    for (SideSection& s : side->sections) {
        std::uint64_t next = std::uint64_t{s.rva} + ((std::uint64_t{s.virtualSize} + kPage - 1) &
                                                     ~std::uint64_t{kPage - 1});
        const auto later = std::upper_bound(sectionStarts.begin(), sectionStarts.end(), s.rva);
        if (later != sectionStarts.end()) next = std::min<std::uint64_t>(next, *later);
        s.span = static_cast<std::uint32_t>(
            std::clamp<std::uint64_t>(next - s.rva, s.virtualSize, 0xFFFFFFFFu));
    }
    const image::DataDirectory& resources = m.directories[image::DirResource];
    for (const SideSection& s : side->sections) {
        if (!resources.present || resources.rva < s.rva ||
            resources.rva - s.rva >= s.bytes.bytes.size())
            continue;
        side->rvaWords =
            ResourceRvaWords(s.bytes.bytes.subspan(resources.rva - s.rva), resources.rva);
        break;
    }
    if (m.kind == KindPE32Plus) {
        std::vector<SectionBytes> listed;
        std::vector<RvaRange> readOnly;
        for (std::size_t k = 0; k < m.sections.size(); ++k) {
            const SideSection& s = side->sections[k];
            listed.push_back(s.bytes);
            constexpr std::uint32_t kWritable = 0x80000000u;
            if (!s.code && !s.apart && (m.sections[k].header.characteristics & kWritable) == 0)
                readOnly.push_back({s.rva, static_cast<std::uint32_t>(s.bytes.bytes.size())});
        }
        std::sort(listed.begin(), listed.end(),
                  [](const SectionBytes& x, const SectionBytes& y) { return x.rva < y.rva; });
        std::vector<std::uint32_t> words = CxxRvaWords(listed, readOnly, m.unwind, m.unwindData);
        words.insert(words.end(), side->rvaWords.begin(), side->rvaWords.end());
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
        side->rvaWords = std::move(words);
    }
    side->AddRelocatedTargets();
    std::sort(side->codePointed.begin(), side->codePointed.end());
    side->codePointed.erase(std::unique(side->codePointed.begin(), side->codePointed.end()),
                            side->codePointed.end());
    return side;
}

void ImageSide::AddObjectStarts(const Listing& listing) {
    for (const Slot& slot : listing.slots)
        if (!slot.import) objectStarts.push_back(slot.target);
}

void ImageSide::AddRelocatedTargets() {
    // The word of `width` bytes at `rva`, plus `base`, when it is an address inside the image.
    const auto add = [this](std::uint32_t rva, std::uint32_t width, std::uint64_t base) {
        for (const SideSection& s : sections) {
            const std::uint64_t pos = rva - std::uint64_t{s.rva};
            if (rva < s.rva || !InBounds(s.bytes.bytes, pos, width)) continue;
            std::uint64_t value = 0;
            for (std::uint32_t b = width; b-- > 0;) value = value << 8 | s.bytes.bytes[pos + b];
            value += base;
            if (!space.Contains(value)) return;
            const auto target = static_cast<std::uint32_t>(value - space.imageBase);
            objectStarts.push_back(target);
            const auto inCode = [this](std::uint32_t at) {
                return std::any_of(codeRanges.begin(), codeRanges.end(),
                                   [at](const RvaRange& r) { return r.Contains(at); });
            };
            if (inCode(target) && !inCode(rva) && base == 0) {
                codePointed.push_back(target);
                codePointers.push_back({rva, target});
            }
            return;
        }
    };
    for (std::size_t k = 0; k < relocRvas.size(); ++k) add(relocRvas[k], relocWidths[k], 0);
    for (const std::uint32_t rva : rvaWords) add(rva, 4, space.imageBase);
}

void ImageSide::SortObjectStarts() {
    SortAtOnce(objectStarts);
    objectStarts.erase(std::unique(objectStarts.begin(), objectStarts.end()), objectStarts.end());
    objectStarts.shrink_to_fit();  // kept to the end; most of the slots' targets were repeats
}

}  // namespace ferlo::aligned
