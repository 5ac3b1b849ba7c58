#pragma once
// What the image model tests share: building a model from a builder, and finding warnings.

#include <algorithm>
#include <string>

#include "engine/image/image_model.h"
#include "tests/support/pe_builder.h"

namespace ferlo::image::test {

inline ImageModel ModelOf(const ferlo::test::PeBuilder& builder) {
    return ReadImageModel(*ferlo::test::LoadBytes(builder.Build()));
}

inline bool HasWarning(const ImageModel& model, const std::string& part) {
    return std::any_of(model.warnings.begin(), model.warnings.end(),
                       [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

// All warnings, one a line, for a failure message.
inline std::string Warnings(const ImageModel& model) {
    std::string text;
    for (const std::string& w : model.warnings) text += w + "\n";
    return text;
}

}  // namespace ferlo::image::test
