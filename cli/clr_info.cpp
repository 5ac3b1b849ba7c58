/*
 * Prints a .NET image's CLR header, metadata layout and declarations, either as indented text or
 * as one JSON object. Both printers read the same parsed assembly and share one table of header
 * ranges and one test for which facts to list, so a change to either affects both outputs. The
 * text form skips empty ranges and stops early without a table stream, while the JSON form keeps
 * its keys fixed. Warnings are gathered separately, and neither printer writes them.
 */
#include "cli/clr_info.h"

#include <algorithm>

#include "cli/text_format.h"
#include "engine/foundation/hex_text.h"
#include "engine/foundation/printable_name.h"
#include "engine/image/pdb/pdb_search.h"

namespace ferlo::cli {

using image::clr::ClrImage;
using image::clr::ClrRange;
using image::clr::Metadata;
using image::clr::Table;

namespace {

// Pairs a label with a pointer to a ClrHeader member, so that a loop can read each range from
// whichever header it is given.
struct NamedRange {
    const char* name;
    ClrRange image::clr::ClrHeader::*range;
};
// The order here is the output order. A new label must start with a capital A to Z for the JSON
// key, and fit in 23 characters, the length of the longest one, to keep the text columns aligned.
constexpr NamedRange kRanges[] = {
    {"MetaData", &image::clr::ClrHeader::metadata},
    {"Resources", &image::clr::ClrHeader::resources},
    {"StrongNameSignature", &image::clr::ClrHeader::strongNameSignature},
    {"CodeManagerTable", &image::clr::ClrHeader::codeManager},
    {"VTableFixups", &image::clr::ClrHeader::vtableFixups},
    {"ExportAddressTableJumps", &image::clr::ClrHeader::exportJumps},
    {"ManagedNativeHeader", &image::clr::ClrHeader::managedNative},
};

// Zero is tested first, so it reads "none" whatever the flags say. Otherwise the native flag
// decides whether the same field is an address or a metadata token.
std::string EntryPointText(const image::clr::ClrHeader& h) {
    if (h.entryPoint == 0) return "none";
    if (h.flags & image::clr::kFlagNativeEntryPoint) return "RVA " + Hex8(h.entryPoint);
    return "token " + Hex8(h.entryPoint);
}

// The declarations info lists one by one; the rest it counts.
bool Summarised(std::string_view kind) {
    return kind == "assembly" || kind == "assembly reference" || kind == "module reference" ||
           kind == "resource";
}

void PrintDeclarations(std::ostream& out, const image::clr::Assembly& assembly) {
    out << "\nModule: " << PrintableName(assembly.moduleName) << "  MVID "
        << (assembly.mvid ? image::GuidText(*assembly.mvid) : std::string("none")) << "\n";
    for (const image::clr::MetadataFact& f : assembly.facts)
        if (Summarised(f.kind)) out << "  " << PrintableName(f.text) << "\n";
    std::size_t bodies = 0;
    for (const image::clr::MethodInfo& m : assembly.methods) bodies += m.body ? 1 : 0;
    out << "  Types: " << assembly.types.size() << ", methods: " << assembly.methods.size() << " ("
        << bodies << " with IL), fields: " << assembly.fields.size() << "\n";
}

}  // namespace

// Keeps the order header, metadata, assembly. The last two share the "metadata" prefix, so their
// origin can't be told apart in the output.
std::vector<std::string> ClrWarnings(const image::clr::Assembly& assembly) {
    const ClrImage& clr = assembly.clr;
    std::vector<std::string> warnings;
    for (const std::string& w : clr.warnings) warnings.push_back("CLR header: " + w);
    for (const std::string& w : clr.metadata.warnings) warnings.push_back("metadata: " + w);
    for (const std::string& w : assembly.warnings) warnings.push_back("metadata: " + w);
    return warnings;
}

void PrintClrText(std::ostream& out, const image::clr::Assembly& assembly) {
    const ClrImage& clr = assembly.clr;
    const image::clr::ClrHeader& h = clr.header;
    const Metadata& md = clr.metadata;
    out << "\nCLR: " << image::clr::ManagedKindName(clr.kind) << ", runtime " << h.majorRuntime
        << "." << h.minorRuntime << "\n"
        << "  Flags: " << Hex8(h.flags) << " (" << image::clr::ClrFlagsText(h.flags) << ")\n"
        << "  EntryPoint: " << EntryPointText(h) << "\n";
    for (const NamedRange& r : kRanges) {
        const ClrRange& range = h.*r.range;
        // Skipped only when both values are zero; a range with an address but no size, or the
        // reverse, is still shown.
        if (range.rva == 0 && range.size == 0) continue;
        out << "  " << PadRight(r.name, 23) << "  " << Hex8(range.rva) << "  " << Hex8(range.size)
            << "\n";
    }
    out << "  Strong-name signature: "
        << (h.strongNameSignature.size != 0 ? std::to_string(h.strongNameSignature.size) + " bytes"
                                            : "none")
        << "\n";
    out << "\nMetadata: " << PrintableName(md.version) << " (root " << md.majorVersion << "."
        << md.minorVersion << ")\n";
    out << "  Streams: " << md.streams.size() << "\n";
    for (const image::clr::StreamHeader& s : md.streams) {
        out << "    " << PadRight(PrintableName(s.name), 8) << "  " << Hex8(s.offset) << "  "
            << Hex8(s.size) << "\n";
    }
    // Without a table stream the output ends here, so the module, its declarations and the type
    // counts are not printed either.
    if (md.tableStream.empty()) return;
    out << "  Tables: " << (md.uncompressed ? "#-" : "#~") << " " << int{md.tablesMajor} << "."
        << int{md.tablesMinor} << ", heap sizes " << Hex(md.heapSizes, 2) << "h\n";
    for (std::size_t t = 0; t < image::clr::kTableCount; ++t) {
        const image::clr::TableRows& rows = md.tables[t];
        if (rows.declared == 0) continue;
        out << "    " << PadRight(image::clr::TableName(static_cast<Table>(t)), 22) << "  "
            << rows.rows;
        // The declared count appears only when it differs: 5 rows read where 9 were declared
        // prints "5 of 9".
        if (rows.rows != rows.declared) out << " of " << rows.declared;
        out << "\n";
    }
    for (const auto& [bit, count] : md.unknownTables)
        out << "    table " << Hex(bit, 2) << "h (unknown)  " << count << "\n";
    PrintDeclarations(out, assembly);
}

void PrintClrJson(std::ostream& out, const image::clr::Assembly& assembly) {
    const ClrImage& clr = assembly.clr;
    const image::clr::ClrHeader& h = clr.header;
    const Metadata& md = clr.metadata;
    out << "{\"kind\": " << JsonString(image::clr::ManagedKindName(clr.kind)) << ", \"runtime\": "
        << JsonString(std::to_string(h.majorRuntime) + "." + std::to_string(h.minorRuntime))
        << ", \"flags\": " << h.flags << ", \"entryPoint\": " << h.entryPoint;
    for (const NamedRange& r : kRanges) {
        const ClrRange& range = h.*r.range;
        std::string name = r.name;
        // Lowers the first letter by its distance from 'A', so "MetaData" becomes "metaData" and
        // "VTableFixups" becomes "vTableFixups".
        name[0] = static_cast<char>(name[0] - 'A' + 'a');
        // Unlike the text form, a range of zeros is written too, so scripts find every key.
        out << ", " << JsonString(name) << ": {\"rva\": " << range.rva
            << ", \"size\": " << range.size << "}";
    }
    out << ", \"metadataVersion\": " << JsonString(md.version) << ", \"streams\": [";
    // Empty before the first entry and a comma after it; it must be reset before each new list, or
    // that list would open with a comma.
    const char* separator = "";
    for (const image::clr::StreamHeader& s : md.streams) {
        out << separator << "{\"name\": " << JsonString(s.name) << ", \"offset\": " << s.offset
            << ", \"size\": " << s.size << "}";
        separator = ", ";
    }
    out << "], \"heapSizes\": " << int{md.heapSizes} << ", \"tables\": {";
    separator = "";
    for (std::size_t t = 0; t < image::clr::kTableCount; ++t) {
        // The declared count decides whether a table appears, but the value written is the number
        // of rows.
        if (md.tables[t].declared == 0) continue;
        out << separator << JsonString(image::clr::TableName(static_cast<Table>(t))) << ": "
            << md.tables[t].rows;
        separator = ", ";
    }
    out << "}, \"module\": " << JsonString(assembly.moduleName)
        << ", \"mvid\": " << (assembly.mvid ? JsonString(image::GuidText(*assembly.mvid)) : "null")
        << ", \"types\": " << assembly.types.size() << ", \"methods\": " << assembly.methods.size()
        << ", \"declarations\": [";
    separator = "";
    for (const image::clr::MetadataFact& f : assembly.facts) {
        if (!Summarised(f.kind)) continue;
        out << separator << JsonString(f.text);
        separator = ", ";
    }
    out << "]}";
}

}  // namespace ferlo::cli
