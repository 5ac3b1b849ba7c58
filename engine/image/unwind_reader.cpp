// The x64 exception directory's entries with their UNWIND_INFO (version and flags, prolog
// size, code count, frame register and offset, the codes, then a handler RVA and its data,
// or the RUNTIME_FUNCTION a chained part continues), kept entry by entry for comparing.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/image/directory_readers.h"

namespace ferlo::image::detail {

namespace {

constexpr std::uint64_t kEntrySize = 12;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint8_t kUnwFlagEHandler = 0x1;
constexpr std::uint8_t kUnwFlagUHandler = 0x2;
constexpr std::uint8_t kUnwFlagChainInfo = 0x4;
constexpr std::uint32_t kScopeWords = 4;  // BeginAddress, EndAddress, HandlerAddress, JumpTarget
// The imported handlers whose data is a scope table.
constexpr std::string_view kScopeHandlers[] = {"__C_specific_handler", "_C_specific_handler",
                                               "__GSHandlerCheck_SEH"};

std::uint64_t Fnv(ByteSpan bytes) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

// Whether the handler at `rva` is a jmp through an IAT slot of a scope-table handler.
class ScopeHandlers {
  public:
    explicit ScopeHandlers(const ImageModel& model) {
        for (const ImportModule& module : model.imports)
            for (const ImportFunction& f : module.functions)
                for (const std::string_view name : kScopeHandlers)
                    if (f.name && *f.name == name) slots_.emplace(f.iatRva, true);
    }
    bool Is(const ImageReader& reader, std::uint32_t rva) {
        if (slots_.empty()) return false;
        const auto known = handlers_.find(rva);
        if (known != handlers_.end()) return known->second;
        const ByteSpan jump = reader.ReadableAt(rva, 6);
        bool scope = false;
        if (jump.size() == 6 && jump[0] == 0xFF && jump[1] == 0x25) {
            const auto slot = static_cast<std::uint32_t>(rva + 6 + *ReadU32(jump, 2));
            scope = slots_.count(slot) != 0;
        }
        handlers_.emplace(rva, scope);
        return scope;
    }

  private:
    std::unordered_map<std::uint32_t, bool> slots_;
    std::unordered_map<std::uint32_t, bool> handlers_;
};

class UnwindReader {
  public:
    explicit UnwindReader(ImageReader& reader)
        : reader_(reader), scopes_(reader.Model()), budget_(reader.MaxEntries(4)) {}

    // Fills what `entry.infoRva` says; false when the info does not lie in the file.
    bool Read(UnwindEntry& entry) {
        if ((entry.infoRva & 1) != 0) {
            const ByteSpan next = reader_.ReadableAt(entry.infoRva & ~1u, kEntrySize);
            if (next.size() < kEntrySize) return false;
            entry.chained = *ReadU32(next, 0);
            return true;
        }
        const ByteSpan head = reader_.ReadableAt(entry.infoRva, 4);
        if (head.size() < 4) return false;
        entry.versionAndFlags = head[0];
        entry.prologSize = head[1];
        entry.codeCount = head[2];
        entry.frame = head[3];
        const ByteSpan codes = reader_.ReadableAt(entry.infoRva + 4, 2u * entry.codeCount);
        if (codes.size() < 2u * entry.codeCount) return false;
        entry.codesHash = Fnv(codes);
        const std::uint64_t tail =
            std::uint64_t{entry.infoRva} + 4 + 2 * ((entry.codeCount + 1u) & ~1u);
        const std::uint8_t flags = entry.versionAndFlags >> 3;
        std::uint64_t end = tail;
        if ((flags & kUnwFlagChainInfo) != 0) {
            const ByteSpan next = Readable(tail, kEntrySize);
            if (next.size() < kEntrySize) return false;
            entry.chained = *ReadU32(next, 0);
            end = tail + kEntrySize;
        } else if ((flags & (kUnwFlagEHandler | kUnwFlagUHandler)) != 0) {
            const ByteSpan handler = Readable(tail, 8);
            if (handler.size() < 4) return false;
            entry.handler = *ReadU32(handler, 0);
            end = tail + 4 + 4 * ReadData(entry, tail + 4);
        }
        entry.infoSize = static_cast<std::uint32_t>(end - entry.infoRva);
        return true;
    }

    // Scope tables cut where the file ends.
    std::uint64_t CutTables() const { return cutTables_; }

  private:
    ByteSpan Readable(std::uint64_t rva, std::uint64_t size) const {
        if (rva + size > 0xFFFFFFFFu) return {};
        return reader_.ReadableAt(static_cast<std::uint32_t>(rva), size);
    }

    // The handler data's words at `rva` into the model; how many were read.
    std::uint32_t ReadData(UnwindEntry& entry, std::uint64_t rva) {
        ImageModel& model = reader_.Model();
        const ByteSpan first = Readable(rva, 4);
        if (first.size() < 4) return 0;
        std::uint64_t words = 1;
        entry.scopeTable = scopes_.Is(reader_, *entry.handler);
        if (entry.scopeTable) {
            const std::uint64_t count = *ReadU32(first, 0);
            words = 1 + kScopeWords * count;
            const ByteSpan all = Readable(rva, 4 * words);
            if (all.size() < 4 * words) {
                ++cutTables_;
                words = all.size() / 4;
            }
        }
        if (words > budget_) {
            if (!budgetSpent_)
                reader_.Warn("exception: more handler data than the file holds; cut");
            budgetSpent_ = true;
            return 0;
        }
        budget_ -= words;
        const ByteSpan data = Readable(rva, 4 * words);
        entry.firstData = static_cast<std::uint32_t>(model.unwindData.size());
        entry.dataCount = static_cast<std::uint32_t>(words);
        for (std::uint64_t k = 0; k < words; ++k) model.unwindData.push_back(*ReadU32(data, 4 * k));
        return entry.dataCount;
    }

    ImageReader& reader_;
    ScopeHandlers scopes_;
    std::uint64_t budget_;
    bool budgetSpent_ = false;
    std::uint64_t cutTables_ = 0;
};

}  // namespace

void ReadUnwindInfo(ImageReader& reader) {
    ImageModel& model = reader.Model();
    const DataDirectory& dir = model.directories[DirException];
    if (!dir.present || dir.rva == 0 || dir.size == 0) return;
    if (model.kind != KindPE32Plus || model.machine != kMachineAmd64) return;
    const ByteSpan table = reader.ReadableAt(dir.rva, dir.size);
    UnwindReader unwind(reader);
    model.unwind.reserve(table.size() / kEntrySize);
    std::uint64_t unreadable = 0;
    for (std::uint64_t at = 0; at + kEntrySize <= table.size(); at += kEntrySize) {
        UnwindEntry entry;
        entry.begin = *ReadU32(table, at);
        entry.end = *ReadU32(table, at + 4);
        entry.infoRva = *ReadU32(table, at + 8);
        if (!unwind.Read(entry)) ++unreadable;
        model.unwind.push_back(entry);
    }
    if (unreadable != 0)
        reader.Warn("exception: " + std::to_string(unreadable) +
                    " entries' unwind info runs out of the file; compared by their addresses");
    if (unwind.CutTables() != 0)
        reader.Warn("exception: " + std::to_string(unwind.CutTables()) +
                    " scope tables run out of the file; cut");
}

}  // namespace ferlo::image::detail
