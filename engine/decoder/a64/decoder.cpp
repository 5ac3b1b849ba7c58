// The A64 decoder: the rows of every table, tried in order among those whose fixed bits in
// 31:21 fit the word (an index built once), the first whose pattern, guard and operands hold.

#include <array>
#include <vector>

#include "engine/decoder/a64/a64_decoder.h"
#include "engine/decoder/a64/encoding.h"
#include "engine/decoder/a64/fields.h"
#include "engine/decoder/a64/system_names.h"

namespace ferlo::a64 {
namespace detail {
namespace {

// Finds the first encoding row that fits a word by a linear search through one bucket, picked by
// the word's top 11 bits. BuildIndex sorts the rows of the tables into the buckets on the first
// call, and later calls share the result and only read it. For each row of the bucket TryRow
// compares the fixed bits, asks GuardHolds whether an alias may stand, and builds the operands; a
// refusal at any of these steps moves the search on to the next row. Since the first fit wins, the
// order of tables and rows is part of the result.
constexpr unsigned kIndexLow = 21;
constexpr std::size_t kBuckets = std::size_t{1} << (32 - kIndexLow);

// Bucket b owns rows[start[b]] up to, but not including, rows[start[b + 1]], hence the extra entry
// in start. A row with free bits in 31:21 is listed in several buckets: the ADD (immediate)
// diagram leaves bits 31, 22 and 21 free, so it stands in 8.
struct Index {
    std::vector<const Encoding*> rows;
    std::array<std::uint32_t, kBuckets + 1> start{};
};

Index BuildIndex() {
    const Table tables[] = {BranchesSystemTable(), DataImmediateTable(), DataRegisterTable(),
                            LoadStoreTable(),      SimdLoadStoreTable(), FpTable(),
                            SimdTable(),           SveSmeTable()};
    Index index;
    for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
        index.start[bucket] = static_cast<std::uint32_t>(index.rows.size());
        const auto high = static_cast<std::uint32_t>(bucket) << kIndexLow;
        for (const Table& table : tables) {
            for (std::size_t i = 0; i < table.count; ++i) {
                const Pattern& p = table.rows[i].pattern;
                const std::uint32_t mask = p.mask >> kIndexLow << kIndexLow;
                // The index keeps pointers into the tables, so their rows must live as long as the
                // program decodes.
                if ((high & mask) == (p.value & mask)) index.rows.push_back(&table.rows[i]);
            }
        }
    }
    index.start[kBuckets] = static_cast<std::uint32_t>(index.rows.size());
    return index;
}

const Index& TheIndex() {
    // A local static is initialised once, even when several threads make the first call together.
    static const Index index = BuildIndex();
    return index;
}

// A value one movz makes, or (inverted) one movn: the orr immediate is shown as mov only
// when neither does.
bool IsMoveWideValue(std::uint64_t value, unsigned width) {
    // For width 32 the inverse is cut to 32 bits; its upper half would otherwise be all ones and
    // never fit. 0xFFFF1234 inverts to 0xEDCB, which one movn makes, while 0x00FF00FF fits neither
    // way and stays with orr.
    const std::uint64_t inverted = width == 32 ? ~value & 0xFFFFFFFFu : ~value;
    for (unsigned shift = 0; shift + 16 <= width; shift += 16) {
        const std::uint64_t outside = ~(std::uint64_t{0xFFFF} << shift);
        if ((value & outside) == 0 || (inverted & outside) == 0) return true;
    }
    return false;
}

bool CondNotAlways(std::uint32_t word) {
    // Dropping the low bit of cond (15:12) catches 14 and 15 (al, nv) in one test.
    return Bits(word, 13, 3) != 7;
}

bool GuardHolds(Guard guard, std::uint32_t word) {
    const std::uint32_t d = Bits(word, 0, 5);
    const std::uint32_t n = Bits(word, 5, 5);
    const std::uint32_t m = Bits(word, 16, 5);
    const std::uint32_t immr = Bits(word, 16, 6);
    const std::uint32_t imms = Bits(word, 10, 6);
    const unsigned width = Bit(word, 31) ? 64 : 32;
    const bool bitfieldValid =
        Bit(word, 22) == (width == 64) && (width == 64 || (immr < 32 && imms < 32));
    switch (guard) {
        case Guard::None:
            return true;
        case Guard::RnIsRm:
            return n == m;
        case Guard::MovSp:
            return d == 31 || n == 31;
        case Guard::OrrMovImm: {
            std::uint64_t value = 0;
            return DecodeBitMask(Bits(word, 22, 1), immr, imms, width, value) &&
                   !IsMoveWideValue(value, width);
        }
        // movz / movn as mov: not #0 with a shift, and movn not the 32-bit #FFFFh (whose
        // value movz #FFFFh, lsl #16 shows).
        case Guard::MovzMov:
            return Bits(word, 5, 16) != 0 || Bits(word, 21, 2) == 0;
        case Guard::MovnMov:
            return (Bits(word, 5, 16) != 0 || Bits(word, 21, 2) == 0) &&
                   (width == 64 || Bits(word, 5, 16) != 0xFFFF);
        case Guard::ExtendByte:
            return bitfieldValid && imms == 7;
        case Guard::ExtendHalf:
            return bitfieldValid && imms == 15;
        case Guard::ExtendWord:
            return bitfieldValid && width == 64 && imms == 31;
        case Guard::ShiftLeft:
            // lsl w0, w1, #3 is ubfm with immr 29 and imms 28, so imms + 1 == immr.
            return bitfieldValid && imms != width - 1 && imms + 1 == immr;
        case Guard::ShiftRight:
            return bitfieldValid && imms == width - 1;
        case Guard::Insert:
            return bitfieldValid && immr > imms;
        case Guard::InsertZero:  // also for immr 0 (bfxil from the zero register), as LLVM has it
            return bitfieldValid && (immr > imms || immr == 0);
        case Guard::CondSet:
            return CondNotAlways(word);
        case Guard::CondSame:
            // With both registers 31 the word belongs to CondSet (cset, csetm), so it is refused
            // here.
            return n == m && n != 31 && CondNotAlways(word);
        case Guard::CondSameAny:
            return n == m && CondNotAlways(word);
        case Guard::SysAlias: {
            const SysOperation* op = FindSysOperation(Bits(word, 5, 14));
            return op != nullptr && (op->rt != SysRegister::Zero || d == 31);
        }
        case Guard::Imm16IsZero:
            return Bits(word, 5, 16) == 0;
    }
    return false;
}

bool TryRow(const Encoding& row, std::uint32_t word, std::uint64_t address, Instruction& out) {
    if ((word & row.pattern.mask) != row.pattern.value) return false;
    if (!GuardHolds(row.guard, word)) return false;
    std::uint8_t count = 0;
    for (const Op op : row.ops) {
        if (op == Op::None) break;
        // The slot is reset for each try because BuildOperand sets only the fields it needs; a
        // refused row or a skipped operand may have written here before.
        Operand& operand = out.operands[count];
        operand = Operand{};
        const Built built = BuildOperand(op, word, address, operand);
        if (built == Built::Fail) return false;
        if (built == Built::Ok) ++count;
    }
    // Set only once the whole row holds. Slots from count on may still hold operands of a refused
    // row, so readers must stop at operandCount.
    out.operandCount = count;
    // A sys operation of the name table is written as its own instruction (dc, ic, at, tlbi).
    out.mnemonic =
        row.guard == Guard::SysAlias ? FindSysOperation(Bits(word, 5, 14))->mnemonic : row.mnemonic;
    out.flow = row.flow;
    out.kind = row.kind;
    return true;
}

}  // namespace
}  // namespace detail

std::int32_t Decode(const std::uint8_t* bytes, std::uint32_t readLimit, std::uint64_t address,
                    Instruction& out) {
    if (readLimit < kInstructionLength) return 0;
    // Putting the word together byte by byte makes the result independent of the host's byte order
    // and of the alignment of bytes.
    const std::uint32_t word = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                               std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    const detail::Index& index = detail::TheIndex();
    const std::uint32_t bucket = word >> detail::kIndexLow;
    // Set before the search, so a caller that gets -1 still has the word and its address; the
    // other fields mean nothing then.
    out.word = word;
    out.address = address;
    for (std::uint32_t i = index.start[bucket]; i < index.start[bucket + 1]; ++i) {
        if (detail::TryRow(*index.rows[i], word, address, out)) return kInstructionLength;
    }
    return -1;
}

}  // namespace ferlo::a64
