// The x87 escapes D8-DF, laid out as the manual's two x87 tables: for each escape byte the
// memory forms by ModRM.reg, then the register forms (second byte C0-FF) by ModRM.reg; a
// register cell that names one instruction per second byte splits by rm.

#include "engine/decoder/groups.h"

namespace ferlo::decoder {
namespace {

// clang-format off
using enum Op;

// Only D9 D0 is defined; rm 1-7 (D1-D7) must fail, so each needs an explicit X.
constexpr Entry kD9D0[8] = {I("fnop"), X, X, X, X, X, X, X};
// Indexed by the low three bits of the second byte: D9 E4 has rm 4 and gives ftst.
constexpr Entry kD9E0[8] = {I("fchs"), I("fabs"), X, X, I("ftst"), I("fxam"), X, X};
// Constant loads, one per rm: D9 EE has rm 6 and gives fldz, while D9 EF fails.
constexpr Entry kD9E8[8] = {I("fld1"),   I("fldl2t"), I("fldl2e"), I("fldpi"),
                            I("fldlg2"), I("fldln2"), I("fldz"),   X};
constexpr Entry kD9F0[8] = {I("f2xm1"),   I("fyl2x"),  I("fptan"),   I("fpatan"),
                            I("fxtract"), I("fprem1"), I("fdecstp"), I("fincstp")};
constexpr Entry kD9F8[8] = {I("fprem"),   I("fyl2xp1"), I("fsqrt"), I("fsincos"),
                            I("frndint"), I("fscale"),  I("fsin"),  I("fcos")};
// DA E9 is the sole encoding here: E9 splits into reg 5, rm 1.
constexpr Entry kDAE8[8] = {X, I("fucompp"), X, X, X, X, X, X};
// fneni, fndisi, fnsetpm and frstpm are leftovers of early coprocessors; they still need names so
// that their bytes decode.
constexpr Entry kDBE0[8] = {I("fneni"),   I("fndisi"), I("fnclex"), I("fninit"),
                            I("fnsetpm"), I("frstpm"), X,           X};
constexpr Entry kDED8[8] = {X, I("fcompp"), X, X, X, X, X, X};
// DF E0 stores the status word in AX. The cell has no operand, so the register is not part of its
// text; the memory form is in kX87DD.
constexpr Entry kDFE0[8] = {I("fstsw"), X, X, X, X, X, X, X};

}  // namespace

// Cells 0-7 serve memory forms and 8-15 register forms, both by reg. D8 E1 has mod 3, reg 4, rm 1,
// so it takes cell 8 + 4 = 12: fsub with ST0 and register 1.
constinit const Entry kX87D8[16] = {
    // memory forms /0-/7
    I("fadd", Md), I("fmul", Md), I("fcom", Md), I("fcomp", Md),
    I("fsub", Md), I("fsubr", Md), I("fdiv", Md), I("fdivr", Md),
    // register forms C0 C8 D0 D8 E0 E8 F0 F8
    I("fadd", ST0, STi), I("fmul", ST0, STi), I("fcom", ST0, STi), I("fcomp", ST0, STi),
    I("fsub", ST0, STi), I("fsubr", ST0, STi), I("fdiv", ST0, STi), I("fdivr", ST0, STi)};

// The last four cells split again by rm: D9 E8 has reg 5, takes cell 13, then kD9E8[0], fld1. The
// environment forms use M because their image size varies with the operand size.
constinit const Entry kX87D9[16] = {
    I("fld", Md), X, I("fst", Md), I("fstp", Md),
    I("fldenv", M), I("fldcw", Mw), I("fstenv", M), I("fstcw", Mw),
    I("fld", ST0, STi), I("fxch", ST0, STi), Sel(Kind::ByRm, kD9D0), I("fstp1", STi),
    Sel(Kind::ByRm, kD9E0), Sel(Kind::ByRm, kD9E8), Sel(Kind::ByRm, kD9F0), Sel(Kind::ByRm, kD9F8)};

constinit const Entry kX87DA[16] = {
    I("fiadd", Md), I("fimul", Md), I("ficom", Md), I("ficomp", Md),
    I("fisub", Md), I("fisubr", Md), I("fidiv", Md), I("fidivr", Md),
    I("fcmovb", ST0, STi), I("fcmove", ST0, STi), I("fcmovbe", ST0, STi), I("fcmovu", ST0, STi),
    X, Sel(Kind::ByRm, kDAE8), X, X};

// The extended-precision load and store sit at /5 and /7 and are the only Mt operands in these
// tables.
constinit const Entry kX87DB[16] = {
    I("fild", Md), I("fisttp", Md), I("fist", Md), I("fistp", Md),
    X, I("fld", Mt), X, I("fstp", Mt),
    I("fcmovnb", ST0, STi), I("fcmovne", ST0, STi), I("fcmovnbe", ST0, STi), I("fcmovnu", ST0, STi),
    Sel(Kind::ByRm, kDBE0), I("fucomi", ST0, STi), I("fcomi", ST0, STi), X};

// The register forms write STi, so the operands are reversed against D8. The subtract and divide
// names swap places too: D8 E9 is fsubr, but DC E9 is fsub. Do not align the two rows.
constinit const Entry kX87DC[16] = {
    I("fadd", Mq), I("fmul", Mq), I("fcom", Mq), I("fcomp", Mq),
    I("fsub", Mq), I("fsubr", Mq), I("fdiv", Mq), I("fdivr", Mq),
    I("fadd", STi, ST0), I("fmul", STi, ST0), I("fcom2", STi), I("fcomp3", STi),
    I("fsubr", STi, ST0), I("fsub", STi, ST0), I("fdivr", STi, ST0), I("fdiv", STi, ST0)};

constinit const Entry kX87DD[16] = {
    I("fld", Mq), I("fisttp", Mq), I("fst", Mq), I("fstp", Mq),
    I("frstor", M), X, I("fsave", M), I("fstsw", Mw),
    I("ffree", STi), I("fxch4", STi), I("fst", STi), I("fstp", STi),
    I("fucom", STi, ST0), I("fucomp", STi), X, X};

// The popping forms keep the DC order, with fsubrp before fsubp. At reg 3 only DE D9 is valid,
// hence the extra split by rm.
constinit const Entry kX87DE[16] = {
    I("fiadd", Mw), I("fimul", Mw), I("ficom", Mw), I("ficomp", Mw),
    I("fisub", Mw), I("fisubr", Mw), I("fidiv", Mw), I("fidivr", Mw),
    I("faddp", STi, ST0), I("fmulp", STi, ST0), I("fcomp5", STi), Sel(Kind::ByRm, kDED8),
    I("fsubrp", STi, ST0), I("fsubp", STi, ST0), I("fdivrp", STi, ST0), I("fdivp", STi, ST0)};

// Integers are words except at /5 and /7, which move qwords.
constinit const Entry kX87DF[16] = {
    I("fild", Mw), I("fisttp", Mw), I("fist", Mw), I("fistp", Mw),
    I("fbld", M), I("fild", Mq), I("fbstp", M), I("fistp", Mq),
    I("ffreep", STi), I("fxch7", STi), I("fstp8", STi), I("fstp9", STi),
    Sel(Kind::ByRm, kDFE0), I("fucomip", ST0, STi), I("fcomip", ST0, STi), X};

// clang-format on

}  // namespace ferlo::decoder
