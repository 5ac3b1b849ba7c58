#pragma once
// The directory readers' shared view of one image: bounded reads by RVA through the model's
// section map, NUL-terminated names under a budget that keeps the total work linear in the
// file's size however many table entries point at the same bytes, and the warnings list.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/byte_reader.h"
#include "engine/image/image_model.h"

namespace ferlo::image::detail {

// ImageModel::SectionOfRva, trying the span at `spanHint` (an index into sectionSpans) before
// searching them all, and leaving the span found there: a reader walking a table in address
// order mostly stays in one section.
std::optional<std::size_t> SectionOfRva(const ImageModel& model, std::uint32_t rva,
                                        std::size_t& spanHint);
// Whether `rva` lies in an executable section; `spanHint` as for SectionOfRva.
bool InCode(const ImageModel& model, std::uint32_t rva, std::size_t& spanHint);

// Where an RVA's bytes lie in the file, and how many follow it there contiguously (to the
// end of its section's raw data, of the headers, or of the file).
struct RawPlace {
    std::uint32_t offset = 0;
    std::uint64_t available = 0;
};
std::optional<RawPlace> FindRawPlace(const ImageModel& model, std::uint32_t rva,
                                     std::size_t& spanHint);

class ImageReader {
  public:
    ImageReader(ByteSpan bytes, ImageModel& model);

    ByteSpan Bytes() const { return bytes_; }
    ImageModel& Model() { return model_; }
    const ImageModel& Model() const { return model_; }
    bool Pe32Plus() const { return model_.kind == KindPE32Plus; }
    // Size of a thunk, a TLS callback or any other pointer-sized field: 4 or 8.
    std::uint32_t PointerSize() const { return Pe32Plus() ? 8u : 4u; }

    std::optional<std::uint16_t> U16At(std::uint32_t rva) const;
    std::optional<std::uint32_t> U32At(std::uint32_t rva) const;
    std::optional<std::uint64_t> U64At(std::uint32_t rva) const;
    // The bytes of [rva, rva + size) that lie in the file contiguously from `rva`: cut where
    // the section's raw data (or the headers, or the file) ends; empty when `rva` has no
    // file offset.
    ByteSpan ReadableAt(std::uint32_t rva, std::uint64_t size) const;
    // A pointer-sized value: 4 bytes in PE32, 8 in PE32+.
    std::optional<std::uint64_t> PointerAt(std::uint32_t rva) const;

    // The NUL-terminated bytes at `rva` (at file offset `offset`), without the NUL, as a view
    // into the file. None when the start has no file offset, no NUL comes before the end of
    // the file or within kMaxNameLength bytes, or the name budget is spent.
    std::optional<std::string_view> NameAt(std::uint32_t rva);
    std::optional<std::string_view> NameAtOffset(std::uint64_t offset);

    // A copy of `text` in the model's name pool, for the tables that keep names as views.
    std::string_view Keep(std::string_view text) { return names_->Add(text); }

    // The bytes of `tail` before its first NUL (all of them when it has none). Every byte
    // looked at is taken from the name budget, found NUL or not, so entries that all point
    // at one long run without a NUL cost no more than the budget in all. None (with the
    // budget's warning) when the budget ends before the scan does.
    struct ScannedName {
        std::string_view text;
        bool terminated;
    };
    std::optional<ScannedName> ScanName(ByteSpan tail);

    // Takes `bytes` from the name budget; false (with one warning for the whole image) when
    // it is spent, and the caller leaves the name out.
    bool Spend(std::uint64_t bytes);

    // The most entries of `entrySize` bytes a table can hold in this file: a count read from
    // the file is cut to it before any loop runs on it.
    std::uint64_t MaxEntries(std::uint64_t entrySize) const;

    // Converts a virtual address to an RVA; none below the image base or past 4 GiB of it.
    std::optional<std::uint32_t> VaToRva(std::uint64_t va) const;

    void Warn(std::string text);

    // Unnamed starts the exception and TLS readers find, gathered here in a compact form;
    // CollectFunctionStarts merges them with the named ones into the model.
    struct CodeStart {
        std::uint32_t rva;
        std::uint32_t endRva;
        FunctionSource source;
    };
    std::vector<CodeStart>& CodeStarts() { return codeStarts_; }
    // Named starts with their ends from a table of whole functions (Go's), in address order;
    // CollectFunctionStarts merges them in too.
    std::vector<FunctionStart>& NamedStarts() { return namedStarts_; }

    static constexpr std::uint64_t kMaxNameLength = 0x10000;

  private:
    std::optional<std::uint32_t> OffsetOf(std::uint32_t rva) const;
    void WarnBudgetSpent();

    ByteSpan bytes_;
    ImageModel& model_;
    std::shared_ptr<NamePool> names_;   // the model's pool, filled here
    mutable std::size_t spanHint_ = 0;  // the section span the last read by RVA fell in
    std::uint64_t nameBudget_;
    bool budgetWarned_ = false;
    std::vector<CodeStart> codeStarts_;
    std::vector<FunctionStart> namedStarts_;
};

}  // namespace ferlo::image::detail
