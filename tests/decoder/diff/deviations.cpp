/*
 * Holds the rules that tell an accepted difference between Zydis and our decoder from a real
 * mismatch. A caller compares two names with MnemonicsMatch, which falls back on the alias table,
 * and describes what still differs in a Comparison. It then runs down the span from Deviations and
 * asks each entry that has a predicate whether it accounts for the difference; the predicates are
 * built from the small tests at the top, which read mostly Zydis's decoded fields. The tables are
 * constant and nothing here keeps state between calls.
 */
#include "tests/decoder/diff/deviations.h"

#include <cctype>
#include <initializer_list>

namespace ferlo::diff {
namespace {

// A one-way pair: the left name is Zydis's and is matched exactly, the right one is ours and is
// matched ignoring case. A name may stand on several rows, as ret does for retn and retf.
struct Alias {
    std::string_view reference;
    std::string_view ours;
};

// Same instruction, other name: our names follow the condition-code table and the manual's
// alternative names; Zydis uses the no-wait names of the x87 stores and one name per opcode.
constexpr Alias kAliases[] = {
    {"jb", "jc"},
    {"jnb", "jnc"},
    {"jz", "je"},
    {"jnz", "jne"},
    {"jnbe", "ja"},
    {"jle", "jng"},
    {"jnle", "jg"},
    {"setz", "sete"},
    {"setnz", "setne"},
    {"cmovz", "cmove"},
    {"cmovnz", "cmovne"},
    {"xlat", "xlatb"},
    {"iret", "iretw"},
    {"ret", "retn"},
    {"ret", "retf"},
    {"shl", "sal"},
    {"fwait", "wait"},
    {"fnstsw", "fstsw"},
    {"fnstcw", "fstcw"},
    {"fnstenv", "fstenv"},
    {"fnsave", "fsave"},
    {"fstpnce", "fstp1"},
    {"fcom", "fcom2"},
    {"fcomp", "fcomp3"},
    {"fcomp", "fcomp5"},
    {"fxch", "fxch4"},
    {"fxch", "fxch7"},
    {"fstp", "fstp8"},
    {"fstp", "fstp9"},
    {"feni8087_nop", "fneni"},
    {"fdisi8087_nop", "fndisi"},
    {"fsetpm287_nop", "fnsetpm"},
    {"fxsave64", "fxsave"},
    {"fxrstor64", "fxrstor"},
    {"xsave64", "xsave"},
    {"xrstor64", "xrstor"},
    {"pclmulqdq", "pclmullqlqdq"},
    {"pclmulqdq", "pclmulhqlqdq"},
    {"pclmulqdq", "pclmullqhqdq"},
    {"pclmulqdq", "pclmulhqhqdq"},
    {"vpclmulqdq", "vpclmullqlqdq"},
    {"vpclmulqdq", "vpclmulhqlqdq"},
    {"vpclmulqdq", "vpclmullqhqdq"},
    {"vpclmulqdq", "vpclmulhqhqdq"},
};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for most negative values, which a plain char above 7F can be, so
        // both characters go through unsigned char first.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool InMap0F(const Comparison& c, unsigned first, unsigned last) {
    return c.reference.opcode_map == ZYDIS_OPCODE_MAP_0F && c.reference.opcode >= first &&
           c.reference.opcode <= last;
}

// The attribute is tested first because the mod field means something only when the instruction
// has a ModRM byte. The negation is therefore true for a register form and also for an instruction
// with no ModRM.
bool HasMemoryModRM(const Comparison& c) {
    return (c.reference.attributes & ZYDIS_ATTRIB_HAS_MODRM) && c.reference.raw.modrm.mod != 3;
}

// Only -1 is a rejection. 0 means the read limit cut the instruction off, and the entries that use
// this test do not excuse that.
bool OursRejects(const Comparison& c) {
    return c.ours == -1;
}

bool InOneByteMap(const Comparison& c, unsigned first, unsigned last) {
    return c.reference.opcode_map == ZYDIS_OPCODE_MAP_DEFAULT && c.reference.opcode >= first &&
           c.reference.opcode <= last;
}

// The comparison carries the first operand difference alone, so a predicate can judge that one and
// knows nothing of later operands.
bool OperandDiffers(const Comparison& c, OperandAspect aspect) {
    return c.mismatch == Mismatch::kOperand && c.aspect == aspect;
}

// Compares Zydis's mnemonic, not ours, so an entry keeps working when our text uses an alias.
bool IsMnemonic(const Comparison& c, std::initializer_list<ZydisMnemonic> mnemonics) {
    for (const ZydisMnemonic mnemonic : mnemonics) {
        if (c.reference.mnemonic == mnemonic) return true;
    }
    return false;
}

// Immediate sizes are in bits. The mask brings a sign-extended value back to its byte: F0 held as
// FFFFFFFFFFFFFFF0 still equals 0xF0.
bool HasImmediate(const Comparison& c, std::uint64_t value) {
    return c.reference.raw.imm[0].size == 8 && (c.reference.raw.imm[0].value.u & 0xFF) == value;
}

constexpr Deviation kDeviations[] = {
    {"lock anywhere",
     "an F0 prefix on an instruction that does not take it (register destination, no lockable "
     "instruction) is counted in the length and not shown; Zydis rejects the whole instruction, "
     "so the harness compares ours with Zydis's reading of the same bytes with F0 replaced by "
     "an inert segment prefix",
     nullptr},
    {"lenient register form",
     "for most instructions that take only a memory operand ours accepts the register form and "
     "writes the register in place of the memory operand (lea eax, ecx); Zydis rejects it, so "
     "the harness compares an accepted register form with Zydis's reading of the memory form "
     "(same length, same mnemonic)",
     nullptr},
    {"newer than Zydis 4.0",
     "AVX-IFMA, AVX-VNNI-INT8, AVX-NE-CONVERT and AMX-FP16 in VEX came after Zydis 4.0, which "
     "rejects their bytes; GNU objdump 2.40 reads them as ours does (vex.txt holds them), so the "
     "harness counts an accepted one by its mnemonic instead of failing",
     nullptr},
    {"hint_nop",
     "0F 19 to 0F 1E, and the reserved prefetch hints 0F 18 /4 to /7, are written as hint_nop, "
     "the manual's reserved-nop rows, where Zydis says nop",
     [](const Comparison& c) {
         // ModRM reg 0 to 3 are the defined prefetch hints, so a different name there is still
         // reported; 4 to 7 join 0F 19 to 0F 1E.
         const bool reservedPrefetch = InMap0F(c, 0x18, 0x18) && c.reference.raw.modrm.reg >= 4;
         return c.mismatch == Mismatch::kMnemonic && (InMap0F(c, 0x19, 0x1E) || reservedPrefetch) &&
                EqualIgnoringCase(c.oursMnemonic, "hint_nop");
     }},
    {"0F 0D is nop",
     "0F 0D with any ModRM reg is the wide nop of the manual's map; Zydis names the AMD "
     "prefetch/prefetchw forms",
     [](const Comparison& c) {
         return c.mismatch == Mismatch::kMnemonic && InMap0F(c, 0x0D, 0x0D) &&
                EqualIgnoringCase(c.oursMnemonic, "nop");
     }},
    {"wide nop has one operand",
     "0F 1F and 0F 0D are written nop with their memory or register operand alone (\"nop dword "
     "ptr [eax+eax+00h]\"), the manual's NOP r/m form; Zydis also shows the ModRM reg register",
     [](const Comparison& c) {
         // Operands are looked at once the names match, so 0F 0D gets here when Zydis too says
         // nop; under a prefetch name it stops at the entry above.
         return OperandDiffers(c, OperandAspect::kCount) &&
                (InMap0F(c, 0x1F, 0x1F) || InMap0F(c, 0x0D, 0x0D));
     }},
    {"xchg with the accumulator: accumulator first",
     "90+r with a register other than the accumulator is written accumulator first (\"xchg rax, "
     "r8\" for 49 90); Zydis writes the opcode's register first",
     [](const Comparison& c) {
         return OperandDiffers(c, OperandAspect::kRegister) && InOneByteMap(c, 0x90, 0x97);
     }},
    {"lea keyword by operand size",
     "lea's memory operand carries the keyword of the operand size, like every memory operand "
     "whose size follows the operand size (\"lea eax, dword ptr [ebp-10h]\"); Zydis sizes the "
     "address by the address size",
     [](const Comparison& c) {
         return OperandDiffers(c, OperandAspect::kSizeKeyword) &&
                IsMnemonic(c, {ZYDIS_MNEMONIC_LEA});
     }},
    {"movsxd with 66 reads a word",
     "66 63 is the manual's MOVSXD r16, r/m16, so its memory operand is a word; Zydis reads a "
     "dword",
     [](const Comparison& c) {
         // An operand width of 16 is how the 66 prefix shows in Zydis's result; at 32 or 64 bits a
         // wrong keyword stays unexplained.
         return OperandDiffers(c, OperandAspect::kSizeKeyword) &&
                IsMnemonic(c, {ZYDIS_MNEMONIC_MOVSXD}) && c.reference.operand_width == 16;
     }},
    {"lar r64, r32",
     "REX.W 0F 02 is the manual's LAR r64, r32/m16: the register source stays 32-bit; Zydis "
     "widens it to 64 bits",
     [](const Comparison& c) {
         // operandIndex counts from 0, so 1 is the source. A wrong destination register is still
         // reported.
         return OperandDiffers(c, OperandAspect::kRegister) && c.operandIndex == 1 &&
                IsMnemonic(c, {ZYDIS_MNEMONIC_LAR}) && c.reference.operand_width == 64;
     }},
    {"descriptor tables are fword in 64-bit code",
     "sgdt, sidt, lgdt and lidt keep \"fword ptr\" in 64-bit code, where the operand is 10 bytes; "
     "the keyword names the instruction's pseudo-descriptor in both modes",
     [](const Comparison& c) {
         return c.is64 && OperandDiffers(c, OperandAspect::kSizeKeyword) &&
                IsMnemonic(c, {ZYDIS_MNEMONIC_SGDT, ZYDIS_MNEMONIC_SIDT, ZYDIS_MNEMONIC_LGDT,
                               ZYDIS_MNEMONIC_LIDT});
     }},
    {"packed BCD has no keyword",
     "fbld and fbstp take the one-blank keyword, as the other x87 operands of no fixed size do; "
     "Zydis sizes them as 80 bits",
     [](const Comparison& c) {
         return OperandDiffers(c, OperandAspect::kSizeKeyword) &&
                IsMnemonic(c, {ZYDIS_MNEMONIC_FBLD, ZYDIS_MNEMONIC_FBSTP});
     }},
    {"cache line flushes are byte ptr",
     "clflush, clflushopt and clwb take the manual's m8 and are written \"byte ptr\"; Zydis gives "
     "the operand no size",
     [](const Comparison& c) {
         return OperandDiffers(c, OperandAspect::kSizeKeyword) &&
                IsMnemonic(
                    c, {ZYDIS_MNEMONIC_CLFLUSH, ZYDIS_MNEMONIC_CLFLUSHOPT, ZYDIS_MNEMONIC_CLWB});
     }},
    {"fstsw without ax", "DF E0 is written \"fstsw \" without its implicit ax; Zydis shows ax",
     [](const Comparison& c) {
         // E0 is 11 100 000 in binary, so its mod is 3. The test takes in the other DF register
         // forms as well and has to stand before the next entry, which covers D8 to DF and would
         // otherwise take these counts.
         return OperandDiffers(c, OperandAspect::kCount) && InOneByteMap(c, 0xDF, 0xDF) &&
                c.reference.raw.modrm.mod == 3;
     }},
    {"x87 register forms as the table",
     "the x87 register forms show the operands of our x87 table (\"fld st(0), st(i)\", \"fxch "
     "st(0), st(i)\", \"fcom st(0), st(i)\", \"fucom st(i), st(0)\", \"fucomp st(i)\"); Zydis "
     "hides or shows st0 otherwise",
     [](const Comparison& c) {
         return OperandDiffers(c, OperandAspect::kCount) && InOneByteMap(c, 0xD8, 0xDF) &&
                c.reference.raw.modrm.mod == 3;
     }},
    {"aam and aad with 0A",
     "D4 0A and D5 0A are written \"aam \" and \"aad \" without their default base",
     [](const Comparison& c) {
         // Another base, such as D4 10, has to be shown, and its absence is still reported.
         return OperandDiffers(c, OperandAspect::kCount) && InOneByteMap(c, 0xD4, 0xD5) &&
                HasImmediate(c, 0x0A);
     }},
    {"carry-less multiply aliases",
     "66 0F 3A 44 (and its VEX and EVEX forms) with the immediates 00, 01, 10 and 11 says the "
     "immediate in its name (pclmullqlqdq, vpclmullqlqdq ...) and does not show it",
     [](const Comparison& c) {
         // Bit 0 of the immediate picks the quadword of the first source and bit 4 that of the
         // second, which gives these four values. Any other immediate has no name of its own, so
         // leaving it out is a mismatch.
         return OperandDiffers(c, OperandAspect::kCount) &&
                IsMnemonic(c, {ZYDIS_MNEMONIC_PCLMULQDQ, ZYDIS_MNEMONIC_VPCLMULQDQ}) &&
                (HasImmediate(c, 0x00) || HasImmediate(c, 0x01) || HasImmediate(c, 0x10) ||
                 HasImmediate(c, 0x11));
     }},
    {"rAX operands are implicit",
     "vmrun, vmload, vmsave, skinit, invlpga and clzero take rAX (and ECX) implicitly and show "
     "no operand; Zydis shows them",
     [](const Comparison& c) {
         return OperandDiffers(c, OperandAspect::kCount) &&
                IsMnemonic(c,
                           {ZYDIS_MNEMONIC_VMRUN, ZYDIS_MNEMONIC_VMLOAD, ZYDIS_MNEMONIC_VMSAVE,
                            ZYDIS_MNEMONIC_SKINIT, ZYDIS_MNEMONIC_INVLPGA, ZYDIS_MNEMONIC_CLZERO});
     }},
    {"no base for SIB base 5 with mod 0 under 67",
     "SIB base 101 with mod 00 means a 32-bit displacement and no base, also with REX.B and a "
     "32-bit address in 64-bit code (\"[ADBC2B7Ah+r13d]\"); Zydis then takes r13d as the base",
     [](const Comparison& c) {
         // An rm of 4 announces a SIB byte, and its base is the raw three-bit field without REX.B,
         // so 5 stands for ebp and r13d alike. SIB 2D, for one, splits into scale 0, index 5 and
         // base 5.
         const auto& raw = c.reference.raw;
         return c.is64 && OperandDiffers(c, OperandAspect::kAddress) &&
                c.reference.address_width == 32 && raw.modrm.mod == 0 && raw.modrm.rm == 4 &&
                raw.sib.base == 5 && raw.disp.size == 32;
     }},
    {"no memory form of mov cr/dr",
     "0F 20 to 0F 23 with a memory ModRM are undecodable for us; Zydis ignores mod and decodes "
     "a register move",
     [](const Comparison& c) {
         return InMap0F(c, 0x20, 0x23) && HasMemoryModRM(c) && OursRejects(c);
     }},
    {"no register form of 0F 18",
     "0F 18 with a register ModRM is undecodable for us; Zydis decodes a reserved nop",
     [](const Comparison& c) {
         return InMap0F(c, 0x18, 0x18) && !HasMemoryModRM(c) && OursRejects(c);
     }},
    {"0F FF is no instruction", "0F FF is undecodable for us; Zydis decodes ud0 with a ModRM byte",
     [](const Comparison& c) { return InMap0F(c, 0xFF, 0xFF) && OursRejects(c); }},
    {"wbnoinvd",
     "F3 0F 09 is the manual's WBNOINVD in the extended set; Zydis 4.0 has no such instruction "
     "and reads wbinvd",
     [](const Comparison& c) {
         return c.mismatch == Mismatch::kMnemonic && InMap0F(c, 0x09, 0x09) &&
                EqualIgnoringCase(c.oursMnemonic, "wbnoinvd");
     }},
    {"no rounding for an exact conversion",
     "vcvtdq2pd, vcvtudq2pd and, from a 32-bit source, vcvtsi2sd and vcvtusi2sd have nothing to "
     "round: with EVEX.b on their register form ours rejects them (objdump marks the rounding "
     "{rn-bad}); Zydis ignores the bit",
     [](const Comparison& c) {
         // On a memory operand EVEX.b does not mean rounding, so a memory form that ours rejects
         // is still reported.
         return c.mismatch == Mismatch::kValidity && OursRejects(c) && !HasMemoryModRM(c) &&
                c.reference.encoding == ZYDIS_INSTRUCTION_ENCODING_EVEX && c.reference.raw.evex.b &&
                IsMnemonic(c, {ZYDIS_MNEMONIC_VCVTDQ2PD, ZYDIS_MNEMONIC_VCVTUDQ2PD,
                               ZYDIS_MNEMONIC_VCVTSI2SD, ZYDIS_MNEMONIC_VCVTUSI2SD});
     }},
    {"pushfq and popfq with 66 in 64-bit code",
     "in 64-bit code 9C and 9D are always pushfq and popfq; Zydis honours 66 (pushf, popf)",
     [](const Comparison& c) {
         return c.is64 && c.mismatch == Mismatch::kMnemonic &&
                c.reference.opcode_map == ZYDIS_OPCODE_MAP_DEFAULT &&
                (c.reference.opcode == 0x9C || c.reference.opcode == 0x9D) &&
                (EqualIgnoringCase(c.oursMnemonic, "pushfq") ||
                 EqualIgnoringCase(c.oursMnemonic, "popfq"));
     }},
};

// Compared exactly, so a name has to be spelled just as our decoder writes it, case included. The
// harness asks about a name only after finding a VEX prefix, so an EVEX form of the same name gets
// no pass.
constexpr std::string_view kNewerMnemonics[] = {
    "vpmadd52luq",    "vpmadd52huq",  "vpdpbssd",       "vpdpbssds",      "vpdpbsud",
    "vpdpbsuds",      "vpdpbuud",     "vpdpbuuds",      "vbcstnebf162ps", "vbcstnesh2ps",
    "vcvtneebf162ps", "vcvtneeph2ps", "vcvtneobf162ps", "vcvtneoph2ps",   "vcvtneps2bf16",
    "tdpfp16ps",      "vsha512msg1",  "vsha512msg2",    "vsha512rnds2",   "vsm3msg1",
    "vsm3msg2",       "vsm3rnds2",    "vsm4key4",       "vsm4rnds4",      "vpdpwsud",
    "vpdpwsuds",      "vpdpwusd",     "vpdpwusds",      "vpdpwuud",       "vpdpwuuds"};

}  // namespace

bool NewerThanReference(std::string_view mnemonic) {
    for (const std::string_view name : kNewerMnemonics)
        if (name == mnemonic) return true;
    return false;
}

// The span views a static table, so it stays valid for the whole run. The harness counts uses by
// position in it.
std::span<const Deviation> Deviations() {
    return kDeviations;
}

// Direction matters: reference "jz" against ours "je" or "JE" matches through the alias, while
// reference "je" against ours "jz" does not.
bool MnemonicsMatch(std::string_view reference, std::string_view ours) {
    if (EqualIgnoringCase(reference, ours)) return true;
    for (const Alias& alias : kAliases) {
        if (alias.reference == reference && EqualIgnoringCase(alias.ours, ours)) return true;
    }
    return false;
}

}  // namespace ferlo::diff
