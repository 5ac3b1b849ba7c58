#include "tests/support/pdb_builder.h"

#include <algorithm>
#include <cstring>

namespace ferlo::test {

namespace {

constexpr char kMagic[] =
    "Microsoft C/C++ MSF 7.00\r\n\x1a"
    "DS\0\0";
constexpr std::uint32_t kPastTheFile = 0x00FFFFF0;
constexpr std::uint32_t kNamesStream = 6;
constexpr std::uint32_t kFirstModuleStream = 7;

std::uint32_t BlocksFor(std::size_t bytes, std::uint32_t blockSize) {
    return static_cast<std::uint32_t>((bytes + blockSize - 1) / blockSize);
}

void PutName(Bytes8& bytes, const std::string& name) {
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
}

void PadTo4(Bytes8& bytes) {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
}

void Append(Bytes8& to, const Bytes8& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

Bytes8 InfoStream(const PdbDescription& description) {
    Bytes8 s;
    PutU32(s, 20000404);
    PutU32(s, 0);
    PutU32(s, description.age);
    s.insert(s.end(), description.guid.begin(), description.guid.end());
    // The named stream map: "/names" -> stream 6 in a hash table of one present slot.
    const std::string names = std::string("/names") + '\0';
    PutU32(s, static_cast<std::uint32_t>(names.size()));
    s.insert(s.end(), names.begin(), names.end());
    for (const std::uint32_t word : {1u, 1u, 1u, 1u, 0u, 0u, kNamesStream}) PutU32(s, word);
    return s;
}

// The checksums subsection holds one 8-byte entry per file, so file i's entry is at 8 * i.
Bytes8 C13Lines(const PdbDescription& description, const ModuleSpec& module,
                const Bytes8& nameOffsets) {
    Bytes8 c13;
    if (module.lines.empty()) return c13;
    PutU32(c13, 0xF4);
    PutU32(c13, static_cast<std::uint32_t>(8 * description.files.size()));
    for (std::size_t f = 0; f < description.files.size(); ++f) {
        std::uint32_t offset = 0;
        std::memcpy(&offset, nameOffsets.data() + 4 * f, 4);
        PutU32(c13, offset);
        PutU32(c13, 0);  // no checksum
    }
    for (const LineBlock& block : module.lines) {
        const auto rows = static_cast<std::uint32_t>(block.rows.size());
        PutU32(c13, 0xF2);
        PutU32(c13, 12 + 12 + 8 * rows);
        PutU32(c13, block.offset);
        PutU16(c13, block.section);
        PutU16(c13, 0);
        PutU32(c13, block.codeSize);
        PutU32(c13, 8 * block.file);
        PutU32(c13, rows);
        PutU32(c13, 12 + 8 * rows);
        for (const auto& [offset, line] : block.rows) {
            PutU32(c13, offset);
            PutU32(c13, line | 0x80000000u);
        }
    }
    return c13;
}

}  // namespace

void PutU16(Bytes8& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(Bytes8& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes8 BuildMsf(const MsfDescription& description) {
    const std::uint32_t bs = description.blockSize;
    const auto count = static_cast<std::uint32_t>(description.streams.size());
    std::vector<std::vector<std::uint32_t>> blocks(count);
    std::vector<std::uint32_t> sizes(count);
    std::uint32_t next = 3;
    for (std::uint32_t s = 0; s < count; ++s) {
        const std::uint32_t n = BlocksFor(description.streams[s].size(), bs);
        for (std::uint32_t b = 0; b < n; ++b) blocks[s].push_back(next + b);
        if (description.scattered) std::reverse(blocks[s].begin(), blocks[s].end());
        next += n;
        sizes[s] = static_cast<std::uint32_t>(description.streams[s].size());
    }
    std::vector<std::vector<std::uint32_t>> listed = blocks;
    std::vector<std::uint32_t> declared = sizes;
    for (const auto& [s, target] : description.aliases) {
        listed[s] = blocks[target];
        declared[s] = sizes[target];
    }
    for (const auto& [s, size] : description.declaredSizes) declared[s] = size;
    Bytes8 directory;
    PutU32(directory, description.declaredStreams.value_or(count));
    for (const std::uint32_t size : declared) PutU32(directory, size);
    for (std::uint32_t s = 0; s < count; ++s) {
        const std::uint32_t n = declared[s] == 0xFFFFFFFFu ? 0 : BlocksFor(declared[s], bs);
        for (std::uint32_t b = 0; b < n; ++b) {
            std::uint32_t number = b < listed[s].size() ? listed[s][b] : kPastTheFile + b;
            if (const auto it = description.blockNumbers.find({s, b});
                it != description.blockNumbers.end())
                number = it->second;
            PutU32(directory, number);
        }
    }
    const std::uint32_t directoryFirst = next;
    const std::uint32_t directoryBlocks = BlocksFor(directory.size(), bs);
    const std::uint32_t mapBlock = directoryFirst + directoryBlocks;
    const std::uint32_t total = mapBlock + 1;

    Bytes8 file(std::size_t{total} * bs, 0);
    std::memcpy(file.data(), kMagic, 32);
    Bytes8 super;
    for (const std::uint32_t word : {bs, 1u, description.declaredBlockCount.value_or(total),
                                     static_cast<std::uint32_t>(directory.size()), 0u,
                                     description.blockMapAddress.value_or(mapBlock)})
        PutU32(super, word);
    std::copy(super.begin(), super.end(), file.begin() + 32);
    const auto put = [&](const Bytes8& data, const std::vector<std::uint32_t>& at) {
        for (std::size_t b = 0; b < at.size(); ++b) {
            const std::size_t from = b * bs;
            const std::size_t n = std::min<std::size_t>(bs, data.size() - from);
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(from), n,
                        file.begin() + static_cast<std::ptrdiff_t>(std::size_t{at[b]} * bs));
        }
    };
    for (std::uint32_t s = 0; s < count; ++s) put(description.streams[s], blocks[s]);
    std::vector<std::uint32_t> directoryAt;
    Bytes8 map;
    for (std::uint32_t b = 0; b < directoryBlocks; ++b) {
        directoryAt.push_back(directoryFirst + b);
        PutU32(map, directoryFirst + b);
    }
    put(directory, directoryAt);
    put(map, {mapBlock});
    return file;
}

Bytes8 SymbolRecord(std::uint16_t kind, const Bytes8& fields) {
    Bytes8 record;
    const std::size_t padded = (fields.size() + 2 + 2 + 3) / 4 * 4;
    PutU16(record, static_cast<std::uint16_t>(padded - 2));
    PutU16(record, kind);
    Append(record, fields);
    PadTo4(record);
    return record;
}

Bytes8 Proc32(std::uint16_t kind, std::uint16_t section, std::uint32_t offset, std::uint32_t length,
              const std::string& name) {
    Bytes8 f;
    for (const std::uint32_t word : {0u, 0u, 0u, length, 0u, length, 0u, offset}) PutU32(f, word);
    PutU16(f, section);
    f.push_back(0);  // flags
    PutName(f, name);
    return SymbolRecord(kind, f);
}

Bytes8 Thunk32(std::uint16_t section, std::uint32_t offset, std::uint16_t length,
               const std::string& name) {
    Bytes8 f;
    for (const std::uint32_t word : {0u, 0u, 0u, offset}) PutU32(f, word);
    PutU16(f, section);
    PutU16(f, length);
    f.push_back(0);  // ordinal
    PutName(f, name);
    return SymbolRecord(kThunk32, f);
}

Bytes8 Data32(std::uint16_t kind, std::uint16_t section, std::uint32_t offset,
              const std::string& name) {
    Bytes8 f;
    PutU32(f, 0x74);  // type: int
    PutU32(f, offset);
    PutU16(f, section);
    PutName(f, name);
    return SymbolRecord(kind, f);
}

Bytes8 Pub32(std::uint32_t flags, std::uint16_t section, std::uint32_t offset,
             const std::string& name) {
    Bytes8 f;
    PutU32(f, flags);
    PutU32(f, offset);
    PutU16(f, section);
    PutName(f, name);
    return SymbolRecord(kPub32, f);
}

MsfDescription PdbStreams(const PdbDescription& description) {
    MsfDescription msf;
    msf.streams.resize(kFirstModuleStream + description.modules.size());
    msf.streams[1] = InfoStream(description);

    Bytes8 names;
    PutU32(names, 0xEFFEEFFEu);
    PutU32(names, 1);
    Bytes8 strings{0};
    Bytes8 nameOffsets;
    for (const std::string& file : description.files) {
        PutU32(nameOffsets, static_cast<std::uint32_t>(strings.size()));
        PutName(strings, file);
    }
    PutU32(names, static_cast<std::uint32_t>(strings.size()));
    Append(names, strings);
    msf.streams[kNamesStream] = names;

    Bytes8 records;
    for (const Bytes8& r : description.publics) Append(records, r);
    for (const Bytes8& r : description.globals) Append(records, r);
    msf.streams[5] = records;

    Bytes8 infos;
    Bytes8 contributions;
    PutU32(contributions, 0xEFFE0000u + 19970605u);
    for (std::size_t m = 0; m < description.modules.size(); ++m) {
        const ModuleSpec& module = description.modules[m];
        Bytes8 stream;
        PutU32(stream, 4);
        for (const Bytes8& r : module.symbols) Append(stream, r);
        const std::uint32_t symbolBytes =
            module.declaredSymbolBytes.value_or(static_cast<std::uint32_t>(stream.size()));
        const Bytes8 c13 = C13Lines(description, module, nameOffsets);
        Append(stream, c13);
        msf.streams[kFirstModuleStream + m] = stream;

        Bytes8 contribution;
        PutU16(contribution, 1);
        PutU16(contribution, 0);
        for (const std::uint32_t word : {0u, 0x10u, 0x60000020u}) PutU32(contribution, word);
        PutU16(contribution, static_cast<std::uint16_t>(m));
        PutU16(contribution, 0);
        PutU32(contribution, 0);
        PutU32(contribution, 0);
        PutU32(infos, 0);
        Append(infos, contribution);
        Append(contributions, contribution);
        PutU16(infos, 0);  // flags
        PutU16(infos, static_cast<std::uint16_t>(kFirstModuleStream + m));
        for (const std::uint32_t word : {symbolBytes, 0u, static_cast<std::uint32_t>(c13.size())})
            PutU32(infos, word);
        PutU16(infos, static_cast<std::uint16_t>(description.files.size()));
        PutU16(infos, 0);
        for (const std::uint32_t word : {0u, 0u, 0u}) PutU32(infos, word);
        PutName(infos, module.name);
        PutName(infos, module.objectName);
        PadTo4(infos);
    }
    Bytes8 sectionMap;
    PutU16(sectionMap, 1);
    PutU16(sectionMap, 1);
    for (const std::uint32_t half : {0x010Du, 0u, 0u, 1u, 0xFFFFu, 0xFFFFu})
        PutU16(sectionMap, static_cast<std::uint16_t>(half));
    PutU32(sectionMap, 0);
    PutU32(sectionMap, 0x1000);

    Bytes8 dbi;
    PutU32(dbi, 0xFFFFFFFFu);
    PutU32(dbi, 19990903);
    PutU32(dbi, description.dbiAge);
    for (const std::uint32_t half : {0xFFFFu, 0u, 0xFFFFu, 0u, 5u, 0u})
        PutU16(dbi, static_cast<std::uint16_t>(half));
    for (const std::uint32_t word :
         {static_cast<std::uint32_t>(infos.size()),
          static_cast<std::uint32_t>(contributions.size()),
          static_cast<std::uint32_t>(sectionMap.size()), 0u, 0u, 0u, 0u, 0u})
        PutU32(dbi, word);
    PutU16(dbi, 0);
    PutU16(dbi, 0x8664);
    PutU32(dbi, 0);
    Append(dbi, infos);
    Append(dbi, contributions);
    Append(dbi, sectionMap);
    msf.streams[3] = dbi;
    return msf;
}

}  // namespace ferlo::test
