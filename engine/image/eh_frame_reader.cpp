// .eh_frame as the DWARF unwinder reads it: entries of a 4-byte length and a 4-byte id, a CIE
// (id 0: the encodings its FDEs use) or an FDE (id: the distance back to its CIE) with the
// start and length of the code it describes and, when the CIE's augmentation says so, a
// pointer to the code's language-specific data area. 32-bit mingw-w64 images unwind this
// way and have no exception directory, so the FDEs are their functions.
//
// mingw-w64 names the section ".eh_frame" through the COFF string table ("/4"), which strip
// keeps for the section names.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/image/directory_readers.h"
#include "engine/image/dwarf_cursor.h"

namespace ferlo::image::detail {

namespace {

constexpr std::string_view kName = ".eh_frame";
constexpr std::uint64_t kSymbolRecordSize = 18;
constexpr std::uint32_t kLength64 = 0xFFFFFFFFu;

// The section's name as the header holds it, cut to eight bytes, or a "/N" that names
// ".eh_frame" at offset N of the string table.
bool IsEhFrame(ImageReader& reader, std::string_view name) {
    if (name == kName || name == kName.substr(0, 8)) return true;
    if (name.size() < 2 || name[0] != '/') return false;
    std::uint64_t offset = 0;
    for (const char c : name.substr(1)) {
        if (c < '0' || c > '9') return false;
        offset = offset * 10 + static_cast<std::uint64_t>(c - '0');
    }
    const ImageModel& model = reader.Model();
    const std::uint64_t table = model.FieldValue("PointerToSymbolTable") +
                                model.FieldValue("NumberOfSymbols") * kSymbolRecordSize;
    if (model.FieldValue("PointerToSymbolTable") == 0) return false;
    const ByteSpan text = ClampedSubspan(reader.Bytes(), table + offset, kName.size() + 1);
    return text.size() == kName.size() + 1 && text[kName.size()] == 0 &&
           std::string_view(reinterpret_cast<const char*>(text.data()), kName.size()) == kName;
}

struct Cie {
    bool valid = false;
    bool augmented = false;  // "z": its FDEs carry augmentation data with its length
    std::uint8_t fdeEncoding = 0x00;
    std::uint8_t lsdaEncoding = kEncodingOmit;
    std::optional<std::uint64_t> personality;  // its address, when one
    std::uint64_t hash = 0;  // of the factors, the return register and the initial instructions
};

std::uint64_t Fnv(std::uint64_t h, ByteSpan bytes) {
    for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
}
constexpr std::uint64_t kFnvBasis = 0xCBF29CE484222325ull;

// The CIE whose entry is [at, end) of `bytes` (its length field at `at`).
Cie ReadCie(ByteSpan bytes, std::uint64_t at, std::uint64_t end, std::uint64_t va,
            std::uint32_t pointerSize) {
    DwarfCursor c(bytes.first(static_cast<std::size_t>(end)), va, pointerSize);
    c.Seek(at + 8);
    Cie cie;
    const std::optional<std::uint8_t> version = c.U8();
    std::string augmentation;
    for (std::optional<std::uint8_t> ch = c.U8(); ch && *ch != 0; ch = c.U8())
        augmentation += static_cast<char>(*ch);
    if (augmentation.find("eh") != std::string::npos) c.Unsigned(pointerSize);
    const std::uint64_t factors = c.Pos();
    c.Uleb();  // code alignment
    c.Sleb();  // data alignment
    if (version == 1) {
        c.U8();  // return address register
    } else {
        c.Uleb();
    }
    cie.hash = Fnv(kFnvBasis, bytes.subspan(static_cast<std::size_t>(factors),
                                            static_cast<std::size_t>(c.Pos() - factors)));
    std::uint64_t instructions = c.Pos();
    if (augmentation.starts_with('z')) {
        cie.augmented = true;
        const std::uint64_t length = c.Uleb().value_or(0);  // the letters say what it holds
        instructions = c.Pos() + length;
        for (const char letter : augmentation.substr(1)) {
            if (letter == 'R') {
                cie.fdeEncoding = c.U8().value_or(kEncodingOmit);
            } else if (letter == 'L') {
                cie.lsdaEncoding = c.U8().value_or(kEncodingOmit);
            } else if (letter == 'P') {
                const std::optional<EncodedValue> routine =
                    c.Encoded(c.U8().value_or(kEncodingOmit));
                if (routine && routine->address) cie.personality = routine->value;
            } else if (letter != 'S' && letter != 'B') {
                break;  // unknown: the FDEs' data is skipped by its length all the same
            }
        }
    }
    if (instructions <= end)
        cie.hash = Fnv(cie.hash, bytes.subspan(static_cast<std::size_t>(instructions),
                                               static_cast<std::size_t>(end - instructions)));
    cie.valid = !c.Failed() && (version == 1 || version == 3);
    return cie;
}

}  // namespace

void ReadEhFrame(ImageReader& reader) {
    ImageModel& model = reader.Model();
    const ImageSection* section = nullptr;
    for (const ImageSection& s : model.sections) {
        if (IsEhFrame(reader, s.name)) {
            section = &s;
            break;
        }
    }
    if (section == nullptr) return;
    const std::uint32_t rva = section->header.virtualAddress;
    const std::uint32_t extent = section->header.virtualSize != 0 ? section->header.virtualSize
                                                                  : section->header.sizeOfRawData;
    const ByteSpan bytes = reader.ReadableAt(rva, extent);
    const std::uint64_t va = model.imageBase + rva;
    const std::uint32_t pointerSize = reader.PointerSize();
    std::unordered_map<std::uint64_t, Cie> cies;
    std::uint64_t noCie = 0;
    std::uint64_t outsideCode = 0;
    std::size_t spanHint = 0;
    std::uint64_t at = 0;
    while (at + 4 <= bytes.size()) {
        const std::uint32_t length = *ReadU32(bytes, at);
        if (length == 0) {  // a terminator; the linker may put more objects' entries behind it
            at += 4;
            continue;
        }
        if (length == kLength64 || length < 4 || length > bytes.size() - at - 4) {
            reader.Warn("eh_frame: the entry at offset " + std::to_string(at) +
                        (length == kLength64 ? " has a 64-bit length"
                                             : " has a length that does not fit the section") +
                        "; the table ends there");
            break;
        }
        const std::uint64_t end = at + 4 + length;
        const std::uint32_t id = *ReadU32(bytes, at + 4);
        if (id == 0) {
            cies.try_emplace(at, ReadCie(bytes, at, end, va, pointerSize));
            at = end;
            continue;
        }
        // An FDE: its CIE lies `id` bytes before the id field.
        const std::uint64_t cieAt = at + 4 - std::uint64_t{id};
        auto cie = cies.find(cieAt);
        if (id > at + 4 || cie == cies.end() || !cie->second.valid) {
            ++noCie;
            at = end;
            continue;
        }
        DwarfCursor c(bytes.first(static_cast<std::size_t>(end)), va, pointerSize);
        c.Seek(at + 8);
        const std::optional<EncodedValue> begin = c.Encoded(cie->second.fdeEncoding);
        const std::optional<EncodedValue> range = c.Encoded(cie->second.fdeEncoding & 0x0F);
        std::optional<EncodedValue> lsda;
        std::uint64_t instructionsAt = c.Pos();
        if (cie->second.augmented) {
            const std::uint64_t dataLength = c.Uleb().value_or(0);
            instructionsAt = c.Pos() + dataLength;
            if (dataLength != 0 && cie->second.lsdaEncoding != kEncodingOmit)
                lsda = c.Encoded(cie->second.lsdaEncoding);
        }
        const std::uint64_t instructions =
            instructionsAt > end
                ? cie->second.hash
                : Fnv(cie->second.hash,
                      bytes.subspan(static_cast<std::size_t>(instructionsAt),
                                    static_cast<std::size_t>(end - instructionsAt)));
        at = end;
        const std::optional<std::uint32_t> beginRva =
            begin && begin->address ? reader.VaToRva(begin->value) : std::nullopt;
        const std::optional<std::size_t> holder =
            beginRva ? SectionOfRva(model, *beginRva, spanHint) : std::nullopt;
        if (!range || !holder || !model.sections[*holder].executable) {
            ++outsideCode;
            continue;
        }
        const std::uint64_t endRva = std::min<std::uint64_t>(*beginRva + range->value, 0xFFFFFFFFu);
        const std::optional<std::uint32_t> lsdaRva =
            lsda && lsda->address ? reader.VaToRva(lsda->value) : std::nullopt;
        const std::optional<std::uint32_t> personality =
            cie->second.personality ? reader.VaToRva(*cie->second.personality) : std::nullopt;
        model.frames.push_back({*beginRva, static_cast<std::uint32_t>(endRva), lsdaRva.value_or(0),
                                personality.value_or(0), instructions});
        reader.CodeStarts().push_back(
            {*beginRva, static_cast<std::uint32_t>(endRva), FunctionSource::EhFrame});
    }
    if (noCie != 0) {
        reader.Warn("eh_frame: " + std::to_string(noCie) +
                    " FDEs name no readable CIE before them; left out");
    }
    if (outsideCode != 0) {
        reader.Warn("eh_frame: " + std::to_string(outsideCode) +
                    " FDEs describe no code of the image; left out");
    }
}

}  // namespace ferlo::image::detail
