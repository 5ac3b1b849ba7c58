/*
 * Writes one parsed image model to a stream as readable text, as a JSON document or as a list of
 * named addresses. The model is only read, so the three printers can be called in any order. Text
 * output escapes names with PrintableName, while the document passes raw names to JsonString,
 * which keeps their bytes recoverable. The document is built from nested JsonList writers on one
 * stream, so an inner list must be closed before the outer one takes its next member. Text and
 * JSON filter directories and relocation types by the same tests, written out in both.
 */
#include "cli/info_report.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "cli/clr_info.h"
#include "cli/hybrid_info.h"
#include "cli/text_format.h"
#include "engine/foundation/hex_text.h"
#include "engine/foundation/machine.h"
#include "engine/foundation/printable_name.h"
#include "engine/image/demangle/demangle.h"
#include "engine/image/pdb/pdb_search.h"

namespace ferlo::cli {

using image::ImageModel;

namespace {

// Indexed by the relocation type number. A null entry has no name here and is printed as its
// number, and types from 11 up lie past the end, so the index needs a range check first.
constexpr std::array<const char*, 11> kRelocationNames{"ABSOLUTE", "HIGH",  "LOW",   "HIGHLOW",
                                                       "HIGHADJ",  nullptr, nullptr, nullptr,
                                                       nullptr,    nullptr, "DIR64"};

// "#23" for an import by ordinal. Built by appending: g++ 12 at -O3 takes "#" + a temporary
// for an overlapping copy and warns.
std::string OrdinalText(const image::ImportFunction& f) {
    std::string text = "#";
    // An import with neither name nor ordinal comes out as "#0".
    text += std::to_string(f.ordinal.value_or(0));
    return text;
}

using image::GuidText;

// Counts of function starts by source, in FunctionSource order.
std::array<std::size_t, image::kFunctionSourceCount> StartsBySource(const ImageModel& model) {
    // The braces zero the counters. Each source's numeric value is used as the index, so
    // kFunctionSourceCount has to stay above the largest enumerator.
    std::array<std::size_t, image::kFunctionSourceCount> counts{};
    for (const image::FunctionStart& f : model.functions)
        ++counts[static_cast<std::size_t>(f.source)];
    return counts;
}

// A JSON object or array written member by member, with the separators.
class JsonList {
  public:
    // Only the bracket is written now; the line break waits for the first item, so that an empty
    // list closes as "[]" on one line. The indent is kept as a pointer and must outlive the list;
    // the callers pass literals.
    JsonList(std::ostream& out, char open, const char* indent) : out_(out), indent_(indent) {
        out_ << open;
    }
    // The separator goes before an item, not after it, so no comma trails the last one. The caller
    // writes the item itself to the returned stream, exactly one value per call.
    std::ostream& Next() {
        out_ << (first_ ? "\n" : ",\n") << indent_;
        first_ = false;
        return out_;
    }
    // The name is written unescaped, so it must be a plain key without quotes or backslashes.
    std::ostream& Member(const char* name) { return Next() << '"' << name << "\": "; }
    // No destructor does this, so every list needs its own call. `outerIndent` is the indentation
    // of the line that opened the list: items at four spaces close with two.
    void Close(char close, const char* outerIndent) {
        if (!first_) out_ << "\n" << outerIndent;
        out_ << close;
    }

  private:
    std::ostream& out_;
    const char* indent_;
    bool first_ = true;
};

// An absent text gives null, but a present empty one gives "", so a reader can tell the two apart.
std::string OptionalJson(std::optional<std::string_view> text) {
    return text ? JsonString(*text) : "null";
}

std::optional<std::string_view> MachineNameOf(const ImageModel& model) {
    const char* name = MachineName(model.machine);
    return name != nullptr ? std::optional<std::string_view>(name) : std::nullopt;
}

// After the machine's number: nothing for x86 code (the number says it, as it always did),
// the name of any other machine, and whether the comparisons decode its code.
std::string MachineNote(const ImageModel& model) {
    // The JSON document also uses this result: an empty note means that no "machineName" member is
    // written. A machine with neither a name nor a code set gives " (unknown; its code is not
    // decoded)".
    const CodeSet set = MachineCodeSet(model.machine, model.kind);
    if (set == CodeSet::X86 || set == CodeSet::X64) return "";
    const std::optional<std::string_view> name = MachineNameOf(model);
    return " (" + std::string(name.value_or("unknown")) +
           (set == CodeSet::None ? "; its code is not decoded)" : ")");
}

std::string PathText(const std::filesystem::path& path) {
    // u8string() gives UTF-8 on every platform, where string() on Windows would go through the
    // code page. Its char8_t units are then copied one by one into a plain string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// "PDB: used  PATH", what it says of itself and the names it gave; or why there is none.
void PrintPdbText(std::ostream& out, const image::PdbUse& pdb) {
    out << "\nPDB: " << image::PdbStatusName(pdb.status);
    if (!pdb.path.empty()) out << "  " << PrintableName(PathText(pdb.path));
    if (pdb.status == image::PdbStatus::NotFound) out << " (" << pdb.tried << " places tried)";
    out << "\n";
    // Only these two statuses print the GUID and age; the document writes both fields whatever the
    // status.
    if (pdb.status == image::PdbStatus::Used || pdb.status == image::PdbStatus::Refused) {
        out << "  GUID " << GuidText(pdb.guid) << " age " << pdb.age << ", "
            << (pdb.matches ? "matches the CodeView record" : "does not match the CodeView record")
            << (pdb.forced ? " (given with --pdb)" : "") << "\n";
    }
    if (pdb.status == image::PdbStatus::Used) {
        out << "  Names: " << pdb.functions << " functions, " << pdb.data << " data\n";
    }
    if (!pdb.message.empty()) out << "  " << PrintableName(pdb.message) << "\n";
}

}  // namespace

std::string RelocationTypeName(std::uint32_t type) {
    // The size test must come before the lookup. Type 10 gives "DIR64", type 7 hits a null entry
    // and gives "7", and type 11 fails the size test and gives "11".
    const char* name = type < kRelocationNames.size() ? kRelocationNames[type] : nullptr;
    return name ? name : std::to_string(type);
}

void PrintInfoText(std::ostream& out, const ImageModel& model, std::int32_t fileKind,
                   const image::clr::Assembly* clr) {
    out << "Kind: " << FileKindName(fileKind) << "\n";
    // A file of unknown kind gets its kind and the warnings at the end, and nothing in between.
    if (model.kind != KindUnknown) {
        // PE32+ has a 64-bit image base, hence 16 hex digits; the others need 8.
        const unsigned width = model.kind == KindPE32Plus ? 16 : 8;
        out << "Machine: " << Hex(model.machine, 4) << "h" << MachineNote(model) << "\n"
            << "ImageBase: " << Hex(model.imageBase, width) << "\n"
            << "EntryPoint: " << Hex8(model.entryPointRva) << "\n"
            << "Subsystem: " << model.subsystem << "\n"
            << "TimeDateStamp: " << Hex8(model.timeDateStamp) << "\n"
            << "CheckSum: " << Hex8(model.checkSum) << "\n";

        out << "\nData directories:\n";
        for (std::uint32_t i = 0; i < image::kDirectoryCount; ++i) {
            const image::DataDirectory& d = model.directories[i];
            // An entry is dropped only when both fields are zero; one with an RVA but no size is
            // still listed.
            if (!d.present || (d.rva == 0 && d.size == 0)) continue;
            out << "  " << PadRight(image::DirectoryName(i), 16) << "  " << Hex8(d.rva) << "  "
                << Hex8(d.size) << "\n";
        }

        out << "\nSections: " << model.sections.size() << "\n";
        // Names past eight bytes (the string table's) widen the column.
        std::size_t nameWidth = 8;
        // The width is measured on the escaped name, because that is what gets padded below.
        // Measuring the raw bytes would break the columns wherever an escape lengthens a name.
        for (const image::ImageSection& s : model.sections)
            nameWidth = std::max(nameWidth, PrintableName(s.name).size());
        if (!model.sections.empty()) {
            out << "  " << PadRight("Name", nameWidth)
                << "  VirtualAddress  VirtualSize  PointerToRawData  SizeOfRawData  "
                   "Characteristics\n";
        }
        for (const image::ImageSection& s : model.sections) {
            const SectionHeader& h = s.header;
            // The widths 14, 11, 16 and 13 are the lengths of the column titles above, so the two
            // must change together.
            out << "  " << PadRight(PrintableName(s.name), nameWidth) << "  "
                << PadRight(Hex8(h.virtualAddress), 14) << "  " << PadRight(Hex8(h.virtualSize), 11)
                << "  " << PadRight(Hex8(h.pointerToRawData), 16) << "  "
                << PadRight(Hex8(h.sizeOfRawData), 13) << "  " << Hex8(h.characteristics) << "\n";
        }

        out << "\nExports: " << model.exports.entries.size();
        // An export directory that names its DLL but has no entries still shows that name and the
        // ordinal base.
        if (!model.exports.entries.empty() || !model.exports.dllName.empty()) {
            out << " (" << PrintableName(model.exports.dllName) << ", ordinal base "
                << model.exports.ordinalBase << ")";
        }
        out << "\n";
        for (const image::ExportEntry& e : model.exports.entries) {
            // A forwarder stands for an export of another DLL, so its target text takes the place
            // of the RVA.
            out << "  " << PadRight(std::to_string(e.ordinal), 6) << "  "
                << (e.forwarder ? "-> " + PrintableName(*e.forwarder) : Hex8(e.rva)) << "  "
                << (e.name ? PrintableName(*e.name) : "(by ordinal)") << "\n";
        }

        // The total is printed ahead of the list and so needs a pass of its own. It covers
        // delay-loaded modules too.
        std::size_t importCount = 0;
        for (const image::ImportModule& m : model.imports) importCount += m.functions.size();
        out << "\nImports: " << importCount << " from " << model.imports.size() << " DLLs\n";
        for (const image::ImportModule& m : model.imports) {
            out << "  " << PrintableName(m.dll) << (m.delay ? " (delay-loaded)" : "") << "\n";
            for (const image::ImportFunction& f : m.functions) {
                out << "    " << Hex8(f.iatRva) << "  "
                    << (f.name ? PrintableName(*f.name) : OrdinalText(f)) << "\n";
            }
        }

        out << "\nRelocations: " << model.relocations.total;
        // The first type that occurs opens the parenthesis and later ones get a comma, as in "
        // (ABSOLUTE 2, DIR64 10)".
        const char* separator = " (";
        for (std::uint32_t t = 0; t < model.relocations.countByType.size(); ++t) {
            if (model.relocations.countByType[t] == 0) continue;
            out << separator << RelocationTypeName(t) << " " << model.relocations.countByType[t];
            separator = ", ";
        }
        // The closing parenthesis depends on the total, while the opening one depends on the
        // counts by type, so the total must be nonzero exactly when one of those counts is.
        out << (model.relocations.total != 0 ? ")\n" : "\n");

        out << "\nFunction starts: " << model.functions.size();
        const auto bySource = StartsBySource(model);
        // The separator still holds what the relocations left in it and has to be reset.
        separator = " (";
        for (std::size_t s = 0; s < bySource.size(); ++s) {
            if (bySource[s] == 0) continue;
            out << separator << image::FunctionSourceName(static_cast<image::FunctionSource>(s))
                << " " << bySource[s];
            separator = ", ";
        }
        // Every function start is counted under one source, so a list that is not empty has opened
        // the parenthesis.
        out << (model.functions.empty() ? "\n" : ")\n");

        out << "\nDebug entries: " << model.debug.size() << "\n";
        for (const image::DebugEntry& d : model.debug) {
            out << "  " << image::DebugTypeName(d.type) << " (" << d.type << ")";
            // GUID, age and PDB path belong to a CodeView record; other entries show just their
            // type.
            if (d.codeView) {
                out << "  RSDS " << GuidText(d.guid) << " age " << d.age << "  "
                    << PrintableName(d.pdbPath);
            }
            out << "\n";
        }
        PrintHybridText(out, model);
        PrintPdbText(out, model.pdb);
        if (clr) PrintClrText(out, *clr);
    }
    // Fetched once into a vector, as the number of warnings is printed before their text.
    const std::vector<std::string> clrWarnings =
        clr ? ClrWarnings(*clr) : std::vector<std::string>{};
    // Outside the test of the kind, so that a file not recognized as an image still shows its
    // warnings.
    out << "\nWarnings: " << model.warnings.size() + clrWarnings.size() << "\n";
    for (const std::string& w : model.warnings) out << "  " << PrintableName(w) << "\n";
    for (const std::string& w : clrWarnings) out << "  " << PrintableName(w) << "\n";
}

void PrintInfoJson(std::ostream& out, const ImageModel& model, std::int32_t fileKind,
                   const image::clr::Assembly* clr) {
    // Unlike the text form, nothing here depends on the kind: an unknown file gets the same
    // members, filled from the model as it stands. Only "machineName", "clr" and "hybrid" can be
    // left out.
    JsonList doc(out, '{', "  ");
    doc.Member("kind") << JsonString(FileKindName(fileKind));
    doc.Member("machine") << model.machine;
    // Only an image of another machine than i386 or AMD64 names it, so that an x86 image's
    // document stays as it was.
    if (!MachineNote(model).empty())
        doc.Member("machineName") << OptionalJson(MachineNameOf(model));
    // Addresses are written in decimal, since JSON has no hexadecimal numbers.
    doc.Member("imageBase") << model.imageBase;
    doc.Member("entryPoint") << model.entryPointRva;
    doc.Member("subsystem") << model.subsystem;
    doc.Member("timeDateStamp") << model.timeDateStamp;
    doc.Member("checkSum") << model.checkSum;

    // Member() writes the key and returns the stream, and the constructor puts the bracket right
    // behind it. From here until dirs.Close() nothing may be added to `doc`.
    JsonList dirs(doc.Member("directories"), '[', "    ");
    for (std::uint32_t i = 0; i < image::kDirectoryCount; ++i) {
        const image::DataDirectory& d = model.directories[i];
        if (!d.present || (d.rva == 0 && d.size == 0)) continue;
        // The index is given because skipped entries make the array position differ from the
        // directory number.
        dirs.Next() << "{\"name\": " << JsonString(image::DirectoryName(i)) << ", \"index\": " << i
                    << ", \"rva\": " << d.rva << ", \"size\": " << d.size << "}";
    }
    dirs.Close(']', "  ");

    JsonList sections(doc.Member("sections"), '[', "    ");
    for (const image::ImageSection& s : model.sections) {
        const SectionHeader& h = s.header;
        sections.Next() << "{\"name\": " << JsonString(s.name)
                        << ", \"virtualAddress\": " << h.virtualAddress
                        << ", \"virtualSize\": " << h.virtualSize
                        << ", \"pointerToRawData\": " << h.pointerToRawData
                        << ", \"sizeOfRawData\": " << h.sizeOfRawData
                        << ", \"characteristics\": " << h.characteristics << "}";
    }
    sections.Close(']', "  ");

    // Null only if there is neither a DLL name nor an entry; entries under an empty name give "".
    doc.Member("exportDll") << (model.exports.dllName.empty() && model.exports.entries.empty()
                                    ? "null"
                                    : JsonString(model.exports.dllName));
    doc.Member("ordinalBase") << model.exports.ordinalBase;
    JsonList exports(doc.Member("exports"), '[', "    ");
    for (const image::ExportEntry& e : model.exports.entries) {
        // A forwarded export keeps its "rva" member, so a reader recognizes it by a "forwarder"
        // that is not null.
        exports.Next() << "{\"name\": " << OptionalJson(e.name) << ", \"ordinal\": " << e.ordinal
                       << ", \"rva\": " << e.rva << ", \"forwarder\": " << OptionalJson(e.forwarder)
                       << "}";
    }
    exports.Close(']', "  ");

    JsonList imports(doc.Member("imports"), '[', "    ");
    for (const image::ImportModule& m : model.imports) {
        // The same stream as `out`, kept so that the object can be finished after its nested
        // function list.
        std::ostream& item = imports.Next();
        item << "{\"dll\": " << JsonString(m.dll) << ", \"delay\": " << (m.delay ? "true" : "false")
             << ", \"functions\": ";
        JsonList functions(item, '[', "      ");
        for (const image::ImportFunction& f : m.functions) {
            // A missing ordinal is null here, where the text form would show "#0".
            functions.Next() << "{\"name\": " << OptionalJson(f.name) << ", \"ordinal\": "
                             << (f.ordinal ? std::to_string(*f.ordinal) : "null")
                             << ", \"iat\": " << f.iatRva << "}";
        }
        functions.Close(']', "    ");
        item << "}";
    }
    imports.Close(']', "  ");

    std::ostream& relocations = doc.Member("relocations");
    // Written by hand to stay on one line, so it keeps its own separator instead of using a
    // JsonList.
    relocations << "{\"count\": " << model.relocations.total << ", \"byType\": {";
    const char* separator = "";
    for (std::uint32_t t = 0; t < model.relocations.countByType.size(); ++t) {
        if (model.relocations.countByType[t] == 0) continue;
        // A type without a name still gives a valid key, because its number is quoted: "7". No two
        // types share a key.
        relocations << separator << JsonString(RelocationTypeName(t)) << ": "
                    << model.relocations.countByType[t];
        separator = ", ";
    }
    relocations << "}}";

    JsonList functions(doc.Member("functions"), '[', "    ");
    for (const image::FunctionStart& f : model.functions) {
        functions.Next() << "{\"rva\": " << f.rva << ", \"source\": \""
                         << image::FunctionSourceName(f.source)
                         << "\", \"name\": " << OptionalJson(f.name) << "}";
    }
    functions.Close(']', "  ");

    JsonList debug(doc.Member("debug"), '[', "    ");
    for (const image::DebugEntry& d : model.debug) {
        std::ostream& item = debug.Next();
        item << "{\"type\": " << d.type
             << ", \"typeName\": " << JsonString(image::DebugTypeName(d.type))
             << ", \"timeDateStamp\": " << d.timeDateStamp << ", \"sizeOfData\": " << d.sizeOfData;
        // For other entries these three members are absent, not null.
        if (d.codeView) {
            item << ", \"guid\": \"" << GuidText(d.guid) << "\", \"age\": " << d.age
                 << ", \"pdbPath\": " << JsonString(d.pdbPath);
        }
        item << "}";
    }
    debug.Close(']', "  ");

    const image::PdbUse& pdb = model.pdb;
    // Present for every image, so a reader has to look at "status" before using the GUID, age or
    // counts.
    doc.Member("pdb") << "{\"status\": " << JsonString(image::PdbStatusName(pdb.status))
                      << ", \"path\": "
                      << (pdb.path.empty() ? "null" : JsonString(PathText(pdb.path)))
                      << ", \"guid\": " << JsonString(GuidText(pdb.guid))
                      << ", \"age\": " << pdb.age
                      << ", \"matches\": " << (pdb.matches ? "true" : "false")
                      << ", \"forced\": " << (pdb.forced ? "true" : "false")
                      << ", \"tried\": " << pdb.tried << ", \"functions\": " << pdb.functions
                      << ", \"data\": " << pdb.data << ", \"message\": "
                      << (pdb.message.empty() ? "null" : JsonString(pdb.message)) << "}";

    // Only a managed image has the member, so that a native image's document stays as it was.
    if (clr) PrintClrJson(doc.Member("clr"), *clr);
    // PrintHybridJson is for images with hybrid metadata, and a key without a value would break
    // the document, so the test comes before the key is written.
    if (model.hybrid.present) PrintHybridJson(doc.Member("hybrid"), model);

    JsonList warnings(doc.Member("warnings"), '[', "    ");
    // The same order as in the text form: the model's warnings, then those of the managed part.
    for (const std::string& w : model.warnings) warnings.Next() << JsonString(w);
    if (clr)
        for (const std::string& w : ClrWarnings(*clr)) warnings.Next() << JsonString(w);
    warnings.Close(']', "  ");
    doc.Close('}', "");
    out << "\n";
}

void PrintInfoSymbols(std::ostream& out, const ImageModel& model) {
    struct Line {
        std::uint32_t rva;
        // Not owned: it points to a literal or to the text FunctionSourceName returns. The name is
        // a copy of its own.
        const char* source;
        std::string name;
    };
    std::vector<Line> lines;
    for (const image::ExportEntry& e : model.exports.entries) {
        // Exports by ordinal have no name to list, and a forwarder's target lies in another DLL.
        if (e.name && !e.forwarder) lines.push_back({e.rva, "export", std::string(*e.name)});
    }
    for (const image::ImportModule& m : model.imports) {
        for (const image::ImportFunction& f : m.functions) {
            // The address is that of the import's IAT slot, not of the function it leads to.
            lines.push_back({f.iatRva, m.delay ? "delay" : "import", image::ImportName(m, f)});
        }
    }
    for (const image::NamedSymbol& s : model.symbols) {
        // fromPdb is tested first, so a PDB symbol is "pdb-data" even if it is marked as a
        // function.
        lines.push_back({s.rva,
                         s.fromPdb    ? "pdb-data"
                         : s.function ? "symbol"
                                      : "data",
                         std::string(s.name)});
    }
    // The names only the function starts hold: a PDB's and Go's.
    for (const image::FunctionStart& f : model.functions) {
        if (f.name &&
            (f.source == image::FunctionSource::Pdb || f.source == image::FunctionSource::Go))
            lines.push_back({f.rva, image::FunctionSourceName(f.source), std::string(*f.name)});
    }
    // Stable, so names at one RVA keep the order of collection: exports, imports, symbols,
    // function starts. Duplicates stay: an address named by an export and by a PDB gets a line for
    // each.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.rva < b.rva; });
    // Six is the length of "export", "import" and "symbol"; "pdb-data" widens the column to eight.
    std::size_t width = 6;
    for (const Line& line : lines) width = std::max(width, std::strlen(line.source));
    for (const Line& line : lines) {
        // ReadableName has to see the raw name; escaping comes last, so that its result is escaped
        // as well.
        out << Hex8(line.rva) << "  " << PadRight(line.source, width) << "  "
            << PrintableName(image::ReadableName(line.name)) << "\n";
    }
}

}  // namespace ferlo::cli
