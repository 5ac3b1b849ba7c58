#include "engine/aligned/apart_sections.h"

#include <algorithm>
#include <set>
#include <string>

namespace ferlo::aligned {
namespace {

// "#" and the ordinal, for what has no name.
std::string OrdinalName(std::uint32_t ordinal) {
    std::string name = std::to_string(ordinal);
    name.insert(name.begin(), '#');
    return name;
}

std::set<std::string> ImportNames(const image::ImageModel& m) {
    std::set<std::string> names;
    for (const image::ImportModule& module : m.imports) {
        for (const image::ImportFunction& f : module.functions) {
            std::string name = module.dll;
            name += '!';
            name += f.name ? *f.name : OrdinalName(f.ordinal.value_or(0));
            names.insert(std::move(name));
        }
    }
    return names;
}

std::set<std::string> ExportNames(const image::ImageModel& m) {
    std::set<std::string> names;
    for (const image::ExportEntry& e : m.exports.entries)
        names.insert(e.name ? std::string(*e.name) : OrdinalName(e.ordinal));
    return names;
}

}  // namespace

bool ApartDiffers(const ImageSide& a, const ImageSide& b, const SideSection& s) {
    const auto holds = [&s](const image::DataDirectory& d) {
        return d.present && d.rva - s.rva < std::max(s.virtualSize, 1u);
    };
    if ((holds(a.model.directories[image::DirImport]) ||
         holds(a.model.directories[image::DirDelayImport])) &&
        ImportNames(a.model) != ImportNames(b.model))
        return true;
    return holds(a.model.directories[image::DirExport]) &&
           ExportNames(a.model) != ExportNames(b.model);
}

}  // namespace ferlo::aligned
