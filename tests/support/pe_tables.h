#pragma once
// Descriptions of the data directories the test image builder writes (see pe_builder.h),
// and the writers that lay one out as the bytes of its own section. Every field a hostile
// image could lie about has an override: leave it empty for the value the layout gives.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferlo::test {

struct ExportSpec {
    struct Function {
        std::uint32_t rva = 0;             // ignored for a forwarder
        std::vector<std::string> names{};  // none: exported by ordinal only
        std::optional<std::string>
            forwarder{};  // "NTDLL.RtlAllocateHeap", written in the directory
    };
    std::string dllName = "test.dll";
    std::uint32_t ordinalBase = 1;
    std::vector<Function> functions{};
    // Lies.
    std::optional<std::uint32_t> numberOfFunctions{}, numberOfNames{};
    std::optional<std::uint32_t> nameRva{}, addressOfFunctions{}, addressOfNames{},
        addressOfNameOrdinals{};
    std::optional<std::uint32_t> nameRvaOfFirst{};  // AddressOfNames[0]
};

struct ImportSpec {
    struct Function {
        std::string name{};                      // by name ...
        std::optional<std::uint16_t> ordinal{};  // ... or, when set, by ordinal
        std::uint16_t hint = 0;
        std::optional<std::uint64_t> rawThunk{};  // the lookup entry as written
    };
    struct Module {
        std::string dll{};
        std::vector<Function> functions{};
        bool noNameTable = false;         // OriginalFirstThunk 0: names only in the IAT
        std::uint32_t timeDateStamp = 0;  // nonzero: bound
        std::optional<std::uint32_t> nameRva{}, lookupRva{}, iatRva{};
        bool unterminated = false;  // no zero entry after the thunks
    };
    std::vector<Module> modules{};
    bool unterminated = false;    // no zero descriptor: the modules repeat to the section's end
    std::size_t sectionSize = 0;  // 0: what the tables need
};

struct RelocationSpec {
    struct Block {
        std::uint32_t page = 0;
        std::vector<std::uint16_t> entries{};  // type << 12 | offset
        std::optional<std::uint32_t> sizeOfBlock{};
    };
    std::vector<Block> blocks{};
    std::optional<std::uint32_t> directorySize{};
};

struct ExceptionSpec {
    struct Function {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        std::optional<std::size_t> chainTo{};      // index of the entry whose part this is
        std::optional<std::uint32_t> unwindRva{};  // instead of the unwind info written
        std::uint8_t prologSize = 0;
        std::vector<std::uint16_t> codes{};        // the unwind codes
        std::optional<std::uint32_t> handler{};    // UNW_FLAG_EHANDLER with this handler
        std::vector<std::uint32_t> handlerData{};  // written behind the handler
    };
    std::vector<Function> functions{};
};

// ARM64 .pdata: 8-byte entries; each function's length packed into the entry, or in an
// .xdata record written behind the entries.
struct Arm64ExceptionSpec {
    struct Function {
        std::uint32_t begin = 0;
        std::uint32_t length = 4;  // bytes, a multiple of 4
        bool xdata = false;
        std::optional<std::uint32_t> unwindWord{};  // the entry's second word as written
    };
    std::vector<Function> functions{};
};

// An ARM64EC / ARM64X image's load configuration (64-bit layout, up to CHPEMetadataPointer)
// and the IMAGE_ARM64EC_METADATA it points at, with its code map and entry point ranges.
struct HybridSpec {
    struct Range {
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
        std::uint32_t kind = 0;  // 0 ARM64, 1 ARM64EC, 2 x64 (3: no kind, a lie)
    };
    struct EntryRange {
        std::uint32_t begin = 0, end = 0, entry = 0;
    };
    std::uint32_t version = 2;
    std::vector<Range> codeMap{};
    std::vector<EntryRange> entryRanges{};
    std::uint32_t alternateEntryPoint = 0;
    std::optional<Arm64ExceptionSpec> extraRfe{};  // ARM64EC: the A64 code's .pdata
    // Lies.
    std::optional<std::uint32_t> codeMapCount{};
    std::optional<std::uint64_t> metadataPointer{};  // CHPEMetadataPointer as written
};

struct TlsSpec {
    std::vector<std::uint64_t> callbacks{};             // virtual addresses; the zero end is added
    std::optional<std::uint64_t> addressOfCallBacks{};  // default: the list written after it
};

struct DebugSpec {
    struct Entry {
        std::uint32_t type = 2;  // CodeView
        std::uint32_t timeDateStamp = 0;
        std::vector<std::uint8_t> data{};  // written after the entries
        std::optional<std::uint32_t> sizeOfData{}, pointerToRawData{};
    };
    std::vector<Entry> entries{};
    std::optional<std::uint32_t> directorySize{};
};

struct ResourceSpec {
    // An ID, or a name when `name` is set.
    struct Key {
        std::uint32_t id = 0;
        std::optional<std::string> name{};  // ASCII, written as UTF-16
    };
    struct Resource {
        Key type{}, name{};
        std::uint32_t language = 0;
        std::vector<std::uint8_t> data{};
    };
    std::vector<Resource> resources{};  // in tree order: resources of one type together
};

// An RSDS record for a CodeView entry's data.
std::vector<std::uint8_t> RsdsRecord(const std::uint8_t (&guid)[16], std::uint32_t age,
                                     const std::string& pdbPath, bool terminated = true);

struct SymbolSpec {
    struct Symbol {
        std::string name{};             // longer than 8 bytes: through the string table
        std::uint32_t value = 0;        // offset into its section
        std::int16_t section = 1;       // 1-based
        std::uint16_t type = 0x20;      // function
        std::uint8_t storageClass = 2;  // external
        std::uint8_t auxCount = 0;      // that many zero records follow
        std::optional<std::uint32_t> stringOffset{};  // a long name's offset, as written
    };
    std::vector<Symbol> symbols{};
    bool terminated = true;  // the last symbol's long name ends with a NUL
    std::optional<std::uint32_t> numberOfSymbols{}, stringTableSize{};
};

// The bytes of one table's section at `rva`, and where its directory lies inside it.
struct TableBytes {
    std::vector<std::uint8_t> bytes;
    std::uint32_t directoryRva = 0;
    std::uint32_t directorySize = 0;
};

TableBytes WriteExports(const ExportSpec& table, std::uint32_t rva);
// IATs first, from the section start, module after module, each ending in a zero slot (so
// module m's slots are easy to predict); then name tables and names; the descriptors last.
TableBytes WriteImports(const ImportSpec& table, std::uint32_t rva, bool pe32Plus, bool delay);
TableBytes WriteRelocations(const RelocationSpec& table, std::uint32_t rva);
TableBytes WriteExceptions(const ExceptionSpec& table, std::uint32_t rva);
TableBytes WriteArm64Exceptions(const Arm64ExceptionSpec& table, std::uint32_t rva);
// The load configuration first (the directory), then the metadata, its code map, its entry
// point ranges and the extra .pdata.
TableBytes WriteHybrid(const HybridSpec& table, std::uint32_t rva, std::uint64_t imageBase);
TableBytes WriteTls(const TlsSpec& table, std::uint32_t rva, bool pe32Plus,
                    std::uint64_t imageBase);
TableBytes WriteDebug(const DebugSpec& table, std::uint32_t rva, std::uint32_t fileOffset);
// The tree's tables level by level (types, names, languages), the data entries, the names,
// then the data.
TableBytes WriteResources(const ResourceSpec& table, std::uint32_t rva);
// The symbol records and the string table, placed at the end of the file.
std::vector<std::uint8_t> WriteSymbols(const SymbolSpec& table);

}  // namespace ferlo::test
