// The known starts of code, from every source, in one sorted list.

#include <algorithm>
#include <array>
#include <tuple>

#include "engine/image/directory_readers.h"

namespace ferlo::image {

namespace {

constexpr std::array<const char*, 5> kSourceNames{"entry", "export", "pdata", "tls", "symbol"};

bool InCode(const ImageModel& model, std::uint32_t rva) {
    const std::optional<std::size_t> section = model.SectionOfRva(rva);
    return section && model.sections[*section].executable;
}

}  // namespace

const char* FunctionSourceName(FunctionSource source) {
    return kSourceNames[static_cast<std::size_t>(source)];
}

namespace detail {

void CollectFunctionStarts(ImageReader& reader) {
    ImageModel& model = reader.Model();
    std::vector<FunctionStart>& starts = model.functions;
    if (model.entryPointRva != 0) {
        starts.push_back({.rva = model.entryPointRva,
                          .source = FunctionSource::Entry,
                          .name = std::nullopt,
                          .endRva = 0});
    }
    for (const ExportEntry& entry : model.exports.entries) {
        if (entry.forwarder || !InCode(model, entry.rva)) continue;
        starts.push_back(
            {.rva = entry.rva, .source = FunctionSource::Export, .name = entry.name, .endRva = 0});
    }
    for (const NamedSymbol& symbol : model.symbols) {
        if (!symbol.function || !InCode(model, symbol.rva)) continue;
        starts.push_back({.rva = symbol.rva,
                          .source = FunctionSource::Symbol,
                          .name = symbol.name,
                          .endRva = 0});
    }
    // One record per (rva, source); of several, a named one, the first in table order.
    std::stable_sort(starts.begin(), starts.end(),
                     [](const FunctionStart& a, const FunctionStart& b) {
                         return std::tuple(a.rva, a.source, !a.name.has_value()) <
                                std::tuple(b.rva, b.source, !b.name.has_value());
                     });
    starts.erase(std::unique(starts.begin(), starts.end(),
                             [](const FunctionStart& a, const FunctionStart& b) {
                                 return a.rva == b.rva && a.source == b.source;
                             }),
                 starts.end());
}

}  // namespace detail

}  // namespace ferlo::image
