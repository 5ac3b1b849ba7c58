// The x64 exception directory: 12-byte RUNTIME_FUNCTION entries (BeginAddress, EndAddress,
// UnwindInfoAddress). An entry whose UNWIND_INFO carries UNW_FLAG_CHAININFO describes a part
// of another function; the RUNTIME_FUNCTION after its unwind codes leads there, and the
// chain's last entry is the function that starts. An odd UnwindInfoAddress points straight
// at the next RUNTIME_FUNCTION.

#include <string>

#include "engine/foundation/machine.h"
#include "engine/image/directory_readers.h"

namespace ferlo::image::detail {

namespace {

constexpr std::uint64_t kEntrySize = 12;
// Tested after shifting out the 3 version bits: a first byte of 0x21 is version 1 with flags 4, so
// it is chained.
constexpr std::uint8_t kUnwFlagChainInfo = 0x4;
// Compilers chain a few levels at most; a longer chain is a loop.
constexpr int kMaxChain = 32;

struct RuntimeFunction {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t unwind = 0;
};

// Takes a 64-bit RVA so that callers can add offsets without wrapping. Gives nullopt when the
// entry passes the 32-bit range or is not fully readable.
std::optional<RuntimeFunction> ReadRuntimeFunction(const ImageReader& reader, std::uint64_t rva) {
    if (rva + kEntrySize > 0xFFFFFFFFu) return std::nullopt;
    const ByteSpan bytes = reader.ReadableAt(static_cast<std::uint32_t>(rva), kEntrySize);
    if (bytes.size() < kEntrySize) return std::nullopt;
    return RuntimeFunction{*ReadU32(bytes, 0), *ReadU32(bytes, 4), *ReadU32(bytes, 8)};
}

// Only Primary means that the entry now holds the function that starts; after the other two it may
// hold any link of the chain.
enum class ChainEnd { Primary, Unreadable, TooLong };

// Follows `entry` to its primary function.
ChainEnd FollowChain(const ImageReader& reader, RuntimeFunction& entry) {
    for (int step = 0; step < kMaxChain; ++step) {
        std::optional<RuntimeFunction> next;
        // The low bit is a marker and not part of the address: 0x5001 leads to the entry at
        // 0x5000.
        if ((entry.unwind & 1) != 0) {
            next = ReadRuntimeFunction(reader, entry.unwind & ~1u);
        } else {
            const ByteSpan info = reader.ReadableAt(entry.unwind, 4);
            if (info.size() < 4) return ChainEnd::Unreadable;
            if (((info[0] >> 3) & kUnwFlagChainInfo) == 0) return ChainEnd::Primary;
            // Unwind codes take 2 bytes each and are padded to an even count. With 3 codes this
            // gives 4 slots, so the chained entry lies 4 + 8 = 12 bytes after the start of the
            // unwind info.
            const std::uint64_t codes = (std::uint64_t{info[2]} + 1) & ~std::uint64_t{1};
            next = ReadRuntimeFunction(reader, std::uint64_t{entry.unwind} + 4 + 2 * codes);
        }
        if (!next) return ChainEnd::Unreadable;
        entry = *next;
    }
    return ChainEnd::TooLong;
}

}  // namespace

void ReadExceptionDirectory(ImageReader& reader) {
    ImageModel& model = reader.Model();
    const DataDirectory& dir = model.directories[DirException];
    // An ARM64EC image keeps the .pdata of its A64 code apart from the x64 one.
    if (model.hybrid.extraRfeTable != 0 && model.hybrid.extraRfeTableSize != 0) {
        ReadArm64Pdata(reader, model.hybrid.extraRfeTable, model.hybrid.extraRfeTableSize,
                       "hybrid metadata's .pdata");
    }
    if (!dir.present || dir.rva == 0 || dir.size == 0 || model.kind != KindPE32Plus) return;
    if (MachineCodeSet(model.machine, model.kind) == CodeSet::A64) {
        ReadArm64Pdata(reader, dir.rva, dir.size, "exception");
        return;
    }
    if (model.machine != kMachineAmd64) return;
    const ByteSpan table = reader.ReadableAt(dir.rva, dir.size);
    if (table.size() < dir.size) {
        reader.Warn("exception: the directory's " + std::to_string(dir.size / kEntrySize) +
                    " entries run out of the file after " +
                    std::to_string(table.size() / kEntrySize));
    }
    std::vector<ImageReader::CodeStart>& starts = reader.CodeStarts();
    starts.reserve(starts.size() + table.size() / kEntrySize);
    std::uint64_t unreadable = 0;
    std::uint64_t loops = 0;
    for (std::uint64_t at = 0; at + kEntrySize <= table.size(); at += kEntrySize) {
        RuntimeFunction entry{*ReadU32(table, at), *ReadU32(table, at + 4),
                              *ReadU32(table, at + 8)};
        const RuntimeFunction own = entry;
        switch (FollowChain(reader, entry)) {
            case ChainEnd::Primary:
                break;
            case ChainEnd::Unreadable:
                ++unreadable;
                entry = own;
                break;
            case ChainEnd::TooLong:
                ++loops;
                continue;
        }
        starts.push_back({entry.begin, entry.end, FunctionSource::Pdata});
    }
    if (unreadable != 0) {
        reader.Warn("exception: " + std::to_string(unreadable) +
                    " entries' unwind info lies outside the file; taken as functions of their own");
    }
    if (loops != 0) {
        reader.Warn("exception: " + std::to_string(loops) + " chained unwind infos longer than " +
                    std::to_string(kMaxChain) + " steps (a loop); left out");
    }
}

}  // namespace ferlo::image::detail
