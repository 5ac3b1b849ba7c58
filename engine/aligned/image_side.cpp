#include "engine/aligned/image_side.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kDiscardable = 0x02000000;

// Sections whose content the model reads (or that only repeat what the code says), so their
// bytes are compared through it rather than byte by byte.
constexpr std::array<std::string_view, 4> kApartByName = {".idata", ".edata", ".pdata", ".xdata"};

// Directories whose tables hold RVAs that move with the code, and the build's debug data.
constexpr std::array<image::DirectoryIndex, 8> kApartDirectories = {
    image::DirExport, image::DirImport, image::DirException,   image::DirBaseRelocation,
    image::DirDebug,  image::DirIat,    image::DirDelayImport, image::DirBoundImport};

// Only the DLL name is folded to lower case, so KERNEL32.dll and kernel32.dll give one hash while
// function names keep their case. An import by name ignores its ordinal; one without a name hashes
// the ordinal, or 0 if that is missing too.
std::uint64_t NameHash(const image::ImportModule& module, const image::ImportFunction& function) {
    std::string dll = module.dll;
    std::transform(dll.begin(), dll.end(), dll.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    std::uint64_t h = HashBytes(0x494D50ull, dll);
    return function.name ? HashBytes(h, *function.name) : HashWord(h, function.ordinal.value_or(0));
}

// Sorts by start and joins ranges that overlap or touch, dropping empty ones: {0x1000, 0x20} and
// {0x1020, 0x10} become {0x1000, 0x30}. Ends are computed in 64 bits because start plus size can
// pass the 32-bit limit.
std::vector<RvaRange> Merged(std::vector<RvaRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const RvaRange& a, const RvaRange& b) { return a.rva < b.rva; });
    std::vector<RvaRange> out;
    for (const RvaRange& r : ranges) {
        if (r.size == 0) continue;
        const std::uint64_t end = std::uint64_t{r.rva} + r.size;
        if (!out.empty() && r.rva <= std::uint64_t{out.back().rva} + out.back().size) {
            // The larger of the two ends wins, so a range lying wholly inside the previous one
            // does not shorten it.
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

std::unique_ptr<ImageSide> ReadImageSide(const LoadedFile& file) {
    auto side = std::make_unique<ImageSide>();
    side->model = image::ReadImageModel(file);
    const image::ImageModel& m = side->model;
    side->lookup = std::make_unique<image::NameLookup>(m);
    for (const image::ImportModule& module : m.imports)
        for (const image::ImportFunction& function : module.functions)
            side->imports.push_back({function.iatRva, NameHash(module, function)});
    std::sort(side->imports.begin(), side->imports.end(),
              [](const ImportSlot& a, const ImportSlot& b) { return a.iatRva < b.iatRva; });
    side->space = {m.imageBase, m.sizeOfImage, side->imports};
    side->relocRvas = m.relocations.rvas;
    side->relocWidths = m.relocations.widths;
    for (const image::FunctionStart& start : m.functions)
        side->starts.push_back({start.rva, start.name.value_or(std::string())});
    // One start per RVA, a named one first.
    std::stable_sort(side->starts.begin(), side->starts.end(),
                     [](const NamedStart& a, const NamedStart& b) {
                         return a.rva != b.rva ? a.rva < b.rva : !a.name.empty() && b.name.empty();
                     });
    side->starts.erase(
        std::unique(side->starts.begin(), side->starts.end(),
                    [](const NamedStart& a, const NamedStart& b) { return a.rva == b.rva; }),
        side->starts.end());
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
        section.bytes = {raw, s.header.virtualAddress, m.kind == KindPE32Plus};
        section.virtualSize =
            std::max<std::uint32_t>(s.header.virtualSize, static_cast<std::uint32_t>(raw.size()));
        section.code = s.executable;
        section.apart = !section.code && ((s.header.characteristics & kDiscardable) != 0 ||
                                          std::find(kApartByName.begin(), kApartByName.end(),
                                                    s.name) != kApartByName.end());
        side->sections.push_back(std::move(section));
    }
    return side;
}

}  // namespace ferlo::aligned
