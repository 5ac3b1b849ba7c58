// Code that only pointers reach: virtual methods (vtables), callbacks (tables of function
// pointers), static constructors (mingw's __CTOR_LIST__). The relocation table says which
// words hold addresses; a relocated word of a data section that holds an address of code is
// a function start, unless a frame (.pdata, .eh_frame) or Go's table places the address
// inside a function (a jump table's case, an exception handler's block). Relocated words among the
// code are jump tables; only those of a constructor list (an all-ones word, the functions, a zero
// word) are function starts, and the list is a data table.
//
// One pass over the relocations and one over the code's words.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/image/directory_readers.h"

namespace ferlo::image {

const char* DataTableKindName(DataTableKind kind) {
    constexpr const char* kNames[] = {"lsda", "ctor list", "IL", "metadata"};
    return kNames[static_cast<std::size_t>(kind)];
}

namespace detail {

namespace {

// The frames' code ranges, to tell an address inside a function from one at its start.
class FrameRanges {
  public:
    explicit FrameRanges(ImageReader& reader) {
        for (const ImageReader::CodeStart& s : reader.CodeStarts())
            if (s.endRva > s.rva) ranges_.push_back({s.rva, s.endRva});
        for (const FunctionStart& s : reader.NamedStarts())
            if (s.endRva > s.rva) ranges_.push_back({s.rva, s.endRva});
        std::sort(ranges_.begin(), ranges_.end());
        std::uint32_t reach = 0;
        for (auto& [begin, end] : ranges_) {
            reach = std::max(reach, end);
            end = reach;  // the farthest end of the ranges up to this one
        }
    }

    // Whether `rva` lies inside a range, past its start.
    bool Inside(std::uint32_t rva) const {
        const auto after = std::lower_bound(ranges_.begin(), ranges_.end(),
                                            std::pair<std::uint32_t, std::uint32_t>{rva, 0});
        return after != ranges_.begin() && rva < (after - 1)->second;
    }

  private:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;
};

class PointerReader {
  public:
    explicit PointerReader(ImageReader& reader)
        : reader_(reader),
          model_(reader.Model()),
          width_(reader.PointerSize()),
          ones_(width_ == 8 ? ~std::uint64_t{0} : 0xFFFFFFFFu),
          frames_(reader) {}

    void Run() {
        const RelocationTable& relocations = model_.relocations;
        for (std::size_t k = 0; k < relocations.rvas.size(); ++k) {
            const std::uint32_t at = relocations.rvas[k];
            if (relocations.widths[k] != width_ || InCode(at)) continue;
            const std::optional<std::uint32_t> target = CodeTarget(at);
            if (target && !frames_.Inside(*target)) targets_.push_back(*target);
        }
        for (const ImageSection& section : model_.sections)
            if (section.executable) FindLists(section);
        std::sort(targets_.begin(), targets_.end());
        targets_.erase(std::unique(targets_.begin(), targets_.end()), targets_.end());
        for (const std::uint32_t rva : targets_)
            reader_.CodeStarts().push_back({rva, 0, FunctionSource::Pointer});
        KeepTablesApart();
    }

  private:
    bool InCode(std::uint32_t rva) {
        const std::optional<std::size_t> s = SectionOfRva(model_, rva, spanHint_);
        return s && model_.sections[*s].executable;
    }

    // The code address the word at `at` holds, if it holds one.
    std::optional<std::uint32_t> CodeTarget(std::uint32_t at) {
        const std::optional<std::uint64_t> va = reader_.PointerAt(at);
        const std::optional<std::uint32_t> rva = va ? reader_.VaToRva(*va) : std::nullopt;
        if (!rva || !InCode(*rva)) return std::nullopt;
        return rva;
    }

    // The constructor lists in `section`: an all-ones word at a word's place followed by at
    // least one address of code. Found by their words, not their relocations: an image may
    // miss one, and the list is to differ there, not to be taken for code. Each word is
    // looked at once.
    void FindLists(const ImageSection& section) {
        const std::uint32_t rva = section.header.virtualAddress;
        const ByteSpan bytes =
            reader_.ReadableAt(rva, section.header.virtualSize != 0 ? section.header.virtualSize
                                                                    : section.header.sizeOfRawData);
        std::uint64_t at = (width_ - rva % width_) % width_;
        while (at + 2 * width_ <= bytes.size()) {
            const auto place = static_cast<std::uint32_t>(rva + at);
            const bool marker =
                std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + width_),
                            [](std::uint8_t b) { return b == 0xFF; });
            const std::uint32_t end = marker && CodeTarget(place + width_) ? List(place) : place;
            at = end > place ? end - rva : at + width_;
        }
    }

    // The constructor lists from `begin` on, one behind the other (the destructors' follows
    // the constructors'); returns where the last one ends, `begin` when none is there. An
    // entry whose relocation is missing is one all the same: the list differs there.
    std::uint32_t List(std::uint32_t begin) {
        std::uint32_t at = begin;
        while (at <= 0xFFFFFFFFu - 2 * width_ && reader_.PointerAt(at) == ones_) {
            std::uint32_t entry = at + width_;
            std::vector<std::uint32_t> functions;
            for (; entry <= 0xFFFFFFFFu - width_; entry += width_) {
                const std::optional<std::uint32_t> target = CodeTarget(entry);
                if (!target) break;
                functions.push_back(*target);
            }
            if (reader_.PointerAt(entry) != 0) break;
            targets_.insert(targets_.end(), functions.begin(), functions.end());
            model_.dataTables.push_back({at, entry + width_ - at, DataTableKind::CtorList});
            at = entry + width_;
        }
        return at;
    }

    // The lists among the LSDAs, in order; where a lying image makes two tables overlap, the
    // first keeps its bytes.
    void KeepTablesApart() {
        std::vector<DataTable>& tables = model_.dataTables;
        std::stable_sort(tables.begin(), tables.end(),
                         [](const DataTable& a, const DataTable& b) { return a.rva < b.rva; });
        std::size_t kept = 0;
        std::uint64_t end = 0;
        for (const DataTable& t : tables) {
            if (kept > 0 && t.rva < end) continue;
            tables[kept++] = t;
            end = std::uint64_t{t.rva} + t.size;
        }
        if (kept < tables.size()) {
            reader_.Warn("tables: " + std::to_string(tables.size() - kept) +
                         " tables among the code overlap others; left out");
            tables.resize(kept);
        }
    }

    ImageReader& reader_;
    ImageModel& model_;
    const std::uint32_t width_;
    const std::uint64_t ones_;
    const FrameRanges frames_;
    std::vector<std::uint32_t> targets_;
    std::size_t spanHint_ = 0;
};

}  // namespace

void ReadCodePointers(ImageReader& reader) {
    PointerReader(reader).Run();
}

}  // namespace detail

}  // namespace ferlo::image
