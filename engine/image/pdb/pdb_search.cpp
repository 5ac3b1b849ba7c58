/*
 * Finds the PDB that belongs to an image and merges its names into the image model. FindPdbNames
 * drives the search: it takes the places from PdbCandidates, maps each in turn, reads just the
 * identity, and reads the names once a file is accepted. AddPdbNames then packs the usable symbols
 * into 64-bit keys, sorts them, keeps one per address among the functions and among the data, and
 * merges both into the model's lists. The outcome collects in model.pdb, and the model shares
 * ownership of the mapped file, so names that point into it stay good.
 */
#include "engine/image/pdb/pdb_search.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/foundation/hex_text.h"
#include "engine/foundation/loaded_file.h"
#include "engine/image/pdb/source_lines.h"
#include "engine/image/sort_by_key.h"

namespace ferlo::image {

namespace {

using Path = std::filesystem::path;
using PathText = Path::string_type;
using Char = Path::value_type;

std::uint64_t LittleEndian(const std::array<std::uint8_t, 16>& bytes, std::size_t at,
                           std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[at + i]} << (8 * i);
    return value;
}

// `text` split at each `separator`, empty parts kept.
std::vector<PathText> Split(const PathText& text, Char separator) {
    // Starting with one empty part means the result is never empty, so back() and a caller's
    // parts[0] exist: an empty text gives one part, "a;;b" gives three.
    std::vector<PathText> parts{{}};
    for (const Char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// Only `text` is folded to lower case, so `prefix` must be given in lower case: "SRV*" starts with
// "srv", but a prefix with capitals matches nothing.
bool StartsWithAscii(const PathText& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const Char c = text[i];
        const Char lower = c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
        if (lower != static_cast<Char>(prefix[i])) return false;
    }
    return true;
}

bool IsLocal(const PathText& folder) {
    return !folder.empty() && !StartsWithAscii(folder, "http://") &&
           !StartsWithAscii(folder, "https://") && !StartsWithAscii(folder, "\\\\") &&
           !StartsWithAscii(folder, "//");
}

// The element kinds of _NT_SYMBOL_PATH whose later parts are folders, and how many parts
// (the kind, symsrv's DLL) come before them.
struct ElementKind {
    std::string_view name;
    std::size_t skipped;
};
constexpr std::array<ElementKind, 3> kElementKinds{{{"srv", 1}, {"symsrv", 2}, {"cache", 1}}};

// The record's PDB file name: its path's last part, split at either slash.
std::string RecordFileName(const std::string& path) {
    // Split by hand because std::filesystem takes a backslash for a separator on Windows only. A
    // path that ends in a slash gives an empty name, for which PdbCandidates puts the image's own.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Path PathFromBytes(const std::string& bytes) {
    return Path(std::u8string(bytes.begin(), bytes.end()));
}

std::string BytesOfPath(const Path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string Identity(const std::array<std::uint8_t, 16>& guid, std::uint32_t age) {
    return "GUID " + GuidText(guid) + " age " + std::to_string(age);
}

const DebugEntry* CodeViewRecord(const ImageModel& model) {
    for (const DebugEntry& entry : model.debug)
        if (entry.codeView) return &entry;
    return nullptr;
}

// A PDB symbol where its name goes: its RVA, which of several at one address wins (lower
// first) and its index in the PDB's symbols, in one word ordered by all three.
using NamedKey = std::uint64_t;
// Bits 0 to 29 hold the index, 30 and 31 the rank, 32 to 63 the RVA: RVA 0x1000, rank 1 and index
// 5 make 0x0000100040000005.
constexpr unsigned kRankShift = 30;
constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kRankShift) - 1;

// Nothing is masked here: a rank above 3 or an index above kIndexMask would spill into the field
// over it. The rank functions give at most 2, and AddPdbNames stops at kIndexMask.
NamedKey KeyOf(std::uint32_t rva, std::uint8_t rank, std::size_t index) {
    return std::uint64_t{rva} << 32 | std::uint64_t{rank} << kRankShift | index;
}
std::uint32_t RvaOf(NamedKey key) {
    return static_cast<std::uint32_t>(key >> 32);
}
std::size_t IndexOf(NamedKey key) {
    return static_cast<std::size_t>(key & kIndexMask);
}

// `keys` (made in index order) in (rva, rank, index) order. A PDB's hundreds of thousands of
// names come in hash order (the publics) or one run per module: counting passes over the
// rank and the rva's two halves cost less than a comparison sort of them.
void SortByAddress(std::vector<NamedKey>& keys) {
    constexpr std::size_t kSmall = 4096;
    if (keys.size() < kSmall) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    std::vector<NamedKey> sorted(keys.size());
    const auto pass = [&](unsigned shift, std::size_t buckets) {
        std::vector<std::size_t> next(buckets + 1, 0);
        const auto digitOf = [&](NamedKey k) {
            return static_cast<std::size_t>(k >> shift) & (buckets - 1);
        };
        // Counting one place up makes the running sum leave the first slot of digit d in next[d].
        // Digits 2, 0, 2 give slot 0 to digit 0 and start digit 2 at slot 1, so its two keys fill
        // slots 1 and 2 in the order they came.
        for (const NamedKey k : keys) ++next[digitOf(k) + 1];
        for (std::size_t b = 1; b <= buckets; ++b) next[b] += next[b - 1];
        for (const NamedKey k : keys) sorted[next[digitOf(k)]++] = k;
        keys.swap(sorted);
    };
    // The passes go from the least to the most significant field, each keeping the order of equal
    // digits. The index needs no pass of its own because the keys arrive in index order.
    pass(kRankShift, 4);
    pass(32, 0x10000);
    pass(48, 0x10000);
}

// One per address, the best ranked, in address order.
void KeepBestPerAddress(std::vector<NamedKey>& keys) {
    SortByAddress(keys);
    std::size_t kept = 0;
    // The first key of an address is its best, as the sort puts the lowest rank and then the
    // lowest index first. The keys are packed in place: `kept` never runs ahead of the key being
    // read.
    for (const NamedKey k : keys)
        if (kept == 0 || RvaOf(keys[kept - 1]) != RvaOf(k)) keys[kept++] = k;
    keys.resize(kept);
}

// Decides whose name and length an address shared by several symbols gets: a procedure beats a
// thunk, and a thunk beats the rest, publics among them.
std::uint8_t FunctionRank(pdb::SymbolKind kind) {
    switch (kind) {
        case pdb::SymbolKind::Procedure:
            return 0;
        case pdb::SymbolKind::Thunk:
            return 1;
        default:
            return 2;
    }
}

std::uint8_t DataRank(const pdb::Symbol& s) {
    if (s.kind != pdb::SymbolKind::Data) return 2;
    return s.global ? 0 : 1;
}

constexpr std::array<const char*, 6> kStatusNames{"not searched", "no record",  "not found",
                                                  "refused",      "unreadable", "used"};

}  // namespace

const char* PdbStatusName(PdbStatus status) {
    return kStatusNames[static_cast<std::size_t>(status)];
}

std::vector<Path> LocalSymbolFolders(const PathText& value) {
    std::vector<Path> folders;
    for (const PathText& element : Split(value, ';')) {
        const std::vector<PathText> parts = Split(element, '*');
        // An element without a star is a folder as it stands. With stars, the parts before `first`
        // are dropped: srv*D:\sym*\\server\share keeps D:\sym only, since srv is skipped and the
        // share is not local.
        std::size_t first = 0;
        if (parts.size() > 1) {
            const auto kind =
                std::find_if(kElementKinds.begin(), kElementKinds.end(), [&](const ElementKind& k) {
                    // Equal sizes turn the prefix test into a match of the whole word, in upper or
                    // lower case.
                    return parts[0].size() == k.name.size() && StartsWithAscii(parts[0], k.name);
                });
            if (kind == kElementKinds.end()) continue;
            first = kind->skipped;
        }
        for (std::size_t p = first; p < parts.size(); ++p)
            if (IsLocal(parts[p])) folders.emplace_back(parts[p]);
    }
    return folders;
}

std::string SymbolStoreKey(const std::array<std::uint8_t, 16>& guid, std::uint32_t age) {
    std::string key;
    // The first three fields are stored low byte first, so they are turned round: bytes 01 02 03
    // 04 05 06 07 08 give 04030201, 0605 and 0807. The last 8 bytes stay in order, and age 26 adds
    // 1A.
    AppendHex(key, LittleEndian(guid, 0, 4), 8);
    AppendHex(key, LittleEndian(guid, 4, 2), 4);
    AppendHex(key, LittleEndian(guid, 6, 2), 4);
    for (std::size_t i = 8; i < guid.size(); ++i) AppendHex(key, guid[i], 2);
    AppendHex(key, age, 1);
    return key;
}

std::string GuidText(const std::array<std::uint8_t, 16>& guid) {
    // Age 0 only fills the key's tail: the GUID is the first 32 digits, and the cuts below end
    // there.
    const std::string key = SymbolStoreKey(guid, 0);
    return key.substr(0, 8) + "-" + key.substr(8, 4) + "-" + key.substr(12, 4) + "-" +
           key.substr(16, 4) + "-" + key.substr(20, 12);
}

std::vector<Path> PdbCandidates(const DebugEntry& record, const Path& imagePath,
                                const SymbolSearch& search) {
    const Path folder = imagePath.parent_path();
    const Path ownName = imagePath.stem().concat(".pdb");
    const std::string recorded = RecordFileName(record.pdbPath);
    const Path name = recorded.empty() ? ownName : PathFromBytes(recorded);
    // These two are the same path when the record names D:\build\app.pdb for app.exe. The last
    // loop keeps the first of equal paths, so the order of trying is not changed.
    std::vector<Path> places{folder / name, folder / ownName};
    if (!record.pdbPath.empty()) places.push_back(PathFromBytes(record.pdbPath));
    std::vector<Path> folders = search.folders;
    for (Path& local : LocalSymbolFolders(search.ntSymbolPath)) folders.push_back(std::move(local));
    const Path key = PathFromBytes(SymbolStoreKey(record.guid, record.age));
    for (const Path& f : folders) {
        places.push_back(f / name);
        places.push_back(f / name / key / name);
    }
    std::vector<Path> unique;
    for (const Path& p : places)
        if (std::find(unique.begin(), unique.end(), p) == unique.end()) unique.push_back(p);
    return unique;
}

void AddPdbNames(ImageModel& model, const pdb::PdbFile& pdb, std::shared_ptr<const void> bytes) {
    std::vector<NamedKey> functions;
    std::vector<NamedKey> data;
    functions.reserve(pdb.symbols.size());
    std::uint64_t outside = 0;
    for (std::size_t i = 0; i < pdb.symbols.size() && i <= kIndexMask; ++i) {
        const pdb::Symbol& s = pdb.symbols[i];
        if (s.section == 0 || s.section > model.sections.size()) {
            ++outside;
            continue;
        }
        const ImageSection& section = model.sections[s.section - 1u];
        // Summed in 64 bits so that an address past the 32-bit range is seen and counted as
        // outside, and does not wrap to a wrong one.
        const std::uint64_t rva = std::uint64_t{section.header.virtualAddress} + s.offset;
        if (rva > 0xFFFFFFFFu) {
            ++outside;
            continue;
        }
        const auto at = static_cast<std::uint32_t>(rva);
        // The section decides for publics: in code they become function starts, elsewhere data,
        // whatever their function flag. A function symbol of another kind outside code is left out
        // without being counted.
        if (section.executable && (s.function || s.kind == pdb::SymbolKind::Public)) {
            functions.push_back(KeyOf(at, FunctionRank(s.kind), i));
        } else if (!s.function || s.kind == pdb::SymbolKind::Public) {
            data.push_back(KeyOf(at, DataRank(s), i));
        }
    }
    if (outside != 0) {
        model.warnings.push_back("pdb: " + std::to_string(outside) +
                                 " symbols lie in sections the image does not have; left out");
    }
    KeepBestPerAddress(functions);
    KeepBestPerAddress(data);
    // The model's starts are sorted by (rva, source) already; the PDB's join them in order.
    std::vector<FunctionStart> merged;
    merged.reserve(model.functions.size() + functions.size());
    auto known = model.functions.begin();
    for (const NamedKey f : functions) {
        const std::uint32_t rva = RvaOf(f);
        // Copies the known starts that sort before this one: a lower RVA, or the same RVA with a
        // source below Pdb. Others at the same address go behind it, so one address can keep
        // several starts and the result is again in (rva, source) order.
        for (; known != model.functions.end() && known->rva <= rva &&
               (known->rva < rva || known->source < FunctionSource::Pdb);
             ++known) {
            merged.push_back(*known);
        }
        const pdb::Symbol& s = pdb.symbols[IndexOf(f)];
        // A length of 0 gives an end of 0, not one equal to the start. Otherwise RVA 0x1000 and
        // length 0x20 give 0x1020, and the sum is cut at the 32-bit maximum.
        const std::uint32_t end = s.length == 0
                                      ? 0
                                      : static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                            std::uint64_t{rva} + s.length, 0xFFFFFFFFu));
        merged.push_back({rva, FunctionSource::Pdb, s.name, end});
    }
    merged.insert(merged.end(), known, model.functions.end());
    model.functions = std::move(merged);
    model.symbols.reserve(model.symbols.size() + data.size());
    for (const NamedKey d : data) {
        model.symbols.push_back({.rva = RvaOf(d),
                                 .name = pdb.symbols[IndexOf(d)].name,
                                 .function = false,
                                 .fromPdb = true});
    }
    // The PDB's symbols were appended, so a stable sort leaves those the model already had ahead
    // of them at the same address.
    detail::StableSortByKey(model.symbols, [](const NamedSymbol& s) { return s.rva; });
    model.pdbNames = std::make_shared<
        const std::pair<std::shared_ptr<const NamePool>, std::shared_ptr<const void>>>(
        pdb.names, std::move(bytes));
    model.pdb.functions = functions.size();
    model.pdb.data = data.size();
}

void FindPdbNames(ImageModel& model, const Path& imagePath, const SymbolSearch& search) {
    PdbUse& use = model.pdb;
    // Clears what an earlier search left. It has to come before AddPdbNames, which writes its
    // counts into the same object.
    use = {};
    const DebugEntry* record = CodeViewRecord(model);
    // Past this test `record` can be null only when a file is forced, which is why the unforced
    // branches below use it unchecked.
    if (!record && !search.forced) {
        use.status = PdbStatus::NoRecord;
        return;
    }
    const std::vector<Path> places = search.forced ? std::vector<Path>{*search.forced}
                                                   : PdbCandidates(*record, imagePath, search);
    use.forced = search.forced.has_value();
    use.status = use.forced ? PdbStatus::Unreadable : PdbStatus::NotFound;
    for (const Path& place : places) {
        ++use.tried;
        auto mapping = std::make_shared<MappedView>();
        MappedView& view = *mapping;
        if (!MapFileReadOnly(place, view)) {
            if (use.forced) use.message = "PDB " + BytesOfPath(place) + " cannot be read";
            continue;
        }
        const ByteSpan bytes(view.data, view.size);
        const pdb::PdbFile identity = pdb::ReadPdbIdentity(bytes);
        // The first problem is the one told, except that a refusal replaces an unreadable file:
        // places that turn out unreadable, refused, refused end with the first refusal.
        const bool firstProblem = use.message.empty();
        if (!identity.valid) {
            if (firstProblem) {
                use.status = PdbStatus::Unreadable;
                use.path = place;
                use.message = "PDB " + BytesOfPath(place) + " cannot be read as one (" +
                              identity.warnings.front() + ")";
            }
            continue;
        }
        const bool matches =
            record && identity.guid == record->guid && identity.MatchAge() == record->age;
        if (!matches && !use.forced) {
            if (use.status != PdbStatus::Refused) {
                use.status = PdbStatus::Refused;
                use.path = place;
                use.guid = identity.guid;
                use.age = identity.MatchAge();
                use.message = "PDB " + BytesOfPath(place) + " refused: its " +
                              Identity(identity.guid, identity.MatchAge()) +
                              " is not the image's " + Identity(record->guid, record->age);
            }
            continue;
        }
        // A second, fuller read of the same bytes, made for the accepted file alone. The line
        // numbers are left to SourceLines, which reads them when first asked.
        const pdb::PdbFile file = pdb::ReadPdb(bytes, pdb::PdbParts::Names);
        use.status = PdbStatus::Used;
        use.path = place;
        use.guid = file.guid;
        use.age = file.MatchAge();
        use.matches = matches;
        use.message.clear();
        if (!matches) {
            use.message = "PDB " + BytesOfPath(place) + " used as given, though its " +
                          Identity(file.guid, file.MatchAge()) +
                          (record ? " is not the image's " + Identity(record->guid, record->age)
                                  : std::string(" has no CodeView record to match in the image"));
        }
        for (const std::string& w : file.warnings) model.warnings.push_back(w);
        AddPdbNames(model, file, mapping);
        if (std::any_of(file.modules.begin(), file.modules.end(),
                        [](const pdb::Module& m) { return m.c13Bytes != 0; })) {
            // Holds every section in the model's order, because SourceLines looks them up by
            // section number less 1. `mapping` goes along as the owner, since `bytes` is only a
            // view of it.
            std::vector<std::uint32_t> sectionRvas;
            for (const ImageSection& s : model.sections)
                sectionRvas.push_back(s.header.virtualAddress);
            model.sourceLines =
                std::make_shared<const SourceLines>(mapping, bytes, std::move(sectionRvas));
        }
        return;
    }
}

}  // namespace ferlo::image
