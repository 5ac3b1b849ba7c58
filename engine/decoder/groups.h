#pragma once
// Group tables (the manual's "opcode extensions for one- and two-byte opcodes by group
// number", selected by ModRM.reg) and the x87 escape tables.

#include "engine/decoder/opcode_table.h"

namespace ferlo::decoder {

// One-byte map groups.
extern const Entry kGroup1[8];     // 80-83
extern const Entry kGroup1A[8];    // 8F
extern const Entry kGroup2[8];     // C0 C1 D0-D3
extern const Entry kGroup3b[8];    // F6
extern const Entry kGroup3v[8];    // F7
extern const Entry kGroup4[8];     // FE
extern const Entry kGroup5[8];     // FF
extern const Entry kGroup11b[16];  // C6, memory forms then register forms
extern const Entry kGroup11v[16];  // C7, memory forms then register forms

// 0F map groups.
extern const Entry kGroup6[8];    // 0F 00
extern const Entry kGroup7[16];   // 0F 01, memory forms then register forms
extern const Entry kGroup8[8];    // 0F BA
extern const Entry kGroup9[16];   // 0F C7, memory forms then register forms
extern const Entry kGroup12[8];   // 0F 71 (MMX)
extern const Entry kGroup12x[8];  // 66 0F 71 (SSE)
extern const Entry kGroup13[8];   // 0F 72
extern const Entry kGroup13x[8];  // 66 0F 72
extern const Entry kGroup14[8];   // 0F 73
extern const Entry kGroup14x[8];  // 66 0F 73
extern const Entry kGroup15[16];  // 0F AE, memory forms then register forms
extern const Entry kGroup16[16];  // 0F 18, memory forms then register forms
// 0F map groups of the extended instruction set, memory forms then register forms.
extern const Entry kGroupP[16];         // 0F 0D: prefetchw
extern const Entry kGroupCldemote[16];  // 0F 1C
extern const Entry kGroupF30F1E[16];    // F3 0F 1E: rdssp, endbr

// x87 escapes D8-DF: memory forms by reg, then register forms by reg.
extern const Entry kX87D8[16];
extern const Entry kX87D9[16];
extern const Entry kX87DA[16];
extern const Entry kX87DB[16];
extern const Entry kX87DC[16];
extern const Entry kX87DD[16];
extern const Entry kX87DE[16];
extern const Entry kX87DF[16];

}  // namespace ferlo::decoder
