#include "engine/aligned/result/result_counts.h"

namespace ferlo::aligned {

ResultCounts CountResult(const AlignedResult& result) {
    ResultCounts counts;
    for (const FunctionChange& f : result.functions)
        ++counts.functions[static_cast<std::size_t>(f.status)];
    for (const SectionResult& s : result.sections) {
        ++counts.sections[static_cast<std::size_t>(s.status)];
        if (!s.code && s.status == SectionStatus::Differs) counts.bytesChanged += s.bytesChanged;
    }
    for (const HeaderChange& h : result.headers) ++(h.noise ? counts.noise : counts.headers);
    return counts;
}

}  // namespace ferlo::aligned
