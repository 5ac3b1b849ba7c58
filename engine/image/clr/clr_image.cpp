/*
 * Turns a PE image's CLR directory into a header, a managed kind and parsed metadata, and holds
 * the tests that tell whether there is such a directory. ReadClrImage goes from the directory to
 * the header, and from the header's metadata range to the bytes it hands to ReadMetadata. Each RVA
 * it reads from passes through BytesAtRva, which maps it to file bytes and cuts what the file does
 * not hold. Short input thus gives zero fields and warnings, and only an absent directory gives
 * none.
 */
#include "engine/image/clr/clr_image.h"

#include <array>

#include "engine/foundation/hex_text.h"
#include "engine/foundation/pe_layout.h"
#include "engine/image/image_reader.h"

namespace ferlo::image::clr {

namespace {

constexpr std::uint32_t kHeaderSize = 72;
constexpr std::uint32_t kReadyToRunSignature = 0x00525452;  // "RTR"

// The position is the bit number, so the nulls at 5 to 15 keep places: TRACKDEBUGDATA must stay at
// index 16 to match flag 0x10000.
constexpr std::array<const char*, 18> kFlagNames{"ILONLY",
                                                 "32BITREQUIRED",
                                                 "IL_LIBRARY",
                                                 "STRONGNAMESIGNED",
                                                 "NATIVE_ENTRYPOINT",
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 "TRACKDEBUGDATA",
                                                 "32BITPREFERRED"};

// A directory entry is an RVA followed by a size, 4 bytes each; a half that the cut header lacks
// reads as 0.
ClrRange RangeAt(ByteSpan header, std::size_t offset) {
    return {ReadU32(header, offset).value_or(0), ReadU32(header, offset + 4).value_or(0)};
}

}  // namespace

const char* ManagedKindName(ManagedKind kind) {
    switch (kind) {
        case ManagedKind::IlOnly:
            return "IL only";
        case ManagedKind::Mixed:
            return "mixed-mode";
        case ManagedKind::ReadyToRun:
            return "ReadyToRun";
    }
    return "";
}

std::string ClrFlagsText(std::uint32_t flags) {
    std::string text;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (!(flags >> bit & 1u)) continue;
        if (!text.empty()) text += ", ";
        // Bits past the array and bits with a null entry both fall back to the hex number. Flags
        // 0x9 give "ILONLY, STRONGNAMESIGNED".
        const char* name = bit < kFlagNames.size() ? kFlagNames[bit] : nullptr;
        text += name ? std::string(name) : Hex(1u << bit, 8) + "h";
    }
    return text.empty() ? "none" : text;
}

bool IsManaged(const ImageModel& model) {
    const DataDirectory& d = model.directories[DirClr];
    return d.present && d.rva != 0 && d.size != 0;
}

bool HasClrDirectory(ByteSpan file) {
    const std::optional<std::uint32_t> nt = ReadU32(file, pe::e_lfanew);
    // A read past the file yields no value, which compares unequal to the signature, so a
    // truncated file ends here too.
    if (!nt || ReadU32(file, *nt) != 0x00004550u) return false;  // "PE\0\0"
    // Magic is what tells PE32 from PE32+, so it is read before the layout is known; it lies at
    // the same offset in both.
    const bool plus = ReadU16(file, *nt + std::uint64_t{pe::Magic.At(false)}) == pe::MagicPE32Plus;
    const std::uint32_t count =
        ReadU32(file, *nt + std::uint64_t{pe::NumberOfRvaAndSizes.At(plus)}).value_or(0);
    // The count must exceed the index: an index equal to it is already past the last entry.
    if (count <= DirClr) return false;
    // Summed in 64 bits, so a huge e_lfanew cannot wrap round to an offset inside the file. An
    // entry takes 8 bytes.
    const std::uint64_t entry = *nt + std::uint64_t{pe::DataDirectory.At(plus)} + 8u * DirClr;
    return ReadU32(file, entry).value_or(0) != 0 && ReadU32(file, entry + 4).value_or(0) != 0;
}

// An RVA with no place in the file gives an empty span. `size` is only an upper limit, so a caller
// that does not know the length may pass the whole file's.
ByteSpan BytesAtRva(const ImageModel& model, ByteSpan file, std::uint32_t rva, std::uint64_t size) {
    std::size_t hint = 0;
    const std::optional<detail::RawPlace> place = detail::FindRawPlace(model, rva, hint);
    if (!place) return {};
    return ClampedSubspan(file, place->offset, size < place->available ? size : place->available);
}

std::optional<ClrImage> ReadClrImage(const ImageModel& model, ByteSpan file) {
    if (!IsManaged(model)) return std::nullopt;
    ClrImage image;
    const DataDirectory& d = model.directories[DirClr];
    const ByteSpan header = BytesAtRva(model, file, d.rva, kHeaderSize);
    // Only a warning: the fields beyond the cut become 0 through value_or, and reading goes on
    // with what is there.
    if (header.size() < kHeaderSize) {
        image.warnings.push_back("CLR header of " + std::to_string(header.size()) +
                                 " bytes in the file, 72 expected");
    }
    ClrHeader& h = image.header;
    // cb is recorded but does not steer the reading; the offsets below are fixed.
    h.cb = ReadU32(header, 0).value_or(0);
    h.majorRuntime = ReadU16(header, 4).value_or(0);
    h.minorRuntime = ReadU16(header, 6).value_or(0);
    h.metadata = RangeAt(header, 8);
    h.flags = ReadU32(header, 16).value_or(0);
    h.entryPoint = ReadU32(header, 20).value_or(0);
    h.resources = RangeAt(header, 24);
    h.strongNameSignature = RangeAt(header, 32);
    h.codeManager = RangeAt(header, 40);
    h.vtableFixups = RangeAt(header, 48);
    h.exportJumps = RangeAt(header, 56);
    h.managedNative = RangeAt(header, 64);

    image.kind = (h.flags & kFlagIlOnly) ? ManagedKind::IlOnly : ManagedKind::Mixed;
    // Checked after the IL-only flag because it overrides that answer: an image with the flag set
    // and this signature is ReadyToRun. The signature needs 4 bytes, hence the size test.
    if (h.managedNative.size >= 4 &&
        ReadU32(BytesAtRva(model, file, h.managedNative.rva, 4), 0) == kReadyToRunSignature)
        image.kind = ManagedKind::ReadyToRun;

    // The span may be shorter than declared; ReadMetadata works on the part present and keeps its
    // own warnings.
    const ByteSpan root = BytesAtRva(model, file, h.metadata.rva, h.metadata.size);
    if (root.size() < h.metadata.size) {
        image.warnings.push_back("metadata of " + std::to_string(h.metadata.size) + " bytes, " +
                                 std::to_string(root.size()) + " lie in the file");
    }
    image.metadata = ReadMetadata(root);
    return image;
}

}  // namespace ferlo::image::clr
