// The demanglers on names that show each part of the two grammars, their outputs as c++filt
// (Itanium) and llvm-undname (MSVC) write them; and on hostile names, which must come back
// cut, or not at all, in bounded work.

#include "engine/image/demangle/demangle.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/image/demangle/demangle_limits.h"
#include "engine/image/demangle/itanium.h"
#include "engine/image/demangle/msvc.h"

namespace ferlo::image {
namespace {

// Passes mangled names through Demangle and compares the text with fixed readings, one table per
// grammar. The tests do not tell it which grammar a name follows, so they check that choice as
// well. Names that do not parse must give nothing, and ReadableName must then hand back its input.
// The last tests build names whose text or nesting far outgrows reason, and separate two outcomes:
// text that is too long comes back cut, nesting that is too deep gives no text.
struct Case {
    std::string_view mangled, readable;
};

// Checked against c++filt (binutils 2.40).
constexpr Case kItanium[] = {
    {"_ZNK6Circle4areaEv", "Circle::area() const"},
    {"__ZNK6Circle4areaEv", "Circle::area() const"},  // 32-bit mingw's leading underscore
    {"_ZN6CircleC2ERKS_", "Circle::Circle(Circle const&)"},
    {"_ZN6CircleD0Ev", "Circle::~Circle()"},
    {"_ZNSsC1Ev",
     "std::basic_string<char, std::char_traits<char>, std::allocator<char> >::basic_string()"},
    {"_ZNSt6vectorIiSaIiEE9push_backERKi",
     "std::vector<int, std::allocator<int> >::push_back(int const&)"},
    {"_ZSt3maxIiERKT_S2_S2_", "int const& std::max<int>(int const&, int const&)"},
    {"_ZN1AIiE1fIcEEvT_", "void A<int>::f<char>(char)"},
    {"_Z3fooIJicEEvDpT_", "void foo<int, char>(int, char)"},
    {"_Z1fIJEEvDpT_i", "void f<>(, int)"},
    {"_Z3fooILb1ELc65ELln5ELj5EEvv", "void foo<true, (char)65, -5l, 5u>()"},
    {"_Z3fooPFviE", "foo(void (*)(int))"},
    {"_Z1fPFPFivEvE", "f(int (*(*)())())"},
    {"_Z1fM1AFPFvvEvE", "f(void (* (A::*)())())"},
    {"_Z1fM1AKFvvES0_", "f(void (A::*)() const, void () const)"},
    {"_Z1fIiEPA3_iv", "int (*f<int>()) [3]"},
    {"_Z1fPA3_A4_i", "f(int (*) [3][4])"},
    {"_Z1fA3_PFvvE", "f(void (* [3])())"},
    {"_Z1fIRiEvOT_", "void f<int&>(int&)"},
    {"_ZNKR1A1fEv", "A::f() const &"},
    {"_ZN1AcvT_IiEEv", "A::operator int<int>()"},
    {"_ZStlsISt11char_traitsIcEERSt13basic_ostreamIcT_ES5_PKc",
     "std::basic_ostream<char, std::char_traits<char> >& std::operator<< <std::char_traits<char> "
     ">(std::basic_ostream<char, std::char_traits<char> >&, char const*)"},
    {"_ZZ4mainENKUlvE0_clEv", "main::{lambda()#2}::operator()() const"},
    {"_ZZ1fIiEvvE1x", "f<int>()::x"},
    {"_ZN12_GLOBAL__N_13fooEv", "(anonymous namespace)::foo()"},
    {"_Z3fooB5cxx11v", "foo[abi:cxx11]()"},
    {"_ZN1AUt0_E", "A::{unnamed type#2}"},
    {"_ZTV6Circle", "vtable for Circle"},
    {"_ZTI6Circle", "typeinfo for Circle"},
    {"_ZTS6Circle", "typeinfo name for Circle"},
    {"_ZGVZ4mainE1x", "guard variable for main::x"},
    {"_ZThn8_N6Circle4areaEv", "non-virtual thunk to Circle::area()"},
    {"_ZTv0_n24_N6Circle4areaEv", "virtual thunk to Circle::area()"},
    {"_ZTCSd0_Si",
     "construction vtable for std::basic_istream<char, std::char_traits<char> "
     ">-in-std::basic_iostream<char, std::char_traits<char> >"},
    {"_ZNK1A1fEv.isra.0.cold", "A::f() const [clone .isra.0] [clone .cold]"},
    {"_Z1fIiEvDTplfp_fp_E", "void f<int>(decltype ({parm#1}+{parm#1}))"},
    {"_Z1fILi1EEvN1AIXgtT_Li0EEE1tE", "void f<1>(A<((1)>(0))>::t)"},
    {"_Z3fooIXadL_ZN1A3barEvEEEvv", "void foo<&A::bar>()"},
    {"_Z1fDv4_f", "f(float __vector(4))"},
    {"_Z1fPDoFvvE", "f(void (*)() noexcept)"},
};

// Checked against llvm-undname (LLVM 14).
constexpr Case kMsvc[] = {
    {"?area@Circle@geo@@UEBANXZ", "public: virtual double __cdecl geo::Circle::area(void) const"},
    {"??0Circle@geo@@QEAA@N@Z", "public: __cdecl geo::Circle::Circle(double)"},
    {"??1?$Vec@H@@QEAA@XZ", "public: __cdecl Vec<int>::~Vec<int>(void)"},
    {"??_GCircle@geo@@UEAAPEAXI@Z",
     "public: virtual void * __cdecl geo::Circle::`scalar deleting dtor'(unsigned int)"},
    {"??_7Multi@@6BShape@geo@@@", "const Multi::`vftable'{for `geo::Shape'}"},
    {"??_R0?AVCircle@geo@@@8", "class geo::Circle `RTTI Type Descriptor'"},
    {"??_R1A@?0A@EA@Circle@geo@@8", "geo::Circle::`RTTI Base Class Descriptor at (0, -1, 0, 64)'"},
    {"??_R4Circle@geo@@6B@", "const geo::Circle::`RTTI Complete Object Locator'"},
    {"?count@Shape@geo@@2HA", "public: static int geo::Shape::count"},
    {"?global_str@@3QEBDEB", "char const *const global_str"},
    {"?arr@@3PAY03HA", "int (*arr)[4]"},
    {"?local_static@?1??use@@YAHXZ@4HA", "int `int __cdecl use(void)'::`2'::local_static"},
    {"?hidden@?A0xF10F15F3@@YAHH@Z", "int __cdecl `anonymous namespace'::hidden(int)"},
    {"??$nontype@$0?6@@YAHXZ", "int __cdecl nontype<-7>(void)"},
    {"??$ptrarg@$1?global_int@@3HA@@YAHXZ", "int __cdecl ptrarg<&int global_int>(void)"},
    {"??$variadic@$$V@@YAXXZ", "void __cdecl variadic<>(void)"},
    {"?f@@YAXV?$B@V?$A@H@@V1@@@V1@@Z",
     "void __cdecl f(class B<class A<int>, class A<int>>, class B<class A<int>, class A<int>>)"},
    {"?sp@@YAPEBDPEBQEBDPECHQEAPEAH_KP6A_NAEBU?$Vec@H@@H@Z@Z",
     "char const * __cdecl sp(char const *const *, int volatile *, int **const, unsigned "
     "__int64, bool (__cdecl *)(struct Vec<int> const &, int))"},
    {"?refs@@YAHAEAY02HP8Big@@EBAHH@ZPEQ1@H$$QEAVCircle@@@Z",
     "int __cdecl refs(int (&)[3], int (__cdecl Big::*)(int) const, int Big::*, class Circle "
     "&&)"},
    {"??4Ops@@QEAAAEAU0@$$QEAU0@@Z", "public: struct Ops & __cdecl Ops::operator=(struct Ops &&)"},
    {"??BOps@@QEBAPEBDXZ", "public: char const * __cdecl Ops::operator char const *(void) const"},
    {"??__MOps@@QEBAHAEBU0@@Z", "public: int __cdecl Ops::operator<=>(struct Ops const &) const"},
    {"?varargs@@YAXHZZ", "void __cdecl varargs(int, ...)"},
    {"?f_std@@YGXH@Z", "void __stdcall f_std(int)"},
    {"?g@Inner@Outer@@QAEXXZ", "public: void __thiscall Outer::Inner::g(void)"},
    {"?f@A@@W7EAAXXZ", "[thunk]: public: virtual void __cdecl A::f`adjustor{8}'(void)"},
    {"??__Ex@@YAXXZ", "void __cdecl `dynamic initializer for 'x''(void)"},
    {"?f@A@@QEHAAXXZ", "public: void __cdecl A::f(void) &&"},
    {"??R<lambda_0>@?0??use@@YAHXZ@QEBA?A?<auto>@@H@Z",
     "public: <auto> __cdecl `int __cdecl use(void)'::`1'::<lambda_0>::operator()(int) const"},
};

TEST(Demangle, ItaniumNamesReadAsCxxFiltWritesThem) {
    // Much of this table exercises substitutions, which number earlier components in order. In
    // _ZSt3maxIiERKT_S2_S2_ the components are std::max (S_), T_ (S0_), T_ const (S1_) and T_
    // const& (S2_), so both parameters read int const&. Recording one component too many or too
    // few shifts the later references.
    for (const Case& c : kItanium) EXPECT_EQ(Demangle(c.mangled), c.readable) << c.mangled;
}

TEST(Demangle, MsvcNamesReadAsLlvmUndnameWritesThem) {
    // A single digit in an MSVC number stands for its value plus one. So $0?6 is -7, with ? as the
    // minus sign, W7 gives adjustor{8}, and Y03 is one dimension of 4 elements.
    for (const Case& c : kMsvc) EXPECT_EQ(Demangle(c.mangled), c.readable) << c.mangled;
}

TEST(Demangle, NamesThatAreNotMangledOrBrokenStayAsTheyAre) {
    // Several of these break off or refer to nothing: _Z3fo promises three characters and has two,
    // _Z1fT_ uses a template parameter where there are no arguments, and _Z1fIiEvT0_ asks for the
    // second argument of one. ?x@@3 ends before its type and ?f@@YAX before its parameters.
    for (const std::string_view name :
         {"main", "_start", "_Z", "__Z", "_Z3fo", "_ZN1AE3", "_Z1fS_", "_Z1fT_", "?", "?x@@",
          "?x@@3", "?f@@YAX", "sub_00401000", "_Z1fIiEvT0_", "?f@@YAXV?$A@H@Z"}) {
        EXPECT_EQ(Demangle(name), std::nullopt) << name;
        // ReadableName falls back to the name itself, so a caller that shows it has text in either
        // case.
        EXPECT_EQ(ReadableName(name), name);
    }
}

// Substitutions that each repeat the one before twice: the text doubles per step.
std::string DoublingItanium(int steps) {
    // A function f whose first parameter is a<int>. That makes a the substitution S_ and a<int>
    // the substitution S0_, the seed for the doubling.
    std::string name = "_Z1f1aIiE";
    const auto seq = [](int i) {
        if (i == 0) return std::string("S_");
        std::string digits;
        // Writes i - 1 in base 36, lowest digit first, each put in front of the last. For i = 37,
        // n is 36: it gives 0, then n becomes 1 and gives 1, so the result is S10_. The exit test
        // comes after the digit so that n = 0 still writes one.
        for (int n = i - 1;; n /= 36) {
            digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36]);
            if (n < 36) break;
        }
        return "S" + digits + "_";
    };
    // Step k appends a<X, X>, where X is the parameter before it, and so creates the substitution
    // that step k + 1 uses. After 40 steps the last parameter alone would hold a<int> 2^40 times,
    // from a name of about 400 characters.
    for (int k = 1; k <= steps; ++k) name += "S_I" + seq(k) + seq(k) + "E";
    return name;
}

TEST(Demangle, HugeNamesAreCutWithTheMark) {
    // Two ways to grow: by repeated substitution, and by a plain list of 5000 int parameters,
    // where the input itself is long.
    for (const std::string& name :
         {DoublingItanium(40), std::string("?f@@YAX") + std::string(5000, 'H') + "@Z"}) {
        const std::optional<std::string> text = Demangle(name);
        // The prefix keeps the failure message short, and the assertion guards the dereferences
        // below.
        ASSERT_TRUE(text) << name.substr(0, 40);
        // The mark comes on top of the limit, so a cut result is longer than kMaxDemangledBytes by
        // the mark's size.
        EXPECT_EQ(text->size(), kMaxDemangledBytes + kDemangleCutMark.size());
        EXPECT_TRUE(text->ends_with(kDemangleCutMark));
    }
}

TEST(Demangle, DeepNestingIsRefusedNotFollowed) {
    // Tens of thousands of pointers, arrays, references, nested names or templates, each a level
    // inside the one before. A parser that recursed once per level without a limit could exhaust
    // the stack. The template name is built in a loop because its repeated unit is several
    // characters long.
    for (const std::string& name :
         {"_Z1f" + std::string(100000, 'P') + "i", "_Z1f" + std::string(50000, 'A') + "i",
          "_Z1fPi" + std::string(60000, 'R') + "S_", "_Z1f" + std::string(30000, 'N') + "1aE",
          "?f@@YAX" + std::string(100000, 'P') + "AH@Z", [] {
              std::string nested;
              for (int k = 0; k < 20000; ++k) nested += "V?$A@";
              return "?f@@YAX" + nested + "H@@@Z";
          }()}) {
        // No text at all is expected, not a cut one as for names that are merely long.
        EXPECT_EQ(Demangle(name), std::nullopt) << name.substr(0, 12);
    }
}

}  // namespace
}  // namespace ferlo::image
