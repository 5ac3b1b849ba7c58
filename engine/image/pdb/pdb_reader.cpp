// ReadPdb: the container, then the fixed streams (1 the PDB info stream, 3 the DBI stream),
// the symbol record stream and each module's stream the DBI stream names.
//
// The PDB info stream: Version, Signature, Age, the GUID, then the named stream map: the
// names' bytes and a hash table of (name offset, stream) pairs behind two bit vectors, the
// present and the deleted slots.

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/foundation/worker_threads.h"
#include "engine/image/pdb/msf_file.h"
#include "engine/image/pdb/pdb_streams.h"

namespace ferlo::image::pdb {

namespace {

constexpr std::uint32_t kInfoStream = 1;
constexpr std::uint32_t kDbiStream = 3;
// Version, signature and age take 4 bytes each and the GUID 16, so 3 * 4 + 16 = 28, which is also
// where the named stream map starts.
constexpr std::uint64_t kInfoHeaderSize = 28;
constexpr std::uint32_t kC13Signature = 4;

// SymbolKindName indexes this by the kind's value, so the entries must keep the order of the
// enumerators.
constexpr std::array<const char*, 4> kKindNames{"procedure", "thunk", "data", "public"};

// The stream the named stream map gives `wanted`, read from the map at `at` of `stream`.
std::optional<std::uint32_t> NamedStream(ByteSpan stream, std::uint64_t at,
                                         std::string_view wanted) {
    // The map opens with the size of the names' bytes. `at` moves past them in 64 bits, so a huge
    // size runs into the bounds checks below and does not wrap to a small offset.
    const std::optional<std::uint32_t> namesSize = ReadU32(stream, at);
    if (!namesSize) return std::nullopt;
    const ByteSpan names = ClampedSubspan(stream, at + 4, *namesSize);
    at += 4 + std::uint64_t{*namesSize};
    const std::optional<std::uint32_t> capacity = ReadU32(stream, at + 4);
    const std::optional<std::uint32_t> presentWords = ReadU32(stream, at + 8);
    if (!capacity || !presentWords || !InBounds(stream, at + 12, std::uint64_t{*presentWords} * 4))
        return std::nullopt;
    const std::uint64_t present = at + 12;
    at = present + std::uint64_t{*presentWords} * 4;
    const std::optional<std::uint32_t> deletedWords = ReadU32(stream, at);
    if (!deletedWords) return std::nullopt;
    at += 4 + std::uint64_t{*deletedWords} * 4;
    // A slot needs a bit in the present words, so a larger capacity is cut: capacity 100 with 2
    // words gives 64 slots. This also keeps the read of `word` inside the range InBounds has
    // checked.
    const std::uint64_t slots =
        std::min<std::uint64_t>(*capacity, std::uint64_t{*presentWords} * 32);
    for (std::uint64_t slot = 0; slot < slots; ++slot) {
        const std::uint32_t word = *ReadU32(stream, present + slot / 32 * 4);
        if ((word >> (slot % 32) & 1) == 0) continue;
        // Only present slots have a pair stored, one behind the other, so `at` does not move for
        // skipped ones. With slots 0 and 5 present, slot 5's pair is the second, 8 bytes after the
        // first.
        const std::optional<std::uint32_t> key = ReadU32(stream, at);
        const std::optional<std::uint32_t> value = ReadU32(stream, at + 4);
        if (!key || !value) return std::nullopt;
        at += 8;
        if (detail::NameAt(names, *key).text == wanted) return *value;
    }
    return std::nullopt;
}

}  // namespace

const char* SymbolKindName(SymbolKind kind) {
    return kKindNames[static_cast<std::size_t>(kind)];
}

namespace detail {

CName NameAt(ByteSpan bytes, std::uint64_t offset) {
    // An offset at or past the end gives an empty, unterminated name, so callers can pass offsets
    // from the file unchecked.
    if (offset >= bytes.size()) return {};
    const ByteSpan tail = bytes.subspan(static_cast<std::size_t>(offset));
    const auto* text = reinterpret_cast<const char*>(tail.data());
    const void* end = std::memchr(text, 0, tail.size());
    return {
        std::string_view(text, end ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
                                   : tail.size()),
        end != nullptr};
}

std::optional<std::uint32_t> ReadInfoStream(PdbReader& reader, ByteSpan stream) {
    // The unchecked reads below, up to the GUID's last byte at 27, rest on this test. When it
    // fails, `valid` is not set and the warning says why.
    if (stream.size() < kInfoHeaderSize) {
        reader.warnings.Add("the PDB info stream is " + std::to_string(stream.size()) +
                            " bytes, too short for its header");
        return std::nullopt;
    }
    PdbFile& pdb = reader.pdb;
    pdb.version = *ReadU32(stream, 0);
    pdb.signature = *ReadU32(stream, 4);
    pdb.age = *ReadU32(stream, 8);
    std::copy_n(stream.begin() + 12, pdb.guid.size(), pdb.guid.begin());
    pdb.valid = true;
    return NamedStream(stream, kInfoHeaderSize, "/names");
}

}  // namespace detail

namespace {

// What one task of ReadSymbols reads: the record stream's or one module's symbols, with
// names and warnings of its own, joined in order afterwards.
struct SymbolTask {
    StreamView records;
    std::uint32_t module = kNoModule;
    std::size_t first = 0;  // in pdb.symbols
    NamePool names;
    Warnings warnings;
};

// A module's symbol records: its stream's first bytes, behind their signature.
StreamView ModuleRecords(const StreamView& stream, const Module& module, std::uint32_t index,
                         Warnings& warnings) {
    const StreamView symbols = stream.Part(0, module.symbolBytes);
    std::vector<std::uint8_t> scratch;
    const ByteSpan signature = symbols.Bytes(0, 4, scratch);
    if (signature.size() == 4 && *ReadU32(signature, 0) != kC13Signature) {
        warnings.Add("module " + std::to_string(index) + ": symbols of signature " +
                     std::to_string(*ReadU32(signature, 0)) + ", not C13; left out");
        return {};
    }
    return symbols.Part(4, symbols.Size());
}

bool WithSymbols(PdbParts parts) {
    return parts == PdbParts::Names || parts == PdbParts::Everything;
}
bool WithLines(PdbParts parts) {
    return parts == PdbParts::Lines || parts == PdbParts::Everything;
}

// The symbol record stream and the modules' streams (`views`, one per module), each a task
// of its own: counted, then read into its place in pdb.symbols.
void ReadSymbols(detail::PdbReader& reader, MsfFile& msf, const detail::DbiStreams& streams,
                 const std::vector<StreamView>& views) {
    PdbFile& pdb = reader.pdb;
    Warnings& warnings = reader.warnings;
    // Task 0 is the record stream and task m + 1 is module m; the places in pdb.symbols and the
    // joined warnings follow this order.
    std::vector<SymbolTask> tasks(1 + pdb.modules.size());
    tasks[0].records = msf.Read(streams.symbolRecords, "symbol record stream", warnings);
    for (std::uint32_t m = 0; m < pdb.modules.size(); ++m) {
        tasks[m + 1u].module = m;
        tasks[m + 1u].records = ModuleRecords(views[m], pdb.modules[m], m, tasks[m + 1u].warnings);
    }
    ThreadBudget budget(DefaultThreadCount());
    std::vector<std::size_t> counts(tasks.size());
    ParallelFor(&budget, tasks.size(),
                [&](std::size_t t) { counts[t] = detail::CountSymbolRecords(tasks[t].records); });
    // A running sum turns the counts into start places: counts 5, 0 and 3 give `first` 0, 5 and 5
    // and a total of 8.
    std::size_t total = 0;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        tasks[t].first = total;
        total += counts[t];
    }
    // The full size is set before the second ParallelFor, because the tasks write through pointers
    // into this storage and a later growth could move it. Their ranges stay apart as long as
    // ReadSymbolRecords writes just what CountSymbolRecords counted for the same records.
    pdb.symbols.resize(total);
    ParallelFor(&budget, tasks.size(), [&](std::size_t t) {
        SymbolTask& task = tasks[t];
        // The tasks run at the same time, so each reader gets names and warnings of its own and
        // shares only the PdbFile.
        detail::PdbReader part{pdb, task.names, task.warnings};
        detail::ReadSymbolRecords(part, task.records, task.module, pdb.symbols.data() + task.first);
    });
    // Joined after the parallel part and in task order, so the warnings come out the same
    // whichever thread ends first. The tasks' pools end with this function, so reader.names has to
    // take over what they hold.
    for (SymbolTask& task : tasks) {
        reader.names.Absorb(std::move(task.names));
        warnings.Join(std::move(task.warnings));
    }
}

// Each module's line numbers in turn, their files named by the "/names" stream.
void ReadLines(detail::PdbReader& reader, MsfFile& msf, std::optional<std::uint32_t> namesStream,
               const std::vector<StreamView>& views) {
    PdbFile& pdb = reader.pdb;
    Warnings& warnings = reader.warnings;
    // Kept apart from `scratch`, which is handed to each module's read, while stringBytes must
    // last through the whole loop.
    std::vector<std::uint8_t> stringsScratch;
    const StreamView strings =
        namesStream ? msf.Read(*namesStream, "names stream", warnings) : StreamView();
    const ByteSpan stringBytes = strings.Bytes(0, strings.Size(), stringsScratch);
    std::unordered_map<std::uint32_t, std::uint32_t> fileIndex;
    std::vector<std::uint8_t> scratch;
    for (std::uint32_t m = 0; m < pdb.modules.size(); ++m) {
        const Module& module = pdb.modules[m];
        // The C13 bytes follow the symbols and the C11 bytes: sizes 0x200 and 0x40 put them at
        // 0x240. The sum is made in 64 bits so that two large sizes do not wrap.
        const std::uint64_t c13At = std::uint64_t{module.symbolBytes} + module.c11Bytes;
        detail::ReadC13Lines(reader, views[m].Bytes(c13At, module.c13Bytes, scratch), stringBytes,
                             fileIndex);
    }
}

}  // namespace

PdbFile ReadPdb(ByteSpan bytes, PdbParts parts) {
    PdbFile pdb;
    auto names = std::make_shared<NamePool>();
    Warnings warnings;
    detail::PdbReader reader{pdb, *names, warnings};
    if (std::optional<MsfFile> msf = MsfFile::Open(bytes, warnings)) {
        pdb.blockSize = msf->BlockSize();
        pdb.blockCount = msf->BlockCount();
        pdb.streamCount = msf->StreamCount();
        std::vector<std::uint8_t> scratch;
        const StreamView info = msf->Read(kInfoStream, "PDB info stream", warnings);
        // This comes before the DBI stream because it sets pdb.valid, without which that stream's
        // contents are ignored, and finds the names stream ReadLines needs.
        const std::optional<std::uint32_t> namesStream =
            detail::ReadInfoStream(reader, info.Bytes(0, info.Size(), scratch));
        const StreamView dbi = msf->Read(kDbiStream, "DBI stream", warnings);
        if (pdb.valid && dbi.Empty()) {
            warnings.Add("no DBI stream: no modules, no symbols");
        } else if (pdb.valid) {
            const detail::DbiStreams streams = detail::ReadDbiStream(reader, dbi, parts);
            std::vector<StreamView> views;
            for (const Module& module : pdb.modules) {
                // A module without a stream still gets an empty view, since ReadSymbols and
                // ReadLines look up `views` by the module's index.
                views.push_back(module.symbolStream == 0xFFFF
                                    ? StreamView()
                                    : msf->Read(module.symbolStream, "module stream", warnings));
            }
            if (WithSymbols(parts)) ReadSymbols(reader, *msf, streams, views);
            if (WithLines(parts)) ReadLines(reader, *msf, namesStream, views);
        }
    }
    // Taken last, when the readers have added all their warnings. The pool goes along so that
    // names kept in it live as long as the PdbFile.
    pdb.warnings = warnings.Take();
    pdb.names = std::move(names);
    return pdb;
}

PdbFile ReadPdbIdentity(ByteSpan bytes) {
    return ReadPdb(bytes, PdbParts::Identity);
}

}  // namespace ferlo::image::pdb
