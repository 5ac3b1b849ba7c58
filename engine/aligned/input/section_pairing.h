#pragma once
// Sections of two images paired by name: the k-th section of a name in File 1 with the k-th
// of that name in File 2, whatever their addresses and sizes. File 1's table order first,
// then the sections only File 2 has, in its order.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ferlo::aligned {

struct SectionPairing {
    std::optional<std::size_t> index1;  // none: the section was added in File 2
    std::optional<std::size_t> index2;  // none: the section was removed
};

std::vector<SectionPairing> PairSectionsByName(std::span<const std::string> names1,
                                               std::span<const std::string> names2);

}  // namespace ferlo::aligned
