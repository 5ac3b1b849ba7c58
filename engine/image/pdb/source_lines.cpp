/*
 * Tells which source line an RVA belongs to, reading the PDB's line numbers only when first asked.
 * At runs Read once through `read_`, even if several threads ask together. Read turns section
 * offsets into rows sorted by RVA, which At then searches. `pdb_` is only a view, and `owner_`
 * keeps its bytes alive.
 */
#include "engine/image/pdb/source_lines.h"

#include <algorithm>

namespace ferlo::image {

SourceLines::SourceLines(std::shared_ptr<const void> owner, ByteSpan pdb,
                         std::vector<std::uint32_t> sectionRvas)
    : owner_(std::move(owner)), pdb_(pdb), sectionRvas_(std::move(sectionRvas)) {}

void SourceLines::Read() const {
    lines_ = pdb::ReadPdb(pdb_, pdb::PdbParts::Lines);
    rows_.reserve(lines_.lines.size());
    for (const pdb::LineRow& r : lines_.lines) {
        if (r.section == 0 || r.section > sectionRvas_.size() || r.size == 0) continue;
        const std::uint64_t rva = std::uint64_t{sectionRvas_[r.section - 1u]} + r.offset;
        if (rva + r.size > 0xFFFFFFFFu) continue;
        rows_.push_back({static_cast<std::uint32_t>(rva), static_cast<std::uint32_t>(rva + r.size),
                         r.line, r.file});
    }
    // Rows of one address (code two blocks claim) keep the first module's.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Row& a, const Row& b) { return a.rva < b.rva; });
    // The rows are copied by now, so the raw ones can go; lines_.files has to stay, as At takes
    // file names from it.
    lines_.lines = {};
}

std::optional<SourceLine> SourceLines::At(std::uint32_t rva) const {
    std::call_once(read_, [this] { Read(); });
    auto it = std::upper_bound(rows_.begin(), rows_.end(), rva,
                               [](std::uint32_t at, const Row& r) { return at < r.rva; });
    if (it == rows_.begin()) return std::nullopt;
    --it;
    // The first of the rows that start at the same address.
    while (it != rows_.begin() && std::prev(it)->rva == it->rva) --it;
    if (rva >= it->end) return std::nullopt;
    return SourceLine{std::string(lines_.files[it->file]), it->line};
}

}  // namespace ferlo::image
