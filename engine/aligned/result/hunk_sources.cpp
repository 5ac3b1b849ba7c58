#include "engine/aligned/result/hunk_sources.h"

namespace ferlo::aligned {

namespace {

void AddSource(std::optional<SourcePlace>& source, const HunkSide& side,
               const image::SourceLines* lines, std::uint64_t base) {
    if (lines == nullptr || side.end <= side.start || side.start < base ||
        side.start - base > 0xFFFFFFFFu)
        return;
    if (const auto line = lines->At(static_cast<std::uint32_t>(side.start - base)))
        source = SourcePlace{line->file, line->line};
}

}  // namespace

void AddHunkSources(AlignedResult& result, const image::SourceLines* lines1, std::uint64_t base1,
                    const image::SourceLines* lines2, std::uint64_t base2) {
    if (lines1 == nullptr && lines2 == nullptr) return;
    for (AlignedHunk& h : result.hunks) {
        if (!h.code) continue;
        AddSource(h.source1, h.file1, lines1, base1);
        AddSource(h.source2, h.file2, lines2, base2);
    }
}

}  // namespace ferlo::aligned
