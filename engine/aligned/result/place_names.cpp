#include "engine/aligned/result/place_names.h"

#include <algorithm>

#include "engine/foundation/hex_text.h"
#include "engine/image/demangle/demangle.h"

namespace ferlo::aligned {

std::string NameWithOffset(const std::string& name, std::uint32_t offset) {
    if (offset == 0) return name;
    std::string text = name + "+";
    AppendHex(text, offset, 1);
    if (offset >= 10) text += 'h';
    return text;
}

std::string PlaceNames::FunctionName(const NamedRange& f) const {
    if (!f.name.empty()) return image::ReadableName(f.name);
    return "sub_" + Hex(imageBase_ + f.rva, 8);
}

const NamedRange* PlaceNames::Holding(std::uint32_t rva) const {
    const auto it =
        std::upper_bound(functions_.begin(), functions_.end(), rva,
                         [](std::uint32_t value, const NamedRange& f) { return value < f.rva; });
    if (it == functions_.begin() || rva >= (it - 1)->endRva) return nullptr;
    return &*(it - 1);
}

std::optional<std::uint32_t> PlaceNames::FunctionStart(std::uint32_t rva) const {
    const NamedRange* f = Holding(rva);
    if (f == nullptr) return std::nullopt;
    return f->rva;
}

bool PlaceNames::StartsFunction(std::uint32_t rva) const {
    const auto it =
        std::lower_bound(functions_.begin(), functions_.end(), rva,
                         [](const NamedRange& f, std::uint32_t value) { return f.rva < value; });
    return it != functions_.end() && it->rva == rva;
}

std::string PlaceNames::Describe(std::uint32_t rva) const {
    if (const NamedRange* f = Holding(rva)) return NameWithOffset(FunctionName(*f), rva - f->rva);
    if (lookup_ != nullptr) return lookup_->Describe(rva);
    return Hex(imageBase_ + rva, 8) + "h";
}

std::string PlaceNames::TargetName(std::uint32_t rva) const {
    if (const NamedRange* f = Holding(rva))
        return f->name.empty() ? std::string() : NameWithOffset(FunctionName(*f), rva - f->rva);
    if (lookup_ == nullptr) return {};
    const image::PlaceKind kind = lookup_->Find(rva).kind;
    if (kind != image::PlaceKind::Import && kind != image::PlaceKind::Named) return {};
    return lookup_->Describe(rva);
}

}  // namespace ferlo::aligned
