// The known starts of code, from every source, in one sorted list. Each source is put in
// order on its own (the exception directory and the symbol table usually are already), then
// the sources are merged straight into the model, so each record is written once.

#include <algorithm>
#include <array>

#include "engine/image/directory_readers.h"
#include "engine/image/sort_by_key.h"

namespace ferlo::image {

namespace {

constexpr std::array<const char*, kFunctionSourceCount> kSourceNames{
    "entry", "export", "pdata", "tls", "symbol", "eh_frame", "pdb", "go", "pointer", "import"};

// The merge order of a start: rva, then source, then named before unnamed.
std::uint64_t OrderKey(std::uint32_t rva, FunctionSource source, bool named) {
    return std::uint64_t{rva} << 16 | std::uint64_t{static_cast<std::uint8_t>(source)} << 8 |
           (named ? 0u : 1u);
}

}  // namespace

const char* FunctionSourceName(FunctionSource source) {
    return kSourceNames[static_cast<std::size_t>(source)];
}

namespace detail {

void CollectFunctionStarts(ImageReader& reader) {
    ImageModel& model = reader.Model();
    std::vector<ImageReader::CodeStart>& code = reader.CodeStarts();
    if (model.entryPointRva != 0) code.push_back({model.entryPointRva, 0, FunctionSource::Entry});
    StableSortByKey(
        code, [](const ImageReader::CodeStart& s) { return OrderKey(s.rva, s.source, false); });
    std::size_t spanHint = 0;
    // Code exports, as (rva, index into the export table) in order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> exports;
    for (std::size_t i = 0; i < model.exports.entries.size(); ++i) {
        const ExportEntry& entry = model.exports.entries[i];
        if (entry.forwarder || !InCode(model, entry.rva, spanHint)) continue;
        exports.emplace_back(entry.rva, static_cast<std::uint32_t>(i));
    }
    StableSortByKey(exports, [&](const auto& e) {
        return OrderKey(e.first, FunctionSource::Export,
                        model.exports.entries[e.second].name.has_value());
    });
    // Function symbols are sorted by rva already (the symbol reader sorts them).
    std::vector<std::uint32_t> symbols;
    for (std::size_t i = 0; i < model.symbols.size(); ++i) {
        if (model.symbols[i].function && InCode(model, model.symbols[i].rva, spanHint)) {
            symbols.push_back(static_cast<std::uint32_t>(i));
        }
    }

    // Go's and the import thunks', each in address order already.
    std::vector<FunctionStart>& named = reader.NamedStarts();
    StableSortByKey(named, [](const FunctionStart& f) {
        return OrderKey(f.rva, f.source, f.name.has_value());
    });

    std::vector<FunctionStart>& out = model.functions;
    out.reserve(code.size() + exports.size() + symbols.size() + named.size());
    std::size_t c = 0;
    std::size_t e = 0;
    std::size_t s = 0;
    std::size_t n = 0;
    constexpr std::uint64_t kDone = ~std::uint64_t{0};
    std::uint64_t last = kDone;  // (rva, source) of the record written last
    for (;;) {
        const std::uint64_t codeKey =
            c < code.size() ? OrderKey(code[c].rva, code[c].source, false) : kDone;
        const std::uint64_t exportKey =
            e < exports.size() ? OrderKey(exports[e].first, FunctionSource::Export,
                                          model.exports.entries[exports[e].second].name.has_value())
                               : kDone;
        const std::uint64_t symbolKey = s < symbols.size() ? OrderKey(model.symbols[symbols[s]].rva,
                                                                      FunctionSource::Symbol, true)
                                                           : kDone;
        const std::uint64_t namedKey =
            n < named.size() ? OrderKey(named[n].rva, named[n].source, named[n].name.has_value())
                             : kDone;
        const std::uint64_t key = std::min({codeKey, exportKey, symbolKey, namedKey});
        if (key == kDone) break;
        // One record per (rva, source): the first of several, a named one when there is one.
        const bool duplicate = last != kDone && key >> 8 == last >> 8;
        last = key;
        if (key == codeKey) {
            if (!duplicate)
                out.push_back({code[c].rva, code[c].source, std::nullopt, code[c].endRva});
            ++c;
        } else if (key == exportKey) {
            const ExportEntry& entry = model.exports.entries[exports[e].second];
            if (!duplicate) out.push_back({entry.rva, FunctionSource::Export, entry.name, 0});
            ++e;
        } else if (key == namedKey) {
            if (!duplicate) out.push_back(named[n]);
            ++n;
        } else {
            const NamedSymbol& symbol = model.symbols[symbols[s]];
            if (!duplicate) out.push_back({symbol.rva, FunctionSource::Symbol, symbol.name, 0});
            ++s;
        }
    }
}

}  // namespace detail

}  // namespace ferlo::image
