/*
 * Decides which differences between our decoder and Zydis are expected. Names go through
 * MnemonicsMatch, which accepts equal spelling or a listed alias. Other known differences stand in
 * a table whose entries carry a name, an explanation and, for some, a predicate over one
 * Comparison. The predicates are built from the small helpers above the table and are kept narrow,
 * so that an unrelated mismatch on the same opcode is not excused.
 */
#include "tests/decoder_diff/deviations.h"

#include <cctype>

namespace ferlo::diff {
namespace {

// One direction only: Zydis's "jb" accepts our "jc", but Zydis's "jc" would not accept our "jb".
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
};

// Compares byte by byte after the length check, which also keeps b[i] in range.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Both ends of the range count, so first == last picks a single opcode.
bool InMap0F(const Comparison& c, unsigned first, unsigned last) {
    return c.reference.opcode_map == ZYDIS_OPCODE_MAP_0F && c.reference.opcode >= first &&
           c.reference.opcode <= last;
}

// False for an instruction without a ModRM byte as well as for mod 3, so its negation alone does
// not prove a register form.
bool HasMemoryModRM(const Comparison& c) {
    return (c.reference.attributes & ZYDIS_ATTRIB_HAS_MODRM) && c.reference.raw.modrm.mod != 3;
}

// The value -1 in `ours` stands for no decoded instruction.
bool OursRejects(const Comparison& c) {
    return c.ours == -1;
}

// The first two entries have a null predicate, as the harness handles them by comparing with
// altered bytes; whoever walks the table must test for null before calling.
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
    {"hint_nop",
     "0F 19 to 0F 1E, and the reserved prefetch hints 0F 18 /4 to /7, are written as hint_nop, "
     "the manual's reserved-nop rows, where Zydis says nop",
     [](const Comparison& c) {
         // Opcode 18 needs the reg test because /0 to /3 are real prefetches. ModRM 0x20 has reg 4
         // and counts, 0x18 has reg 3 and does not.
         const bool reservedPrefetch = InMap0F(c, 0x18, 0x18) && c.reference.raw.modrm.reg >= 4;
         // Asking for a mnemonic mismatch keeps a different kind of mismatch on these opcodes
         // visible.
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
    {"no memory form of mov cr/dr",
     "0F 20 to 0F 23 with a memory ModRM are undecodable for us; Zydis ignores mod and decodes "
     "a register move",
     [](const Comparison& c) {
         // Tests the raw mod bits, which are there even though Zydis decodes a register move:
         // ModRM 0x00 has mod 0 and counts as memory, 0xC0 does not.
         return InMap0F(c, 0x20, 0x23) && HasMemoryModRM(c) && OursRejects(c);
     }},
    {"no register form of 0F 18",
     "0F 18 with a register ModRM is undecodable for us; Zydis decodes a reserved nop",
     [](const Comparison& c) {
         return InMap0F(c, 0x18, 0x18) && !HasMemoryModRM(c) && OursRejects(c);
     }},
    {"0F FF is no instruction", "0F FF is undecodable for us; Zydis decodes ud0 with a ModRM byte",
     [](const Comparison& c) { return InMap0F(c, 0xFF, 0xFF) && OursRejects(c); }},
    {"pushfq and popfq with 66 in 64-bit code",
     "in 64-bit code 9C and 9D are always pushfq and popfq; Zydis honours 66 (pushf, popf)",
     [](const Comparison& c) {
         // Opcodes 9C and 9D mean something else in other maps, hence the check for the default
         // map.
         return c.is64 && c.mismatch == Mismatch::kMnemonic &&
                c.reference.opcode_map == ZYDIS_OPCODE_MAP_DEFAULT &&
                (c.reference.opcode == 0x9C || c.reference.opcode == 0x9D) &&
                (EqualIgnoringCase(c.oursMnemonic, "pushfq") ||
                 EqualIgnoringCase(c.oursMnemonic, "popfq"));
     }},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const Deviation> Deviations() {
    return kDeviations;
}

bool MnemonicsMatch(std::string_view reference, std::string_view ours) {
    if (EqualIgnoringCase(reference, ours)) return true;
    for (const Alias& alias : kAliases) {
        // A failed alias does not end the search, since a reference name may be listed several
        // times: "ret" pairs with both "retn" and "retf". The reference must match in exact case,
        // ours in either case.
        if (alias.reference == reference && EqualIgnoringCase(alias.ours, ours)) return true;
    }
    return false;
}

}  // namespace ferlo::diff
