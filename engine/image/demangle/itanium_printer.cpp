/*
 * Turns a parsed Tree into readable C++ text in c++filt's style. Declarators read inside out, so
 * PrintType walks from the outermost type to the base, linking a Mod for each declarator part on
 * the way; PrintNode then writes the base and PrintMods the linked parts. PrintNode and PrintType
 * call each other for names, template arguments and expressions, while PrintList flattens packs
 * and expansions. The methods share the output text, the index of the pack argument being expanded
 * and the lambda flag, so code that changes the index or the flag puts the old value back. A
 * malformed tree or too deep a recursion gives no result, whereas too many visits only cut the
 * text.
 */
#include "engine/image/demangle/itanium_printer.h"

#include <charconv>
#include <cstddef>
#include <string_view>

#include "engine/image/demangle/demangle_limits.h"

namespace ferlo::image::itanium {
namespace {

// A declarator part waiting to be written after the type it applies to, innermost first:
// "int const*" is int with [const, *]. A function's or an array's part holds the parts
// outside it, which go in parentheses before its parameters or size: "void (*)(int)".
struct Mod {
    enum Kind : std::uint8_t {
        Pointer,
        LRef,
        RRef,
        Qualifiers,
        MemberPointer,
        Vendor,
        Vector,
        FunctionSuffix,
        ArraySuffix,
        EncodingSuffix,
    } kind;
    // PrintMods reads the part's details from this node, such as a function's parameters or a
    // vendor qualifier's text.
    NodeId node;
    // Mods are locals of the PrintType calls still running, so a chain must be fully printed
    // before the call that made its parts returns.
    const Mod* next = nullptr;   // the part outside this one
    const Mod* inner = nullptr;  // for a function or an array: the parts around it
    // Used by Qualifiers parts only, because their bits may be merged from several nodes; a
    // function's qualifiers are read from its node.
    std::uint32_t qualifiers = 0;
};

// Serves a single Run: the output, the counters and the failure flag are not reset. The tree is
// held by reference and must outlive the printer.
class Printer {
  public:
    explicit Printer(const Tree& tree) : t_(tree) {}

    // A failure anywhere discards the text written so far. Running over the visit limit is not a
    // failure, so the cut text still goes through Finish.
    std::optional<std::string> Run(NodeId root) {
        Print(root);
        if (failed_) return std::nullopt;
        return out_.Finish();
    }

  private:
    // The printing's depth and visit count while one print function runs.
    class Visit {
      public:
        explicit Visit(Printer& p) : p_(p) {
            // The bound is twice kMaxDemangleDepth because PrintType and PrintNode each open a
            // Visit for the same node, so one level of the tree can count twice.
            if (++p_.depth_ > 2 * kMaxDemangleDepth) p_.failed_ = true;
            // Depth alone does not bound the work: a substitution or template parameter lets one
            // node be reached along many paths, so a short name can stand for a huge text.
            if (++p_.visits_ > kMaxDemangleVisits) p_.out_.Cut();
        }
        // Only the depth is given back; visits_ keeps growing over the whole run.
        ~Visit() { --p_.depth_; }
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;
        // Callers test this before they look up the node, since a missing id is reported by
        // setting failed_ first.
        bool Stop() const { return p_.failed_ || p_.out_.Full(); }

      private:
        Printer& p_;
    };

    // Text must go through here rather than straight to out_, so that emptyAfterSeparator_ holds
    // only until the next write after the list that set it.
    void Add(std::string_view text) {
        out_.Add(text);
        emptyAfterSeparator_ = false;
    }
    void Add(char c) { Add(std::string_view(&c, 1)); }
    void AddNumber(std::uint32_t n) {
        // The largest 32-bit value has ten digits, so the conversion always fits.
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        Add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }

    // A template parameter as the argument it names (none when it names none yet).
    // A template parameter as the argument it names (none when it names none yet), and a
    // pack being expanded as its argument at hand; `throughPack` tells the latter.
    NodeId Resolve(NodeId id, bool* throughPack = nullptr) const {
        for (int hops = 0; id != kNoNode; ++hops) {
            const Node& n = t_[id];
            // Ends a chain of parameters that leads back to itself.
            if (hops > kMaxDemangleDepth) return kNoNode;
            if (n.kind == Kind::TemplateParam) {
                // A parameter with no argument yet holds kNoNode here, which ends the loop and
                // becomes the result.
                id = n.a;
            } else if (n.kind == Kind::Pack && packIndex_ >= 0 &&
                       static_cast<std::uint32_t>(packIndex_) < n.listSize) {
                // With index 1 the pack [int, char] resolves to char. With no expansion running,
                // or an index past the end, the pack itself is the result.
                id = t_.List(n)[packIndex_];
                if (throughPack != nullptr) *throughPack = true;
            } else {
                break;
            }
        }
        return id;
    }

    // Each word brings its own leading space, so callers add none.
    void PrintQualifiers(std::uint32_t q) {
        if ((q & kConst) != 0) Add(" const");
        if ((q & kVolatile) != 0) Add(" volatile");
        if ((q & kRestrict) != 0) Add(" restrict");
    }
    void PrintFunctionQualifiers(std::uint32_t q) {
        PrintQualifiers(q);
        if ((q & kRefLvalue) != 0) Add(" &");
        if ((q & kRefRvalue) != 0) Add(" &&");
        if ((q & kTransactionSafe) != 0) Add(" transaction_safe");
        if ((q & kNoexcept) != 0) Add(" noexcept");
    }

    // ---- lists and packs ----

    // The size of the first pack that `id` reaches through its template parameters, or -1.
    int PackSize(NodeId id) {
        const Visit visit(*this);
        if (id == kNoNode || visit.Stop()) return -1;
        const Node& n = t_[id];
        // An empty pack gives 0, which expands to nothing; that differs from -1, which means there
        // is no pack to expand.
        if (n.kind == Kind::Pack) return static_cast<int>(n.listSize);
        if (n.kind == Kind::TemplateParam) return PackSize(n.a);
        // An inner expansion consumes its own packs, so their size must not decide how often the
        // outer pattern repeats.
        if (n.kind == Kind::Expansion) return -1;
        for (const NodeId child : {n.a, n.b}) {
            if (const int size = PackSize(child); size >= 0) return size;
        }
        for (std::uint32_t k = 0; k < n.listSize; ++k) {
            if (const int size = PackSize(t_.List(n)[k]); size >= 0) return size;
        }
        return -1;
    }

    // Items joined by ", ", packs flattened and expansions repeated once per argument.
    // As c++filt writes lists, a separator stays before an item that prints nothing unless
    // nothing follows it: "f<>(, int)" but "f<int>".
    void PrintList(const Node& n) {
        // The end of the last item that wrote something. For int followed by an empty pack it
        // stays after "int", and the ", " behind it is cut off below.
        std::size_t printed = out_.Size();
        for (std::uint32_t k = 0; k < n.listSize && !out_.Full() && !failed_; ++k) {
            if (k > 0) Add(", ");
            const std::size_t before = out_.Size();
            PrintListItem(t_.List(n)[k]);
            if (out_.Size() != before) printed = out_.Size();
        }
        if (out_.Size() != printed) {
            out_.Truncate(printed);
            // Set after the truncation, which does not go through Add, so the flag is still there
            // when the Template case decides how to close the list.
            emptyAfterSeparator_ = true;
        }
    }

    // One item of a list: a pack's arguments, or an expansion's pattern once for each
    // argument of the pack in it.
    void PrintListItem(NodeId item) {
        const Visit visit(*this);
        if (visit.Stop()) return;
        const NodeId resolved = Resolve(item);
        const Kind kind = t_[item].kind;
        if (resolved != kNoNode && t_[resolved].kind == Kind::Pack && packIndex_ < 0) {
            // Outside an expansion a pack's arguments join the surrounding list, so [int, char]
            // adds "int, char".
            PrintList(t_[resolved]);
        } else if (kind == Kind::Expansion || kind == Kind::PackExpression) {
            const int size = PackSize(t_[item].a);
            // With no pack to count, the pattern is written once, followed by "...".
            if (size < 0) return Print(item);
            // Expansions nest, so the outer index is kept and put back after the loop.
            const int outer = packIndex_;
            for (int e = 0; e < size; ++e) {
                if (e > 0) Add(", ");
                // All packs in the pattern read this one index and so advance together: P<T, U>
                // with T as [int, char] and U as [long, bool] gives "P<int, long>, P<char, bool>".
                packIndex_ = e;
                Print(t_[item].a);
            }
            packIndex_ = outer;
        } else {
            Print(item);
        }
    }

    // Part of a pack's argument when `argument`: the packs inside it are printed whole.
    void PrintArgumentPart(NodeId id, const Mod* mods, bool argument) {
        const int outer = packIndex_;
        // If index 1 stayed set, an argument A<int, char> whose own arguments form a pack would
        // print as "A<char>".
        if (argument) packIndex_ = -1;
        PrintType(id, mods);
        packIndex_ = outer;
    }

    // Happens for a generic lambda's parameter pack, which has no arguments to count:
    // "(auto:1)...". The outer declarator parts follow the dots.
    void PrintExpansionOfNoPack(NodeId id, const Mod* mods) {
        Add('(');
        PrintType(t_[id].a, nullptr);
        Add(")...");
        PrintMods(mods, false);
    }

    // ---- types ----

    void PrintType(NodeId id, const Mod* mods) {
        const Visit visit(*this);
        // Must come before the Stop test, which then returns before t_ is indexed with kNoNode.
        if (id == kNoNode) failed_ = true;
        if (visit.Stop()) return;
        const Node& n = t_[id];
        switch (n.kind) {
            case Kind::Pointer: {
                // The new part goes in front of the outer ones. A pointer to const int links the
                // pointer, then const before it, so after "int" come " const" and "*": "int
                // const*".
                const Mod m{Mod::Pointer, id, mods};
                return PrintType(n.a, &m);
            }
            case Kind::LRef:
            case Kind::RRef: {
                // References to references collapse: & wins over &&.
                bool lvalue = n.kind == Kind::LRef;
                NodeId child = n.a;
                bool argument = false;  // `child` is part of a pack's argument
                for (;;) {
                    bool through = false;
                    const NodeId r = Resolve(child, &through);
                    if (r == kNoNode || (t_[r].kind != Kind::LRef && t_[r].kind != Kind::RRef))
                        break;
                    // T&& with T as int& ends up as an lvalue reference and prints "int&".
                    lvalue = lvalue || t_[r].kind == Kind::LRef;
                    child = t_[r].a;
                    // Recorded only after stepping inside the argument. If the loop stops at the
                    // pack itself, the index must stay set so that PrintType can pick the
                    // argument.
                    argument = argument || through;
                }
                const Mod m{lvalue ? Mod::LRef : Mod::RRef, id, mods};
                return PrintArgumentPart(child, &m, argument);
            }
            case Kind::Qualified: {
                // Qualifiers of a type that a parameter names as qualified already join its
                // own: "const T" with T "int const" is "int const".
                std::uint32_t qualifiers = n.number;
                NodeId child = n.a;
                bool argument = false;
                bool through = false;
                NodeId r = Resolve(child, &through);
                while (r != kNoNode && t_[r].kind == Kind::Qualified) {
                    // Merging bits rather than linking a second part keeps a repeated const from
                    // being written twice.
                    qualifiers |= t_[r].number;
                    child = t_[r].a;
                    argument = argument || through;
                    through = false;
                    r = Resolve(child, &through);
                }
                // A qualified array is an array of qualified elements.
                if (r != kNoNode && t_[r].kind == Kind::Array) {
                    // The qualifiers are linked before the array and the outer parts go inside it,
                    // so a pointer to a const array of three ints prints "int const (*) [3]".
                    const Mod array{Mod::ArraySuffix, r, nullptr, mods};
                    const Mod m{Mod::Qualifiers, id, &array, nullptr, qualifiers};
                    // Unlike the return below, this one already starts from the array's element,
                    // past any pack just resolved, so `through` counts too.
                    return PrintArgumentPart(t_[r].a, &m, argument || through);
                }
                const Mod m{Mod::Qualifiers, id, mods, nullptr, qualifiers};
                return PrintArgumentPart(child, &m, argument);
            }
            case Kind::MemberPointer: {
                const Mod m{Mod::MemberPointer, id, mods};
                // The walk goes on into the member's type; the class, in a, is written by
                // PrintMods in front of "::*".
                return PrintType(n.b, &m);
            }
            case Kind::VendorQual: {
                const Mod m{Mod::Vendor, id, mods};
                return PrintType(n.a, &m);
            }
            case Kind::Vector: {
                const Mod m{Mod::Vector, id, mods};
                return PrintType(n.a, &m);
            }
            case Kind::Function: {
                // The outer parts go into inner, not next, because they must appear between the
                // return type and the parameters.
                const Mod m{Mod::FunctionSuffix, id, nullptr, mods};
                return PrintType(n.a, &m);
            }
            case Kind::Array: {
                const Mod m{Mod::ArraySuffix, id, nullptr, mods};
                return PrintType(n.a, &m);
            }
            case Kind::TemplateParam:
                // A generic lambda's parameter has no argument to stand for it, so PrintNode
                // writes it as "auto:N".
                if (inLambda_) break;
                if (n.a == kNoNode) {
                    failed_ = true;
                    return;
                }
                return PrintType(n.a, mods);
            case Kind::Pack:
                if (packIndex_ >= 0 && static_cast<std::uint32_t>(packIndex_) < n.listSize)
                    return PrintArgumentPart(t_.List(n)[packIndex_], mods, true);
                for (std::uint32_t e = 0; e < n.listSize; ++e) {
                    if (e > 0) Add(", ");
                    // The declarator parts are repeated for each argument: a pointer to the pack
                    // [int, char] gives "int*, char*".
                    PrintType(t_.List(n)[e], mods);
                }
                return;
            case Kind::Expansion: {
                const int size = PackSize(n.a);
                if (size < 0) return PrintExpansionOfNoPack(id, mods);
                const int outer = packIndex_;
                for (int e = 0; e < size; ++e) {
                    if (e > 0) Add(", ");
                    packIndex_ = e;
                    PrintType(n.a, mods);
                }
                packIndex_ = outer;
                return;
            }
            default:
                break;
        }
        // Reached by nodes that add no declarator part: the base is written first, then the parts
        // collected on the way down.
        PrintNode(id);
        PrintMods(mods, false);
    }

    // The declarator parts, innermost first. Outside parentheses a function's parameters
    // or a function's name are set off from the type before them by a space.
    void PrintMods(const Mod* m, bool inParens) {
        for (; m != nullptr && !out_.Full() && !failed_; m = m->next) {
            const Node& n = t_[m->node];
            switch (m->kind) {
                case Mod::Pointer:
                    Add('*');
                    break;
                case Mod::LRef:
                    Add('&');
                    break;
                case Mod::RRef:
                    Add("&&");
                    break;
                case Mod::Qualifiers:
                    PrintQualifiers(m->qualifiers);
                    break;
                case Mod::MemberPointer:
                    // Gives "int A::*" for a data member but "void (A::*)(int)" for a function,
                    // where the parenthesis already sets it off.
                    if (out_.Last() != '(' && out_.Last() != ' ') Add(' ');
                    PrintType(n.a, nullptr);
                    Add("::*");
                    break;
                case Mod::Vendor:
                    Add(' ');
                    Add(n.text);
                    break;
                case Mod::Vector:
                    Add(" __vector(");
                    Add(n.text);
                    Add(')');
                    break;
                case Mod::FunctionSuffix:
                    // Inside parentheses the parameters follow directly, as for the inner function
                    // in "void (*(*)(int))(char)".
                    if (!inParens && out_.Last() != ' ') Add(' ');
                    PrintAround(m->inner, false);
                    Add('(');
                    PrintList(n);
                    Add(')');
                    PrintFunctionQualifiers(n.number);
                    break;
                case Mod::ArraySuffix:
                    PrintAround(m->inner, true);
                    // Only the first size is set off by a space, as in "int [2][3]".
                    Add(out_.Last() == ']' ? "[" : " [");
                    if (n.b != kNoNode) {
                        PrintNode(n.b);
                    } else {
                        Add(n.text);
                    }
                    Add(']');
                    break;
                case Mod::EncodingSuffix:
                    if (!inParens && out_.Last() != ' ') Add(' ');
                    PrintEncodingSuffix(n);
                    break;
            }
        }
    }

    // The parts around a function or an array, in parentheses; an array's own size comes
    // after those of the arrays around it without them.
    void PrintAround(const Mod* inner, bool array) {
        if (inner == nullptr) return;
        // The outer array's size is written first without parentheses: an array of two arrays of
        // three ints gives " [2]" here, then "[3]" from the caller.
        if (array && inner->kind == Mod::ArraySuffix) return PrintMods(inner, false);
        const bool space = array || inner->kind == Mod::MemberPointer ||
                           inner->kind == Mod::Qualifiers || inner->kind == Mod::Vendor;
        const char last = out_.Last();
        // A plain pointer or reference directly after '*' gets no space, which yields "(*(*)"
        // rather than "(* (*)".
        if (last != ' ' && last != '(' && (space || last != '*')) Add(' ');
        Add('(');
        PrintMods(inner, true);
        Add(')');
    }

    // ---- names and expressions ----

    // The part of a name that a constructor or destructor is named by.
    void PrintLastName(NodeId id) {
        for (int hops = 0; id != kNoNode && hops <= kMaxDemangleDepth; ++hops) {
            const Node& n = t_[id];
            switch (n.kind) {
                case Kind::Nested:
                case Kind::Local:
                    id = n.b;
                    continue;
                case Kind::Template:
                case Kind::AbiTag:
                case Kind::TemplateParam:
                    // Dropping the arguments makes the constructor of A<int> print as "A<int>::A".
                    id = n.a;
                    continue;
                case Kind::StdName:
                    return Add(kStdAbbreviations[n.number].last);
                default:
                    return PrintNode(id);
            }
        }
        // Reached when the chain ends in a missing node or exceeds the hop bound.
        failed_ = true;
    }

    // An operand: in parentheses unless it is a name or a function parameter.
    void PrintOperand(NodeId id) {
        // The resolved node only decides on parentheses; the original id is printed, so that
        // parameters and packs go through their usual handling.
        const NodeId resolved = Resolve(id);
        const Kind kind = resolved == kNoNode ? Kind::Name : t_[resolved].kind;
        if (kind == Kind::Name || kind == Kind::Nested || kind == Kind::FunctionParam)
            return PrintNode(id);
        Add('(');
        PrintNode(id);
        Add(')');
    }

    void PrintLiteral(const Node& n) {
        const NodeId type = Resolve(n.a);
        // A Name with a nonzero number is a builtin type, and the number is its one-letter code.
        const Node* builtin = type != kNoNode && t_[type].kind == Kind::Name && t_[type].number != 0
                                  ? &t_[type]
                                  : nullptr;
        const char code = builtin != nullptr ? static_cast<char>(builtin->number) : '\0';
        // A bool with some other value falls through to the cast form, such as "(bool)2".
        if (code == 'b' && n.number == 0 && (n.text == "0" || n.text == "1"))
            return Add(n.text == "0" ? "false" : "true");
        static constexpr std::pair<char, std::string_view> kSuffixes[] = {
            {'i', ""}, {'j', "u"}, {'l', "l"}, {'m', "ul"}, {'x', "ll"}, {'y', "ull"}};
        for (const auto& [c, suffix] : kSuffixes) {
            if (c == code) {
                // The sign is kept in number and the digits in text, so a long with text "5" and
                // the sign set prints "-5l".
                if (n.number != 0) Add('-');
                Add(n.text);
                return Add(suffix);
            }
        }
        Add('(');
        PrintType(n.a, nullptr);
        Add(')');
        if (n.number != 0) Add('-');
        // A floating literal's digits are written in brackets exactly as the name carries them,
        // with no conversion to a decimal value.
        const bool floating = code == 'f' || code == 'd' || code == 'e';
        if (floating) Add('[');
        Add(n.text);
        if (floating) Add(']');
    }

    // Leaves out the return type; a caller that wants it prints the type first and reaches this
    // through an EncodingSuffix part.
    void PrintEncodingSuffix(const Node& n) {
        Print(n.b);
        Add('(');
        PrintList(n);
        Add(')');
        PrintFunctionQualifiers(n.number);
    }

    void Print(NodeId id) { PrintType(id, nullptr); }

    void PrintNode(NodeId id) {
        const Visit visit(*this);
        if (id == kNoNode) failed_ = true;
        if (visit.Stop()) return;
        const Node& n = t_[id];
        switch (n.kind) {
            case Kind::Name:
                return Add(n.text);
            case Kind::FloatN:
                Add("_Float");
                Add(n.text);
                if (n.number != 0) Add('x');
                return;
            case Kind::StdName:
                return Add(kStdAbbreviations[n.number].full);
            case Kind::Nested:
                Print(n.a);
                Add("::");
                return Print(n.b);
            case Kind::Local:
                // The function without its return type.
                if (t_[n.a].kind == Kind::Encoding) {
                    PrintEncodingSuffix(t_[n.a]);
                } else {
                    Print(n.a);
                }
                Add("::");
                return Print(n.b);
            case Kind::Template:
                Print(n.a);
                // Keeps "operator<" apart from its argument list: "operator< <int>".
                if (out_.Last() == '<') Add(' ');
                Add('<');
                PrintList(n);
                // Writes "A<B<int> >" in the older style, except after a dropped empty pack.
                if (out_.Last() == '>' && !emptyAfterSeparator_) Add(' ');
                return Add('>');
            case Kind::AbiTag:
                Print(n.a);
                Add("[abi:");
                Add(n.text);
                return Add(']');
            case Kind::Ctor:
                return PrintLastName(n.b != kNoNode ? n.b : n.a);
            case Kind::Dtor:
                Add('~');
                return PrintLastName(n.a);
            case Kind::Operator:
                Add("operator");
                Add(n.text);
                if (n.a != kNoNode) Print(n.a);
                return;
            case Kind::Conversion:
                Add("operator ");
                return Print(n.a);
            case Kind::Encoding:
                if (n.a == kNoNode) return PrintEncodingSuffix(n);
                {
                    // Making the name and parameters a declarator part lets the return type wrap
                    // around them: a function returning a pointer to function prints "void
                    // (*f(char))(int)".
                    const Mod m{Mod::EncodingSuffix, id};
                    return PrintType(n.a, &m);
                }
            case Kind::Special:
                Add(n.text);
                return Print(n.a);
            case Kind::CtorVtable:
                Add("construction vtable for ");
                Print(n.a);
                Add("-in-");
                return Print(n.b);
            case Kind::Literal:
                return PrintLiteral(n);
            case Kind::ExternalName:
                return Print(n.a);
            case Kind::NullLiteral:
                return Add("(decltype(nullptr))0");
            case Kind::TemplateParam:
                if (inLambda_) {
                    Add("auto:");
                    // Parameters are numbered from 0 in the tree and from 1 in the text.
                    return AddNumber(n.number + 1);
                }
                return Print(id);
            case Kind::StringLiteral:
                return Add("string literal");
            case Kind::DefaultArg:
                Add("{default arg#");
                AddNumber(n.number);
                return Add('}');
            case Kind::Lambda: {
                Add("{lambda(");
                // Lambdas can nest in each other's signatures, so the previous value is restored
                // rather than cleared.
                const bool was = inLambda_;
                inLambda_ = true;
                PrintList(n);
                inLambda_ = was;
                Add(")#");
                AddNumber(n.number);
                return Add('}');
            }
            case Kind::Unnamed:
                Add("{unnamed type#");
                AddNumber(n.number);
                return Add('}');
            case Kind::FunctionParam:
                Add("{parm#");
                AddNumber(n.number);
                return Add('}');
            case Kind::Unary:
                Add(n.text);
                // The address of a qualified function is a pointer to member: "&A::f".
                if (n.text == "&" && t_[n.a].kind == Kind::ExternalName &&
                    t_[t_[n.a].a].kind == Kind::Encoding &&
                    t_[t_[t_[n.a].a].b].kind == Kind::Nested)
                    return Print(t_[t_[n.a].a].b);
                return PrintOperand(n.a);
            case Kind::Binary:
                // A bare '>' would read as the end of a template argument list, so comparing 1
                // with 2 prints "((1)>(2))".
                if (n.text == ">") Add('(');
                PrintOperand(n.a);
                Add(n.text);
                PrintOperand(n.b);
                if (n.text == ">") Add(')');
                return;
            case Kind::Conditional:
                PrintOperand(n.a);
                Add('?');
                // The list must hold both branches, the one for true first.
                PrintOperand(t_.List(n)[0]);
                Add(" : ");
                return PrintOperand(t_.List(n)[1]);
            case Kind::Call:
                PrintOperand(n.a);
                Add('(');
                PrintList(n);
                return Add(')');
            case Kind::Cast:
                // Text is set for named casts, giving "static_cast<T>(x)". Without it, one operand
                // gives "(T)" and the operand, and any other count a parenthesized list.
                if (!n.text.empty()) {
                    Add(n.text);
                    Add('<');
                    Print(n.a);
                    Add(">(");
                    PrintList(n);
                    return Add(')');
                }
                Add('(');
                Print(n.a);
                Add(')');
                if (n.listSize == 1) return PrintOperand(t_.List(n)[0]);
                Add('(');
                PrintList(n);
                return Add(')');
            case Kind::Member:
                PrintOperand(n.a);
                Add(n.text);
                return Print(n.b);
            case Kind::Subscript:
                PrintOperand(n.a);
                Add('[');
                Print(n.b);
                return Add(']');
            case Kind::SizeofType:
                Add(n.text);
                Add(" (");
                Print(n.a);
                return Add(')');
            case Kind::Decltype:
                Add("decltype (");
                Print(n.a);
                return Add(')');
            case Kind::PackExpression:
                PrintOperand(n.a);
                return Add("...");
            case Kind::Throw:
                if (n.a == kNoNode) return Add("throw");
                Add("throw ");
                return PrintOperand(n.a);
            case Kind::Clone:
                Print(n.a);
                Add(" [clone ");
                Add(n.text);
                return Add(']');
            default:
                // Leads to the type kinds that PrintType handles. A new kind needs a case in one
                // of the two switches, or they call each other until the depth bound fails the
                // name.
                return Print(id);
        }
    }

    const Tree& t_;
    DemangledText out_;
    int depth_ = 0;
    std::size_t visits_ = 0;
    int packIndex_ = -1;  // the argument of the pack being expanded, or -1
    bool inLambda_ = false;
    // Once set it stays set and stops the remaining printing, so a caller need not check after
    // each call.
    bool failed_ = false;
    // An empty pack after other arguments: c++filt's writer then takes the separator it
    // dropped for the last character, and closes "<a<b>, (empty)>" as "<a<b>>".
    bool emptyAfterSeparator_ = false;
};

}  // namespace

std::optional<std::string> PrintName(const Tree& tree, NodeId root) {
    return Printer(tree).Run(root);
}

}  // namespace ferlo::image::itanium
