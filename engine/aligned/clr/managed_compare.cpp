/*
 * Runs the comparison of two managed files: it parses each into an image model and an assembly,
 * then has CompareAssemblies fill in methods and metadata. BothIlOnly decides whether
 * CompareIlOnly may produce the whole result; otherwise AddManagedParts can add the managed
 * findings to a result that already exists. In the IL-only path the order matters, because the
 * section summary is derived from the functions and tables found before it.
 */
#include "engine/aligned/clr/managed_compare.h"

#include <algorithm>

#include "engine/aligned/clr/assembly_compare.h"
#include "engine/aligned/input/header_compare.h"
#include "engine/aligned/tables/uncompared.h"
#include "engine/image/clr/assembly.h"

namespace ferlo::aligned::clr {

namespace {

// One parsed file. The assembly is empty when none could be read from the image.
struct Side {
    image::ImageModel model;
    std::optional<image::clr::Assembly> assembly;
};

// The model has to be in place first, since the assembly is read through it.
Side ReadSide(const LoadedFile& file) {
    Side side{image::ReadImageModel(file), std::nullopt};
    side.assembly = image::clr::ReadAssembly(side.model, FileBytes(file));
    return side;
}

// The side's assembly must hold a value, as it is dereferenced unchecked. The label tells the two
// files apart in the shared list of warnings.
void AddWarnings(const Side& side, const char* label, AlignedResult& result) {
    const image::clr::Assembly& a = *side.assembly;
    for (const std::string& w : a.clr.warnings) result.warnings.push_back(label + w);
    // The parentheses make the right part a std::string first; label plus a literal would be two
    // pointers, which cannot be added.
    for (const std::string& w : a.clr.metadata.warnings)
        result.warnings.push_back(label + ("metadata: " + w));
    for (const std::string& w : a.warnings) result.warnings.push_back(label + w);
}

// Takes the bytes as stored in the file, so zero fill that exists only in memory plays no part.
ByteSpan SectionBytes(const LoadedFile& file, const image::ImageSection& s) {
    return ClampedSubspan(FileBytes(file), s.header.pointerToRawData, s.header.sizeOfRawData);
}

// Code sections hold the IL and the metadata, compared above: their summary says which of
// the two differs. The relocations hold the native stub's pointer alone, which moves with the
// stub: compared by their count. The rest by their bytes.
void Sections(const LoadedFile& file1, const Side& a, const LoadedFile& file2, const Side& b,
              AlignedResult& result) {
    // Any entry in functions or tables counts as a difference, so this must run after
    // CompareAssemblies.
    const bool codeDiffers = !result.functions.empty();
    const bool metadataDiffers = !result.tables.empty();
    const auto find = [](const Side& side, const std::string& name) -> const image::ImageSection* {
        for (const image::ImageSection& s : side.model.sections)
            if (s.name == name) return &s;
        return nullptr;
    };
    // Sections pair by name, in the order of the first file; those found only in the second follow
    // in the loop below.
    for (const image::ImageSection& s1 : a.model.sections) {
        SectionResult r;
        r.name = s1.name;
        const image::ImageSection* s2 = find(b, s1.name);
        r.code = s1.executable;
        if (!s2) {
            r.status = SectionStatus::Removed;
        } else if (s1.executable) {
            r.comparedBy = "metadata";
            // The section stops counting as code only when metadata alone differs. With changed
            // methods, or with no change at all, it stays code.
            r.code = codeDiffers || !metadataDiffers;
            r.status =
                codeDiffers || metadataDiffers ? SectionStatus::Differs : SectionStatus::Same;
        } else if (s1.name == ".reloc") {
            r.comparedBy = "relocations";
            r.status = a.model.relocations.total == b.model.relocations.total
                           ? SectionStatus::Same
                           : SectionStatus::Differs;
        } else {
            const ByteSpan x = SectionBytes(file1, s1), y = SectionBytes(file2, *s2);
            // With both ends given, std::equal returns false for different lengths, so a section
            // that only grew differs too.
            const bool same = std::equal(x.begin(), x.end(), y.begin(), y.end());
            r.comparedBy = "bytes";
            r.status = same ? SectionStatus::Same : SectionStatus::Differs;
            // This is the larger of the two sizes, not a count of differing bytes: one changed
            // byte in sections of 512 and 1024 bytes gives 1024.
            if (!same) r.bytesChanged = std::max(x.size(), y.size());
        }
        result.sections.push_back(std::move(r));
    }
    for (const image::ImageSection& s2 : b.model.sections) {
        if (find(a, s2.name)) continue;
        SectionResult r;
        r.name = s2.name;
        r.status = SectionStatus::Added;
        r.code = s2.executable;
        result.sections.push_back(std::move(r));
    }
}

// The names must match the field names in the header changes exactly; a field not listed here
// stays in the result.
bool IsLayoutField(std::string_view field) {
    static constexpr std::string_view kLayout[] = {"AddressOfEntryPoint",
                                                   "SizeOfCode",
                                                   "SizeOfInitializedData",
                                                   "SizeOfUninitializedData",
                                                   "BaseOfCode",
                                                   "BaseOfData",
                                                   "SizeOfImage"};
    return std::find(std::begin(kLayout), std::end(kLayout), field) != std::end(kLayout);
}

}  // namespace

bool BothIlOnly(const LoadedFile& file1, const LoadedFile& file2) {
    // Both files are checked for a CLR directory before either is parsed, so a pair with a native
    // file returns early.
    for (const LoadedFile* f : {&file1, &file2}) {
        const ByteSpan bytes = FileBytes(*f);
        if (!image::clr::HasClrDirectory(bytes)) return false;
    }
    for (const LoadedFile* f : {&file1, &file2}) {
        const image::ImageModel model = image::ReadImageModel(*f);
        const std::optional<image::clr::ClrImage> clr =
            image::clr::ReadClrImage(model, FileBytes(*f));
        // A CLR header that cannot be read counts as not IL-only.
        if (!clr || clr->kind != image::clr::ManagedKind::IlOnly) return false;
    }
    return true;
}

// Call it only for pairs that BothIlOnly accepts. Both assemblies must have been read, since they
// are dereferenced without a test.
AlignedResult CompareIlOnly(const LoadedFile& file1, const LoadedFile& file2, FunctionOrder order) {
    AlignedResult result;
    const Side a = ReadSide(file1), b = ReadSide(file2);
    AddWarnings(a, "File 1: ", result);
    AddWarnings(b, "File 2: ", result);
    // The layout fields hold where the native stub and the sections went: moved, no change.
    for (HeaderChange& h : CompareHeaders(a.model, b.model))
        if (!IsLayoutField(h.field)) result.headers.push_back(std::move(h));
    CompareAssemblies({a.model, *a.assembly}, {b.model, *b.assembly}, result);
    // Reads the functions and tables that the call above added; run earlier, it would report every
    // executable section present in both files as the same.
    Sections(file1, a, file2, b, result);
    result.notCompared = UncomparedParts(a.model, FileBytes(file1), b.model, FileBytes(file2));
    // Sorting comes last, when the list of functions is complete.
    OrderFunctions(result, order);
    return result;
}

// Adds to the result and leaves its headers, sections and function order to the caller.
void AddManagedParts(const LoadedFile& file1, const LoadedFile& file2, AlignedResult& result) {
    const Side a = ReadSide(file1), b = ReadSide(file2);
    // Unless both assemblies can be read, the result stays as it was, without even a warning.
    if (!a.assembly || !b.assembly) return;
    AddWarnings(a, "File 1: ", result);
    AddWarnings(b, "File 2: ", result);
    result.warnings.push_back(
        "managed images with native code: the IL is compared method by method, and the native "
        "comparison shows the IL and metadata among the code as bytes");
    CompareAssemblies({a.model, *a.assembly}, {b.model, *b.assembly}, result);
}

}  // namespace ferlo::aligned::clr
