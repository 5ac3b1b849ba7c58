#pragma once
// A managed image read as what its metadata declares: the assembly and the assemblies it
// references, its types with their namespaces and nesting, their methods (signatures as
// text, bodies read), fields, properties and events, the custom attributes and the managed
// resources; and the names of the tokens IL refers to. Built once by ReadAssembly; plain
// data afterwards.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/clr/clr_image.h"
#include "engine/image/clr/method_body.h"

namespace ferlo::image::clr {

// Enclosing types followed further than this are a loop: the name stops there.
inline constexpr unsigned kMaxNesting = 64;

struct TypeInfo {
    std::string name;  // "Corpus.Program/<Closure>c__AnonStorey1": namespace, nesting by '/'
    std::string extends;
    std::uint32_t flags = 0;
};

struct MethodInfo {
    std::uint32_t row = 0;
    std::uint32_t type = 0;  // TypeDef row, 0 when no type owns it
    std::string name;        // "Corpus.Program::Scale(int32)": the type, the name, parameters
    std::string returns;
    std::uint16_t flags = 0, implFlags = 0;
    std::uint32_t rva = 0;
    std::optional<MethodBody> body;  // none for abstract, runtime and native methods
    std::string locals;              // the locals signature as text, "" when it has none
};

// A member or a metadata fact that is not code, as one line: "field Corpus.Counter::extra
// int32", "attribute on Corpus.Program::Legacy(int32): System.ObsoleteAttribute(...) 01 00 ..".
// `key` pairs it with the other file's; `text` is what it says.
struct MetadataFact {
    std::string kind;  // "type", "field", "property", "event", "attribute", "assembly", ...
    std::string key;
    std::string text;
};

struct Assembly {
    ClrImage clr;
    std::string moduleName;
    std::optional<std::array<std::uint8_t, 16>> mvid;
    std::vector<TypeInfo> types;      // by TypeDef row - 1
    std::vector<MethodInfo> methods;  // by MethodDef row - 1
    std::vector<MetadataFact> facts;  // in table order
    std::vector<std::string> warnings;

    // IL's operands by token: "int32 Corpus.Program::Scale(int32)", "string
    // Corpus.Program::name", "System.Int32", a #US string quoted.
    std::string TokenText(std::uint32_t token) const;
    // A TypeDef row's name ("" for none).
    const std::string& TypeName(std::uint32_t typeDefRow) const;
    // "field " or "method " for a token of a field or a method (a MemberRef by its
    // signature), "" for any other: what ldtoken's operand is, as ILAsm says it.
    const char* MemberKind(std::uint32_t token) const;

    // Names of each MemberRef, TypeRef, TypeSpec, Field, MethodSpec, StandAloneSig row.
    std::vector<std::string> memberRefs, typeRefs, typeSpecs, fields, methodSpecs, signatures;
    std::vector<bool> memberRefIsField;
};

// What `clr`'s metadata declares; method bodies and resources are read from `file` by RVA.
Assembly DescribeAssembly(ClrImage clr, const ImageModel& model, ByteSpan file);
// None for an image without a CLR directory.
std::optional<Assembly> ReadAssembly(const ImageModel& model, ByteSpan file);

}  // namespace ferlo::image::clr
