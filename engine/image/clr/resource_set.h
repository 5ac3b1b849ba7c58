#pragma once
// A managed `.resources` blob (the resource set ResourceWriter writes): its entries by name,
// each with its type code and the bytes of its value, for comparing entry by entry.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/byte_reader.h"

namespace ferlo::image::clr {

struct ResourceSetEntry {
    std::string name;  // UTF-8
    std::string type;  // "string", "int32", "byte[]", ... or the type table's name
    ByteSpan value;    // the value's bytes after its type code
};

// Whether `data` starts like a resource set (0xBEEFCACE).
bool IsResourceSet(ByteSpan data);

// A string entry's value (BinaryWriter's length-prefixed UTF-8), cut where its bytes end.
std::string ResourceString(ByteSpan value);

// The entries in name-section order; a set that lies is cut where it does, with a line in
// `warnings`.
std::vector<ResourceSetEntry> ReadResourceSet(ByteSpan data, std::vector<std::string>& warnings);

}  // namespace ferlo::image::clr
