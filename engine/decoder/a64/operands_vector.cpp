// Operands of the FP and Advanced SIMD instructions: registers by shape (scalar views,
// arrangements, elements, lists), the shift and rotate amounts, and the immediates of the
// modified-immediate forms.

#include "engine/decoder/a64/operands_vector.h"

namespace ferlo::a64::detail {
namespace {

// Turns one operand code and a 32-bit instruction word into a filled Operand. BuildVectorOperand
// is the entry: packed codes of 0x8000 and above are split into register field, count and shape
// and go to RegisterOperand, while the smaller codes are handled one by one as fixed scalar
// registers, shift amounts, rotations and immediates. RegisterOperand settles the element size
// from whichever bits the shape uses, rejects reserved combinations, and lets the small builders
// write the result. Element sizes travel between the helpers as the log2 of their bytes, and that
// number indexes the tables. Each Fail is returned before the Operand is touched, so validity
// checks have to stay ahead of the first write.
constexpr Arrangement kArrangements[4][2] = {{Arrangement::B8, Arrangement::B16},
                                             {Arrangement::H4, Arrangement::H8},
                                             {Arrangement::S2, Arrangement::S4},
                                             {Arrangement::D1, Arrangement::D2}};
// Both five-entry tables are indexed by log2 of the size in bytes: 0 is a byte, 3 a doubleword, 4
// the full 128 bits. The callers here pass 4 to the scalar table only for the explicit Q cases.
constexpr RegisterClass kScalars[5] = {RegisterClass::B, RegisterClass::H, RegisterClass::S,
                                       RegisterClass::D, RegisterClass::Q};
constexpr Arrangement kElements[5] = {Arrangement::B, Arrangement::H, Arrangement::S,
                                      Arrangement::D, Arrangement::Q};

// Like the other builders, it writes only the fields its operand kind needs; the rest keep what
// the caller left in out. log2Size must be 0 to 4, since the table lookup is unchecked.
Built Scalar(Operand& out, unsigned log2Size, std::uint32_t number) {
    out.kind = OperandKind::Register;
    out.regClass = kScalars[log2Size];
    out.reg = static_cast<std::uint8_t>(number);
    return Built::Ok;
}

Built General(Operand& out, bool x, std::uint32_t number) {
    out.kind = OperandKind::Register;
    out.regClass = x ? RegisterClass::X : RegisterClass::W;
    out.reg = static_cast<std::uint8_t>(number);
    return Built::Ok;
}

// A lane of -1 means the whole register in the given arrangement. With a lane of 0 or more,
// callers pass an element arrangement such as S or 4B in place of a full one.
Built Vector(Operand& out, Arrangement arrangement, std::uint32_t number, int lane = -1) {
    out.kind = OperandKind::Register;
    out.regClass = RegisterClass::Vector;
    out.reg = static_cast<std::uint8_t>(number);
    out.arrangement = arrangement;
    out.lane = static_cast<std::int8_t>(lane);
    return Built::Ok;
}

// The row is the element size and the column is Q, so size 1 with q set gives 8H. It accepts 1D
// (size 3, q clear), so a shape that has no such form must refuse it before calling. log2Size must
// not exceed 3.
Built Arranged(Operand& out, unsigned log2Size, bool q, std::uint32_t number) {
    return Vector(out, kArrangements[log2Size][q], number);
}

// The element size of a shift by immediate (immh, 22:19): its highest set bit; -1 for 0.
int ImmhSize(std::uint32_t word) {
    const std::uint32_t immh = Bits(word, 19, 4);
    if (immh == 0) return -1;
    // Starts at the top bit and walks down; the zero test above is what guarantees that the loop
    // ends. An immh of 0101 stops at bit 2, a word element.
    int size = 3;
    while ((immh & (1u << size)) == 0) --size;
    return size;
}

// The element size of imm5 (20:16): its lowest set bit; -1 when none of the four low bits is.
int Imm5Size(std::uint32_t word) {
    const std::uint32_t imm5 = Bits(word, 16, 5);
    // Bit 4 is left out on purpose: it can only be an index bit, so 10000 names no size. For 10110
    // the lowest set bit is 1, a halfword, and the bits above it are left for the index.
    for (int size = 0; size < 4; ++size) {
        if (imm5 & (1u << size)) return size;
    }
    return -1;
}

// The by-element forms' index and register: H:L:M with a 4-bit Rm for halfwords, H:L for
// words, H for doublewords (L must then be 0).
bool ElementIndex(std::uint32_t word, unsigned log2Size, std::uint32_t& reg, int& index) {
    const std::uint32_t h = Bits(word, 11, 1);
    const std::uint32_t l = Bits(word, 21, 1);
    const std::uint32_t m = Bits(word, 20, 1);
    switch (log2Size) {
        case 1:
            // M, bit 20, belongs to the index here, so only V0 to V15 can be named. H=1, L=0, M=1
            // gives index 5.
            reg = Bits(word, 16, 4);
            index = static_cast<int>(h << 2 | l << 1 | m);
            return true;
        case 2:
            reg = Bits(word, 16, 5);
            index = static_cast<int>(h << 1 | l);
            return true;
        case 3:
            reg = Bits(word, 16, 5);
            index = static_cast<int>(h);
            return l == 0;
        default:
            return false;
    }
}

// movi / mvni / orr / bic (vector, immediate): the 8-bit value, shifted as cmode says
// (lsl #0 left out); movi #imm (8-bit) as it stands.
Built ModifiedImmediate(Operand& out, std::uint32_t word) {
    // The byte is split in the word: its top three bits are at 18:16, its low five at 9:5.
    const std::uint32_t imm8 = Bits(word, 16, 3) << 5 | Bits(word, 5, 5);
    const std::uint32_t cmode = Bits(word, 12, 4);
    out.kind = OperandKind::Immediate;
    // The value stays unshifted; the shift is reported apart in shift and shiftAmount.
    out.value = imm8;
    out.bitMask = true;
    unsigned amount = 0;
    // The tests run from the top bit of cmode down, each relying on the ones before having failed.
    // cmode 0100 gives (4 >> 1) & 3 = 2, so lsl #16; 1010 gives lsl #8; 1101 gives msl #16. 1110
    // and 1111 pass all three tests and carry no shift.
    if ((cmode & 8u) == 0) {
        amount = ((cmode >> 1) & 3u) * 8;  // 32-bit, lsl #0 .. #24
    } else if ((cmode & 4u) == 0) {
        amount = ((cmode >> 1) & 1u) * 8;  // 16-bit, lsl #0 / #8
    } else if ((cmode & 2u) == 0) {
        out.shift = Shift::Msl;
        out.shiftAmount = static_cast<std::uint8_t>((cmode & 1u) ? 16 : 8);
        return Built::Ok;
    }
    if (amount != 0) {
        out.shift = Shift::Lsl;
        out.shiftAmount = static_cast<std::uint8_t>(amount);
    }
    return Built::Ok;
}

// The bytes one post-indexed structure load / store moves: the list's registers (8 or 16
// bytes each) for multiple structures, its elements for single structures.
unsigned StructureBytes(std::uint32_t word, unsigned count) {
    // Bit 24 clear means multiple structures, where whole registers move: three registers with Q
    // set make 48 bytes.
    if (!Bit(word, 24)) return count * (Bit(word, 30) ? 16u : 8u);
    const std::uint32_t opcode = Bits(word, 13, 3);
    unsigned log2Size = opcode >> 1;  // 0 b, 1 h, 2 s (d with size 01), 3 replicate
    if (log2Size == 2 && Bit(word, 10)) log2Size = 3;
    // Tests the opcode again and not log2Size, because the line above may just have set log2Size
    // to 3 for a doubleword lane, which must not be taken for the replicate form. Four doubleword
    // elements give 4 << 3 = 32 bytes.
    if ((opcode >> 1) == 3) log2Size = Bits(word, 10, 2);
    return count << log2Size;
}

// {Vt.B, ...}[index] of a single structure: b by Q:S:size, h by Q:S:size<1>, s by Q:S,
// d by Q (size 01 with S 0); the reserved size bits fail.
bool LaneOfStructure(std::uint32_t word, unsigned& log2Size, int& index) {
    const std::uint32_t q = Bits(word, 30, 1);
    const std::uint32_t s = Bits(word, 12, 1);
    const std::uint32_t size = Bits(word, 10, 2);
    switch (Bits(word, 14, 2)) {
        case 0:
            log2Size = 0;
            index = static_cast<int>(q << 3 | s << 2 | size);
            return true;
        case 1:
            log2Size = 1;
            index = static_cast<int>(q << 2 | s << 1 | (size >> 1));
            return (size & 1u) == 0;
        case 2:
            if (size == 0) {
                log2Size = 2;
                index = static_cast<int>(q << 1 | s);
                return true;
            }
            log2Size = 3;
            index = static_cast<int>(q);
            return size == 1 && s == 0;
        // Bits 15:14 of 3 are the replicate forms, which fill whole registers and so have no lane.
        default:
            return false;
    }
}

// number is the register field the caller already cut out; the by-element and memory shapes ignore
// it and read their own bits. count matters only to the structure lists and the post-indexed
// address.
Built RegisterOperand(Shape shape, std::uint32_t number, std::uint32_t word, Operand& out,
                      unsigned count) {
    using enum Shape;
    // These are read for every shape, though not every instruction has them at these places; a
    // case may use only those that its encoding defines. sz is the low bit of size.
    const unsigned size = Bits(word, 22, 2);
    const bool q = Bit(word, 30);
    const bool sz = Bit(word, 22);
    switch (shape) {
        case H:
            return Scalar(out, 1, number);
        case S:
            return Scalar(out, 2, number);
        case D:
            return Scalar(out, 3, number);
        case Q:
            return Scalar(out, 4, number);
        case Size:
            return Scalar(out, size, number);
        case SizeHS:
            if (size != 1 && size != 2) return Built::Fail;
            return Scalar(out, size, number);
        case SizeWide:
            if (size == 3) return Built::Fail;
            return Scalar(out, size + 1, number);
        case SizeWideHS:
            if (size != 1 && size != 2) return Built::Fail;
            return Scalar(out, size + 1, number);
        case Sz:
            return Scalar(out, sz ? 3 : 2, number);
        case Ftype:
            if (size == 2) return Built::Fail;
            // The type field is not in size order: 0 is S, 1 is D, 3 is H, and 2 was refused
            // above.
            return Scalar(out, size == 3 ? 1 : size + 2, number);
        case Immh:
        case ImmhWide: {
            const int esize = ImmhSize(word);
            // A doubleword cannot be widened, so the wide shape also refuses esize 3. The
            // comparison added below counts as 1 for the wide shape and moves it one size up.
            if (esize < 0 || (shape == ImmhWide && esize == 3)) return Built::Fail;
            return Scalar(out, static_cast<unsigned>(esize) + (shape == ImmhWide), number);
        }
        case Imm5: {
            const int esize = Imm5Size(word);
            if (esize < 0) return Built::Fail;
            return Scalar(out, static_cast<unsigned>(esize), number);
        }
        case GpImm5:
            // Only a doubleword element needs an X register. An imm5 without a size also gives W,
            // as this case never rejects the word itself.
            return General(out, Imm5Size(word) == 3, number);
        case GpSf:
            return General(out, Bit(word, 31), number);
        case V16B:
            return Vector(out, Arrangement::B16, number);
        case V4H:
            return Vector(out, Arrangement::H4, number);
        case V8H:
            return Vector(out, Arrangement::H8, number);
        case V2S:
            return Vector(out, Arrangement::S2, number);
        case V4S:
            return Vector(out, Arrangement::S4, number);
        case V2D:
            return Vector(out, Arrangement::D2, number);
        case V2H:
            return Vector(out, Arrangement::H2, number);
        case T:
            // Size 3 without Q would be 1D, which these instructions do not have.
            if (size == 3 && !q) return Built::Fail;
            return Arranged(out, size, q, number);
        case TNoD:
            if (size == 3) return Built::Fail;
            return Arranged(out, size, q, number);
        case THS:
            if (size != 1 && size != 2) return Built::Fail;
            return Arranged(out, size, q, number);
        case TB:
            return Arranged(out, 0, q, number);
        case TH:
            return Arranged(out, 1, q, number);
        case TS:
            return Arranged(out, 2, q, number);
        case TBH:
            if (size > 1) return Built::Fail;
            return Arranged(out, size, q, number);
        case TFp:
            if (sz && !q) return Built::Fail;
            return Arranged(out, sz ? 3 : 2, q, number);
        case TWide:
            if (size == 3) return Built::Fail;
            // The wide side always fills the register, so Q is not consulted; on the narrow side Q
            // picks the lower or upper half. Size 0 pairs 8H here with 8B or 16B from TNarrow.
            return Arranged(out, size + 1, true, number);
        case TNarrow:
            if (size == 3) return Built::Fail;
            return Arranged(out, size, q, number);
        case TPairwise:
            if (size == 3) return Built::Fail;
            // Pairs of elements are joined into one twice as wide, so the total width stays that
            // of Q. Size 2 without Q gives 1D, which is valid here.
            return Arranged(out, size + 1, q, number);
        case TFpWide:
            return Arranged(out, sz ? 3 : 2, true, number);
        case TFpNarrow:
            // One size below TFpWide: with sz set, 2D on the wide side goes with 2S or 4S here,
            // and with sz clear, 4S goes with 4H or 8H.
            return Arranged(out, sz ? 2 : 1, q, number);
        case TImmh:
        case TImmhWide:
        case TImmhNarrow: {
            const int esize = ImmhSize(word);
            if (esize < 0) return Built::Fail;
            if (shape == TImmh) {
                if (esize == 3 && !q) return Built::Fail;
                return Arranged(out, static_cast<unsigned>(esize), q, number);
            }
            // Both remaining shapes describe the narrow element through immh, so a doubleword is
            // reserved for each. An immh of 0001 means 8H on the wide side and 8B or 16B on the
            // narrow side.
            if (esize == 3) return Built::Fail;
            if (shape == TImmhWide)
                return Arranged(out, static_cast<unsigned>(esize) + 1, true, number);
            return Arranged(out, static_cast<unsigned>(esize), q, number);
        }
        case TImm5: {
            const int esize = Imm5Size(word);
            if (esize < 0 || (esize == 3 && !q)) return Built::Fail;
            return Arranged(out, static_cast<unsigned>(esize), q, number);
        }
        case TPmull:
            // Only two polynomial products exist: bytes to 8H, and doublewords to 1Q. The matching
            // narrow shape therefore allows 1D as well as 2D.
            if (size == 0) return Vector(out, Arrangement::H8, number);
            return size == 3 ? Vector(out, Arrangement::Q1, number) : Built::Fail;
        case TPmullNarrow:
            if (size != 0 && size != 3) return Built::Fail;
            return Arranged(out, size, q, number);
        case TAcross:
            if (size == 3 || (size == 2 && !q)) return Built::Fail;
            return Arranged(out, size, q, number);
        case TNarrowHS:
            if (size != 1 && size != 2) return Built::Fail;
            return Arranged(out, size, q, number);
        case TH2:
            return Vector(out, q ? Arrangement::H4 : Arrangement::H2, number);
        case TFpPair:
            return Vector(out, sz ? Arrangement::D2 : Arrangement::S2, number);
        case ImmhFp:
        case TImmhFp: {
            const int esize = ImmhSize(word);
            // One test refuses both the invalid -1 and byte elements, as there is no 8-bit
            // floating-point form.
            if (esize < 1) return Built::Fail;
            if (shape == ImmhFp) return Scalar(out, static_cast<unsigned>(esize), number);
            if (esize == 3 && !q) return Built::Fail;
            return Arranged(out, static_cast<unsigned>(esize), q, number);
        }
        case TFcma:
            if (size == 0 || (size == 3 && !q)) return Built::Fail;
            return Arranged(out, size, q, number);
        case TFcmaLane:
            if (size == 1) return Arranged(out, 1, q, number);
            return size == 2 && q ? Vector(out, Arrangement::S4, number) : Built::Fail;
        case ElemFcma: {
            const std::uint32_t h = Bits(word, 11, 1);
            const std::uint32_t l = Bits(word, 21, 1);
            const std::uint32_t reg = Bits(word, 16, 5);
            // The index counts complex pairs, not single elements. A 4H vector holds two pairs, so
            // without Q the high index bit H must be 0; 8H allows 0 to 3. M is not part of the
            // index, which leaves all five bits for the register.
            if (size == 1 && (q || h == 0)) {
                return Vector(out, Arrangement::H, reg, static_cast<int>(h << 1 | l));
            }
            if (size == 2 && l == 0) return Vector(out, Arrangement::S, reg, static_cast<int>(h));
            return Built::Fail;
        }
        case ElemImm5:
        case ElemImm4: {
            const int esize = Imm5Size(word);
            if (esize < 0) return Built::Fail;
            // The imm5 index sits above the size marker, so the shift drops the marker too: 01100
            // is a word and gives 12 >> 3 = 1. The imm4 index has no marker and is only scaled:
            // 1000 with a word gives 8 >> 2 = 2.
            const std::uint32_t index =
                shape == ElemImm5 ? Bits(word, 16, 5) >> (esize + 1) : Bits(word, 11, 4) >> esize;
            return Vector(out, kElements[esize], number, static_cast<int>(index));
        }
        case ElemSize:
        case ElemFp: {
            unsigned log2Size = size;
            // Floating-point forms mark halfwords with size 0, where the integer forms use 1; for
            // the others bit 22 chooses between S and D.
            if (shape == ElemFp) log2Size = size == 0 ? 1 : (sz ? 3 : 2);
            std::uint32_t reg = 0;
            int index = 0;
            // The register comes from ElementIndex, not from number, because halfword forms give
            // one bit of that field to the index. Size 0 of the integer shape fails here.
            if (!ElementIndex(word, log2Size, reg, index)) return Built::Fail;
            return Vector(out, kElements[log2Size], reg, index);
        }
        case ElemFpH: {
            std::uint32_t reg = 0;
            int index = 0;
            // The result can be ignored: for halfwords ElementIndex returns true for any word.
            ElementIndex(word, 1, reg, index);
            return Vector(out, Arrangement::H, reg, index);
        }
        case Elem4B:
        case Elem2H: {
            std::uint32_t reg = 0;
            int index = 0;
            // Indexed as words, since each lane is a 32-bit group of four bytes or two halfwords.
            // This size cannot fail either.
            ElementIndex(word, 2, reg, index);
            return Vector(out, shape == Elem4B ? Arrangement::B4 : Arrangement::H2, reg, index);
        }
        case ElemSm3:
            return Vector(out, Arrangement::S, number, static_cast<int>(Bits(word, 12, 2)));
        case ElemD1:
            return Vector(out, Arrangement::D, number, 1);
        case ListT:
        case ListTNoD:
        case ListRep: {
            const unsigned log2Size = Bits(word, 10, 2);
            // Only 1D is refused for this shape; 2D is still accepted. The other two list shapes
            // allow both.
            if (shape == ListTNoD && log2Size == 3 && !q) return Built::Fail;
            out.kind = OperandKind::RegisterList;
            out.reg = static_cast<std::uint8_t>(number);
            out.listCount = static_cast<std::uint8_t>(count);
            out.arrangement = kArrangements[log2Size][q];
            return Built::Ok;
        }
        case ListB:
            out.kind = OperandKind::RegisterList;
            out.reg = static_cast<std::uint8_t>(number);
            // The length comes from the word itself, 0 to 3 meaning one to four registers, and not
            // from count.
            out.listCount = static_cast<std::uint8_t>(Bits(word, 13, 2) + 1);
            out.arrangement = Arrangement::B16;
            return Built::Ok;
        case ListLane: {
            unsigned log2Size = 0;
            int index = 0;
            if (!LaneOfStructure(word, log2Size, index)) return Built::Fail;
            out.kind = OperandKind::RegisterList;
            out.reg = static_cast<std::uint8_t>(number);
            out.listCount = static_cast<std::uint8_t>(count);
            // A list with a lane names the bare element, such as S, and the lane applies to each
            // register of the list.
            out.arrangement = kElements[log2Size];
            out.lane = static_cast<std::int8_t>(index);
            return Built::Ok;
        }
        case MemPost: {
            out.kind = OperandKind::Memory;
            out.regClass = RegisterClass::XSp;
            out.reg = static_cast<std::uint8_t>(Bits(word, 5, 5));
            out.mode = AddressMode::PostIndex;
            const std::uint32_t m = Bits(word, 16, 5);
            // Register 31 in the index field marks the immediate form, whose step is not encoded
            // but equals the bytes moved. Just one of value and indexReg is written, depending on
            // this test.
            if (m == 31) {
                out.value = StructureBytes(word, count);
            } else {
                out.indexClass = RegisterClass::X;
                out.indexReg = static_cast<std::uint8_t>(m);
            }
            return Built::Ok;
        }
    }
    // Reached when the shape byte, cast unchecked from the operand code, matches no case.
    return Built::Fail;
}

Built Immediate(Operand& out, std::int64_t value) {
    out.kind = OperandKind::Immediate;
    out.value = value;
    return Built::Ok;
}

}  // namespace

Built BuildVectorOperand(Op op, std::uint32_t word, std::uint64_t address, Operand& out) {
    using enum Op;
    (void)address;
    const std::uint32_t t = Bits(word, 0, 5);
    const std::uint32_t t2 = Bits(word, 10, 5);
    const auto code = static_cast<unsigned>(op);
    if (code >= 0x8000u) {
        static constexpr unsigned kFieldLow[4] = {0, 5, 16, 10};
        // A packed code holds the shape in bits 7:0, the field number in 9:8 and count minus one
        // in 13:12. A code of 0x9200 plus a shape reads the register at bit 16 with a count of 2.
        // Shape values must therefore fit in eight bits.
        const unsigned field = (code >> 8) & 3u;
        const unsigned count = ((code >> 12) & 3u) + 1;
        return RegisterOperand(static_cast<Shape>(code & 0xFFu), Bits(word, kFieldLow[field], 5),
                               word, out, count);
    }
    switch (op) {
        case Bt:
            return Scalar(out, 0, t);
        case Ht:
            return Scalar(out, 1, t);
        case St:
            return Scalar(out, 2, t);
        case Dt:
            return Scalar(out, 3, t);
        case Qt:
            return Scalar(out, 4, t);
        case St2:
            return Scalar(out, 2, t2);
        case Dt2:
            return Scalar(out, 3, t2);
        case Qt2:
            return Scalar(out, 4, t2);
        case FBits: {
            const std::uint32_t scale = Bits(word, 10, 6);
            // A 32-bit general register allows at most 32 fraction bits, so a scale under 32 is
            // reserved there. A scale of 48 gives 16.
            if (!Bit(word, 31) && scale < 32) return Built::Fail;
            return Immediate(out, 64 - scale);
        }
        case ShiftRight:
        case ShiftLeft: {
            const int esize = ImmhSize(word);
            if (esize < 0) return Built::Fail;
            const std::int64_t value = Bits(word, 16, 7);
            const std::int64_t bits = std::int64_t{8} << esize;
            // The seven bits hold the element width as a leading one plus the amount, so value
            // lies from bits to 2 * bits - 1. For 0010101, value is 21 and bits is 16: a right
            // shift of 32 - 21 = 11, or a left shift of 21 - 16 = 5. Right shifts thus run from 1
            // to bits, left shifts from 0 to bits - 1.
            return Immediate(out, op == ShiftRight ? 2 * bits - value : value - bits);
        }
        case ShiftLong:
            // The shift is not encoded separately: it equals the width of the source element, 8
            // for size 0 and 32 for size 2.
            return Immediate(out, std::int64_t{8} << Bits(word, 22, 2));
        case ExtIndex: {
            const std::uint32_t index = Bits(word, 11, 4);
            // The index counts bytes, and without Q the vectors have only eight of them.
            if (!Bit(word, 30) && index >= 8) return Built::Fail;
            return Immediate(out, index);
        }
        case Rotate:
            // Two bits count quarter turns, so 3 becomes 270. The lane form keeps them two places
            // higher, and the add form has one bit for 90 or 270.
            return Immediate(out, std::int64_t{Bits(word, 11, 2)} * 90);
        case RotateLane:
            return Immediate(out, std::int64_t{Bits(word, 13, 2)} * 90);
        case RotateAdd:
            return Immediate(out, Bit(word, 12) ? 270 : 90);
        case FpImm:
            out.kind = OperandKind::FloatImmediate;
            // Kept as the raw encoded byte, not expanded to a number. It lies within 0 to 255,
            // which leaves -1 free to stand for zero in the next case.
            out.value = Bits(word, 13, 8);
            return Built::Ok;
        case FpZero:
            out.kind = OperandKind::FloatImmediate;
            out.value = -1;  // 0.0, which no imm8 encodes
            return Built::Ok;
        case IntZero:
            return Immediate(out, 0);
        case Xar:
            return Immediate(out, Bits(word, 10, 6));
        case ModImm:
            return ModifiedImmediate(out, word);
        case ModImmFp:
            out.kind = OperandKind::FloatImmediate;
            out.value = Bits(word, 16, 3) << 5 | Bits(word, 5, 5);
            return Built::Ok;
        case ModImmMask: {
            const std::uint32_t imm8 = Bits(word, 16, 3) << 5 | Bits(word, 5, 5);
            std::uint64_t value = 0;
            for (unsigned i = 0; i < 8; ++i) {
                // Each bit of imm8 becomes a whole byte of the mask: 10000001 gives
                // 0xFF000000000000FF. The 0xFF must be widened before the shift, which goes up to
                // 56.
                if (imm8 & (1u << i)) value |= std::uint64_t{0xFF} << (8 * i);
            }
            out.kind = OperandKind::Immediate;
            // With the top bit of imm8 set the stored value is negative, so it has to be read as a
            // bit pattern and not as a signed amount.
            out.value = static_cast<std::int64_t>(value);
            out.bitMask = true;
            return Built::Ok;
        }
        default:
            return Built::Fail;
    }
}

}  // namespace ferlo::a64::detail
