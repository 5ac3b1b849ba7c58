#pragma once
// Header fields of two images compared by name, with the fields that differ between two
// builds of one source marked as noise: TimeDateStamp, CheckSum, the debug directory's
// CodeView GUID, age and PDB path, and the certificate.

#include <vector>

#include "engine/aligned/result/aligned_result.h"
#include "engine/image/image_model.h"

namespace ferlo::aligned {

std::vector<HeaderChange> CompareHeaders(const image::ImageModel& model1,
                                         const image::ImageModel& model2);

}  // namespace ferlo::aligned
