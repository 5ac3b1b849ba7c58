// Name tables of the system instructions' operands.

#include "engine/decoder/a64/system_names.h"

#include <algorithm>
#include <iterator>

namespace ferlo::a64::detail {
namespace {

constexpr std::uint32_t RegisterKey(std::uint32_t op0, std::uint32_t op1, std::uint32_t crn,
                                    std::uint32_t crm, std::uint32_t op2) {
    return op0 << 14 | op1 << 11 | crn << 7 | crm << 3 | op2;
}

struct RegisterName {
    std::uint32_t key;
    const char* name;
    bool readOnly = false;  // written by its encoding as an msr destination
};

// Sorted by key (checked at first use).
constexpr RegisterName kRegisters[] = {
    {RegisterKey(2, 0, 0, 2, 2), "MDSCR_EL1"},
    {RegisterKey(3, 0, 0, 0, 0), "MIDR_EL1", true},
    {RegisterKey(3, 0, 0, 0, 5), "MPIDR_EL1", true},
    {RegisterKey(3, 0, 0, 0, 6), "REVIDR_EL1", true},
    {RegisterKey(3, 0, 0, 4, 0), "ID_AA64PFR0_EL1", true},
    {RegisterKey(3, 0, 0, 4, 1), "ID_AA64PFR1_EL1", true},
    {RegisterKey(3, 0, 0, 4, 4), "ID_AA64ZFR0_EL1", true},
    {RegisterKey(3, 0, 0, 5, 0), "ID_AA64DFR0_EL1", true},
    {RegisterKey(3, 0, 0, 5, 1), "ID_AA64DFR1_EL1", true},
    {RegisterKey(3, 0, 0, 6, 0), "ID_AA64ISAR0_EL1", true},
    {RegisterKey(3, 0, 0, 6, 1), "ID_AA64ISAR1_EL1", true},
    {RegisterKey(3, 0, 0, 7, 0), "ID_AA64MMFR0_EL1", true},
    {RegisterKey(3, 0, 0, 7, 1), "ID_AA64MMFR1_EL1", true},
    {RegisterKey(3, 0, 0, 7, 2), "ID_AA64MMFR2_EL1", true},
    {RegisterKey(3, 0, 1, 0, 0), "SCTLR_EL1"},
    {RegisterKey(3, 0, 1, 0, 2), "CPACR_EL1"},
    {RegisterKey(3, 0, 2, 0, 0), "TTBR0_EL1"},
    {RegisterKey(3, 0, 2, 0, 1), "TTBR1_EL1"},
    {RegisterKey(3, 0, 2, 0, 2), "TCR_EL1"},
    {RegisterKey(3, 0, 4, 0, 0), "SPSR_EL1"},
    {RegisterKey(3, 0, 4, 0, 1), "ELR_EL1"},
    {RegisterKey(3, 0, 4, 1, 0), "SP_EL0"},
    {RegisterKey(3, 0, 4, 2, 0), "SPSel"},
    {RegisterKey(3, 0, 4, 2, 2), "CurrentEL", true},
    {RegisterKey(3, 0, 4, 2, 3), "PAN"},
    {RegisterKey(3, 0, 4, 2, 4), "UAO"},
    {RegisterKey(3, 0, 5, 2, 0), "ESR_EL1"},
    {RegisterKey(3, 0, 6, 0, 0), "FAR_EL1"},
    {RegisterKey(3, 0, 10, 2, 0), "MAIR_EL1"},
    {RegisterKey(3, 0, 12, 0, 0), "VBAR_EL1"},
    {RegisterKey(3, 0, 13, 0, 1), "CONTEXTIDR_EL1"},
    {RegisterKey(3, 0, 13, 0, 4), "TPIDR_EL1"},
    {RegisterKey(3, 3, 0, 0, 1), "CTR_EL0", true},
    {RegisterKey(3, 3, 0, 0, 7), "DCZID_EL0", true},
    {RegisterKey(3, 3, 2, 4, 0), "RNDR", true},
    {RegisterKey(3, 3, 2, 4, 1), "RNDRRS", true},
    {RegisterKey(3, 3, 4, 2, 0), "NZCV"},
    {RegisterKey(3, 3, 4, 2, 1), "DAIF"},
    {RegisterKey(3, 3, 4, 2, 2), "SVCR"},
    {RegisterKey(3, 3, 4, 2, 5), "DIT"},
    {RegisterKey(3, 3, 4, 2, 6), "SSBS"},
    {RegisterKey(3, 3, 4, 2, 7), "TCO"},
    {RegisterKey(3, 3, 4, 4, 0), "FPCR"},
    {RegisterKey(3, 3, 4, 4, 1), "FPSR"},
    {RegisterKey(3, 3, 9, 13, 0), "PMCCNTR_EL0"},
    {RegisterKey(3, 3, 13, 0, 2), "TPIDR_EL0"},
    {RegisterKey(3, 3, 13, 0, 3), "TPIDRRO_EL0"},
    {RegisterKey(3, 3, 13, 0, 5), "TPIDR2_EL0"},
    {RegisterKey(3, 3, 14, 0, 0), "CNTFRQ_EL0"},
    {RegisterKey(3, 3, 14, 0, 1), "CNTPCT_EL0", true},
    {RegisterKey(3, 3, 14, 0, 2), "CNTVCT_EL0", true},
    {RegisterKey(3, 3, 14, 2, 0), "CNTP_TVAL_EL0"},
    {RegisterKey(3, 3, 14, 2, 1), "CNTP_CTL_EL0"},
    {RegisterKey(3, 3, 14, 2, 2), "CNTP_CVAL_EL0"},
    {RegisterKey(3, 3, 14, 3, 0), "CNTV_TVAL_EL0"},
    {RegisterKey(3, 3, 14, 3, 1), "CNTV_CTL_EL0"},
    {RegisterKey(3, 3, 14, 3, 2), "CNTV_CVAL_EL0"},
};

constexpr std::uint32_t SysKey(std::uint32_t op1, std::uint32_t crn, std::uint32_t crm,
                               std::uint32_t op2) {
    return op1 << 11 | crn << 7 | crm << 3 | op2;
}

struct SysName {
    std::uint32_t key;
    SysOperation operation;
};

// The address translation, data and instruction cache, TLB maintenance (also the nXS forms,
// CRn 9), prediction restriction and branch record buffer operations.
constexpr SysName kOperations[] = {
    {SysKey(0, 7, 1, 0), {"ic", "ialluis", SysRegister::Ignored}},
    {SysKey(0, 7, 5, 0), {"ic", "iallu", SysRegister::Ignored}},
    {SysKey(0, 7, 6, 1), {"dc", "ivac", SysRegister::Taken}},
    {SysKey(0, 7, 6, 2), {"dc", "isw", SysRegister::Taken}},
    {SysKey(0, 7, 6, 3), {"dc", "igvac", SysRegister::Taken}},
    {SysKey(0, 7, 6, 4), {"dc", "igsw", SysRegister::Taken}},
    {SysKey(0, 7, 6, 5), {"dc", "igdvac", SysRegister::Taken}},
    {SysKey(0, 7, 6, 6), {"dc", "igdsw", SysRegister::Taken}},
    {SysKey(0, 7, 8, 0), {"at", "s1e1r", SysRegister::Taken}},
    {SysKey(0, 7, 8, 1), {"at", "s1e1w", SysRegister::Taken}},
    {SysKey(0, 7, 8, 2), {"at", "s1e0r", SysRegister::Taken}},
    {SysKey(0, 7, 8, 3), {"at", "s1e0w", SysRegister::Taken}},
    {SysKey(0, 7, 9, 0), {"at", "s1e1rp", SysRegister::Taken}},
    {SysKey(0, 7, 9, 1), {"at", "s1e1wp", SysRegister::Taken}},
    {SysKey(0, 7, 10, 2), {"dc", "csw", SysRegister::Taken}},
    {SysKey(0, 7, 10, 4), {"dc", "cgsw", SysRegister::Taken}},
    {SysKey(0, 7, 10, 6), {"dc", "cgdsw", SysRegister::Taken}},
    {SysKey(0, 7, 14, 2), {"dc", "cisw", SysRegister::Taken}},
    {SysKey(0, 7, 14, 4), {"dc", "cigsw", SysRegister::Taken}},
    {SysKey(0, 7, 14, 6), {"dc", "cigdsw", SysRegister::Taken}},
    {SysKey(0, 8, 1, 0), {"tlbi", "vmalle1os", SysRegister::Ignored}},
    {SysKey(0, 8, 1, 1), {"tlbi", "vae1os", SysRegister::Taken}},
    {SysKey(0, 8, 1, 2), {"tlbi", "aside1os", SysRegister::Taken}},
    {SysKey(0, 8, 1, 3), {"tlbi", "vaae1os", SysRegister::Taken}},
    {SysKey(0, 8, 1, 5), {"tlbi", "vale1os", SysRegister::Taken}},
    {SysKey(0, 8, 1, 7), {"tlbi", "vaale1os", SysRegister::Taken}},
    {SysKey(0, 8, 2, 1), {"tlbi", "rvae1is", SysRegister::Taken}},
    {SysKey(0, 8, 2, 3), {"tlbi", "rvaae1is", SysRegister::Taken}},
    {SysKey(0, 8, 2, 5), {"tlbi", "rvale1is", SysRegister::Taken}},
    {SysKey(0, 8, 2, 7), {"tlbi", "rvaale1is", SysRegister::Taken}},
    {SysKey(0, 8, 3, 0), {"tlbi", "vmalle1is", SysRegister::Ignored}},
    {SysKey(0, 8, 3, 1), {"tlbi", "vae1is", SysRegister::Taken}},
    {SysKey(0, 8, 3, 2), {"tlbi", "aside1is", SysRegister::Taken}},
    {SysKey(0, 8, 3, 3), {"tlbi", "vaae1is", SysRegister::Taken}},
    {SysKey(0, 8, 3, 5), {"tlbi", "vale1is", SysRegister::Taken}},
    {SysKey(0, 8, 3, 7), {"tlbi", "vaale1is", SysRegister::Taken}},
    {SysKey(0, 8, 5, 1), {"tlbi", "rvae1os", SysRegister::Taken}},
    {SysKey(0, 8, 5, 3), {"tlbi", "rvaae1os", SysRegister::Taken}},
    {SysKey(0, 8, 5, 5), {"tlbi", "rvale1os", SysRegister::Taken}},
    {SysKey(0, 8, 5, 7), {"tlbi", "rvaale1os", SysRegister::Taken}},
    {SysKey(0, 8, 6, 1), {"tlbi", "rvae1", SysRegister::Taken}},
    {SysKey(0, 8, 6, 3), {"tlbi", "rvaae1", SysRegister::Taken}},
    {SysKey(0, 8, 6, 5), {"tlbi", "rvale1", SysRegister::Taken}},
    {SysKey(0, 8, 6, 7), {"tlbi", "rvaale1", SysRegister::Taken}},
    {SysKey(0, 8, 7, 0), {"tlbi", "vmalle1", SysRegister::Ignored}},
    {SysKey(0, 8, 7, 1), {"tlbi", "vae1", SysRegister::Taken}},
    {SysKey(0, 8, 7, 2), {"tlbi", "aside1", SysRegister::Taken}},
    {SysKey(0, 8, 7, 3), {"tlbi", "vaae1", SysRegister::Taken}},
    {SysKey(0, 8, 7, 5), {"tlbi", "vale1", SysRegister::Taken}},
    {SysKey(0, 8, 7, 7), {"tlbi", "vaale1", SysRegister::Taken}},
    {SysKey(0, 9, 1, 0), {"tlbi", "vmalle1osnxs", SysRegister::Ignored}},
    {SysKey(0, 9, 1, 1), {"tlbi", "vae1osnxs", SysRegister::Taken}},
    {SysKey(0, 9, 1, 2), {"tlbi", "aside1osnxs", SysRegister::Taken}},
    {SysKey(0, 9, 1, 3), {"tlbi", "vaae1osnxs", SysRegister::Taken}},
    {SysKey(0, 9, 1, 5), {"tlbi", "vale1osnxs", SysRegister::Taken}},
    {SysKey(0, 9, 1, 7), {"tlbi", "vaale1osnxs", SysRegister::Taken}},
    {SysKey(0, 9, 2, 1), {"tlbi", "rvae1isnxs", SysRegister::Taken}},
    {SysKey(0, 9, 2, 3), {"tlbi", "rvaae1isnxs", SysRegister::Taken}},
    {SysKey(0, 9, 2, 5), {"tlbi", "rvale1isnxs", SysRegister::Taken}},
    {SysKey(0, 9, 2, 7), {"tlbi", "rvaale1isnxs", SysRegister::Taken}},
    {SysKey(0, 9, 3, 0), {"tlbi", "vmalle1isnxs", SysRegister::Ignored}},
    {SysKey(0, 9, 3, 1), {"tlbi", "vae1isnxs", SysRegister::Taken}},
    {SysKey(0, 9, 3, 2), {"tlbi", "aside1isnxs", SysRegister::Taken}},
    {SysKey(0, 9, 3, 3), {"tlbi", "vaae1isnxs", SysRegister::Taken}},
    {SysKey(0, 9, 3, 5), {"tlbi", "vale1isnxs", SysRegister::Taken}},
    {SysKey(0, 9, 3, 7), {"tlbi", "vaale1isnxs", SysRegister::Taken}},
    {SysKey(0, 9, 5, 1), {"tlbi", "rvae1osnxs", SysRegister::Taken}},
    {SysKey(0, 9, 5, 3), {"tlbi", "rvaae1osnxs", SysRegister::Taken}},
    {SysKey(0, 9, 5, 5), {"tlbi", "rvale1osnxs", SysRegister::Taken}},
    {SysKey(0, 9, 5, 7), {"tlbi", "rvaale1osnxs", SysRegister::Taken}},
    {SysKey(0, 9, 6, 1), {"tlbi", "rvae1nxs", SysRegister::Taken}},
    {SysKey(0, 9, 6, 3), {"tlbi", "rvaae1nxs", SysRegister::Taken}},
    {SysKey(0, 9, 6, 5), {"tlbi", "rvale1nxs", SysRegister::Taken}},
    {SysKey(0, 9, 6, 7), {"tlbi", "rvaale1nxs", SysRegister::Taken}},
    {SysKey(0, 9, 7, 0), {"tlbi", "vmalle1nxs", SysRegister::Ignored}},
    {SysKey(0, 9, 7, 1), {"tlbi", "vae1nxs", SysRegister::Taken}},
    {SysKey(0, 9, 7, 2), {"tlbi", "aside1nxs", SysRegister::Taken}},
    {SysKey(0, 9, 7, 3), {"tlbi", "vaae1nxs", SysRegister::Taken}},
    {SysKey(0, 9, 7, 5), {"tlbi", "vale1nxs", SysRegister::Taken}},
    {SysKey(0, 9, 7, 7), {"tlbi", "vaale1nxs", SysRegister::Taken}},
    {SysKey(1, 7, 2, 4), {"brb", "iall", SysRegister::Zero}},
    {SysKey(1, 7, 2, 5), {"brb", "inj", SysRegister::Zero}},
    {SysKey(3, 7, 3, 4), {"cfp", "rctx", SysRegister::Taken}},
    {SysKey(3, 7, 3, 5), {"dvp", "rctx", SysRegister::Taken}},
    {SysKey(3, 7, 3, 7), {"cpp", "rctx", SysRegister::Taken}},
    {SysKey(3, 7, 4, 1), {"dc", "zva", SysRegister::Taken}},
    {SysKey(3, 7, 4, 3), {"dc", "gva", SysRegister::Taken}},
    {SysKey(3, 7, 4, 4), {"dc", "gzva", SysRegister::Taken}},
    {SysKey(3, 7, 5, 1), {"ic", "ivau", SysRegister::Taken}},
    {SysKey(3, 7, 10, 1), {"dc", "cvac", SysRegister::Taken}},
    {SysKey(3, 7, 10, 3), {"dc", "cgvac", SysRegister::Taken}},
    {SysKey(3, 7, 10, 5), {"dc", "cgdvac", SysRegister::Taken}},
    {SysKey(3, 7, 11, 1), {"dc", "cvau", SysRegister::Taken}},
    {SysKey(3, 7, 12, 1), {"dc", "cvap", SysRegister::Taken}},
    {SysKey(3, 7, 12, 3), {"dc", "cgvap", SysRegister::Taken}},
    {SysKey(3, 7, 12, 5), {"dc", "cgdvap", SysRegister::Taken}},
    {SysKey(3, 7, 13, 1), {"dc", "cvadp", SysRegister::Taken}},
    {SysKey(3, 7, 13, 3), {"dc", "cgvadp", SysRegister::Taken}},
    {SysKey(3, 7, 13, 5), {"dc", "cgdvadp", SysRegister::Taken}},
    {SysKey(3, 7, 14, 1), {"dc", "civac", SysRegister::Taken}},
    {SysKey(3, 7, 14, 3), {"dc", "cigvac", SysRegister::Taken}},
    {SysKey(3, 7, 14, 5), {"dc", "cigdvac", SysRegister::Taken}},
    {SysKey(4, 7, 8, 0), {"at", "s1e2r", SysRegister::Taken}},
    {SysKey(4, 7, 8, 1), {"at", "s1e2w", SysRegister::Taken}},
    {SysKey(4, 7, 8, 4), {"at", "s12e1r", SysRegister::Taken}},
    {SysKey(4, 7, 8, 5), {"at", "s12e1w", SysRegister::Taken}},
    {SysKey(4, 7, 8, 6), {"at", "s12e0r", SysRegister::Taken}},
    {SysKey(4, 7, 8, 7), {"at", "s12e0w", SysRegister::Taken}},
    {SysKey(4, 8, 0, 1), {"tlbi", "ipas2e1is", SysRegister::Taken}},
    {SysKey(4, 8, 0, 2), {"tlbi", "ripas2e1is", SysRegister::Taken}},
    {SysKey(4, 8, 0, 5), {"tlbi", "ipas2le1is", SysRegister::Taken}},
    {SysKey(4, 8, 0, 6), {"tlbi", "ripas2le1is", SysRegister::Taken}},
    {SysKey(4, 8, 1, 0), {"tlbi", "alle2os", SysRegister::Ignored}},
    {SysKey(4, 8, 1, 1), {"tlbi", "vae2os", SysRegister::Taken}},
    {SysKey(4, 8, 1, 4), {"tlbi", "alle1os", SysRegister::Ignored}},
    {SysKey(4, 8, 1, 5), {"tlbi", "vale2os", SysRegister::Taken}},
    {SysKey(4, 8, 1, 6), {"tlbi", "vmalls12e1os", SysRegister::Ignored}},
    {SysKey(4, 8, 2, 1), {"tlbi", "rvae2is", SysRegister::Taken}},
    {SysKey(4, 8, 2, 5), {"tlbi", "rvale2is", SysRegister::Taken}},
    {SysKey(4, 8, 3, 0), {"tlbi", "alle2is", SysRegister::Ignored}},
    {SysKey(4, 8, 3, 1), {"tlbi", "vae2is", SysRegister::Taken}},
    {SysKey(4, 8, 3, 4), {"tlbi", "alle1is", SysRegister::Ignored}},
    {SysKey(4, 8, 3, 5), {"tlbi", "vale2is", SysRegister::Taken}},
    {SysKey(4, 8, 3, 6), {"tlbi", "vmalls12e1is", SysRegister::Ignored}},
    {SysKey(4, 8, 4, 0), {"tlbi", "ipas2e1os", SysRegister::Taken}},
    {SysKey(4, 8, 4, 1), {"tlbi", "ipas2e1", SysRegister::Taken}},
    {SysKey(4, 8, 4, 2), {"tlbi", "ripas2e1", SysRegister::Taken}},
    {SysKey(4, 8, 4, 3), {"tlbi", "ripas2e1os", SysRegister::Taken}},
    {SysKey(4, 8, 4, 4), {"tlbi", "ipas2le1os", SysRegister::Taken}},
    {SysKey(4, 8, 4, 5), {"tlbi", "ipas2le1", SysRegister::Taken}},
    {SysKey(4, 8, 4, 6), {"tlbi", "ripas2le1", SysRegister::Taken}},
    {SysKey(4, 8, 4, 7), {"tlbi", "ripas2le1os", SysRegister::Taken}},
    {SysKey(4, 8, 5, 1), {"tlbi", "rvae2os", SysRegister::Taken}},
    {SysKey(4, 8, 5, 5), {"tlbi", "rvale2os", SysRegister::Taken}},
    {SysKey(4, 8, 6, 1), {"tlbi", "rvae2", SysRegister::Taken}},
    {SysKey(4, 8, 6, 5), {"tlbi", "rvale2", SysRegister::Taken}},
    {SysKey(4, 8, 7, 0), {"tlbi", "alle2", SysRegister::Ignored}},
    {SysKey(4, 8, 7, 1), {"tlbi", "vae2", SysRegister::Taken}},
    {SysKey(4, 8, 7, 4), {"tlbi", "alle1", SysRegister::Ignored}},
    {SysKey(4, 8, 7, 5), {"tlbi", "vale2", SysRegister::Taken}},
    {SysKey(4, 8, 7, 6), {"tlbi", "vmalls12e1", SysRegister::Ignored}},
    {SysKey(4, 9, 0, 1), {"tlbi", "ipas2e1isnxs", SysRegister::Taken}},
    {SysKey(4, 9, 0, 2), {"tlbi", "ripas2e1isnxs", SysRegister::Taken}},
    {SysKey(4, 9, 0, 5), {"tlbi", "ipas2le1isnxs", SysRegister::Taken}},
    {SysKey(4, 9, 0, 6), {"tlbi", "ripas2le1isnxs", SysRegister::Taken}},
    {SysKey(4, 9, 1, 0), {"tlbi", "alle2osnxs", SysRegister::Ignored}},
    {SysKey(4, 9, 1, 1), {"tlbi", "vae2osnxs", SysRegister::Taken}},
    {SysKey(4, 9, 1, 4), {"tlbi", "alle1osnxs", SysRegister::Ignored}},
    {SysKey(4, 9, 1, 5), {"tlbi", "vale2osnxs", SysRegister::Taken}},
    {SysKey(4, 9, 1, 6), {"tlbi", "vmalls12e1osnxs", SysRegister::Ignored}},
    {SysKey(4, 9, 2, 1), {"tlbi", "rvae2isnxs", SysRegister::Taken}},
    {SysKey(4, 9, 2, 5), {"tlbi", "rvale2isnxs", SysRegister::Taken}},
    {SysKey(4, 9, 3, 0), {"tlbi", "alle2isnxs", SysRegister::Ignored}},
    {SysKey(4, 9, 3, 1), {"tlbi", "vae2isnxs", SysRegister::Taken}},
    {SysKey(4, 9, 3, 4), {"tlbi", "alle1isnxs", SysRegister::Ignored}},
    {SysKey(4, 9, 3, 5), {"tlbi", "vale2isnxs", SysRegister::Taken}},
    {SysKey(4, 9, 3, 6), {"tlbi", "vmalls12e1isnxs", SysRegister::Ignored}},
    {SysKey(4, 9, 4, 0), {"tlbi", "ipas2e1osnxs", SysRegister::Taken}},
    {SysKey(4, 9, 4, 1), {"tlbi", "ipas2e1nxs", SysRegister::Taken}},
    {SysKey(4, 9, 4, 2), {"tlbi", "ripas2e1nxs", SysRegister::Taken}},
    {SysKey(4, 9, 4, 3), {"tlbi", "ripas2e1osnxs", SysRegister::Taken}},
    {SysKey(4, 9, 4, 4), {"tlbi", "ipas2le1osnxs", SysRegister::Taken}},
    {SysKey(4, 9, 4, 5), {"tlbi", "ipas2le1nxs", SysRegister::Taken}},
    {SysKey(4, 9, 4, 6), {"tlbi", "ripas2le1nxs", SysRegister::Taken}},
    {SysKey(4, 9, 4, 7), {"tlbi", "ripas2le1osnxs", SysRegister::Taken}},
    {SysKey(4, 9, 5, 1), {"tlbi", "rvae2osnxs", SysRegister::Taken}},
    {SysKey(4, 9, 5, 5), {"tlbi", "rvale2osnxs", SysRegister::Taken}},
    {SysKey(4, 9, 6, 1), {"tlbi", "rvae2nxs", SysRegister::Taken}},
    {SysKey(4, 9, 6, 5), {"tlbi", "rvale2nxs", SysRegister::Taken}},
    {SysKey(4, 9, 7, 0), {"tlbi", "alle2nxs", SysRegister::Ignored}},
    {SysKey(4, 9, 7, 1), {"tlbi", "vae2nxs", SysRegister::Taken}},
    {SysKey(4, 9, 7, 4), {"tlbi", "alle1nxs", SysRegister::Ignored}},
    {SysKey(4, 9, 7, 5), {"tlbi", "vale2nxs", SysRegister::Taken}},
    {SysKey(4, 9, 7, 6), {"tlbi", "vmalls12e1nxs", SysRegister::Ignored}},
    {SysKey(6, 7, 8, 0), {"at", "s1e3r", SysRegister::Taken}},
    {SysKey(6, 7, 8, 1), {"at", "s1e3w", SysRegister::Taken}},
    {SysKey(6, 8, 1, 0), {"tlbi", "alle3os", SysRegister::Ignored}},
    {SysKey(6, 8, 1, 1), {"tlbi", "vae3os", SysRegister::Taken}},
    {SysKey(6, 8, 1, 5), {"tlbi", "vale3os", SysRegister::Taken}},
    {SysKey(6, 8, 2, 1), {"tlbi", "rvae3is", SysRegister::Taken}},
    {SysKey(6, 8, 2, 5), {"tlbi", "rvale3is", SysRegister::Taken}},
    {SysKey(6, 8, 3, 0), {"tlbi", "alle3is", SysRegister::Ignored}},
    {SysKey(6, 8, 3, 1), {"tlbi", "vae3is", SysRegister::Taken}},
    {SysKey(6, 8, 3, 5), {"tlbi", "vale3is", SysRegister::Taken}},
    {SysKey(6, 8, 5, 1), {"tlbi", "rvae3os", SysRegister::Taken}},
    {SysKey(6, 8, 5, 5), {"tlbi", "rvale3os", SysRegister::Taken}},
    {SysKey(6, 8, 6, 1), {"tlbi", "rvae3", SysRegister::Taken}},
    {SysKey(6, 8, 6, 5), {"tlbi", "rvale3", SysRegister::Taken}},
    {SysKey(6, 8, 7, 0), {"tlbi", "alle3", SysRegister::Ignored}},
    {SysKey(6, 8, 7, 1), {"tlbi", "vae3", SysRegister::Taken}},
    {SysKey(6, 8, 7, 5), {"tlbi", "vale3", SysRegister::Taken}},
    {SysKey(6, 9, 1, 0), {"tlbi", "alle3osnxs", SysRegister::Ignored}},
    {SysKey(6, 9, 1, 1), {"tlbi", "vae3osnxs", SysRegister::Taken}},
    {SysKey(6, 9, 1, 5), {"tlbi", "vale3osnxs", SysRegister::Taken}},
    {SysKey(6, 9, 2, 1), {"tlbi", "rvae3isnxs", SysRegister::Taken}},
    {SysKey(6, 9, 2, 5), {"tlbi", "rvale3isnxs", SysRegister::Taken}},
    {SysKey(6, 9, 3, 0), {"tlbi", "alle3isnxs", SysRegister::Ignored}},
    {SysKey(6, 9, 3, 1), {"tlbi", "vae3isnxs", SysRegister::Taken}},
    {SysKey(6, 9, 3, 5), {"tlbi", "vale3isnxs", SysRegister::Taken}},
    {SysKey(6, 9, 5, 1), {"tlbi", "rvae3osnxs", SysRegister::Taken}},
    {SysKey(6, 9, 5, 5), {"tlbi", "rvale3osnxs", SysRegister::Taken}},
    {SysKey(6, 9, 6, 1), {"tlbi", "rvae3nxs", SysRegister::Taken}},
    {SysKey(6, 9, 6, 5), {"tlbi", "rvale3nxs", SysRegister::Taken}},
    {SysKey(6, 9, 7, 0), {"tlbi", "alle3nxs", SysRegister::Ignored}},
    {SysKey(6, 9, 7, 1), {"tlbi", "vae3nxs", SysRegister::Taken}},
    {SysKey(6, 9, 7, 5), {"tlbi", "vale3nxs", SysRegister::Taken}},
};

template <typename Row, std::size_t N>
constexpr bool SortedByKey(const Row (&rows)[N]) {
    for (std::size_t i = 1; i < N; ++i) {
        if (rows[i - 1].key >= rows[i].key) return false;
    }
    return true;
}
static_assert(SortedByKey(kRegisters), "system registers sorted by encoding");
static_assert(SortedByKey(kOperations), "system operations sorted by encoding");

template <typename Row, std::size_t N>
const Row* Find(const Row (&rows)[N], std::uint32_t key) {
    const Row* row = std::lower_bound(std::begin(rows), std::end(rows), key,
                                      [](const Row& r, std::uint32_t k) { return r.key < k; });
    return row != std::end(rows) && row->key == key ? row : nullptr;
}

}  // namespace

const char* SystemRegisterName(std::uint32_t key, bool write) {
    const RegisterName* row = Find(kRegisters, key);
    return row != nullptr && !(write && row->readOnly) ? row->name : nullptr;
}

const SysOperation* FindSysOperation(std::uint32_t key) {
    const SysName* row = Find(kOperations, key);
    return row != nullptr ? &row->operation : nullptr;
}

const char* BarrierName(std::uint32_t crm) {
    static constexpr const char* kNames[16] = {nullptr, "oshld", "oshst", "osh",   nullptr, "nshld",
                                               "nshst", "nsh",   nullptr, "ishld", "ishst", "ish",
                                               nullptr, "ld",    "st",    "sy"};
    return kNames[crm & 15u];
}

const char* PstateFieldName(std::uint32_t op1op2) {
    switch (op1op2) {
        case 0x03:
            return "UAO";
        case 0x04:
            return "PAN";
        case 0x05:
            return "SPSel";
        case 0x19:
            return "SSBS";
        case 0x1A:
            return "DIT";
        case 0x1C:
            return "TCO";
        case 0x1E:
            return "DAIFSet";
        case 0x1F:
            return "DAIFClr";
        default:
            return nullptr;
    }
}

const char* PrefetchName(std::uint32_t prfop) {
    static constexpr const char* kNames[32] = {
        "pldl1keep", "pldl1strm", "pldl2keep", "pldl2strm", "pldl3keep", "pldl3strm", nullptr,
        nullptr,     "plil1keep", "plil1strm", "plil2keep", "plil2strm", "plil3keep", "plil3strm",
        nullptr,     nullptr,     "pstl1keep", "pstl1strm", "pstl2keep", "pstl2strm", "pstl3keep",
        "pstl3strm", nullptr,     nullptr,     nullptr,     nullptr,     nullptr,     nullptr,
        nullptr,     nullptr,     nullptr,     nullptr};
    return kNames[prfop & 31u];
}

}  // namespace ferlo::a64::detail
