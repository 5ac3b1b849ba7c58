#include "engine/image/clr/signature.h"

#include <array>
#include <vector>

#include "engine/image/clr/metadata.h"

namespace ferlo::image::clr {

namespace {

// ELEMENT_TYPE_VOID (0x01) to ELEMENT_TYPE_STRING (0x0E), then I (0x18), U (0x19), OBJECT
// (0x1C), TYPEDBYREF (0x16), as ILAsm names them.
constexpr std::array<const char*, 0x1D> kPrimitive{
    nullptr,      "void",        "bool",  "char",   "int8",    "uint8",   "int16",    "uint16",
    "int32",      "uint32",      "int64", "uint64", "float32", "float64", "string",   nullptr,
    nullptr,      nullptr,       nullptr, nullptr,  nullptr,   nullptr,   "typedref", nullptr,
    "native int", "native uint", nullptr, nullptr,  "object"};

constexpr const char* kCut = "…";

// ILAsm's array shape: each dimension its lower bound and size as "lo...hi", "lo..." or
// "size", empty when neither is given; "[,]" for two such dimensions.
std::string ArrayShape(std::uint32_t rank, const std::vector<std::uint32_t>& sizes,
                       const std::vector<std::int32_t>& bounds) {
    std::string text = "[";
    for (std::uint32_t d = 0; d < rank; ++d) {
        if (d) text += ',';
        const bool bound = d < bounds.size(), size = d < sizes.size();
        if (bound && size) {
            text += std::to_string(bounds[d]) + "..." +
                    std::to_string(std::int64_t{bounds[d]} + sizes[d] - 1);
        } else if (bound) {
            text += std::to_string(bounds[d]) + "...";
        } else if (size) {
            text += std::to_string(sizes[d]);
        }
    }
    return text + "]";
}

}  // namespace

std::optional<std::int32_t> SignatureReader::SignedCompressed() {
    const std::size_t start = at_;
    const std::optional<std::uint32_t> raw = Compressed();
    if (!raw) return std::nullopt;
    // Partition II 23.2: the sign in the lowest bit, the rest rotated right by one.
    const std::size_t width = at_ - start;
    const std::uint32_t extend = width == 1 ? 0xFFFFFFC0u : width == 2 ? 0xFFFFE000u : 0xF0000000u;
    const std::uint32_t value = (*raw >> 1) | ((*raw & 1u) ? extend : 0u);
    return static_cast<std::int32_t>(value);
}

std::optional<std::uint8_t> SignatureReader::Byte() {
    if (at_ >= blob_.size()) {
        ok_ = false;
        return std::nullopt;
    }
    return blob_[at_++];
}

std::optional<std::uint32_t> SignatureReader::Compressed() {
    const std::optional<std::uint32_t> value = ReadCompressed(blob_, at_);
    if (!value) ok_ = false;
    return value;
}

std::string SignatureReader::TypeList(std::uint32_t count, unsigned depth, char open, char close) {
    std::string text(1, open);
    for (std::uint32_t i = 0; i < count && ok_; ++i) {
        if (i) text += ',';
        text += ReadType(depth);
        if (text.size() > kMaxSignatureText) {
            ok_ = false;
            text += kCut;
        }
    }
    text += close;
    return text;
}

std::string SignatureReader::ReadType(unsigned depth) {
    if (depth > kMaxSignatureDepth || ++steps_ > kMaxSignatureText) {
        ok_ = false;
        return kCut;
    }
    const std::optional<std::uint8_t> element = Byte();
    if (!element) return kCut;
    const std::uint8_t e = *element;
    if (e < kPrimitive.size() && kPrimitive[e]) return kPrimitive[e];
    switch (e) {
        case 0x0F:
            return ReadType(depth + 1) + "*";
        case 0x10:
            return ReadType(depth + 1) + "&";
        case 0x11:    // VALUETYPE
        case 0x12: {  // CLASS
            const std::optional<std::uint32_t> coded = Compressed();
            return coded ? namer_(*coded, depth_ + depth + 1) : kCut;
        }
        case 0x13:
        case 0x1E: {  // VAR, MVAR
            const std::optional<std::uint32_t> n = Compressed();
            return (e == 0x13 ? "!" : "!!") + (n ? std::to_string(*n) : kCut);
        }
        case 0x14: {  // ARRAY: type rank numSizes sizes numLoBounds loBounds
            std::string type = ReadType(depth + 1);
            const std::optional<std::uint32_t> rank = Compressed();
            std::vector<std::uint32_t> sizes;
            const std::optional<std::uint32_t> sizeCount = Compressed();
            for (std::uint32_t i = 0; sizeCount && i < *sizeCount && ok_; ++i)
                sizes.push_back(Compressed().value_or(0));
            std::vector<std::int32_t> bounds;
            const std::optional<std::uint32_t> boundCount = Compressed();
            for (std::uint32_t i = 0; boundCount && i < *boundCount && ok_; ++i)
                bounds.push_back(SignedCompressed().value_or(0));
            if (!rank || *rank > 32) return type + "[" + kCut + "]";
            return type + ArrayShape(*rank, sizes, bounds);
        }
        case 0x15: {  // GENERICINST (CLASS | VALUETYPE) type count args
            Byte();
            const std::optional<std::uint32_t> coded = Compressed();
            std::string type = coded ? namer_(*coded, depth_ + depth + 1) : kCut;
            const std::optional<std::uint32_t> count = Compressed();
            if (!count) return type;
            return type + TypeList(*count, depth + 1, '<', '>');
        }
        case 0x1B: {  // FNPTR
            SignatureReader inner(blob_.subspan(at_), namer_, depth_ + depth + 1);
            const MethodSignature m = inner.Method();
            at_ += inner.at_;
            ok_ = ok_ && inner.ok_;
            return "method " + m.returns + " *" + m.parameters;
        }
        case 0x1D:
            return ReadType(depth + 1) + "[]";
        case 0x1F:
        case 0x20: {  // CMOD_REQD, CMOD_OPT: the modifier's type, then the type it modifies
            const std::optional<std::uint32_t> coded = Compressed();
            const std::string modifier = coded ? namer_(*coded, depth_ + depth + 1) : kCut;
            return ReadType(depth + 1) + (e == 0x1F ? " modreq(" : " modopt(") + modifier + ")";
        }
        case 0x45:
            return ReadType(depth + 1) + " pinned";
        case 0x41:
            return "...";  // SENTINEL
        default:
            ok_ = false;
            return kCut;
    }
}

MethodSignature SignatureReader::Method() {
    MethodSignature m;
    const std::optional<std::uint8_t> convention = Byte();
    if (!convention) {
        m.ok = false;
        return m;
    }
    m.hasThis = (*convention & 0x20) != 0;
    if (*convention & 0x10) m.genericCount = Compressed().value_or(0);
    const std::optional<std::uint32_t> count = Compressed();
    m.returns = ReadType(0);
    m.parameters = count ? TypeList(*count, 0, '(', ')') : std::string("(") + kCut + ")";
    m.ok = ok_;
    return m;
}

std::string SignatureReader::Field() {
    Byte();  // FIELD (0x06)
    return ReadType(0);
}

std::string SignatureReader::Locals() {
    Byte();  // LOCAL_SIG (0x07)
    const std::optional<std::uint32_t> count = Compressed();
    return count ? TypeList(*count, 0, '(', ')') : std::string("()");
}

std::string SignatureReader::Instantiation() {
    Byte();  // GENERICINST (0x0A)
    const std::optional<std::uint32_t> count = Compressed();
    return count ? TypeList(*count, 0, '<', '>') : std::string("<>");
}

std::string SignatureReader::Type() {
    return ReadType(0);
}

}  // namespace ferlo::image::clr
