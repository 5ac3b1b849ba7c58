#include "engine/aligned/input/header_compare.h"

#include <map>
#include <string_view>

#include "engine/foundation/hex_text.h"

namespace ferlo::aligned {
namespace {

const image::DebugEntry* CodeView(const image::ImageModel& model) {
    for (const image::DebugEntry& entry : model.debug)
        if (entry.codeView) return &entry;
    return nullptr;
}

std::string GuidText(const std::array<std::uint8_t, 16>& guid) {
    std::string text;
    for (const std::uint8_t b : guid) AppendHex(text, b, 2);
    return text;
}

void AddIfDiffers(std::vector<HeaderChange>& out, std::string field, std::string v1, std::string v2,
                  bool numeric, bool noise) {
    if (v1 != v2) out.push_back({std::move(field), std::move(v1), std::move(v2), numeric, noise});
}

}  // namespace

std::vector<HeaderChange> CompareHeaders(const image::ImageModel& model1,
                                         const image::ImageModel& model2) {
    std::vector<HeaderChange> out;
    std::map<std::string_view, const image::HeaderField*> fields2;
    for (const image::HeaderField& f : model2.headerFields) fields2.emplace(f.name, &f);
    for (const image::HeaderField& f : model1.headerFields) {
        const auto it = fields2.find(f.name);
        if (it == fields2.end()) continue;
        AddIfDiffers(out, f.name, std::to_string(f.value), std::to_string(it->second->value), true,
                     f.buildNoise);
    }
    const image::DebugEntry* cv1 = CodeView(model1);
    const image::DebugEntry* cv2 = CodeView(model2);
    if (cv1 != nullptr || cv2 != nullptr) {
        const image::DebugEntry none;
        const image::DebugEntry& a = cv1 != nullptr ? *cv1 : none;
        const image::DebugEntry& b = cv2 != nullptr ? *cv2 : none;
        AddIfDiffers(out, "Debug GUID", GuidText(a.guid), GuidText(b.guid), false, true);
        AddIfDiffers(out, "Debug Age", std::to_string(a.age), std::to_string(b.age), true, true);
        AddIfDiffers(out, "Debug PDB Path", a.pdbPath, b.pdbPath, false, true);
    }
    const image::DataDirectory& cert1 = model1.directories[image::DirCertificate];
    const image::DataDirectory& cert2 = model2.directories[image::DirCertificate];
    AddIfDiffers(out, "Certificate Size", std::to_string(cert1.present ? cert1.size : 0),
                 std::to_string(cert2.present ? cert2.size : 0), true, true);
    return out;
}

}  // namespace ferlo::aligned
