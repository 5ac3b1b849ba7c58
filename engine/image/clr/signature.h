#pragma once
// Signature blobs (ECMA-335 partition II, 23.2) written as text: "int32", "string[]",
// "System.Collections.Generic.List`1<int32>", "!0", a method's "int32(int32,string)" parts.
// Bounded: nesting deeper than kMaxSignatureDepth or text past kMaxSignatureText stops the
// decoding with "…", so a blob that refers to itself through a TypeSpec ends.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/foundation/byte_reader.h"

namespace ferlo::image::clr {

inline constexpr unsigned kMaxSignatureDepth = 32;
inline constexpr std::size_t kMaxSignatureText = 4096;

// The name of a TypeDefOrRefEncoded value (the row's table in its low two bits), and of a
// TypeSpec's blob in turn at `depth`.
using TypeNamer = std::function<std::string(std::uint32_t codedTypeDefOrRef, unsigned depth)>;

struct MethodSignature {
    bool hasThis = false;
    std::uint32_t genericCount = 0;
    std::string returns;
    std::string parameters;  // "(int32,string)"
    bool ok = true;          // false when the blob ended early or lied
};

class SignatureReader {
  public:
    SignatureReader(ByteSpan blob, const TypeNamer& namer, unsigned depth = 0)
        : blob_(blob), namer_(namer), depth_(depth) {}

    // A MethodDefSig, MethodRefSig or PropertySig.
    MethodSignature Method();
    // A FieldSig's type.
    std::string Field();
    // A LocalVarSig: "(int32,string)".
    std::string Locals();
    // A MethodSpec's instantiation: "<int32,string>".
    std::string Instantiation();
    // A TypeSpec: one type.
    std::string Type();

    bool Ok() const { return ok_; }

  private:
    std::string ReadType(unsigned depth);
    std::string TypeList(std::uint32_t count, unsigned depth, char open, char close);
    std::optional<std::uint32_t> Compressed();
    std::optional<std::int32_t> SignedCompressed();
    std::optional<std::uint8_t> Byte();

    ByteSpan blob_;
    std::size_t at_ = 0;
    const TypeNamer& namer_;
    unsigned depth_;
    bool ok_ = true;
    std::size_t steps_ = 0;
};

}  // namespace ferlo::image::clr
