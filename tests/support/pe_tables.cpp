/*
 * Turns table descriptions into the bytes of PE sections, of CodeView debug records and of a COFF
 * symbol table. The section writers follow one pattern: reserve zeroed room for the fixed records,
 * append the data they refer to, then patch the records with the positions the Writer returned.
 * At() turns such a position into an RVA, so the bytes are right only for a section placed at the
 * `rva` passed in. Most optional fields in a description replace the value written but leave the
 * layout unchanged, which is how damaged tables are made. The result pairs the bytes with the RVA
 * and size for the data directory.
 */
#include "tests/support/pe_tables.h"

#include <algorithm>
#include <cstring>

namespace ferlo::test {

namespace {

// Appends little-endian values and strings; positions are section offsets.
class Writer {
  public:
    std::size_t Size() const { return bytes_.size(); }
    // Appends the value and returns where it starts, so callers can patch it or point at it later.
    // Put(0, 12) is also used to append a run of zeros.
    std::size_t Put(std::uint64_t value, std::size_t width) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + width);
        Set(at, value, width);
        return at;
    }
    // Overwrites in place without growing, so the range must have been reserved before. The test
    // on `i` also avoids shifting a 64-bit value by 64 bits or more, which is undefined.
    void Set(std::size_t at, std::uint64_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i)  // bytes past the value's eight are zero
            bytes_[at + i] = i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0;
    }
    std::size_t Text(const std::string& text, bool terminated = true) {
        const std::size_t at = bytes_.size();
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        if (terminated) bytes_.push_back(0);
        return at;
    }
    std::size_t Raw(const std::vector<std::uint8_t>& raw) {
        const std::size_t at = bytes_.size();
        bytes_.insert(bytes_.end(), raw.begin(), raw.end());
        return at;
    }
    void Align(std::size_t alignment) {
        while (bytes_.size() % alignment != 0) bytes_.push_back(0);
    }
    // `size` is the total length wanted, not an amount to add; a writer that is already longer is
    // left alone.
    void PadTo(std::size_t size) {
        if (bytes_.size() < size) bytes_.resize(size, 0);
    }
    // Moves the buffer out, so anything that depends on Size() has to be read before this call.
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

std::uint32_t At(std::uint32_t rva, std::size_t offset) {
    return rva + static_cast<std::uint32_t>(offset);
}

}  // namespace

// Lays out the 40-byte directory, the address table, the name pointers, the ordinals, the DLL
// name, the export names and last the forwarder strings. The header fields are filled in at the
// end, when the positions are known.
TableBytes WriteExports(const ExportSpec& table, std::uint32_t rva) {
    Writer w;
    w.PadTo(40);
    const std::size_t addresses = w.Size();
    for (std::size_t i = 0; i < table.functions.size(); ++i) w.Put(0, 4);
    // Names sorted as the loader's binary search wants them.
    std::vector<std::pair<std::string, std::uint16_t>> names;
    for (std::size_t i = 0; i < table.functions.size(); ++i) {
        for (const std::string& name : table.functions[i].names) {
            names.emplace_back(name, static_cast<std::uint16_t>(i));
        }
    }
    // Sorting has to precede the writing of both arrays, since a name pointer and its ordinal are
    // matched by position. The function index travels with its name and orders duplicate names.
    std::sort(names.begin(), names.end());
    const std::size_t namePointers = w.Size();
    for (std::size_t i = 0; i < names.size(); ++i) w.Put(0, 4);
    const std::size_t ordinals = w.Size();
    // The stored value is the index into the address table, without the base: with ordinalBase 5,
    // function 2 is stored as 2 and exported as ordinal 7.
    for (const auto& entry : names) w.Put(entry.second, 2);
    const std::size_t dllName = w.Text(table.dllName);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t at = w.Text(names[i].first);
        // The override applies to the name that sorts first, not to the first one in the
        // description.
        w.Set(namePointers + 4 * i,
              i == 0 ? table.nameRvaOfFirst.value_or(At(rva, at)) : At(rva, at), 4);
    }
    for (std::size_t i = 0; i < table.functions.size(); ++i) {
        const ExportSpec::Function& f = table.functions[i];
        // A loader recognizes a forwarder by its address lying inside the export directory's
        // range. The string is therefore written into this section, and the directory size below
        // covers the whole of it.
        const std::uint32_t target = f.forwarder ? At(rva, w.Text(*f.forwarder)) : f.rva;
        w.Set(addresses + 4 * i, target, 4);
    }
    w.Set(12, table.nameRva.value_or(At(rva, dllName)), 4);
    w.Set(16, table.ordinalBase, 4);
    w.Set(20, table.numberOfFunctions.value_or(static_cast<std::uint32_t>(table.functions.size())),
          4);
    w.Set(24, table.numberOfNames.value_or(static_cast<std::uint32_t>(names.size())), 4);
    w.Set(28, table.addressOfFunctions.value_or(At(rva, addresses)), 4);
    w.Set(32, table.addressOfNames.value_or(At(rva, namePointers)), 4);
    w.Set(36, table.addressOfNameOrdinals.value_or(At(rva, ordinals)), 4);
    const auto size = static_cast<std::uint32_t>(w.Size());
    return {w.Take(), rva, size};
}

// Puts all address tables first, then for each module its lookup table, hint/name entries and DLL
// name, and the descriptors last. Delay imports differ in the descriptor alone, 32 bytes instead
// of 20.
TableBytes WriteImports(const ImportSpec& table, std::uint32_t rva, bool pe32Plus, bool delay) {
    const std::size_t width = pe32Plus ? 8 : 4;
    const std::uint64_t ordinalFlag = pe32Plus ? 1ull << 63 : 1ull << 31;
    const std::size_t descriptorSize = delay ? 32 : 20;
    Writer w;
    std::vector<std::size_t> iats;
    for (const ImportSpec::Module& m : table.modules) {
        iats.push_back(w.Size());
        // The `<=` adds the zero slot that ends each address table: two functions in PE32+ take 24
        // bytes.
        for (std::size_t i = 0; i <= m.functions.size(); ++i) w.Put(0, width);
    }
    struct Fields {
        std::uint32_t name, lookup, iat;
    };
    std::vector<Fields> fields;
    for (std::size_t m = 0; m < table.modules.size(); ++m) {
        const ImportSpec::Module& module = table.modules[m];
        w.Align(8);
        const std::size_t lookup = w.Size();
        for (std::size_t i = 0; i < module.functions.size(); ++i) w.Put(0, width);
        // Without this slot the lookup table runs straight into the data after it. The address
        // table keeps its own terminator.
        if (!module.unterminated) w.Put(0, width);
        for (std::size_t i = 0; i < module.functions.size(); ++i) {
            const ImportSpec::Function& f = module.functions[i];
            std::uint64_t thunk = 0;
            // A raw thunk takes precedence over an ordinal, and an ordinal over a name. A name is
            // stored as the RVA of its two-byte hint, with the string right behind it.
            if (f.rawThunk) {
                thunk = *f.rawThunk;
            } else if (f.ordinal) {
                thunk = ordinalFlag | *f.ordinal;
            } else {
                w.Align(2);
                thunk = At(rva, w.Put(f.hint, 2));
                w.Text(f.name);
            }
            w.Set(lookup + width * i, thunk, width);
            // Before binding, the address table holds the same values as the lookup table, so a
            // reader can use either one.
            w.Set(iats[m] + width * i, thunk, width);
        }
        // With noNameTable the lookup field becomes 0, which leaves the address table as the
        // source of names. The lookup table is still written, so nothing else moves.
        fields.push_back({module.nameRva.value_or(At(rva, w.Text(module.dll))),
                          module.lookupRva.value_or(module.noNameTable ? 0 : At(rva, lookup)),
                          module.iatRva.value_or(At(rva, iats[m]))});
    }
    w.Align(4);
    const std::size_t descriptors = w.Size();
    // The extra descriptor is the zero terminator. It is counted in the directory size even when
    // `unterminated` leaves it out.
    const std::size_t directorySize = descriptorSize * (table.modules.size() + 1);
    const std::size_t end = table.unterminated
                                ? std::max(table.sectionSize, descriptors + directorySize)
                                : descriptors + directorySize;
    // Unterminated: the descriptors again and again, through the rest of the section.
    for (std::size_t d = 0; descriptors + descriptorSize * (d + 1) <= end; ++d) {
        // A terminated table stops here, and the PadTo after the loop supplies the zero
        // descriptor.
        if (!table.unterminated && d == table.modules.size()) break;
        // Cycles through the modules, so two of them give 0, 1, 0, 1 and so on until no whole
        // descriptor fits. The maximum with 1 avoids a division by zero when there are no modules;
        // the descriptors then stay zero.
        const std::size_t m = d % std::max<std::size_t>(table.modules.size(), 1);
        const std::size_t at = w.Size();
        w.PadTo(at + descriptorSize);
        if (table.modules.empty()) continue;
        const ImportSpec::Module& module = table.modules[m];
        if (delay) {
            w.Set(at, 1, 4);  // RVA-based
            w.Set(at + 4, fields[m].name, 4);
            w.Set(at + 12, fields[m].iat, 4);
            w.Set(at + 16, fields[m].lookup, 4);
            w.Set(at + 28, module.timeDateStamp, 4);
        } else {
            w.Set(at, fields[m].lookup, 4);
            w.Set(at + 4, module.timeDateStamp, 4);
            w.Set(at + 12, fields[m].name, 4);
            w.Set(at + 16, fields[m].iat, 4);
        }
    }
    // Covers the terminator and any tail shorter than a descriptor. A sectionSize below what the
    // tables need has no effect.
    w.PadTo(std::max<std::size_t>(table.sectionSize, descriptors + directorySize));
    return {w.Take(), At(rva, descriptors), static_cast<std::uint32_t>(directorySize)};
}

// Writes the blocks back to back. The default size counts the 8-byte header and two bytes per
// entry, so three entries give 14; an odd count gets no padding entry. Overriding sizeOfBlock
// changes the field but not where the next block starts.
TableBytes WriteRelocations(const RelocationSpec& table, std::uint32_t rva) {
    Writer w;
    for (const RelocationSpec::Block& block : table.blocks) {
        w.Put(block.page, 4);
        w.Put(block.sizeOfBlock.value_or(static_cast<std::uint32_t>(8 + 2 * block.entries.size())),
              4);
        for (std::uint16_t entry : block.entries) w.Put(entry, 2);
    }
    const auto size = static_cast<std::uint32_t>(w.Size());
    return {w.Take(), rva, table.directorySize.value_or(size)};
}

// Places the array of 12-byte entries first and the unwind records behind it. The entries are
// filled in a second loop because a chain may name a function whose record comes later.
TableBytes WriteExceptions(const ExceptionSpec& table, std::uint32_t rva) {
    Writer w;
    const std::size_t count = table.functions.size();
    w.PadTo(12 * count);
    std::vector<std::size_t> infos;  // each entry's unwind info
    for (const ExceptionSpec::Function& f : table.functions) {
        // Unwind records must start on a four-byte boundary. The low three bits of their first
        // byte are the version and the upper five the flags: 0x21 is 1 | 4 << 3 (chained) and 0x09
        // is 1 | 1 << 3 (handler). When both are given, the chain wins.
        w.Align(4);
        // UNWIND_INFO version 1 and its codes; with UNW_FLAG_CHAININFO the target's
        // RUNTIME_FUNCTION follows (its UnwindInfoAddress set below), with UNW_FLAG_EHANDLER
        // the handler and its data.
        infos.push_back(w.Put(f.chainTo ? 0x21 : f.handler ? 0x09 : 0x01, 1));
        w.Put(f.prologSize, 1);
        w.Put(f.codes.size(), 1);
        w.Put(0, 1);
        for (const std::uint16_t code : f.codes) w.Put(code, 2);
        // The code array takes an even number of slots, while the count byte keeps the real
        // number: three codes are counted as 3 but occupy 8 bytes.
        if (f.codes.size() % 2 != 0) w.Put(0, 2);
        if (f.chainTo) w.PadTo(w.Size() + 12);
        if (!f.chainTo && f.handler) {
            w.Put(*f.handler, 4);
            for (const std::uint32_t word : f.handlerData) w.Put(word, 4);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const ExceptionSpec::Function& f = table.functions[i];
        w.Set(12 * i, f.begin, 4);
        w.Set(12 * i + 4, f.end, 4);
        w.Set(12 * i + 8, f.unwindRva.value_or(At(rva, infos[i])), 4);
        if (!f.chainTo) continue;
        const std::size_t target = *f.chainTo;
        // Skips the 4-byte header and the codes rounded up to an even count, matching the padding
        // above. Three codes give 4 + 2 * 4 = 12.
        const std::size_t chain = infos[i] + 4 + 2 * ((f.codes.size() + 1) & ~std::size_t{1});
        // A target outside the table throws here, so the unchecked accesses below are in range.
        w.Set(chain, table.functions.at(target).begin, 4);
        w.Set(chain + 4, table.functions[target].end, 4);
        // The copy in the chain follows the target's overridden unwind RVA as well, so it equals
        // the target's own entry.
        w.Set(chain + 8, table.functions[target].unwindRva.value_or(At(rva, infos[target])), 4);
    }
    return {w.Take(), rva, static_cast<std::uint32_t>(12 * count)};
}

namespace {

// The entries at the writer's end, then the .xdata records they point at.
void PutArm64Pdata(Writer& w, const Arm64ExceptionSpec& table, std::uint32_t rva) {
    // The hybrid table appends this array after other data, so entry positions count from here and
    // not from 0.
    const std::size_t first = w.Size();
    w.PadTo(first + 8 * table.functions.size());
    for (std::size_t i = 0; i < table.functions.size(); ++i) {
        const Arm64ExceptionSpec::Function& f = table.functions[i];
        // The length is stored in four-byte instructions in 11 bits above the two flag bits: 0x40
        // bytes are 16 instructions, giving 16 << 2 | 1 = 0x41.
        std::uint32_t word = (f.length / 4 & 0x7FF) << 2 | 1;  // packed, no saved registers
        if (f.xdata) {
            // FunctionLength, one word of unwind codes (end), no epilog scopes.
            word = At(rva, w.Put(std::uint64_t{f.length / 4} | 1u << 27, 4));
            // Each record takes 8 bytes, which keeps the next one aligned to four. That matters
            // because the two low bits of an entry's second word must be zero for it to be read as
            // an RVA and not as packed data.
            w.Put(0xE4E4E4E4, 4);
        }
        w.Set(first + 8 * i, f.begin, 4);
        // An overridden word replaces the reference, but a requested .xdata record is still
        // written.
        w.Set(first + 8 * i + 4, f.unwindWord.value_or(word), 4);
    }
}

}  // namespace

TableBytes WriteArm64Exceptions(const Arm64ExceptionSpec& table, std::uint32_t rva) {
    Writer w;
    PutArm64Pdata(w, table, rva);
    return {w.Take(), rva, static_cast<std::uint32_t>(8 * table.functions.size())};
}

// Places the metadata behind the load configuration, followed by the code map, the entry ranges
// and optionally an extra ARM64 function table. The load configuration refers to the metadata by
// virtual address, hence the image base; the metadata refers to its arrays by RVA.
TableBytes WriteHybrid(const HybridSpec& table, std::uint32_t rva, std::uint64_t imageBase) {
    constexpr std::size_t kLoadConfigSize = 0x140;
    constexpr std::size_t kChpePointer = 0xC8;
    Writer w;
    w.PadTo(kLoadConfigSize);
    w.Set(0, kLoadConfigSize, 4);
    const std::size_t metadata = w.Put(table.version, 4);
    w.PadTo(metadata + 0x50);
    w.Set(kChpePointer, table.metadataPointer.value_or(imageBase + At(rva, metadata)), 8);
    const std::size_t map = w.Size();
    for (const HybridSpec::Range& r : table.codeMap) {
        // The kind shares the word with the start address, so `begin` needs its low bits clear:
        // 0x1000 with kind 1 is stored as 0x1001.
        w.Put(r.begin | r.kind, 4);
        w.Put(r.length, 4);
    }
    w.Set(metadata + 0x04, At(rva, map), 4);
    w.Set(metadata + 0x08,
          table.codeMapCount.value_or(static_cast<std::uint32_t>(table.codeMap.size())), 4);
    const std::size_t ranges = w.Size();
    for (const HybridSpec::EntryRange& r : table.entryRanges) {
        w.Put(r.begin, 4);
        w.Put(r.end, 4);
        w.Put(r.entry, 4);
    }
    w.Set(metadata + 0x0C, At(rva, ranges), 4);
    w.Set(metadata + 0x28, table.alternateEntryPoint, 4);
    w.Set(metadata + 0x30, table.entryRanges.size(), 4);
    // Without an extra table both of its fields keep the zeros from the padding. Aligning before
    // taking the position makes it equal to the start of the array PutArm64Pdata writes.
    if (table.extraRfe) {
        w.Align(4);
        const std::size_t pdata = w.Size();
        PutArm64Pdata(w, *table.extraRfe, rva);
        w.Set(metadata + 0x40, At(rva, pdata), 4);
        w.Set(metadata + 0x44, 8 * table.extraRfe->functions.size(), 4);
    }
    // The directory size covers the load configuration alone, not the metadata and arrays behind
    // it.
    return {w.Take(), rva, static_cast<std::uint32_t>(kLoadConfigSize)};
}

// The directory is four pointers and two 32-bit fields, 24 bytes in PE32 and 40 in PE32+.
// Everything but the callback pointer stays zero.
TableBytes WriteTls(const TlsSpec& table, std::uint32_t rva, bool pe32Plus,
                    std::uint64_t imageBase) {
    const std::size_t width = pe32Plus ? 8 : 4;
    Writer w;
    w.PadTo(4 * width + 8);
    const std::size_t list = w.Size();
    // Callbacks are virtual addresses and are written as given, without adding the image base. An
    // empty list still gets its zero terminator, and the directory points at it.
    for (std::uint64_t va : table.callbacks) w.Put(va, width);
    w.Put(0, width);
    w.Set(3 * width, table.addressOfCallBacks.value_or(imageBase + At(rva, list)), width);
    return {w.Take(), rva, static_cast<std::uint32_t>(4 * width + 8)};
}

// Each entry locates its data twice, by RVA and by file offset. With two entries the data starts
// at 56, so `rva` 0x3000 and `fileOffset` 0x400 give 0x3038 and 0x438. The output length does not
// depend on `fileOffset`, which lets the builder call this once just to measure it.
TableBytes WriteDebug(const DebugSpec& table, std::uint32_t rva, std::uint32_t fileOffset) {
    Writer w;
    w.PadTo(28 * table.entries.size());
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const DebugSpec::Entry& e = table.entries[i];
        w.Align(4);
        const std::size_t data = w.Raw(e.data);
        const std::size_t d = 28 * i;
        w.Set(d + 4, e.timeDateStamp, 4);
        w.Set(d + 12, e.type, 4);
        w.Set(d + 16, e.sizeOfData.value_or(static_cast<std::uint32_t>(e.data.size())), 4);
        w.Set(d + 20, At(rva, data), 4);
        w.Set(d + 24, e.pointerToRawData.value_or(At(fileOffset, data)), 4);
    }
    return {w.Take(), rva,
            table.directorySize.value_or(static_cast<std::uint32_t>(28 * table.entries.size()))};
}

// Builds the type, name and language directories first, then the data entries, the name strings
// and the raw data. References between directories, entries and strings are offsets from the
// section start; the pointer to the raw data is an RVA.
TableBytes WriteResources(const ResourceSpec& table, std::uint32_t rva) {
    using Key = ResourceSpec::Key;
    const auto sameKey = [](const Key& a, const Key& b) {
        return a.id == b.id && a.name == b.name;
    };
    // The tree: types, each with its names, each with its languages (indices of resources).
    struct Name {
        Key key;
        std::vector<std::size_t> languages;
    };
    struct Type {
        Key key;
        std::vector<Name> names;
    };
    std::vector<Type> types;
    for (std::size_t k = 0; k < table.resources.size(); ++k) {
        const ResourceSpec::Resource& r = table.resources[k];
        // Each resource is compared with the last group alone, so resources of one type or name
        // must be adjacent in the description. Otherwise the same key gets a second entry. The
        // given order is kept, without sorting.
        if (types.empty() || !sameKey(types.back().key, r.type)) types.push_back({r.type, {}});
        std::vector<Name>& names = types.back().names;
        if (names.empty() || !sameKey(names.back().key, r.name)) names.push_back({r.name, {}});
        names.back().languages.push_back(k);
    }
    Writer w;
    // The pointers refer to keys inside `types`, which must therefore not change from here on.
    std::vector<std::pair<std::size_t, const Key*>> keys;  // entry offsets and their keys
    // Reserves a 16-byte directory header with `count` entries of 8 bytes and returns its offset,
    // so entry n lies at that offset + 16 + 8 * n.
    const auto directory = [&](std::size_t count) {
        const std::size_t at = w.Put(0, 12);
        w.Put(0, 2);
        w.Put(count, 2);  // all entries as IDs: a named one's bit is set below
        w.PadTo(w.Size() + 8 * count);
        return at;
    };
    std::vector<std::size_t> dataEntries(table.resources.size());
    const std::size_t root = directory(types.size());
    for (std::size_t t = 0; t < types.size(); ++t) {
        const std::size_t names = directory(types[t].names.size());
        keys.emplace_back(root + 16 + 8 * t, &types[t].key);
        // The high bit says that the offset leads to another directory; without it, it leads to a
        // data entry.
        w.Set(root + 16 + 8 * t + 4, 0x80000000u | names, 4);
        for (std::size_t n = 0; n < types[t].names.size(); ++n) {
            const Name& name = types[t].names[n];
            const std::size_t languages = directory(name.languages.size());
            keys.emplace_back(names + 16 + 8 * n, &name.key);
            w.Set(names + 16 + 8 * n + 4, 0x80000000u | languages, 4);
            for (std::size_t l = 0; l < name.languages.size(); ++l) {
                const std::size_t k = name.languages[l];
                w.Set(languages + 16 + 8 * l, table.resources[k].language, 4);
                // Holds the position of the language entry for now. The next loop patches that
                // entry and then stores the position of the data entry in the same slot.
                dataEntries[k] = languages + 16 + 8 * l;
            }
        }
    }
    for (std::size_t k = 0; k < table.resources.size(); ++k) {
        const std::size_t entry = w.Put(0, 16);
        w.Set(dataEntries[k] + 4, entry, 4);
        dataEntries[k] = entry;
    }
    for (const auto& [entry, key] : keys) {
        if (!key->name) {
            w.Set(entry, key->id, 4);
            continue;
        }
        w.Align(2);
        // A name is a 16-bit length and then 16-bit characters without a terminator, so "AB"
        // becomes 02 00 41 00 42 00. The high bit marks the key as a string offset. Each input
        // byte is widened by itself, with no UTF-8 decoding.
        w.Set(entry, 0x80000000u | w.Put(key->name->size(), 2), 4);
        for (const char c : *key->name) w.Put(static_cast<std::uint8_t>(c), 2);
    }
    for (std::size_t k = 0; k < table.resources.size(); ++k) {
        w.Align(8);
        const std::size_t data = w.Raw(table.resources[k].data);
        w.Set(dataEntries[k], At(rva, data), 4);
        w.Set(dataEntries[k] + 4, table.resources[k].data.size(), 4);
    }
    const auto size = static_cast<std::uint32_t>(w.Size());
    return {w.Take(), rva, size};
}

// The path follows 4 signature, 16 GUID and 4 age bytes, so it starts at offset 24. Passing
// `terminated` as false leaves it running to the end of the record.
std::vector<std::uint8_t> RsdsRecord(const std::uint8_t (&guid)[16], std::uint32_t age,
                                     const std::string& pdbPath, bool terminated) {
    Writer w;
    w.Text("RSDS", false);
    for (std::uint8_t b : guid) w.Put(b, 1);
    w.Put(age, 4);
    w.Text(pdbPath, terminated);
    return w.Take();
}

// Fills the 18-byte records and the string table side by side and joins them at the end, since the
// string table must directly follow the last record.
std::vector<std::uint8_t> WriteSymbols(const SymbolSpec& table) {
    Writer records;
    Writer strings;
    // Reserves the size field, which is part of the table: the first long name gets offset 4, and
    // a table without names has size 4.
    strings.Put(0, 4);
    for (const SymbolSpec::Symbol& s : table.symbols) {
        // Names of up to 8 bytes are stored inside the record, padded with zeros and without a
        // terminator at exactly 8. Longer ones, or any with an explicit offset, use a zero word
        // and a string table offset instead.
        if (s.name.size() > 8 || s.stringOffset) {
            records.Put(0, 4);
            // The argument of value_or is evaluated in either case, so the name is added to the
            // string table even when its offset is overridden. Only the last symbol can lose its
            // terminator.
            records.Put(s.stringOffset.value_or(static_cast<std::uint32_t>(
                            strings.Text(s.name, table.terminated || &s != &table.symbols.back()))),
                        4);
        } else {
            const std::size_t at = records.Text(s.name, false);
            records.PadTo(at + 8);
        }
        records.Put(s.value, 4);
        // A negative section number keeps its two's complement form, so -1 is written as FF FF.
        records.Put(static_cast<std::uint16_t>(s.section), 2);
        records.Put(s.type, 2);
        records.Put(s.storageClass, 1);
        records.Put(s.auxCount, 1);
        // Auxiliary records are left as zeros but take their full 18 bytes each, so later symbol
        // indices stay correct.
        records.PadTo(records.Size() + 18 * std::size_t{s.auxCount});
    }
    strings.Set(0, table.stringTableSize.value_or(static_cast<std::uint32_t>(strings.Size())), 4);
    std::vector<std::uint8_t> bytes = records.Take();
    const std::vector<std::uint8_t> stringTable = strings.Take();
    bytes.insert(bytes.end(), stringTable.begin(), stringTable.end());
    return bytes;
}

}  // namespace ferlo::test
