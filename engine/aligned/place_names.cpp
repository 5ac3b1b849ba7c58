#include "engine/aligned/place_names.h"

#include <algorithm>
#include <cstdio>

namespace ferlo::aligned {

std::string NameWithOffset(const std::string& name, std::uint32_t offset) {
    if (offset == 0) return name;
    char text[16];
    std::snprintf(text, sizeof text, offset < 10 ? "+%X" : "+%Xh", offset);
    return name + text;
}

std::string PlaceNames::FunctionName(const NamedRange& f) const {
    if (!f.name.empty()) return f.name;
    char text[32];
    std::snprintf(text, sizeof text, "sub_%08llX",
                  static_cast<unsigned long long>(imageBase_ + f.rva));
    return text;
}

std::string PlaceNames::Describe(std::uint32_t rva) const {
    const auto it =
        std::upper_bound(functions_.begin(), functions_.end(), rva,
                         [](std::uint32_t value, const NamedRange& f) { return value < f.rva; });
    if (it != functions_.begin() && rva < (it - 1)->endRva)
        return NameWithOffset(FunctionName(*(it - 1)), rva - (it - 1)->rva);
    if (lookup_ != nullptr) return lookup_->Describe(rva);
    char text[32];
    std::snprintf(text, sizeof text, "%08llXh", static_cast<unsigned long long>(imageBase_ + rva));
    return text;
}

}  // namespace ferlo::aligned
