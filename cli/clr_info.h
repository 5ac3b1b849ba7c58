#pragma once
// What `ferlo-cli info` says of a managed image: the CLR header, the metadata version
// string, the streams and the tables' row counts; as text and as the JSON document's "clr".

#include <ostream>
#include <string>
#include <vector>

#include "engine/image/clr/clr_image.h"

namespace ferlo::cli {

void PrintClrText(std::ostream& out, const image::clr::ClrImage& clr);
// The "clr" member's value.
void PrintClrJson(std::ostream& out, const image::clr::ClrImage& clr);
// The header's and the metadata's warnings, each marked by where it comes from.
std::vector<std::string> ClrWarnings(const image::clr::ClrImage& clr);

}  // namespace ferlo::cli
