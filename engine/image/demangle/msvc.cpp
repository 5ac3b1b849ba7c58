/*
 * Turns a Microsoft-style mangled symbol into a readable declaration in one left-to-right pass,
 * with no tree in between: the parse methods consume their piece of the input at the shared
 * position and return finished text. DemangleMsvc screens the input, then Run reads a whole
 * symbol: first the name and its scopes, then, chosen by the next letter, a variable's type, a
 * table's suffix or a function signature. Types travel as a left and a right half so that a name
 * or an inner declarator can go between them. Back-references are numbered in reading order, so
 * parse calls must follow the input's order even where the output order differs.
 */
#include "engine/image/demangle/msvc.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/image/demangle/demangle_limits.h"

namespace ferlo::image {
namespace {

// Names after "??": operators and the compiler's own functions and tables.
struct SpecialName {
    std::string_view code, text;
};
// Rows are matched as prefixes of the input. No code here is a prefix of another, so their order
// is free; a new row must keep that true. Codes 0, 1 and B have no row because ParseFirstPart
// takes them before it searches the table.
constexpr SpecialName kSpecialNames[] = {
    {"2", "operator new"},
    {"3", "operator delete"},
    {"4", "operator="},
    {"5", "operator>>"},
    {"6", "operator<<"},
    {"7", "operator!"},
    {"8", "operator=="},
    {"9", "operator!="},
    {"A", "operator[]"},
    {"C", "operator->"},
    {"D", "operator*"},
    {"E", "operator++"},
    {"F", "operator--"},
    {"G", "operator-"},
    {"H", "operator+"},
    {"I", "operator&"},
    {"J", "operator->*"},
    {"K", "operator/"},
    {"L", "operator%"},
    {"M", "operator<"},
    {"N", "operator<="},
    {"O", "operator>"},
    {"P", "operator>="},
    {"Q", "operator,"},
    {"R", "operator()"},
    {"S", "operator~"},
    {"T", "operator^"},
    {"U", "operator|"},
    {"V", "operator&&"},
    {"W", "operator||"},
    {"X", "operator*="},
    {"Y", "operator+="},
    {"Z", "operator-="},
    {"_0", "operator/="},
    {"_1", "operator%="},
    {"_2", "operator>>="},
    {"_3", "operator<<="},
    {"_4", "operator&="},
    {"_5", "operator|="},
    {"_6", "operator^="},
    {"_7", "`vftable'"},
    {"_8", "`vbtable'"},
    {"_D", "`vbase dtor'"},
    {"_E", "`vector deleting dtor'"},
    {"_F", "`default ctor closure'"},
    {"_G", "`scalar deleting dtor'"},
    {"_H", "`vector ctor iterator'"},
    {"_I", "`vector dtor iterator'"},
    {"_J", "`vector vbase ctor iterator'"},
    {"_K", "`virtual displacement map'"},
    {"_L", "`eh vector ctor iterator'"},
    {"_M", "`eh vector dtor iterator'"},
    {"_N", "`eh vector vbase ctor iterator'"},
    {"_O", "`copy ctor closure'"},
    {"_S", "`local vftable'"},
    {"_T", "`local vftable ctor closure'"},
    {"_U", "operator new[]"},
    {"_V", "operator delete[]"},
    {"_R2", "`RTTI Base Class Array'"},
    {"_R3", "`RTTI Class Hierarchy Descriptor'"},
    {"_R4", "`RTTI Complete Object Locator'"},
    {"__L", "operator co_await"},
    {"__M", "operator<=>"},
};

struct Code {
    std::string_view code, text;
};
// ParseType tries these before its switch, so a code added here must not begin like one of the
// switch's letters, such as P for pointers or V for classes.
constexpr Code kSimpleTypes[] = {
    {"X", "void"},
    {"C", "signed char"},
    {"D", "char"},
    {"E", "unsigned char"},
    {"F", "short"},
    {"G", "unsigned short"},
    {"H", "int"},
    {"I", "unsigned int"},
    {"J", "long"},
    {"K", "unsigned long"},
    {"M", "float"},
    {"N", "double"},
    {"O", "long double"},
    {"_N", "bool"},
    {"_J", "__int64"},
    {"_K", "unsigned __int64"},
    {"_W", "wchar_t"},
    {"_S", "char16_t"},
    {"_U", "char32_t"},
    {"_Q", "char8_t"},
    {"_L", "__int128"},
    {"_M", "unsigned __int128"},
    {"$$T", "std::nullptr_t"},
};
// The two letters of a pair print the same text, so the difference between them is lost in the
// output.
constexpr Code kCallingConventions[] = {
    {"A", "__cdecl"},    {"B", "__cdecl"},    {"C", "__pascal"},     {"D", "__pascal"},
    {"E", "__thiscall"}, {"F", "__thiscall"}, {"G", "__stdcall"},    {"H", "__stdcall"},
    {"I", "__fastcall"}, {"J", "__fastcall"}, {"M", "__clrcall"},    {"N", "__clrcall"},
    {"O", "__eabi"},     {"P", "__eabi"},     {"Q", "__vectorcall"},
};
constexpr std::string_view kAccess[] = {"private: ", "protected: ", "public: "};

// A type as a declarator prints it: the text before the name or the inner declarator,
// which goes between `left` and `right`.
struct Type {
    // For a pointer to an array of three ints, left is "int (*" and right is ")[3]"; a variable's
    // name goes exactly between them.
    std::string left, right;
    bool function = false;  // a function type: an inner declarator goes in parentheses
    // ParseArray sets this, and ParsePointer clears it once it has added the parentheses.
    bool array = false;     // the same for an array
    // Set by ParsePointer for pointers to data and for references. Pointers to functions return
    // earlier, through ParseFunctionType, and leave it false.
    bool pointer = false;   // a pointer or reference
};

// A failure is sticky: failed_ is never reset, callers may go on for a few steps with empty text,
// and Run discards the result. The methods that close a recursive cycle (ParseSymbol,
// ParseScopePart, ParseTemplateName, ParseType) hold a DemangleLevel on depth_; a new cycle needs
// one too.
class Parser {
  public:
    explicit Parser(std::string_view text) : in_(text) {}

    std::optional<std::string> Run() {
        std::string text = ParseSymbol();
        // Input left over after a complete symbol rejects the whole name, so a valid beginning is
        // never printed alone.
        if (failed_ || pos_ != in_.size()) return std::nullopt;
        DemangledText out;
        out.Add(text);
        if (cut_) out.Cut();
        return out.Finish();
    }

  private:
    // Back-references: names (0-9 in a name) and parameter types (0-9 in a parameter list).
    struct Tables {
        // ParseSimpleName, ParseScopePart and ParseTemplateName fill names; only ParseParameter
        // fills types.
        std::vector<std::string> names, types;
    };

    // The '\0' given past the end matches none of the letters and ranges that callers test, so
    // they can look ahead without checking the length.
    char Peek(std::size_t k = 0) const { return pos_ + k < in_.size() ? in_[pos_ + k] : '\0'; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }
    bool Take(std::string_view s) {
        // The position can stand one past the end, since ParseReturnType and some ParseType cases
        // step over a qualifier letter even when the input has run out. substr throws beyond the
        // end, so this comparison has to come first.
        if (pos_ > in_.size() || in_.substr(pos_, s.size()) != s) return false;
        pos_ += s.size();
        return true;
    }
    std::string Fail() {
        failed_ = true;
        return {};
    }
    // Texts stay under the output bound however back-references repeat them.
    std::string Bounded(std::string text) {
        if (text.size() > kMaxDemangledBytes) {
            text.resize(kMaxDemangledBytes);
            // Inner texts are shortened long before the result is assembled, so the flag carries
            // the fact up to Run, which then marks the output as cut.
            cut_ = true;
        }
        return text;
    }
    void Memorize(std::vector<std::string>& table, const std::string& text) {
        // A reference is a single digit, so there are ten slots at most. A repeated text takes no
        // new slot; giving it one would shift the numbers of all later entries.
        if (table.size() < 10 && std::find(table.begin(), table.end(), text) == table.end())
            table.push_back(text);
    }

    // <number>: 0-9 for 1-10, else hex digits A-P ended by @; ? before it for a negative.
    bool ParseNumber(std::int64_t& value, bool* negativeOut = nullptr) {
        const bool negative = Take('?');
        if (negativeOut != nullptr) *negativeOut = negative;
        if (Peek() >= '0' && Peek() <= '9') {
            // A lone digit stands for one more than itself: "0" is 1 and "9" is 10.
            value = Peek() - '0' + 1;
            ++pos_;
        } else {
            // "BA@" gives B = 1, then 1 * 16 + 0 = 16. Zero has no one-digit form and is written
            // "A@". Sixteen letters fill the 64 bits; a seventeenth stops the loop and fails the
            // test for @.
            std::uint64_t n = 0;
            int digits = 0;
            while (Peek() >= 'A' && Peek() <= 'P' && digits < 16) {
                n = n * 16 + static_cast<std::uint64_t>(Peek() - 'A');
                ++pos_;
                ++digits;
            }
            if (!Take('@')) return false;
            value = static_cast<std::int64_t>(n);
        }
        if (negative) value = -value;
        return true;
    }
    std::string NumberText(bool& ok) {
        std::int64_t n = 0;
        bool negative = false;
        ok = ParseNumber(n, &negative);
        // "?A@" is a negative zero, whose sign would be lost in the integer; hence the separate
        // flag.
        if (n == 0 && negative) return "-0";
        return std::to_string(n);
    }

    // ---- symbols and names ----

    std::string ParseSymbol() {
        const DemangleLevel level(depth_, failed_);
        if (!Take('?') || failed_) return Fail();
        // These two kinds are followed by a type or by four numbers instead of a scope list, so
        // they branch off before ParseFirstPart. The kinds _R2 to _R4 are ordinary rows of
        // kSpecialNames.
        if (Peek() == '?' && Peek(1) == '_' && Peek(2) == 'R' && Peek(3) >= '0' && Peek(3) <= '1')
            return ParseRttiDescriptor();
        // Parts are stored as mangled, innermost first: "x@B@A@@" gives x, B, A, and `joined`
        // walks backwards to write "A::B::x".
        std::vector<std::string> parts;
        std::string conversion;  // set for a conversion operator, named by its return type
        std::string first = ParseFirstPart(conversion);
        if (failed_) return {};
        parts.push_back(first);
        while (!failed_ && !Take('@')) {
            if (pos_ >= in_.size()) return Fail();
            parts.push_back(ParseScopePart());
        }
        if (failed_) return {};
        // A constructor or destructor is named by its class.
        if (first == "\x01" || first == "\x02") {
            if (parts.size() < 2) return Fail();
            parts[0] = (first == "\x02" ? "~" : "") + parts[1];
        }
        if (first == "\x03") parts[0] = "operator";
        const auto joined = [&] {
            std::string name;
            for (std::size_t k = parts.size(); k-- > 0;) {
                name += parts[k];
                if (k > 0) name += "::";
            }
            return Bounded(std::move(name));
        };
        if (first.rfind("`dynamic", 0) == 0) {
            // The variable's name is the rest: `dynamic initializer for 'x''.
            std::string name;
            for (std::size_t k = parts.size(); k-- > 1;) {
                name += parts[k];
                if (k > 1) name += "::";
            }
            // One part remains, scopes included, so `joined` returns it unchanged and adds no "::"
            // inside the quotes.
            parts.assign({first + name + "''"});
        }
        return ParseSymbolType(joined(), !conversion.empty() || first == "\x03");
    }

    // The text that follows a symbol's name: a variable's or function's type, or a table's.
    std::string ParseSymbolType(const std::string& name, bool conversion) {
        const char c = Peek();
        // 0, 1 and 2 are private, protected and public static members and index kAccess directly;
        // 3 and 4 get no prefix. "?x@@3HA" prints "int x".
        if (c >= '0' && c <= '4') {
            ++pos_;
            const std::string prefix =
                c <= '2' ? std::string(kAccess[c - '0']) + "static " : std::string();
            Type type = ParseType(false);
            const std::string storage = ParseStorage();
            std::string declarator = name;
            return Bounded(prefix + Declare(type, storage, declarator));
        }
        if (c == '6' || c == '7') {
            ++pos_;
            const std::string storage = ParseStorage();
            std::string text = storage.empty() ? name : storage.substr(1) + " " + name;
            if (!Take('@')) {
                // Instead of the closing @ there may be one qualified name, the base class this
                // table serves; the @ must then follow it.
                text += "{for `" + ParseQualifiedName() + "'}";
                if (!Take('@')) return Fail();
            }
            return Bounded(text);
        }
        if (c == '8') {
            ++pos_;
            return name;
        }
        return ParseFunction(name, conversion);
    }

    std::string ParseRttiDescriptor() {
        // Skips "?_R", which ParseSymbol has only looked at, and leaves the digit to be read.
        pos_ += 3;
        if (Take('0')) {
            Type type = ParseType(true);
            if (!Take("@8")) return Fail();
            return Bounded(type.left + type.right + " `RTTI Type Descriptor'");
        }
        Take('1');
        bool ok = true;
        std::string numbers;
        // The four numbers precede the class name in the input but are printed after it, so they
        // are kept aside: "A@?0A@EA@" becomes "0, -1, 0, 64".
        for (int k = 0; k < 4 && ok; ++k) numbers += (k > 0 ? ", " : "") + NumberText(ok);
        if (!ok) return Fail();
        const std::string name = ParseQualifiedName();
        if (!Take('8')) return Fail();
        return Bounded(name + "::`RTTI Base Class Descriptor at (" + numbers + ")'");
    }

    // The first part of a name: an identifier, a template, an operator or a special name.
    // Constructors, destructors and conversions come back as \x01, \x02 and \x03.
    std::string ParseFirstPart(std::string& conversion) {
        // Must be tested before the lone '?', which would consume the same first character and
        // then look for an operator code.
        if (Take("?$")) return ParseTemplateName(false);
        if (Take('?')) {
            if (Take('0')) return "\x01";
            if (Take('1')) return "\x02";
            if (Take('B')) {
                // The target type is not known yet: it is coded as the function's return type, and
                // ParseFunction appends it to the name.
                conversion = "operator";
                return "\x03";
            }
            if (Take("__E")) return "`dynamic initializer for '";
            if (Take("__F")) return "`dynamic atexit destructor for '";
            for (const SpecialName& s : kSpecialNames)
                if (Take(s.code)) return std::string(s.text);
            return Fail();
        }
        return ParseSimpleName();
    }

    std::string ParseSimpleName() {
        if (Peek() >= '0' && Peek() <= '9') {
            const std::size_t index = static_cast<std::size_t>(Peek() - '0');
            ++pos_;
            // A reference may only point back: an index not yet filled fails the parse.
            if (index >= tables_.names.size()) return Fail();
            return tables_.names[index];
        }
        const std::size_t end = in_.find('@', pos_);
        if (end == std::string_view::npos || end == pos_) return Fail();
        std::string name(in_.substr(pos_, end - pos_));
        // Steps over the terminating @ as well. The @ that closes the whole scope list is a
        // separate one, which the callers' loops take.
        pos_ = end + 1;
        Memorize(tables_.names, name);
        return name;
    }

    std::string ParseScopePart() {
        const DemangleLevel level(depth_, failed_);
        if (failed_) return {};
        if (Take("?$")) return ParseTemplateName(true);
        if (Take("?A")) {
            const std::size_t end = in_.find('@', pos_);
            if (end == std::string_view::npos) return Fail();
            // The identifier between "?A" and @ is skipped; only the fixed text is printed and
            // remembered.
            pos_ = end + 1;
            Memorize(tables_.names, "`anonymous namespace'");
            return "`anonymous namespace'";
        }
        if (Take('?')) {  // a function's local scope: ?<number> then the function's whole name
            bool ok = true;
            const std::string number = NumberText(ok);
            if (!ok || !Take('?') || Peek() != '?') return Fail();
            const std::string function = ParseSymbol();
            return Bounded("`" + function + "'::`" + number + "'");
        }
        return ParseSimpleName();
    }

    // ?$name@<template arguments>@ after its "?$": arguments have back-references of
    // their own, which start with the template's name. The whole is a back-reference of
    // the names around it when `memorize` (as scopes and types are, not a function's name).
    std::string ParseTemplateName(bool memorize) {
        const DemangleLevel level(depth_, failed_);
        // Both tables are put aside, types as well as names, so digits inside the arguments count
        // from this template alone. The early failure return does not restore them, which does no
        // harm because the failed parse prints nothing.
        Tables outer = std::move(tables_);
        tables_ = {};
        std::string name = ParseSimpleName();
        std::string args;
        bool first = true;
        while (!failed_ && !Take('@')) {
            if (pos_ >= in_.size()) return Fail();
            std::string arg = ParseTemplateArg();
            // An empty argument stands for an empty pack and must leave no comma: a template f
            // with only "$$V" prints "f<>".
            if (arg.empty() && !failed_) continue;
            if (!first) args += ", ";
            args += arg;
            first = false;
        }
        tables_ = std::move(outer);
        if (failed_) return {};
        name = Bounded(name + "<" + args + ">");
        if (memorize) Memorize(tables_.names, name);
        return name;
    }

    std::string ParseTemplateArg() {
        if (Take("$$V") || Take("$$Z") || Take("$S")) return {};
        if (Take("$0")) {
            bool ok = true;
            std::string n = NumberText(ok);
            return ok ? n : Fail();
        }
        if (Take("$1")) return "&" + ParseSymbol();
        if (Take("$E")) return ParseSymbol();
        const Type type = ParseType(true);
        return Bounded(type.left + type.right);
    }

    // A qualified name up to and with its closing @.
    std::string ParseQualifiedName() {
        std::vector<std::string> parts;
        // The comma expression steps over "?$" before the template is parsed, as ParseTemplateName
        // expects to start at the name.
        parts.push_back(Peek() == '?' && Peek(1) == '$' ? (pos_ += 2, ParseTemplateName(true))
                                                        : ParseSimpleName());
        while (!failed_ && !Take('@')) {
            if (pos_ >= in_.size()) return Fail();
            parts.push_back(ParseScopePart());
        }
        std::string name;
        for (std::size_t k = parts.size(); k-- > 0;) {
            name += parts[k];
            if (k > 0) name += "::";
        }
        return Bounded(std::move(name));
    }

    // ---- functions ----

    std::string ParseFunction(const std::string& name, bool conversion) {
        const char kind = Peek();
        if (kind < 'A' || kind > 'Z') return Fail();
        ++pos_;
        const int index = kind - 'A';
        std::string prefix;
        bool member = false;
        std::string adjustor;
        if (kind < 'Y') {
            // Letters A to X form three groups of eight, one for each access, with two letters per
            // mode. S is index 18: 18 / 8 = 2 is public, and (18 % 8) / 2 = 1 is static. Y and Z
            // are functions outside a class and skip this block.
            const int mode = (index % 8) / 2;  // 0 plain, 1 static, 2 virtual, 3 thunk
            prefix = std::string(kAccess[index / 8]);
            if (mode == 1) prefix += "static ";
            if (mode >= 2) prefix += "virtual ";
            member = mode != 1;
            if (mode == 3) {
                prefix = "[thunk]: " + prefix;
                bool ok = true;
                // The adjustment comes right after the letter but prints between name and
                // parameters: "?f@Foo@@W3AEXXZ" gives "[thunk]: public: virtual void __thiscall
                // Foo::f`adjustor{4}'(void)".
                adjustor = "`adjustor{" + NumberText(ok) + "}'";
                if (!ok) return Fail();
            }
        }
        std::string thisQualifiers;
        // Static members and free functions have no `this` and carry no such letters, so reading
        // them there would eat the calling convention.
        if (member) thisQualifiers = ParseThisQualifiers();
        const std::string convention = ParseCallingConvention();
        if (failed_) return {};
        Type ret;
        // An @ in place of the return type means there is none, as for constructors and
        // destructors.
        const bool hasReturn = !Take('@');
        if (hasReturn) ret = ParseReturnType();
        std::string params = ParseParameters();
        if (failed_) return {};
        std::string declarator = " " + convention + " " + name;
        if (conversion) declarator += " " + ret.left + ret.right;
        declarator += adjustor + "(" + params + ")" + thisQualifiers;
        // The declarator starts with a blank meant to follow the return type; with no type it is
        // dropped.
        if (!hasReturn) return Bounded(prefix + declarator.substr(1));
        return Bounded(prefix + Declare(ret, "", declarator));
    }

    std::string ParseThisQualifiers() {
        std::string pointer, ref;
        for (;;) {
            // E is consumed without leaving a trace in the text. The loop accepts modifiers in any
            // order, but the closing A-D letter is required.
            if (Take('E')) continue;
            if (Take('F')) {
                pointer += " __unaligned";
            } else if (Take('I')) {
                pointer += " __restrict";
            } else if (Take('G')) {
                ref = " &";
            } else if (Take('H')) {
                ref = " &&";
            } else {
                break;
            }
        }
        std::string cv;
        switch (Peek()) {
            case 'A':
                break;
            case 'B':
                cv = " const";
                break;
            case 'C':
                cv = " volatile";
                break;
            case 'D':
                cv = " const volatile";
                break;
            default:
                Fail();
                return {};
        }
        ++pos_;
        return cv + pointer + ref;
    }

    std::string ParseCallingConvention() {
        for (const Code& c : kCallingConventions)
            if (Take(c.code)) return std::string(c.text);
        return Fail();
    }

    Type ParseReturnType() {
        if (Take('?')) {
            // The qualifier is printed after the type, so "?BH" gives "int const".
            const std::string cv = CvText(Peek());
            ++pos_;
            Type t = ParseType(false);
            if (!cv.empty()) t.left += cv;
            return t;
        }
        return ParseType(false);
    }

    // Parameter types up to @ (or Z after "..."), then the throw list Z.
    std::string ParseParameters() {
        // A sole X is the empty list and has no @ of its own, so it is settled before the loop.
        if (Take('X')) return Take('Z') ? "void" : Fail();
        std::string params;
        bool first = true;
        while (!failed_) {
            if (Take('@')) break;
            // Z ends the list in place of @, and the throw list still follows: "HZZ" prints "int,
            // ...", while "HH@Z" prints "int, int".
            if (Take('Z')) {
                params += first ? "..." : ", ...";
                break;
            }
            if (pos_ >= in_.size()) return Fail();
            std::string param = ParseParameter();
            if (!first) params += ", ";
            params += param;
            first = false;
            // A single digit can repeat a text as long as the output bound, so the list is cut as
            // it grows and not only at the end.
            if (params.size() > kMaxDemangledBytes) params = Bounded(std::move(params));
        }
        if (!Take('Z') && !Take("_E")) return Fail();
        return params;
    }

    std::string ParseParameter() {
        if (Peek() >= '0' && Peek() <= '9') {
            const std::size_t index = static_cast<std::size_t>(Peek() - '0');
            ++pos_;
            if (index >= tables_.types.size()) return Fail();
            return tables_.types[index];
        }
        const std::size_t start = pos_;
        const Type type = ParseType(false);
        std::string text = Bounded(type.left + type.right);
        // One-letter types get no slot, since a reference would be no shorter; "_N" has two
        // letters and gets one. Parameters of a function pointer are remembered before the pointer
        // itself, because their parse finishes first.
        if (pos_ - start > 1) Memorize(tables_.types, text);
        return text;
    }

    // ---- types ----

    static std::string CvText(char c) {
        switch (c) {
            case 'B':
                return " const";
            case 'C':
                return " volatile";
            case 'D':
                return " const volatile";
            default:
                return {};
        }
    }

    // A variable's storage class: modifiers, then A-D.
    std::string ParseStorage() {
        // The modifiers are consumed and not printed; just the letter A-D decides the text.
        while (Take('E') || Take('I') || Take('F')) {
        }
        const char c = Peek();
        if (c < 'A' || c > 'D') return Fail();
        ++pos_;
        return CvText(c);
    }

    // `type` with `declarator` (a name, or "*" and the like) in its place; `storage` is
    // the qualifier of the whole.
    static std::string Declare(const Type& type, const std::string& storage,
                               const std::string& declarator) {
        // A pointer's own qualifiers are in its code: the storage class repeats them.
        std::string left = type.left + (type.pointer ? "" : storage);
        const bool pointer = !left.empty() && (left.back() == '*' || left.back() == '&');
        if (declarator.empty()) return left + type.right;
        // A blank is needed after a plain type ("int x") but not after * or & ("int *p").
        // ParseFunction brings its own leading blank.
        if (declarator[0] != ' ' && !left.empty() && !pointer) left += ' ';
        return left + declarator + type.right;
    }

    // A pointer or reference (`symbol`: "*", "&", "&&") to the type that follows.
    Type ParsePointer(std::string symbol, const std::string& cv) {
        std::string modifiers;
        for (;;) {
            if (Take('E')) continue;
            if (Take('I')) {
                modifiers += "__restrict";
            } else if (Take('F')) {
                modifiers += "__unaligned";
            } else {
                break;
            }
        }
        // The qualifier loses its leading blank to sit against the symbol: code Q gives "*const".
        std::string inner = symbol + cv.substr(cv.empty() ? 0 : 1) + modifiers;
        if (Take('6')) return ParseFunctionType(inner, "");
        if (Take('8')) {
            const std::string cls = ParseQualifiedName();
            // The qualifiers of the member function are read before its calling convention but
            // printed last, so they are handed on: "P8Foo@@AEXXZ" gives "void (__thiscall
            // Foo::*)(void)".
            const std::string self = ParseThisQualifiers();
            return ParseFunctionType(cls + "::" + inner, self);
        }
        const char pointee = Peek();
        std::string pointeeCv;
        if (pointee >= 'A' && pointee <= 'D') {
            pointeeCv = CvText(pointee);
            ++pos_;
        } else if (pointee >= 'Q' && pointee <= 'T') {
            pointeeCv = CvText(static_cast<char>(pointee - 'Q' + 'A'));
            ++pos_;
            inner = ParseQualifiedName() + "::" + inner;
        } else {
            Fail();
            return {};
        }
        Type t = ParseType(false);
        // The empty check also protects the back() calls below, which need at least one character.
        if (failed_ || t.left.empty()) {
            Fail();
            return {};
        }
        // A pointer's own qualifiers are written twice: in its code and as the pointee's.
        if (!t.pointer) t.left += pointeeCv;
        // Without parentheses the brackets would bind first: "PAY02H" must give "int (*)[3]", not
        // "int *[3]".
        if (t.function || t.array) {
            t.left += t.left.back() == '(' ? "" : " (";
            t.left += inner;
            t.right = ")" + t.right;
        } else {
            if (t.left.back() != '*' && t.left.back() != '&') t.left += ' ';
            t.left += inner;
        }
        // The parentheses are in place now, so a further pointer just adds its symbol inside them:
        // "int (**" and ")[3]".
        t.function = t.array = false;
        t.pointer = true;
        return t;
    }

    // A function type after its 6: calling convention, return, parameters; `inner` is the
    // pointer declarator that goes in its parentheses.
    Type ParseFunctionType(const std::string& inner, const std::string& self) {
        const std::string convention = ParseCallingConvention();
        Type ret = Take('@') ? Type{} : ParseReturnType();
        const std::string params = ParseParameters();
        Type t;
        // The pointer symbol ends the left half, so a variable's name lands inside the
        // parentheses. What the return type had on its right goes last, which nests functions
        // returning function pointers correctly.
        t.left = ret.left + (ret.left.empty() ? "" : " ") + "(" + convention + " " + inner;
        t.right = ")(" + params + ")" + self + ret.right;
        return t;
    }

    Type ParseArray() {
        std::int64_t dimensions = 0;
        // The count uses the same number code as the sizes, so "Y02H" is one dimension of 3. The
        // upper bound limits the loop below.
        if (!ParseNumber(dimensions) || dimensions <= 0 || dimensions > 64) {
            Fail();
            return {};
        }
        std::string sizes;
        for (std::int64_t k = 0; k < dimensions && !failed_; ++k) {
            bool ok = true;
            sizes += "[" + NumberText(ok) + "]";
            if (!ok) Fail();
        }
        Type element = ParseType(false);
        // This array's sizes go before the element's own right half, so the outer dimensions come
        // first.
        element.right = sizes + element.right;
        element.array = true;
        return element;
    }

    Type ParseType(bool inTemplate) {
        const DemangleLevel level(depth_, failed_);
        if (failed_ || pos_ >= in_.size()) {
            Fail();
            return {};
        }
        for (const Code& c : kSimpleTypes) {
            if (Take(c.code)) return {std::string(c.text), {}};
        }
        const char c = Peek();
        ++pos_;
        switch (c) {
            case 'T':
                return {"union " + ParseQualifiedName(), {}};
            case 'U':
                return {"struct " + ParseQualifiedName(), {}};
            case 'V':
                return {"class " + ParseQualifiedName(), {}};
            case 'W':
                if (Peek() < '0' || Peek() > '7') break;
                // The digit after W is checked and skipped, so "W4Color@@" prints as "enum Color".
                ++pos_;
                return {"enum " + ParseQualifiedName(), {}};
            case 'P':
            case 'Q':
            case 'R':
            case 'S':
                // P, Q, R and S map onto A to D and give the pointer's own qualifier: none, const,
                // volatile or both.
                return ParsePointer("*", CvText(static_cast<char>(c - 'P' + 'A')));
            case 'A':
                return ParsePointer("&", {});
            case 'B':
                return ParsePointer("&", " volatile");
            case 'Y':
                return ParseArray();
            case '?': {
                if (Peek() < 'A' || Peek() > 'D') return {ParseQualifiedName(), {}};  // <auto>
                const std::string cv = CvText(Peek());
                ++pos_;
                Type t = ParseType(inTemplate);
                t.left += cv;
                return t;
            }
            // The first $ is already consumed, so these strings show one fewer: "$Q" here matches
            // "$$Q" in the name.
            case '$':
                if (Take("$Q")) return ParsePointer("&&", {});
                if (Take("$R")) return ParsePointer("&&", " volatile");
                if (Take("$A6")) return ParseFunctionType("", "");
                if (Take("$BY")) return ParseArray();
                if (Take("$C")) {
                    const std::string cv = CvText(Peek());
                    ++pos_;
                    Type t = ParseType(inTemplate);
                    t.left += cv;
                    return t;
                }
                break;
            default:
                break;
        }
        Fail();
        return {};
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    Tables tables_;
    int depth_ = 0;
    bool failed_ = false;
    bool cut_ = false;
};

}  // namespace

std::optional<std::string> DemangleMsvc(std::string_view name) {
    // The length limit bounds the parser's work before it starts. The parser keeps only a view of
    // the name, which is enough because Run finishes within this call.
    if (!name.starts_with('?') || name.size() > 16 * kMaxDemangledBytes) return std::nullopt;
    return Parser(name).Run();
}

}  // namespace ferlo::image
