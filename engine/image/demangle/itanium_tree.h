#pragma once
// What the Itanium parser makes of a name: a tree of nodes in one array, children by index.
// Substitutions and template parameters point at nodes made before, so the tree is a graph
// without cycles whose parts may be printed many times; every node knows its depth, which the
// parser keeps under kMaxDemangleDepth.

#include <cstdint>
#include <string_view>
#include <vector>

namespace ferlo::image::itanium {

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0xFFFFFFFFu;

enum class Kind : std::uint8_t {
    Name,            // text: an identifier, a built-in type (number: its code), "std"
    FloatN,          // _Float and text, "x" after it when number is 1
    StdName,         // number: a row of the std:: abbreviations (Ss, Sa, ...)
    Nested,          // a::b
    Template,        // a<list>
    AbiTag,          // a[abi:text]
    Ctor,            // the last name of a (b: the base class of an inheriting constructor)
    Dtor,            // ~ and the last name of a
    Operator,        // "operator" and text
    Conversion,      // operator a
    Qualified,       // a with the cv-qualifiers in number
    Pointer,         // a*
    LRef,            // a&
    RRef,            // a&&
    MemberPointer,   // b, a member of class a
    Array,           // array of a; its size text, or b an expression
    Function,        // returns a, takes list; number: qualifiers and ref-qualifier
    Encoding,        // function b returning a (kNoNode unless a template), list, number as above
    Special,         // text, then a ("vtable for " X)
    CtorVtable,      // "construction vtable for " a "-in-" b
    Literal,         // a literal of type a: text its digits, number 1 when negative
    ExternalName,    // the address of encoding a in a literal
    NullLiteral,     // the null pointer literal
    TemplateParam,   // number: its index; a: the argument it names once known
    Pack,            // the arguments of list
    Expansion,       // a... : a printed once for each argument of the pack in it
    VendorQual,      // a, then text
    Vector,          // a __vector(text)
    Local,           // a::b (an entity inside function a)
    StringLiteral,   // "string literal"
    DefaultArg,      // {default arg#number}
    Lambda,          // {lambda(list)#number}
    Unnamed,         // {unnamed type#number}
    FunctionParam,   // {parm#number}
    Unary,           // text a
    Binary,          // a text b
    Conditional,     // a ? list[0] : list[1]
    Call,            // a(list)
    Cast,            // (a)(list), or text<a>(list) for a named cast
    Member,          // a text b: "." or "->"
    Subscript,       // a[b]
    SizeofType,      // text (a): sizeof, alignof
    Decltype,        // decltype (a)
    PackExpression,  // a...
    Throw,           // throw a, or a rethrow when a is kNoNode
    Clone,           // a [clone text]
};

// Function and method qualifiers, as Function and Encoding keep them in `number`.
inline constexpr std::uint32_t kConst = 1, kVolatile = 2, kRestrict = 4;
inline constexpr std::uint32_t kRefLvalue = 8, kRefRvalue = 16, kNoexcept = 32,
                               kTransactionSafe = 64;

// The std:: abbreviations (Sa, Sb, Ss, Si, So, Sd) as StdName's number indexes them: the
// full name and the last part, which constructors and destructors are named by.
struct StdAbbreviation {
    char code;
    std::string_view full, last;
};
inline constexpr StdAbbreviation kStdAbbreviations[] = {
    {'a', "std::allocator", "allocator"},
    {'b', "std::basic_string", "basic_string"},
    {'s', "std::basic_string<char, std::char_traits<char>, std::allocator<char> >", "basic_string"},
    {'i', "std::basic_istream<char, std::char_traits<char> >", "basic_istream"},
    {'o', "std::basic_ostream<char, std::char_traits<char> >", "basic_ostream"},
    {'d', "std::basic_iostream<char, std::char_traits<char> >", "basic_iostream"},
};

struct Node {
    Kind kind = Kind::Name;
    std::uint16_t depth = 1;
    NodeId a = kNoNode, b = kNoNode;
    std::uint32_t listBegin = 0, listSize = 0;  // into the tree's lists
    std::uint32_t number = 0;
    std::string_view text;
};

struct Tree {
    std::vector<Node> nodes;
    std::vector<NodeId> lists;  // every node's list, one stretch each

    const Node& operator[](NodeId id) const { return nodes[id]; }
    const NodeId* List(const Node& n) const { return lists.data() + n.listBegin; }
    void Clear() {
        nodes.clear();
        lists.clear();
    }
};

}  // namespace ferlo::image::itanium
