/*
 * Sorts an instruction that Zydis decoded into a family, from its encoding, ISA set and category,
 * and tells whether a given instruction set claims that family. Two hand-written row tables, one
 * for legacy encodings and one for VEX and EVEX, are expanded on the first call of FamilyOf into
 * arrays indexed by set and category, so that later calls only do a lookup. A pair that no row
 * matches lands in the out-of-scope family, which neither claimed list holds. FamilyOf gives a
 * family without regard to whether it is claimed; IsClaimed answers that separately, and both must
 * be given the same instruction set for the answers to fit together.
 */
#include "tests/decoder/diff/isa_families.h"

#include <algorithm>
#include <array>
#include <span>

namespace ferlo::diff {
namespace {

// Borrows Zydis's "invalid" category as the wildcard of the row tables. A row therefore cannot ask
// for that category alone: writing it always means the whole ISA set.
constexpr auto kAnyCategory = ZYDIS_CATEGORY_INVALID;

// One rule of the tables below: instructions of this ISA set, and of this category unless it is
// the wildcard, belong to this family. Two rows can compete only when they name the same ISA set,
// so the order of rows matters within a set and not between sets.
struct FamilyRow {
    // Compared for equality and has no wildcard, so each ISA set needs at least one row of its
    // own. A set without one stays out of scope in that table.
    ZydisISASet isaSet;
    ZydisInstructionCategory category;  // kAnyCategory: every category of the set
    Family family;
};

// First matching row wins, so a set's category rows stand before its catch-all row.
constexpr FamilyRow kFamilyRows[] = {
    // General purpose
    {ZYDIS_ISA_SET_I86, ZYDIS_CATEGORY_SYSTEM, Family::kSystem},  // hlt
    {ZYDIS_ISA_SET_I86, kAnyCategory, Family::kGeneralPurpose},
    {ZYDIS_ISA_SET_I186, kAnyCategory, Family::kGeneralPurpose},
    {ZYDIS_ISA_SET_I386, kAnyCategory, Family::kGeneralPurpose},
    {ZYDIS_ISA_SET_I486REAL, ZYDIS_CATEGORY_SYSTEM, Family::kSystem},     // invd, wbinvd, invlpg
    {ZYDIS_ISA_SET_I486REAL, kAnyCategory, Family::kGeneralPurpose},      // bswap, xadd, cpuid
    {ZYDIS_ISA_SET_PENTIUMREAL, ZYDIS_CATEGORY_SYSTEM, Family::kSystem},  // rdtsc, rdmsr
    {ZYDIS_ISA_SET_PENTIUMREAL, kAnyCategory, Family::kGeneralPurpose},   // cmpxchg8b
    {ZYDIS_ISA_SET_PPRO, ZYDIS_CATEGORY_X87_ALU, Family::kX87},           // fcomi, fucomi
    {ZYDIS_ISA_SET_PPRO, ZYDIS_CATEGORY_SYSCALL, Family::kSystem},        // sysenter
    {ZYDIS_ISA_SET_PPRO, ZYDIS_CATEGORY_SYSRET, Family::kSystem},         // sysexit
    {ZYDIS_ISA_SET_PPRO, kAnyCategory, Family::kGeneralPurpose},          // ud2, nop forms
    {ZYDIS_ISA_SET_CMOV, kAnyCategory, Family::kGeneralPurpose},
    {ZYDIS_ISA_SET_CMPXCHG16B, kAnyCategory, Family::kGeneralPurpose},
    {ZYDIS_ISA_SET_LAHF, kAnyCategory, Family::kGeneralPurpose},
    {ZYDIS_ISA_SET_LONGMODE, ZYDIS_CATEGORY_SYSCALL, Family::kSystem},  // syscall
    {ZYDIS_ISA_SET_LONGMODE, ZYDIS_CATEGORY_SYSRET, Family::kSystem},   // sysret
    {ZYDIS_ISA_SET_LONGMODE, ZYDIS_CATEGORY_SYSTEM, Family::kSystem},   // swapgs
    {ZYDIS_ISA_SET_LONGMODE, kAnyCategory, Family::kGeneralPurpose},    // movsxd, cdqe, ...
    {ZYDIS_ISA_SET_PAUSE, kAnyCategory, Family::kGeneralPurpose},
    {ZYDIS_ISA_SET_FAT_NOP, kAnyCategory, Family::kGeneralPurpose},
    {ZYDIS_ISA_SET_PREFETCH_NOP, kAnyCategory, Family::kGeneralPurpose},  // 0F 0D
    // x87
    {ZYDIS_ISA_SET_X87, kAnyCategory, Family::kX87},
    {ZYDIS_ISA_SET_FCMOV, kAnyCategory, Family::kX87},
    {ZYDIS_ISA_SET_SSE3X87, kAnyCategory, Family::kX87},         // fisttp
    {ZYDIS_ISA_SET_SSE3, ZYDIS_CATEGORY_X87_ALU, Family::kX87},  // fisttp
    // System
    {ZYDIS_ISA_SET_I286PROTECTED, kAnyCategory, Family::kSystem},
    {ZYDIS_ISA_SET_I286REAL, kAnyCategory, Family::kSystem},
    {ZYDIS_ISA_SET_I486, kAnyCategory, Family::kSystem},  // rsm
    {ZYDIS_ISA_SET_RDTSCP, kAnyCategory, Family::kSystem},
    {ZYDIS_ISA_SET_RDPMC, kAnyCategory, Family::kSystem},
    {ZYDIS_ISA_SET_MONITOR, kAnyCategory, Family::kSystem},
    {ZYDIS_ISA_SET_FXSAVE, kAnyCategory, Family::kSystem},
    {ZYDIS_ISA_SET_FXSAVE64, kAnyCategory, Family::kSystem},
    {ZYDIS_ISA_SET_XSAVE, kAnyCategory, Family::kSystem},     // xsave, xrstor, xgetbv, xsetbv
    {ZYDIS_ISA_SET_SSEMXCSR, kAnyCategory, Family::kSystem},  // ldmxcsr, stmxcsr
    {ZYDIS_ISA_SET_CLFSH, kAnyCategory, Family::kSystem},
    {ZYDIS_ISA_SET_SSE_PREFETCH, kAnyCategory, Family::kSystem},  // prefetchNTA ... T2
    {ZYDIS_ISA_SET_SSE, ZYDIS_CATEGORY_MISC, Family::kSystem},    // sfence
    {ZYDIS_ISA_SET_SSE2, ZYDIS_CATEGORY_MISC, Family::kSystem},   // lfence, mfence
    // MMX and SSE
    {ZYDIS_ISA_SET_PENTIUMMMX, kAnyCategory, Family::kMmx},
    {ZYDIS_ISA_SET_SSE, kAnyCategory, Family::kSse},
    {ZYDIS_ISA_SET_SSE2, kAnyCategory, Family::kSse2},
    {ZYDIS_ISA_SET_SSE2MMX, kAnyCategory, Family::kSse2},
    {ZYDIS_ISA_SET_SSE3, kAnyCategory, Family::kSse3},
    {ZYDIS_ISA_SET_SSSE3, kAnyCategory, Family::kSsse3},
    {ZYDIS_ISA_SET_SSSE3MMX, kAnyCategory, Family::kSsse3},
    {ZYDIS_ISA_SET_SSE4, kAnyCategory, Family::kSse41},
    {ZYDIS_ISA_SET_SSE42, kAnyCategory, Family::kSse42},
    {ZYDIS_ISA_SET_POPCNT, kAnyCategory, Family::kSse42},
    {ZYDIS_ISA_SET_AES, kAnyCategory, Family::kAes},
    {ZYDIS_ISA_SET_PCLMULQDQ, kAnyCategory, Family::kPclmulqdq},
    {ZYDIS_ISA_SET_VTX, kAnyCategory, Family::kVmx},
    {ZYDIS_ISA_SET_SVM, kAnyCategory, Family::kSvm},
    {ZYDIS_ISA_SET_MOVBE, kAnyCategory, Family::kMovbe},
    // Later extensions (only their legacy encodings reach this table)
    {ZYDIS_ISA_SET_BMI1, kAnyCategory, Family::kBitCount},  // tzcnt
    {ZYDIS_ISA_SET_LZCNT, kAnyCategory, Family::kBitCount},
    {ZYDIS_ISA_SET_ADOX_ADCX, kAnyCategory, Family::kAdx},
    {ZYDIS_ISA_SET_SHA, kAnyCategory, Family::kSha},
    {ZYDIS_ISA_SET_RDRAND, kAnyCategory, Family::kRandom},
    {ZYDIS_ISA_SET_RDSEED, kAnyCategory, Family::kRandom},
    {ZYDIS_ISA_SET_CET, kAnyCategory, Family::kCet},
    {ZYDIS_ISA_SET_RDPID, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_CLFLUSHOPT, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_CLWB, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_CLDEMOTE, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_PREFETCHWT1, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_PT, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_SERIALIZE, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_XSAVEOPT, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_XSAVEC, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_XSAVES, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_RDWRFSGS, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_WAITPKG, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_MOVDIR, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_INVPCID, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_PCONFIG, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_SGX, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_SGX_ENCLV, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_RTM, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_SMAP, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_PKU, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_VMFUNC, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_MONITORX, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_CLZERO, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_RDPRU, kAnyCategory, Family::kLaterSystem},
    {ZYDIS_ISA_SET_SMX, kAnyCategory, Family::kLaterSystem},
};

// VEX and EVEX encodings, by ISA set.
constexpr FamilyRow kVectorRows[] = {
    {ZYDIS_ISA_SET_AVX, kAnyCategory, Family::kAvx},
    {ZYDIS_ISA_SET_AVX2, kAnyCategory, Family::kAvx},
    {ZYDIS_ISA_SET_AVX2GATHER, kAnyCategory, Family::kAvx},
    {ZYDIS_ISA_SET_AVXAES, kAnyCategory, Family::kAvx},
    {ZYDIS_ISA_SET_FMA, kAnyCategory, Family::kAvx},
    {ZYDIS_ISA_SET_F16C, kAnyCategory, Family::kAvx},
    {ZYDIS_ISA_SET_BMI1, kAnyCategory, Family::kBmi},
    {ZYDIS_ISA_SET_BMI2, kAnyCategory, Family::kBmi},
    {ZYDIS_ISA_SET_AVX_VNNI, kAnyCategory, Family::kAvxLater},
    {ZYDIS_ISA_SET_AVX_GFNI, kAnyCategory, Family::kAvxLater},
    {ZYDIS_ISA_SET_VAES, kAnyCategory, Family::kAvxLater},
    {ZYDIS_ISA_SET_VPCLMULQDQ, kAnyCategory, Family::kAvxLater},
    {ZYDIS_ISA_SET_AVX512F_KOP, kAnyCategory, Family::kOpmask},
    {ZYDIS_ISA_SET_AVX512BW_KOP, kAnyCategory, Family::kOpmask},
    {ZYDIS_ISA_SET_AVX512DQ_KOP, kAnyCategory, Family::kOpmask},
    {ZYDIS_ISA_SET_AMX_TILE, kAnyCategory, Family::kAmx},
    {ZYDIS_ISA_SET_AMX_INT8, kAnyCategory, Family::kAmx},
    {ZYDIS_ISA_SET_AMX_BF16, kAnyCategory, Family::kAmx},
    {ZYDIS_ISA_SET_AVX512F_128, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512BW_128, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512CD_128, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512DQ_128, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512F_128N, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512BW_128N, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512DQ_128N, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512F_256, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512BW_256, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512CD_256, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512DQ_256, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512F_512, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512BW_512, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512CD_512, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512DQ_512, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512F_SCALAR, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512DQ_SCALAR, kAnyCategory, Family::kAvx512},
    {ZYDIS_ISA_SET_AVX512_BF16_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_BF16_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_BF16_512, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_BITALG_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_BITALG_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_BITALG_512, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_FP16_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_FP16_128N, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_FP16_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_FP16_512, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_FP16_SCALAR, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_GFNI_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_GFNI_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_GFNI_512, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_IFMA_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_IFMA_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_IFMA_512, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VAES_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VAES_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VAES_512, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VBMI2_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VBMI2_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VBMI2_512, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VBMI_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VBMI_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VBMI_512, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VNNI_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VNNI_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VNNI_512, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VP2INTERSECT_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VP2INTERSECT_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VP2INTERSECT_512, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VPCLMULQDQ_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VPCLMULQDQ_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VPCLMULQDQ_512, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VPOPCNTDQ_128, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VPOPCNTDQ_256, kAnyCategory, Family::kAvx512Later},
    {ZYDIS_ISA_SET_AVX512_VPOPCNTDQ_512, kAnyCategory, Family::kAvx512Later},
};

// Indexed by the numeric value of Family, so the order here must follow the order of the
// enumerators. Swapping two entries still compiles and merely labels the figures wrongly. Too many
// entries fail to compile, but too few leave empty names at the end, so a new family needs its
// name put in at the matching place.
constexpr std::string_view kFamilyNames[kFamilyCount] = {
    "general-purpose",
    "x87",
    "system",
    "mmx",
    "sse",
    "sse2",
    "sse3",
    "ssse3",
    "sse4.1",
    "sse4.2",
    "aes",
    "pclmulqdq",
    "vmx",
    "svm",
    "movbe",
    "tzcnt/lzcnt",
    "adx",
    "sha",
    "rdrand/rdseed",
    "cet",
    "later system",
    "avx/avx2/fma/f16c",
    "bmi (vex)",
    "avx later (vex)",
    "opmask",
    "amx",
    "avx-512",
    "avx-512 later",
    "vex/evex/xop/3dnow",
    "out of scope",
};

// What the base instruction set covers.
constexpr Family kBaseFamilies[] = {
    Family::kGeneralPurpose,
    Family::kX87,
    Family::kSystem,
    Family::kMmx,
    Family::kSse,
    Family::kSse2,
    Family::kSse3,
    Family::kSsse3,
    Family::kSse41,
    Family::kSse42,
    Family::kAes,
    Family::kPclmulqdq,
    Family::kVmx,
    Family::kSvm,
    Family::kMovbe,
    Family::kVexEvexXop3dnow,
};
// What the extended set adds.
constexpr Family kExtendedFamilies[] = {
    Family::kBitCount,    Family::kAdx,    Family::kSha,         Family::kRandom,   Family::kCet,
    Family::kLaterSystem, Family::kAvx,    Family::kBmi,         Family::kAvxLater, Family::kOpmask,
    Family::kAmx,         Family::kAvx512, Family::kAvx512Later,
};

using FamilyMap =
    std::array<std::array<Family, ZYDIS_CATEGORY_MAX_VALUE + 1>, ZYDIS_ISA_SET_MAX_VALUE + 1>;

// Expands a row table into a full array by trying the rows, in order, for each pair of ISA set and
// category. This is a slow triple loop, acceptable because FamilyOf runs it once per table and
// keeps the result.
FamilyMap BuildFamilyMap(std::span<const FamilyRow> rows) {
    FamilyMap map;
    // The array starts with indeterminate values, so this fill is what gives a pair without a
    // matching row a defined family. It also makes out of scope the default: an ISA set that
    // nobody has listed is not claimed by accident.
    for (auto& row : map) row.fill(Family::kOutOfScope);
    // The bound is inclusive because the maximum is itself a valid enumerator; the array type adds
    // one to both dimensions for the same reason.
    for (std::size_t set = 0; set <= ZYDIS_ISA_SET_MAX_VALUE; ++set) {
        for (std::size_t category = 0; category <= ZYDIS_CATEGORY_MAX_VALUE; ++category) {
            // For example, the SSE set with the MISC category meets the sfence row first and
            // becomes kSystem, while the SSE set with another category passes over that row and
            // reaches the catch-all, which gives kSse.
            for (const FamilyRow& row : rows) {
                // The wildcard is tested before the category is compared, so a catch-all row also
                // covers the category whose value the wildcard borrows.
                if (static_cast<std::size_t>(row.isaSet) == set &&
                    (row.category == kAnyCategory ||
                     static_cast<std::size_t>(row.category) == category)) {
                    map[set][category] = row.family;
                    // Leaves only the loop over the rows. Without it the set's later catch-all row
                    // would overwrite the more specific family, and sfence would end up in kSse.
                    break;
                }
            }
        }
    }
    return map;
}

}  // namespace

// The family must be a real enumerator below kFamilyCount, since the index is not checked. The
// view refers to a string literal, so it stays valid for the whole run.
std::string_view FamilyName(Family family) {
    return kFamilyNames[static_cast<std::size_t>(family)];
}

// The base set decodes no VEX or EVEX instruction; the extended set decodes them (what it has
// no family for, such as AMD's FMA4 and the Knights processors' instructions, is out of scope)
// and neither XOP nor 3DNow!.
Family FamilyOf(const ZydisDecodedInstruction& instruction, InstructionSet set) {
    // Built on the first call and kept, with the initialization guarded by the language if several
    // threads arrive together. The two maps must stay apart because an ISA set can occur in both
    // encodings: BMI1 is kBitCount here, for tzcnt, but kBmi in the vector map.
    static const FamilyMap legacy = BuildFamilyMap(kFamilyRows);
    static const FamilyMap vector = BuildFamilyMap(kVectorRows);
    const ZydisInstructionEncoding encoding = instruction.encoding;
    // Legacy encodings get the same family whichever instruction set is tested. A SHA instruction
    // is kSha even for the base set, and it is IsClaimed that then says the base set does not
    // claim it. The arrays cover each enumerator up to the maximum, so the indexes need no range
    // check.
    if (encoding == ZYDIS_INSTRUCTION_ENCODING_LEGACY)
        return legacy[instruction.meta.isa_set][instruction.meta.category];
    // Other encodings that are not legacy, XOP and 3DNow! among them, make this false and go to
    // the shared family below for both instruction sets.
    const bool vex =
        encoding == ZYDIS_INSTRUCTION_ENCODING_VEX || encoding == ZYDIS_INSTRUCTION_ENCODING_EVEX;
    // Must come before the vector lookup. The vector table has no rows for XOP or 3DNow!, so they
    // would turn out of scope, which is unclaimed, whereas the shared family is claimed. For the
    // base set the same goes for VEX and EVEX: vaddps in its VEX form is kVexEvexXop3dnow under
    // the base set and kAvx under the extended one.
    if (!vex || set == InstructionSet::Base) return Family::kVexEvexXop3dnow;
    // Reached only by VEX and EVEX under the extended set. ISA sets without a row come out as
    // kOutOfScope here.
    return vector[instruction.meta.isa_set][instruction.meta.category];
}

// Decides whether mismatches in a family count against the decoder. Out of scope is in neither
// list, so it gives false for both instruction sets. A new family is likewise unclaimed until it
// is added to one of the lists.
bool IsClaimed(Family family, InstructionSet set) {
    // Taking a span lets one search serve both lists, which are arrays of different lengths.
    const auto in = [family](std::span<const Family> families) {
        return std::find(families.begin(), families.end(), family) != families.end();
    };
    // The base list is checked whatever the set, so the extended set claims everything the base
    // set does and its own list besides. kSse2 is claimed by both, while kAdx is claimed by the
    // extended set alone. kVexEvexXop3dnow stands in the base list and so remains claimed under
    // the extended set, where it still receives XOP and 3DNow!.
    return in(kBaseFamilies) || (set == InstructionSet::Extended && in(kExtendedFamilies));
}

}  // namespace ferlo::diff
