#pragma once
// The metadata tables' layout (ECMA-335 partition II, 22): every table's columns, and the
// coded indexes that point into several tables through a tag in their low bits. Row sizes
// follow from the heap-size flags and the row counts (ColumnSize).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ferlo::image::clr {

enum class Table : std::uint8_t {
    Module = 0x00,
    TypeRef = 0x01,
    TypeDef = 0x02,
    FieldPtr = 0x03,
    Field = 0x04,
    MethodPtr = 0x05,
    MethodDef = 0x06,
    ParamPtr = 0x07,
    Param = 0x08,
    InterfaceImpl = 0x09,
    MemberRef = 0x0A,
    Constant = 0x0B,
    CustomAttribute = 0x0C,
    FieldMarshal = 0x0D,
    DeclSecurity = 0x0E,
    ClassLayout = 0x0F,
    FieldLayout = 0x10,
    StandAloneSig = 0x11,
    EventMap = 0x12,
    EventPtr = 0x13,
    Event = 0x14,
    PropertyMap = 0x15,
    PropertyPtr = 0x16,
    Property = 0x17,
    MethodSemantics = 0x18,
    MethodImpl = 0x19,
    ModuleRef = 0x1A,
    TypeSpec = 0x1B,
    ImplMap = 0x1C,
    FieldRva = 0x1D,
    EncLog = 0x1E,
    EncMap = 0x1F,
    Assembly = 0x20,
    AssemblyProcessor = 0x21,
    AssemblyOs = 0x22,
    AssemblyRef = 0x23,
    AssemblyRefProcessor = 0x24,
    AssemblyRefOs = 0x25,
    File = 0x26,
    ExportedType = 0x27,
    ManifestResource = 0x28,
    NestedClass = 0x29,
    GenericParam = 0x2A,
    MethodSpec = 0x2B,
    GenericParamConstraint = 0x2C,
};
inline constexpr std::size_t kTableCount = 0x2D;
// "Module", "TypeRef", ... as partition II names them.
const char* TableName(Table table);

enum class Coded : std::uint8_t {
    TypeDefOrRef,
    HasConstant,
    HasCustomAttribute,
    HasFieldMarshal,
    HasDeclSecurity,
    MemberRefParent,
    HasSemantics,
    MethodDefOrRef,
    MemberForwarded,
    Implementation,
    CustomAttributeType,
    ResolutionScope,
    TypeOrMethodDef,
};
inline constexpr std::size_t kCodedCount = 13;

// The tables a coded index can name, by tag; a tag with no table (CustomAttributeType's
// unused ones) is none.
struct CodedLayout {
    std::uint8_t tagBits = 0;
    std::span<const std::optional<Table>> tables;
};
const CodedLayout& LayoutOf(Coded coded);

enum class ColumnKind : std::uint8_t { U16, U32, String, Guid, Blob, Index, CodedIndex };

struct Column {
    ColumnKind kind = ColumnKind::U16;
    std::uint8_t target = 0;  // the Table of an Index, the Coded of a CodedIndex
};

inline constexpr std::size_t kMaxColumns = 9;
struct TableLayout {
    const char* name = "";
    std::uint8_t count = 0;
    std::array<Column, kMaxColumns> columns{};
};
const TableLayout& LayoutOf(Table table);

// Heap-size flags of the tables stream's header: the heaps indexed with four bytes.
inline constexpr std::uint8_t kWideStrings = 0x01;
inline constexpr std::uint8_t kWideGuids = 0x02;
inline constexpr std::uint8_t kWideBlobs = 0x04;
// Four bytes of extra data follow the row counts.
inline constexpr std::uint8_t kExtraData = 0x40;

// A column's width in bytes (2 or 4) given the heap-size flags and every table's rows.
std::uint32_t ColumnSize(const Column& column, std::uint8_t heapSizes,
                         const std::array<std::uint32_t, kTableCount>& rows);

}  // namespace ferlo::image::clr
