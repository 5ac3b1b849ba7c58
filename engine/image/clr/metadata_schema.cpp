#include "engine/image/clr/metadata_schema.h"

namespace ferlo::image::clr {

namespace {

using T = Table;
using std::nullopt;

constexpr std::optional<Table> kTypeDefOrRef[] = {T::TypeDef, T::TypeRef, T::TypeSpec};
constexpr std::optional<Table> kHasConstant[] = {T::Field, T::Param, T::Property};
constexpr std::optional<Table> kHasCustomAttribute[] = {
    T::MethodDef,        T::Field,        T::TypeRef,
    T::TypeDef,          T::Param,        T::InterfaceImpl,
    T::MemberRef,        T::Module,       T::DeclSecurity,
    T::Property,         T::Event,        T::StandAloneSig,
    T::ModuleRef,        T::TypeSpec,     T::Assembly,
    T::AssemblyRef,      T::File,         T::ExportedType,
    T::ManifestResource, T::GenericParam, T::GenericParamConstraint,
    T::MethodSpec};
constexpr std::optional<Table> kHasFieldMarshal[] = {T::Field, T::Param};
constexpr std::optional<Table> kHasDeclSecurity[] = {T::TypeDef, T::MethodDef, T::Assembly};
constexpr std::optional<Table> kMemberRefParent[] = {T::TypeDef, T::TypeRef, T::ModuleRef,
                                                     T::MethodDef, T::TypeSpec};
constexpr std::optional<Table> kHasSemantics[] = {T::Event, T::Property};
constexpr std::optional<Table> kMethodDefOrRef[] = {T::MethodDef, T::MemberRef};
constexpr std::optional<Table> kMemberForwarded[] = {T::Field, T::MethodDef};
constexpr std::optional<Table> kImplementation[] = {T::File, T::AssemblyRef, T::ExportedType};
constexpr std::optional<Table> kCustomAttributeType[] = {nullopt, nullopt, T::MethodDef,
                                                         T::MemberRef, nullopt};
constexpr std::optional<Table> kResolutionScope[] = {T::Module, T::ModuleRef, T::AssemblyRef,
                                                     T::TypeRef};
constexpr std::optional<Table> kTypeOrMethodDef[] = {T::TypeDef, T::MethodDef};

const CodedLayout kCoded[kCodedCount] = {
    {2, kTypeDefOrRef},    {2, kHasConstant},     {5, kHasCustomAttribute},  {1, kHasFieldMarshal},
    {2, kHasDeclSecurity}, {3, kMemberRefParent}, {1, kHasSemantics},        {1, kMethodDefOrRef},
    {1, kMemberForwarded}, {2, kImplementation},  {3, kCustomAttributeType}, {2, kResolutionScope},
    {1, kTypeOrMethodDef},
};

constexpr Column U16{ColumnKind::U16, 0};
constexpr Column U32{ColumnKind::U32, 0};
constexpr Column Str{ColumnKind::String, 0};
constexpr Column Guid{ColumnKind::Guid, 0};
constexpr Column Blob{ColumnKind::Blob, 0};
constexpr Column Idx(Table t) {
    return {ColumnKind::Index, static_cast<std::uint8_t>(t)};
}
constexpr Column Cod(Coded c) {
    return {ColumnKind::CodedIndex, static_cast<std::uint8_t>(c)};
}

using C = Coded;

// Partition II, 22.2 to 22.39, in table-number order. Constant's Type is a byte and a pad
// byte: one U16.
const TableLayout kTables[kTableCount] = {
    {"Module", 5, {U16, Str, Guid, Guid, Guid}},
    {"TypeRef", 3, {Cod(C::ResolutionScope), Str, Str}},
    {"TypeDef", 6, {U32, Str, Str, Cod(C::TypeDefOrRef), Idx(T::Field), Idx(T::MethodDef)}},
    {"FieldPtr", 1, {Idx(T::Field)}},
    {"Field", 3, {U16, Str, Blob}},
    {"MethodPtr", 1, {Idx(T::MethodDef)}},
    {"MethodDef", 6, {U32, U16, U16, Str, Blob, Idx(T::Param)}},
    {"ParamPtr", 1, {Idx(T::Param)}},
    {"Param", 3, {U16, U16, Str}},
    {"InterfaceImpl", 2, {Idx(T::TypeDef), Cod(C::TypeDefOrRef)}},
    {"MemberRef", 3, {Cod(C::MemberRefParent), Str, Blob}},
    {"Constant", 3, {U16, Cod(C::HasConstant), Blob}},
    {"CustomAttribute", 3, {Cod(C::HasCustomAttribute), Cod(C::CustomAttributeType), Blob}},
    {"FieldMarshal", 2, {Cod(C::HasFieldMarshal), Blob}},
    {"DeclSecurity", 3, {U16, Cod(C::HasDeclSecurity), Blob}},
    {"ClassLayout", 3, {U16, U32, Idx(T::TypeDef)}},
    {"FieldLayout", 2, {U32, Idx(T::Field)}},
    {"StandAloneSig", 1, {Blob}},
    {"EventMap", 2, {Idx(T::TypeDef), Idx(T::Event)}},
    {"EventPtr", 1, {Idx(T::Event)}},
    {"Event", 3, {U16, Str, Cod(C::TypeDefOrRef)}},
    {"PropertyMap", 2, {Idx(T::TypeDef), Idx(T::Property)}},
    {"PropertyPtr", 1, {Idx(T::Property)}},
    {"Property", 3, {U16, Str, Blob}},
    {"MethodSemantics", 3, {U16, Idx(T::MethodDef), Cod(C::HasSemantics)}},
    {"MethodImpl", 3, {Idx(T::TypeDef), Cod(C::MethodDefOrRef), Cod(C::MethodDefOrRef)}},
    {"ModuleRef", 1, {Str}},
    {"TypeSpec", 1, {Blob}},
    {"ImplMap", 4, {U16, Cod(C::MemberForwarded), Str, Idx(T::ModuleRef)}},
    {"FieldRVA", 2, {U32, Idx(T::Field)}},
    {"EncLog", 2, {U32, U32}},
    {"EncMap", 1, {U32}},
    {"Assembly", 9, {U32, U16, U16, U16, U16, U32, Blob, Str, Str}},
    {"AssemblyProcessor", 1, {U32}},
    {"AssemblyOS", 3, {U32, U32, U32}},
    {"AssemblyRef", 9, {U16, U16, U16, U16, U32, Blob, Str, Str, Blob}},
    {"AssemblyRefProcessor", 2, {U32, Idx(T::AssemblyRef)}},
    {"AssemblyRefOS", 4, {U32, U32, U32, Idx(T::AssemblyRef)}},
    {"File", 3, {U32, Str, Blob}},
    {"ExportedType", 5, {U32, U32, Str, Str, Cod(C::Implementation)}},
    {"ManifestResource", 4, {U32, U32, Str, Cod(C::Implementation)}},
    {"NestedClass", 2, {Idx(T::TypeDef), Idx(T::TypeDef)}},
    {"GenericParam", 4, {U16, U16, Cod(C::TypeOrMethodDef), Str}},
    {"MethodSpec", 2, {Cod(C::MethodDefOrRef), Blob}},
    {"GenericParamConstraint", 2, {Idx(T::GenericParam), Cod(C::TypeDefOrRef)}},
};

}  // namespace

const char* TableName(Table table) {
    return LayoutOf(table).name;
}

const CodedLayout& LayoutOf(Coded coded) {
    return kCoded[static_cast<std::size_t>(coded)];
}

const TableLayout& LayoutOf(Table table) {
    return kTables[static_cast<std::size_t>(table)];
}

std::uint32_t ColumnSize(const Column& column, std::uint8_t heapSizes,
                         const std::array<std::uint32_t, kTableCount>& rows) {
    switch (column.kind) {
        case ColumnKind::U16:
            return 2;
        case ColumnKind::U32:
            return 4;
        case ColumnKind::String:
            return (heapSizes & kWideStrings) ? 4 : 2;
        case ColumnKind::Guid:
            return (heapSizes & kWideGuids) ? 4 : 2;
        case ColumnKind::Blob:
            return (heapSizes & kWideBlobs) ? 4 : 2;
        case ColumnKind::Index:
            return rows[column.target] < 0x10000 ? 2 : 4;
        case ColumnKind::CodedIndex: {
            const CodedLayout& coded = kCoded[column.target];
            std::uint32_t most = 0;
            for (const std::optional<Table>& t : coded.tables)
                if (t && rows[static_cast<std::size_t>(*t)] > most)
                    most = rows[static_cast<std::size_t>(*t)];
            return most < (1u << (16 - coded.tagBits)) ? 2 : 4;
        }
    }
    return 4;
}

}  // namespace ferlo::image::clr
