/*
 * Prints what an image model says about ARM64EC and ARM64X images: the entry points, the map of
 * code ranges and the ranges x64 callers enter through. The text form also lists import thunks,
 * and it decides by itself what to print, down to nothing at all. The JSON form writes its object
 * without looking at `present`, so that choice is its caller's. Both only read a finished model
 * and write to the stream they are given.
 */
#include "cli/hybrid_info.h"

#include <string>

#include "cli/text_format.h"
#include "engine/foundation/hex_text.h"
#include "engine/foundation/machine.h"
#include "engine/foundation/printable_name.h"

namespace ferlo::cli {

namespace {

// ARM64X: an ARM64 image with an x64-compatible view beside; ARM64EC: an x64 image whose code
// is mostly A64.
const char* HybridName(const image::ImageModel& model) {
    // Every machine but AMD64 yields "ARM64X", so the answer means something only for an image
    // that has hybrid metadata.
    return model.machine == kMachineAmd64 ? "ARM64EC" : "ARM64X";
}

// "ARM64EC", or "no code range" for an address the map leaves out.
std::string KindAt(const image::ImageModel& model, std::uint32_t rva) {
    const image::CodeRange* range = model.hybrid.RangeAt(rva);
    return range != nullptr ? image::CodeRangeKindName(range->kind) : "no code range";
}

// Where x64 callers enter the A64 code at `rva`: the entry thunk of its entry point range.
const image::EntryPointRange* EntryRangeOf(const image::ImageModel& model, std::uint32_t rva) {
    // Ranges include `begin` but not `end`: 1000 to 1010 holds 100F, not 1010. The first range
    // that matches wins.
    for (const image::EntryPointRange& r : model.hybrid.entryRanges)
        if (rva >= r.begin && rva < r.end) return &r;
    return nullptr;
}

// The part about x64 appears only when an entry point range covers `rva`.
void PrintEntryText(std::ostream& out, const image::ImageModel& model, const char* label,
                    std::uint32_t rva) {
    out << "  " << label << ": " << Hex8(rva) << " (" << KindAt(model, rva) << ")";
    if (const image::EntryPointRange* r = EntryRangeOf(model, rva))
        out << ", from x64 through " << Hex8(r->entry);
    out << "\n";
}

}  // namespace

void PrintHybridText(std::ostream& out, const image::ImageModel& model) {
    const image::HybridMetadata& hybrid = model.hybrid;
    if (hybrid.present) {
        out << "\nHybrid metadata: " << HybridName(model) << ", version " << hybrid.version
            << " at " << Hex8(hybrid.rva) << "\n";
        PrintEntryText(out, model, "Entry point", model.entryPointRva);
        // Zero stands for no alternate entry point and is left out here; the JSON form writes the
        // 0.
        if (hybrid.alternateEntryPoint != 0)
            PrintEntryText(out, model, "Alternate entry point", hybrid.alternateEntryPoint);
        out << "  Code ranges: " << hybrid.codeMap.size() << "\n";
        for (const image::CodeRange& r : hybrid.codeMap)
            out << "    " << Hex8(r.begin) << "  " << Hex8(r.end) << "  "
                << image::CodeRangeKindName(r.kind) << "\n";
        out << "  Entry point ranges: " << hybrid.entryRanges.size() << "\n";
        for (const image::EntryPointRange& r : hybrid.entryRanges)
            out << "    " << Hex8(r.begin) << "  " << Hex8(r.end) << "  -> " << Hex8(r.entry)
                << "\n";
    }
    // Counted in a pass of its own because the heading gives the number before the list. This
    // stands outside the `present` check, so an image without hybrid metadata gets its thunks
    // listed too.
    std::size_t thunks = 0;
    for (const image::FunctionStart& f : model.functions)
        thunks += f.source == image::FunctionSource::Import ? 1 : 0;
    if (thunks == 0) return;
    out << "\nImport thunks: " << thunks << "\n";
    for (const image::FunctionStart& f : model.functions)
        if (f.source == image::FunctionSource::Import)
            out << "  " << Hex8(f.rva) << "  " << PrintableName(f.name.value_or("")) << "\n";
}

// Addresses are plain numbers here, not the Hex8 text of the other form: RVA 00001000 appears as
// 4096. Import thunks are not part of this object.
void PrintHybridJson(std::ostream& out, const image::ImageModel& model) {
    const image::HybridMetadata& hybrid = model.hybrid;
    out << "{\"kind\": " << JsonString(HybridName(model)) << ", \"version\": " << hybrid.version
        << ", \"rva\": " << hybrid.rva
        << ", \"alternateEntryPoint\": " << hybrid.alternateEntryPoint << ", \"codeRanges\": [";
    const char* separator = "";
    for (const image::CodeRange& r : hybrid.codeMap) {
        out << separator << "{\"begin\": " << r.begin << ", \"end\": " << r.end
            << ", \"kind\": " << JsonString(image::CodeRangeKindName(r.kind)) << "}";
        separator = ", ";
    }
    out << "], \"entryPointRanges\": [";
    // Reset for the second array, which would otherwise open with a comma whenever the first had
    // entries.
    separator = "";
    for (const image::EntryPointRange& r : hybrid.entryRanges) {
        out << separator << "{\"begin\": " << r.begin << ", \"end\": " << r.end
            << ", \"entry\": " << r.entry << "}";
        separator = ", ";
    }
    out << "]}";
}

}  // namespace ferlo::cli
