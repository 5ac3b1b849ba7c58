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
// CRn 9) and prediction restriction operations.
constexpr SysName kOperations[] = {
    {SysKey(0, 7, 1, 0), {"ic ialluis", false}},
    {SysKey(0, 7, 5, 0), {"ic iallu", false}},
    {SysKey(0, 7, 6, 1), {"dc ivac", true}},
    {SysKey(0, 7, 6, 2), {"dc isw", true}},
    {SysKey(0, 7, 6, 3), {"dc igvac", true}},
    {SysKey(0, 7, 6, 4), {"dc igsw", true}},
    {SysKey(0, 7, 6, 5), {"dc igdvac", true}},
    {SysKey(0, 7, 6, 6), {"dc igdsw", true}},
    {SysKey(0, 7, 8, 0), {"at s1e1r", true}},
    {SysKey(0, 7, 8, 1), {"at s1e1w", true}},
    {SysKey(0, 7, 8, 2), {"at s1e0r", true}},
    {SysKey(0, 7, 8, 3), {"at s1e0w", true}},
    {SysKey(0, 7, 9, 0), {"at s1e1rp", true}},
    {SysKey(0, 7, 9, 1), {"at s1e1wp", true}},
    {SysKey(0, 7, 10, 2), {"dc csw", true}},
    {SysKey(0, 7, 10, 4), {"dc cgsw", true}},
    {SysKey(0, 7, 10, 6), {"dc cgdsw", true}},
    {SysKey(0, 7, 14, 2), {"dc cisw", true}},
    {SysKey(0, 7, 14, 4), {"dc cigsw", true}},
    {SysKey(0, 7, 14, 6), {"dc cigdsw", true}},
    {SysKey(0, 8, 1, 0), {"tlbi vmalle1os", false}},
    {SysKey(0, 8, 1, 1), {"tlbi vae1os", true}},
    {SysKey(0, 8, 1, 2), {"tlbi aside1os", true}},
    {SysKey(0, 8, 1, 3), {"tlbi vaae1os", true}},
    {SysKey(0, 8, 1, 5), {"tlbi vale1os", true}},
    {SysKey(0, 8, 1, 7), {"tlbi vaale1os", true}},
    {SysKey(0, 8, 2, 1), {"tlbi rvae1is", true}},
    {SysKey(0, 8, 2, 3), {"tlbi rvaae1is", true}},
    {SysKey(0, 8, 2, 5), {"tlbi rvale1is", true}},
    {SysKey(0, 8, 2, 7), {"tlbi rvaale1is", true}},
    {SysKey(0, 8, 3, 0), {"tlbi vmalle1is", false}},
    {SysKey(0, 8, 3, 1), {"tlbi vae1is", true}},
    {SysKey(0, 8, 3, 2), {"tlbi aside1is", true}},
    {SysKey(0, 8, 3, 3), {"tlbi vaae1is", true}},
    {SysKey(0, 8, 3, 5), {"tlbi vale1is", true}},
    {SysKey(0, 8, 3, 7), {"tlbi vaale1is", true}},
    {SysKey(0, 8, 5, 1), {"tlbi rvae1os", true}},
    {SysKey(0, 8, 5, 3), {"tlbi rvaae1os", true}},
    {SysKey(0, 8, 5, 5), {"tlbi rvale1os", true}},
    {SysKey(0, 8, 5, 7), {"tlbi rvaale1os", true}},
    {SysKey(0, 8, 6, 1), {"tlbi rvae1", true}},
    {SysKey(0, 8, 6, 3), {"tlbi rvaae1", true}},
    {SysKey(0, 8, 6, 5), {"tlbi rvale1", true}},
    {SysKey(0, 8, 6, 7), {"tlbi rvaale1", true}},
    {SysKey(0, 8, 7, 0), {"tlbi vmalle1", false}},
    {SysKey(0, 8, 7, 1), {"tlbi vae1", true}},
    {SysKey(0, 8, 7, 2), {"tlbi aside1", true}},
    {SysKey(0, 8, 7, 3), {"tlbi vaae1", true}},
    {SysKey(0, 8, 7, 5), {"tlbi vale1", true}},
    {SysKey(0, 8, 7, 7), {"tlbi vaale1", true}},
    {SysKey(0, 9, 1, 0), {"tlbi vmalle1osnxs", false}},
    {SysKey(0, 9, 1, 1), {"tlbi vae1osnxs", true}},
    {SysKey(0, 9, 1, 2), {"tlbi aside1osnxs", true}},
    {SysKey(0, 9, 1, 3), {"tlbi vaae1osnxs", true}},
    {SysKey(0, 9, 1, 5), {"tlbi vale1osnxs", true}},
    {SysKey(0, 9, 1, 7), {"tlbi vaale1osnxs", true}},
    {SysKey(0, 9, 2, 1), {"tlbi rvae1isnxs", true}},
    {SysKey(0, 9, 2, 3), {"tlbi rvaae1isnxs", true}},
    {SysKey(0, 9, 2, 5), {"tlbi rvale1isnxs", true}},
    {SysKey(0, 9, 2, 7), {"tlbi rvaale1isnxs", true}},
    {SysKey(0, 9, 3, 0), {"tlbi vmalle1isnxs", false}},
    {SysKey(0, 9, 3, 1), {"tlbi vae1isnxs", true}},
    {SysKey(0, 9, 3, 2), {"tlbi aside1isnxs", true}},
    {SysKey(0, 9, 3, 3), {"tlbi vaae1isnxs", true}},
    {SysKey(0, 9, 3, 5), {"tlbi vale1isnxs", true}},
    {SysKey(0, 9, 3, 7), {"tlbi vaale1isnxs", true}},
    {SysKey(0, 9, 5, 1), {"tlbi rvae1osnxs", true}},
    {SysKey(0, 9, 5, 3), {"tlbi rvaae1osnxs", true}},
    {SysKey(0, 9, 5, 5), {"tlbi rvale1osnxs", true}},
    {SysKey(0, 9, 5, 7), {"tlbi rvaale1osnxs", true}},
    {SysKey(0, 9, 6, 1), {"tlbi rvae1nxs", true}},
    {SysKey(0, 9, 6, 3), {"tlbi rvaae1nxs", true}},
    {SysKey(0, 9, 6, 5), {"tlbi rvale1nxs", true}},
    {SysKey(0, 9, 6, 7), {"tlbi rvaale1nxs", true}},
    {SysKey(0, 9, 7, 0), {"tlbi vmalle1nxs", false}},
    {SysKey(0, 9, 7, 1), {"tlbi vae1nxs", true}},
    {SysKey(0, 9, 7, 2), {"tlbi aside1nxs", true}},
    {SysKey(0, 9, 7, 3), {"tlbi vaae1nxs", true}},
    {SysKey(0, 9, 7, 5), {"tlbi vale1nxs", true}},
    {SysKey(0, 9, 7, 7), {"tlbi vaale1nxs", true}},
    {SysKey(3, 7, 3, 4), {"cfp rctx", true}},
    {SysKey(3, 7, 3, 5), {"dvp rctx", true}},
    {SysKey(3, 7, 3, 7), {"cpp rctx", true}},
    {SysKey(3, 7, 4, 1), {"dc zva", true}},
    {SysKey(3, 7, 4, 3), {"dc gva", true}},
    {SysKey(3, 7, 4, 4), {"dc gzva", true}},
    {SysKey(3, 7, 5, 1), {"ic ivau", true}},
    {SysKey(3, 7, 10, 1), {"dc cvac", true}},
    {SysKey(3, 7, 10, 3), {"dc cgvac", true}},
    {SysKey(3, 7, 10, 5), {"dc cgdvac", true}},
    {SysKey(3, 7, 11, 1), {"dc cvau", true}},
    {SysKey(3, 7, 12, 1), {"dc cvap", true}},
    {SysKey(3, 7, 12, 3), {"dc cgvap", true}},
    {SysKey(3, 7, 12, 5), {"dc cgdvap", true}},
    {SysKey(3, 7, 13, 1), {"dc cvadp", true}},
    {SysKey(3, 7, 13, 3), {"dc cgvadp", true}},
    {SysKey(3, 7, 13, 5), {"dc cgdvadp", true}},
    {SysKey(3, 7, 14, 1), {"dc civac", true}},
    {SysKey(3, 7, 14, 3), {"dc cigvac", true}},
    {SysKey(3, 7, 14, 5), {"dc cigdvac", true}},
    {SysKey(4, 7, 8, 0), {"at s1e2r", true}},
    {SysKey(4, 7, 8, 1), {"at s1e2w", true}},
    {SysKey(4, 7, 8, 4), {"at s12e1r", true}},
    {SysKey(4, 7, 8, 5), {"at s12e1w", true}},
    {SysKey(4, 7, 8, 6), {"at s12e0r", true}},
    {SysKey(4, 7, 8, 7), {"at s12e0w", true}},
    {SysKey(4, 8, 0, 1), {"tlbi ipas2e1is", true}},
    {SysKey(4, 8, 0, 2), {"tlbi ripas2e1is", true}},
    {SysKey(4, 8, 0, 5), {"tlbi ipas2le1is", true}},
    {SysKey(4, 8, 0, 6), {"tlbi ripas2le1is", true}},
    {SysKey(4, 8, 1, 0), {"tlbi alle2os", false}},
    {SysKey(4, 8, 1, 1), {"tlbi vae2os", true}},
    {SysKey(4, 8, 1, 4), {"tlbi alle1os", false}},
    {SysKey(4, 8, 1, 5), {"tlbi vale2os", true}},
    {SysKey(4, 8, 1, 6), {"tlbi vmalls12e1os", false}},
    {SysKey(4, 8, 2, 1), {"tlbi rvae2is", true}},
    {SysKey(4, 8, 2, 5), {"tlbi rvale2is", true}},
    {SysKey(4, 8, 3, 0), {"tlbi alle2is", false}},
    {SysKey(4, 8, 3, 1), {"tlbi vae2is", true}},
    {SysKey(4, 8, 3, 4), {"tlbi alle1is", false}},
    {SysKey(4, 8, 3, 5), {"tlbi vale2is", true}},
    {SysKey(4, 8, 3, 6), {"tlbi vmalls12e1is", false}},
    {SysKey(4, 8, 4, 0), {"tlbi ipas2e1os", true}},
    {SysKey(4, 8, 4, 1), {"tlbi ipas2e1", true}},
    {SysKey(4, 8, 4, 2), {"tlbi ripas2e1", true}},
    {SysKey(4, 8, 4, 3), {"tlbi ripas2e1os", true}},
    {SysKey(4, 8, 4, 4), {"tlbi ipas2le1os", true}},
    {SysKey(4, 8, 4, 5), {"tlbi ipas2le1", true}},
    {SysKey(4, 8, 4, 6), {"tlbi ripas2le1", true}},
    {SysKey(4, 8, 4, 7), {"tlbi ripas2le1os", true}},
    {SysKey(4, 8, 5, 1), {"tlbi rvae2os", true}},
    {SysKey(4, 8, 5, 5), {"tlbi rvale2os", true}},
    {SysKey(4, 8, 6, 1), {"tlbi rvae2", true}},
    {SysKey(4, 8, 6, 5), {"tlbi rvale2", true}},
    {SysKey(4, 8, 7, 0), {"tlbi alle2", false}},
    {SysKey(4, 8, 7, 1), {"tlbi vae2", true}},
    {SysKey(4, 8, 7, 4), {"tlbi alle1", false}},
    {SysKey(4, 8, 7, 5), {"tlbi vale2", true}},
    {SysKey(4, 8, 7, 6), {"tlbi vmalls12e1", false}},
    {SysKey(4, 9, 0, 1), {"tlbi ipas2e1isnxs", true}},
    {SysKey(4, 9, 0, 2), {"tlbi ripas2e1isnxs", true}},
    {SysKey(4, 9, 0, 5), {"tlbi ipas2le1isnxs", true}},
    {SysKey(4, 9, 0, 6), {"tlbi ripas2le1isnxs", true}},
    {SysKey(4, 9, 1, 0), {"tlbi alle2osnxs", false}},
    {SysKey(4, 9, 1, 1), {"tlbi vae2osnxs", true}},
    {SysKey(4, 9, 1, 4), {"tlbi alle1osnxs", false}},
    {SysKey(4, 9, 1, 5), {"tlbi vale2osnxs", true}},
    {SysKey(4, 9, 1, 6), {"tlbi vmalls12e1osnxs", false}},
    {SysKey(4, 9, 2, 1), {"tlbi rvae2isnxs", true}},
    {SysKey(4, 9, 2, 5), {"tlbi rvale2isnxs", true}},
    {SysKey(4, 9, 3, 0), {"tlbi alle2isnxs", false}},
    {SysKey(4, 9, 3, 1), {"tlbi vae2isnxs", true}},
    {SysKey(4, 9, 3, 4), {"tlbi alle1isnxs", false}},
    {SysKey(4, 9, 3, 5), {"tlbi vale2isnxs", true}},
    {SysKey(4, 9, 3, 6), {"tlbi vmalls12e1isnxs", false}},
    {SysKey(4, 9, 4, 0), {"tlbi ipas2e1osnxs", true}},
    {SysKey(4, 9, 4, 1), {"tlbi ipas2e1nxs", true}},
    {SysKey(4, 9, 4, 2), {"tlbi ripas2e1nxs", true}},
    {SysKey(4, 9, 4, 3), {"tlbi ripas2e1osnxs", true}},
    {SysKey(4, 9, 4, 4), {"tlbi ipas2le1osnxs", true}},
    {SysKey(4, 9, 4, 5), {"tlbi ipas2le1nxs", true}},
    {SysKey(4, 9, 4, 6), {"tlbi ripas2le1nxs", true}},
    {SysKey(4, 9, 4, 7), {"tlbi ripas2le1osnxs", true}},
    {SysKey(4, 9, 5, 1), {"tlbi rvae2osnxs", true}},
    {SysKey(4, 9, 5, 5), {"tlbi rvale2osnxs", true}},
    {SysKey(4, 9, 6, 1), {"tlbi rvae2nxs", true}},
    {SysKey(4, 9, 6, 5), {"tlbi rvale2nxs", true}},
    {SysKey(4, 9, 7, 0), {"tlbi alle2nxs", false}},
    {SysKey(4, 9, 7, 1), {"tlbi vae2nxs", true}},
    {SysKey(4, 9, 7, 4), {"tlbi alle1nxs", false}},
    {SysKey(4, 9, 7, 5), {"tlbi vale2nxs", true}},
    {SysKey(4, 9, 7, 6), {"tlbi vmalls12e1nxs", false}},
    {SysKey(6, 7, 8, 0), {"at s1e3r", true}},
    {SysKey(6, 7, 8, 1), {"at s1e3w", true}},
    {SysKey(6, 8, 1, 0), {"tlbi alle3os", false}},
    {SysKey(6, 8, 1, 1), {"tlbi vae3os", true}},
    {SysKey(6, 8, 1, 5), {"tlbi vale3os", true}},
    {SysKey(6, 8, 2, 1), {"tlbi rvae3is", true}},
    {SysKey(6, 8, 2, 5), {"tlbi rvale3is", true}},
    {SysKey(6, 8, 3, 0), {"tlbi alle3is", false}},
    {SysKey(6, 8, 3, 1), {"tlbi vae3is", true}},
    {SysKey(6, 8, 3, 5), {"tlbi vale3is", true}},
    {SysKey(6, 8, 5, 1), {"tlbi rvae3os", true}},
    {SysKey(6, 8, 5, 5), {"tlbi rvale3os", true}},
    {SysKey(6, 8, 6, 1), {"tlbi rvae3", true}},
    {SysKey(6, 8, 6, 5), {"tlbi rvale3", true}},
    {SysKey(6, 8, 7, 0), {"tlbi alle3", false}},
    {SysKey(6, 8, 7, 1), {"tlbi vae3", true}},
    {SysKey(6, 8, 7, 5), {"tlbi vale3", true}},
    {SysKey(6, 9, 1, 0), {"tlbi alle3osnxs", false}},
    {SysKey(6, 9, 1, 1), {"tlbi vae3osnxs", true}},
    {SysKey(6, 9, 1, 5), {"tlbi vale3osnxs", true}},
    {SysKey(6, 9, 2, 1), {"tlbi rvae3isnxs", true}},
    {SysKey(6, 9, 2, 5), {"tlbi rvale3isnxs", true}},
    {SysKey(6, 9, 3, 0), {"tlbi alle3isnxs", false}},
    {SysKey(6, 9, 3, 1), {"tlbi vae3isnxs", true}},
    {SysKey(6, 9, 3, 5), {"tlbi vale3isnxs", true}},
    {SysKey(6, 9, 5, 1), {"tlbi rvae3osnxs", true}},
    {SysKey(6, 9, 5, 5), {"tlbi rvale3osnxs", true}},
    {SysKey(6, 9, 6, 1), {"tlbi rvae3nxs", true}},
    {SysKey(6, 9, 6, 5), {"tlbi rvale3nxs", true}},
    {SysKey(6, 9, 7, 0), {"tlbi alle3nxs", false}},
    {SysKey(6, 9, 7, 1), {"tlbi vae3nxs", true}},
    {SysKey(6, 9, 7, 5), {"tlbi vale3nxs", true}},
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
