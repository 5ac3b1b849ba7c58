#include "engine/aligned/input/section_pairing.h"

#include <map>

namespace ferlo::aligned {

std::vector<SectionPairing> PairSectionsByName(std::span<const std::string> names1,
                                               std::span<const std::string> names2) {
    std::map<std::string, std::vector<std::size_t>> byName2;
    for (std::size_t j = 0; j < names2.size(); ++j) byName2[names2[j]].push_back(j);
    std::map<std::string, std::size_t> taken;  // how many of a name File 1 has used
    std::vector<bool> paired2(names2.size(), false);
    std::vector<SectionPairing> pairs;
    for (std::size_t i = 0; i < names1.size(); ++i) {
        SectionPairing pair{i, std::nullopt};
        const auto it = byName2.find(names1[i]);
        std::size_t& used = taken[names1[i]];
        if (it != byName2.end() && used < it->second.size()) {
            pair.index2 = it->second[used];
            paired2[it->second[used]] = true;
        }
        ++used;
        pairs.push_back(pair);
    }
    for (std::size_t j = 0; j < names2.size(); ++j)
        if (!paired2[j]) pairs.push_back({std::nullopt, j});
    return pairs;
}

}  // namespace ferlo::aligned
