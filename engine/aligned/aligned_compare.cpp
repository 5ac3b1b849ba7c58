#include "engine/aligned/aligned_compare.h"

#include <array>
#include <memory>
#include <new>
#include <optional>

#include "engine/aligned/clr/managed_compare.h"
#include "engine/aligned/hunk_parts.h"
#include "engine/aligned/input/header_compare.h"
#include "engine/aligned/input/image_side.h"
#include "engine/aligned/join_parts.h"
#include "engine/aligned/pair_work.h"
#include "engine/aligned/parallel.h"
#include "engine/aligned/realign.h"
#include "engine/aligned/result/hunk_sources.h"
#include "engine/aligned/tables/eh_frame_compare.h"
#include "engine/aligned/tables/exception_compare.h"
#include "engine/aligned/tables/table_compare.h"
#include "engine/aligned/tables/uncompared.h"
#include "engine/foundation/machine.h"

namespace ferlo::aligned {
namespace {

// Why two files cannot be compared, if they cannot.
std::optional<AlignedCode> Uncomparable(const LoadedFile& file1, const LoadedFile& file2) {
    const auto isImage = [](const LoadedFile& f) {
        return f.kind == KindPE32 || f.kind == KindPE32Plus;
    };
    if (!isImage(file1) || !isImage(file2)) return AlignedCode::NotImage;
    if (file1.kind != file2.kind) return AlignedCode::KindsDiffer;
    return std::nullopt;
}

bool Cancelled(const AlignedProgress* progress) {
    return progress != nullptr && progress->Cancelled();
}

AlignedResult WithCode(AlignedCode code) {
    AlignedResult result;
    result.code = code;
    return result;
}

// The instruction sets the listings decode.
constexpr std::array kListedSets{CodeSet::X86, CodeSet::X64, CodeSet::A64};

// Another processor's code read as x86 would be a comparison of nonsense.
std::optional<AlignedResult> RefusedMachine(const LoadedFile& file1, const LoadedFile& file2) {
    for (const auto& [file, label] : {std::pair{&file1, "File 1"}, std::pair{&file2, "File 2"}}) {
        if (std::optional<std::string> refusal = MachineRefusal(*file, label, kListedSets)) {
            AlignedResult result = WithCode(AlignedCode::MachineNotDecoded);
            result.refusal = std::move(*refusal);
            return result;
        }
    }
    return std::nullopt;
}

// The stages in order (CompareAligned but for a failed allocation).
AlignedResult CompareImages(const LoadedFile& file1, const LoadedFile& file2,
                            const AlignedOptions& options, AlignedProgress* progress) {
    if (const auto code = Uncomparable(file1, file2)) return WithCode(*code);
    // Managed images' IL is no x86: compared by its own path.
    if (clr::BothIlOnly(file1, file2)) return clr::CompareIlOnly(file1, file2, options.order);
    if (std::optional<AlignedResult> refused = RefusedMachine(file1, file2))
        return std::move(*refused);
    std::unique_ptr<ImageSide> a, b;
    AlignedResult result;
    OnBothSides([&] { a = ReadImageSide(file1, options.symbols[0]); },
                [&] { b = ReadImageSide(file2, options.symbols[1]); });
    for (const auto& [side, label] :
         {std::pair{a.get(), "File 1: "}, std::pair{b.get(), "File 2: "}}) {
        if (!side->model.pdb.message.empty())
            result.warnings.push_back(label + side->model.pdb.message);
        for (const std::string& warning : side->warnings)
            result.warnings.push_back(label + warning);
    }

    PairWorks work = PairSections(*a, *b, progress);
    ListAndAlign(work, *a, *b, progress);
    if (Cancelled(progress)) return WithCode(AlignedCode::Cancelled);
    AddressMap map = MapAddresses(work, *a, *b);
    RealignAll(work, *a, *b, map);
    if (Cancelled(progress)) return WithCode(AlignedCode::Cancelled);
    map = MapAddresses(work, *a, *b);
    LimitShown(work);

    const PlaceNames names1 = PlaceNamesOf(work, *a, true);
    const PlaceNames names2 = PlaceNamesOf(work, *b, false);
    const TableFrame frame{map, names1, names2, a->space.imageBase, b->space.imageBase};
    // The tables compared on a thread of their own while the hunks are made; the unwind
    // tables once the changed functions are known.
    Background tables([&] { result.tables = CompareTables(*a, *b, frame); });
    HunkParts parts = MakeHunkParts(work, *a, *b, options, map, names1, names2);
    const PartPlaces places = PlaceParts(parts, work);
    tables.Wait();
    const std::vector<std::uint32_t> changed = ChangedFunctionStarts(parts, a->space.imageBase);
    for (std::vector<TableChange> more : {CompareExceptions(a->model, b->model, frame, changed),
                                          CompareFrames(a->model, b->model, frame, changed)})
        for (TableChange& change : more) result.tables.push_back(std::move(change));
    // The listings and alignments are large and of many allocations: given back on a thread
    // of their own while the result is put together (from none of them but their lengths).
    Background release([&] {
        map.Clear();
        ReleaseListings(work);
    });
    JoinParts(parts, places, result);
    AddHunkSources(result, a->model.sourceLines.get(), a->space.imageBase,
                   b->model.sourceLines.get(), b->space.imageBase);
    SummarizeSections(work, parts, places, *a, *b, result);
    result.headers = CompareHeaders(a->model, b->model);
    result.notCompared = UncomparedParts(a->model, FileBytes(file1), b->model, FileBytes(file2));
    clr::AddManagedParts(file1, file2, result);
    OrderFunctions(result, options.order);
    release.Wait();
    OnBothSides([&] { a.reset(); }, [&] { b.reset(); });
    if (progress != nullptr) progress->Set(progress->range.load(std::memory_order_relaxed));
    return result;
}

}  // namespace

AlignedResult CompareAligned(const LoadedFile& file1, const LoadedFile& file2,
                             const AlignedOptions& options, AlignedProgress* progress) {
    try {
        return CompareImages(file1, file2, options, progress);
    } catch (const std::bad_alloc&) {
        // Whatever the stages held is given back on the way out; the threads are out too.
        return WithCode(AlignedCode::OutOfMemory);
    }
}

}  // namespace ferlo::aligned
