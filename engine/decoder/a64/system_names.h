#pragma once
// The names of system registers, system operations (at, dc, ic, tlbi), barrier options,
// PSTATE fields and prefetch operations that the text shows in place of their numbers.

#include <cstdint>

namespace ferlo::a64::detail {

// op0:op1:CRn:CRm:op2 as bits 20:5 of mrs / msr hold them; read-only registers have no name
// as msr's destination (write).
const char* SystemRegisterName(std::uint32_t key, bool write);

// What an operation does with Rt: takes it (dc civac, x0), leaves it out whatever it holds
// (ic iallu), or is named only when it is 31 (brb iall).
enum class SysRegister : std::uint8_t { Taken, Ignored, Zero };

struct SysOperation {
    const char* mnemonic;   // "dc"
    const char* operation;  // "civac"
    SysRegister rt;
};
// op1:CRn:CRm:op2 as bits 18:5 of sys hold them; nullptr when not named.
const SysOperation* FindSysOperation(std::uint32_t key);

const char* BarrierName(std::uint32_t crm);         // nullptr when shown as #CRm
const char* PstateFieldName(std::uint32_t op1op2);  // op1:op2, nullptr when none
const char* PrefetchName(std::uint32_t prfop);      // nullptr when shown as #imm5

}  // namespace ferlo::a64::detail
