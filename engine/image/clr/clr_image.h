#pragma once
// A managed image: the CLR header the CLR directory points at (IMAGE_COR20_HEADER), what
// kind of managed image it makes, and its metadata. Read on demand from an image model and
// the file's bytes; plain data afterwards.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/byte_reader.h"
#include "engine/image/clr/metadata.h"
#include "engine/image/image_model.h"

namespace ferlo::image::clr {

// IL only: every method is IL (a native stub calls the runtime). Mixed: native code and IL in
// one image (C++/CLI). ReadyToRun: native code compiled ahead of time beside the IL.
enum class ManagedKind : std::uint8_t { IlOnly, Mixed, ReadyToRun };
// "IL only", "mixed-mode", "ReadyToRun"
const char* ManagedKindName(ManagedKind kind);

struct ClrRange {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

// COMIMAGE_FLAGS_*.
inline constexpr std::uint32_t kFlagIlOnly = 0x1;
inline constexpr std::uint32_t kFlagNativeEntryPoint = 0x10;

struct ClrHeader {
    std::uint32_t cb = 0;
    std::uint16_t majorRuntime = 0, minorRuntime = 0;
    ClrRange metadata;
    std::uint32_t flags = 0;
    std::uint32_t entryPoint = 0;  // a token, or an RVA with kFlagNativeEntryPoint
    ClrRange resources, strongNameSignature, codeManager, vtableFixups, exportJumps, managedNative;
};

// "ILONLY, 32BITREQUIRED, STRONGNAMESIGNED, ..." for the flags, in bit order; unknown bits
// as a number.
std::string ClrFlagsText(std::uint32_t flags);

struct ClrImage {
    ClrHeader header;
    ManagedKind kind = ManagedKind::IlOnly;
    Metadata metadata;
    std::vector<std::string> warnings;  // the header's; the metadata's are its own
};

// Whether the image has a CLR directory at all: the one test every mode makes.
bool IsManaged(const ImageModel& model);

// The same test from the headers alone, for the modes that read no image model.
bool HasClrDirectory(ByteSpan file);

// None for an image without a CLR directory; otherwise the header and its metadata, cut
// and warned where they lie.
std::optional<ClrImage> ReadClrImage(const ImageModel& model, ByteSpan file);

// The file's bytes at [rva, rva + size), cut where they stop lying in the file contiguously.
ByteSpan BytesAtRva(const ImageModel& model, ByteSpan file, std::uint32_t rva, std::uint64_t size);

}  // namespace ferlo::image::clr
