#pragma once
// The three forms of `ferlo-cli info`: the text summary, the JSON document and the list of
// named addresses. Names are raw bytes: escaped for text, JSON strings for the document.

#include <ostream>

#include "engine/image/clr/assembly.h"
#include "engine/image/image_model.h"

namespace ferlo::cli {

// `clr`: the managed image's header, metadata and declarations, null for a native image.
void PrintInfoText(std::ostream& out, const image::ImageModel& model, std::int32_t fileKind,
                   const image::clr::Assembly* clr);
void PrintInfoJson(std::ostream& out, const image::ImageModel& model, std::int32_t fileKind,
                   const image::clr::Assembly* clr);
// One line per named address: RVA, source, name; sorted by RVA.
void PrintInfoSymbols(std::ostream& out, const image::ImageModel& model);

// "ABSOLUTE", "HIGH", "LOW", "HIGHLOW", "HIGHADJ", "DIR64"; the number for other types.
std::string RelocationTypeName(std::uint32_t type);

}  // namespace ferlo::cli
