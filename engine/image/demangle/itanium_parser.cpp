/*
 * Reads a mangled name, without its _Z, by recursive descent and builds a tree of nodes that refer
 * to one another by id. An encoding is read as a name, then a return type where the name calls for
 * one, then parameter types; types, template arguments and expressions call back into one another.
 * It collects substitution candidates and template arguments, so that later S_ and T_ codes can
 * point at nodes already made; the order in which parts are read decides what those codes mean.
 * The first failure sets a flag that stays set, and the result is then none.
 */
#include "engine/image/demangle/itanium_parser.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/image/demangle/demangle_limits.h"

namespace ferlo::image::itanium {
namespace {

struct BuiltinType {
    char code;
    std::string_view name;
};
// ParseType searches this table before its switch, so a letter added here would hide a case of the
// same letter there. The ellipsis counts as a type: 1fiz is f(int, ...).
constexpr BuiltinType kBuiltins[] = {
    {'v', "void"},        {'w', "wchar_t"},
    {'b', "bool"},        {'c', "char"},
    {'a', "signed char"}, {'h', "unsigned char"},
    {'s', "short"},       {'t', "unsigned short"},
    {'i', "int"},         {'j', "unsigned int"},
    {'l', "long"},        {'m', "unsigned long"},
    {'x', "long long"},   {'y', "unsigned long long"},
    {'n', "__int128"},    {'o', "unsigned __int128"},
    {'f', "float"},       {'d', "double"},
    {'e', "long double"}, {'g', "__float128"},
    {'z', "..."},
};
// The built-in types spelled D and a letter; their code in a Name node is the letter's
// upper case, apart from the one-letter codes.
constexpr BuiltinType kDBuiltins[] = {
    {'d', "decimal64"},      {'e', "decimal128"},        {'f', "decimal32"}, {'h', "half"},
    {'i', "char32_t"},       {'s', "char16_t"},          {'u', "char8_t"},   {'a', "auto"},
    {'c', "decltype(auto)"}, {'n', "decltype(nullptr)"},
};

// Operators by their two-letter codes: the text after "operator" in a name (words with
// their space), and how many operands they take in an expression (0: names only).
struct OperatorCode {
    char c1, c2;
    std::string_view text;
    std::uint8_t arity;
};
// Operators of arity 0 fail in an expression unless ParseExpression handles their code before it
// looks here, as it does for cl, ix, pt and qu. Unary and binary forms with the same text have
// separate entries, such as ad and an for &.
constexpr OperatorCode kOperators[] = {
    {'n', 'w', " new", 0},      {'n', 'a', " new[]", 0},    {'d', 'l', " delete", 0},
    {'d', 'a', " delete[]", 0}, {'a', 'w', " co_await", 0}, {'p', 's', "+", 1},
    {'n', 'g', "-", 1},         {'a', 'd', "&", 1},         {'d', 'e', "*", 1},
    {'c', 'o', "~", 1},         {'n', 't', "!", 1},         {'p', 'p', "++", 1},
    {'m', 'm', "--", 1},        {'p', 'l', "+", 2},         {'m', 'i', "-", 2},
    {'m', 'l', "*", 2},         {'d', 'v', "/", 2},         {'r', 'm', "%", 2},
    {'a', 'n', "&", 2},         {'o', 'r', "|", 2},         {'e', 'o', "^", 2},
    {'a', 'S', "=", 2},         {'p', 'L', "+=", 2},        {'m', 'I', "-=", 2},
    {'m', 'L', "*=", 2},        {'d', 'V', "/=", 2},        {'r', 'M', "%=", 2},
    {'a', 'N', "&=", 2},        {'o', 'R', "|=", 2},        {'e', 'O', "^=", 2},
    {'l', 's', "<<", 2},        {'r', 's', ">>", 2},        {'l', 'S', "<<=", 2},
    {'r', 'S', ">>=", 2},       {'e', 'q', "==", 2},        {'n', 'e', "!=", 2},
    {'l', 't', "<", 2},         {'g', 't', ">", 2},         {'l', 'e', "<=", 2},
    {'g', 'e', ">=", 2},        {'s', 's', "<=>", 2},       {'a', 'a', "&&", 2},
    {'o', 'o', "||", 2},        {'c', 'm', ",", 2},         {'p', 'm', "->*", 2},
    {'p', 't', "->", 0},        {'c', 'l', "()", 0},        {'i', 'x', "[]", 0},
    {'q', 'u', "?", 0},
};

// Null for an unknown pair, which both callers turn into a failure. Case matters: pl is + and pL
// is +=.
const OperatorCode* FindOperator(char c1, char c2) {
    for (const OperatorCode& op : kOperators)
        if (op.c1 == c1 && op.c2 == c2) return &op;
    return nullptr;
}

// A code that opens a special name, and the text that goes into its Special node.
struct Special {
    std::string_view code, text;
};
// The special names whose one part is a type (vtables, typeinfo) or a name.
constexpr Special kSpecialTypes[] = {
    {"TV", "vtable for "},
    {"TT", "VTT for "},
    {"TI", "typeinfo for "},
    {"TS", "typeinfo name for "},
};
constexpr Special kSpecialNames[] = {
    {"TH", "TLS init function for "},
    {"TW", "TLS wrapper function for "},
    {"GV", "guard variable for "},
};
// What follows these codes is a whole encoding, parameters included, so ParseSpecial reads it with
// ParseEncoding instead of ParseName.
constexpr Special kSpecialEncodings[] = {
    {"GTt", "transaction clone for "},
    {"GTn", "non-transaction clone for "},
    {"GA", "hidden alias for "},
};

// A plain range test, unlike std::isdigit, depends on no locale and is defined for negative char
// values too.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

// What a name says about the function it names.
struct NameInfo {
    // Decides, with ctorDtorConv, whether ParseFunction expects a return type before the
    // parameters.
    bool templated = false;     // its last part has template arguments
    bool ctorDtorConv = false;  // it is a constructor, destructor or conversion operator
    // The const, volatile, restrict and reference bits that ParseNested finds after N;
    // ParseFunction stores them as the number of the Encoding node.
    std::uint32_t qualifiers = 0;
};

// The parser's working lists, kept between names of one thread so that they are not
// allocated anew for each.
struct Workspace {
    std::vector<NodeId> subs;     // substitution candidates, in the order S_, S0_, ... name them
    std::vector<NodeId> params;   // the arguments template parameters name
    std::vector<NodeId> pending;  // parameters named before their arguments were read
    // Lists nest, so each reader notes the size at its start and MakeWithList later cuts the stack
    // back to it.
    std::vector<NodeId> scratch;  // lists being read, innermost last
};

// Parse methods read from pos_ and leave it after what they read. Many callers go on without
// testing a returned id, because Make builds nothing once failed_ is set and the loops that read
// parts stop at it. So failed_, and not a returned id, tells whether the parse still holds.
class Parser {
  public:
    // Binds to the lists of the caller's Workspace and empties them, so two parsers must not use
    // one Workspace at the same time.
    Parser(std::string_view text, Tree& tree, Workspace& work)
        : in_(text),
          t_(tree),
          subs_(work.subs),
          params_(work.params),
          pending_(work.pending),
          scratch_(work.scratch) {
        subs_.clear();
        params_.clear();
        pending_.clear();
        scratch_.clear();
    }

    std::optional<NodeId> Run() {
        NodeId root = ParseEncoding(false);
        // Suffixes that compilers add to cloned functions. In .isra.0.cold the first round takes
        // .isra.0 and the second .cold, which gives two Clone nodes, the later one around the
        // earlier.
        while (!failed_ && Peek() == '.' &&
               (IsLower(Peek(1)) || Peek(1) == '_' || IsDigit(Peek(1)))) {
            // The start is kept before the step over the dot, so the dot is part of the node's
            // text.
            const std::size_t start = pos_++;
            if (IsDigit(Peek())) {
                while (IsDigit(Peek())) ++pos_;
            } else {
                while (IsLower(Peek()) || Peek() == '_') ++pos_;
            }
            while (Peek() == '.' && IsDigit(Peek(1))) {
                ++pos_;
                while (IsDigit(Peek())) ++pos_;
            }
            root = Make(N(Kind::Clone, root, kNoNode, 0, in_.substr(start, pos_ - start)));
        }
        // Text left over after a complete encoding means that the name was not understood, so it
        // fails as a whole instead of giving a partial result.
        if (failed_ || pos_ != in_.size() || root == kNoNode) return std::nullopt;
        return root;
    }

  private:
    // Past the end this gives a null character, which matches no code letter, so looking ahead
    // needs no bounds check of its own.
    char Peek(std::size_t k = 0) const { return pos_ + k < in_.size() ? in_[pos_ + k] : '\0'; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }
    bool Take(std::string_view s) {
        // The position is tested first because substr throws when it starts beyond the end. On a
        // mismatch nothing is consumed, which lets callers try one code after another.
        if (pos_ > in_.size() || in_.substr(pos_, s.size()) != s) return false;
        pos_ += s.size();
        return true;
    }
    NodeId Fail() {
        failed_ = true;
        return kNoNode;
    }

    std::uint16_t DepthOf(NodeId id) const { return id == kNoNode ? 0 : t_.nodes[id].depth; }

    // Fills in a node without adding it to the tree; Make does that and sets the depth.
    static Node N(Kind kind, NodeId a = kNoNode, NodeId b = kNoNode, std::uint32_t number = 0,
                  std::string_view text = {}) {
        Node n;
        n.kind = kind;
        n.a = a;
        n.b = b;
        n.number = number;
        n.text = text;
        return n;
    }

    // Adds a node to the tree and returns its id. The failure test comes before the children are
    // looked at, since after a failure the list may hold kNoNode.
    NodeId Make(Node n) {
        if (failed_) return kNoNode;
        // A leaf has depth 1 and a parent one more than its deepest child. ParseNested builds long
        // chains in a loop, without recursion, so the limit on nesting calls alone would not bound
        // them.
        int depth = std::max(DepthOf(n.a), DepthOf(n.b));
        for (std::uint32_t k = 0; k < n.listSize; ++k)
            depth = std::max<int>(depth, DepthOf(t_.lists[n.listBegin + k]));
        if (depth + 1 > kMaxDemangleDepth) return Fail();
        n.depth = static_cast<std::uint16_t>(depth + 1);
        t_.nodes.push_back(n);
        return static_cast<NodeId>(t_.nodes.size() - 1);
    }
    // `n` with the items pushed on the scratch stack since `start` as its list.
    NodeId MakeWithList(Node n, std::size_t start) {
        // The items are gathered on the scratch stack first because a node's list must be
        // contiguous in t_.lists, while reading one item may itself append whole lists there.
        n.listBegin = static_cast<std::uint32_t>(t_.lists.size());
        n.listSize = static_cast<std::uint32_t>(scratch_.size() - start);
        t_.lists.insert(t_.lists.end(), scratch_.begin() + static_cast<std::ptrdiff_t>(start),
                        scratch_.end());
        // Drops just this list's items; those of the enclosing lists lie below start and stay.
        scratch_.resize(start);
        return Make(n);
    }
    NodeId Push(NodeId id) {
        // An item that could not be read fails the parse, so no list with a gap in it becomes a
        // node.
        if (id == kNoNode) failed_ = true;
        scratch_.push_back(id);
        return id;
    }
    NodeId AddSubstitution(NodeId id) {
        // A failed read leaves no candidate. Callers add a part after the parts inside it: in
        // 1fP1AS0_ the class A becomes S_ and the pointer to it S0_, so both parameters are A*.
        if (id != kNoNode) subs_.push_back(id);
        return id;
    }

    // <number> ::= [n] <decimal>, capped far above anything a name needs.
    bool ParseNumber(std::uint32_t& value, bool* negative = nullptr) {
        // The sign is consumed in either case, but a caller that passes no pointer accepts no
        // negative number and gets false.
        const bool minus = Take('n');
        if (negative != nullptr) *negative = minus;
        if (!IsDigit(Peek())) return false;
        value = 0;
        while (IsDigit(Peek())) {
            // The cap also keeps the arithmetic in range: the largest step is 16777216 * 10 + 9,
            // well below the limit of 32 bits.
            value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(Peek() - '0'),
                                            1u << 24);
            ++pos_;
        }
        return minus ? negative != nullptr : true;
    }
    // [<number>] _ as discriminators and lambda numbers write it: 0 for "_", n + 1 for "n_".
    bool ParseOptionalIndex(std::uint32_t& value) {
        value = 0;
        if (Take('_')) return true;
        if (!ParseNumber(value) || !Take('_')) return false;
        ++value;
        return true;
    }
    // <seq-id> _ in base 36, as substitutions and template parameters count: 0 for "_".
    bool ParseSeqIndex(std::uint32_t& value) {
        value = 0;
        if (Take('_')) return true;
        // S_ is 0 and S0_ is 1, so the digits count from one: SA_ has n = 10 and gives 11, S10_
        // has n = 36 and gives 37.
        std::uint32_t n = 0;
        for (char c = Peek(); IsDigit(c) || (c >= 'A' && c <= 'Z'); c = Peek()) {
            n = std::min<std::uint32_t>(
                n * 36 + static_cast<std::uint32_t>(IsDigit(c) ? c - '0' : c - 'A' + 10), 1u << 24);
            ++pos_;
        }
        if (!Take('_')) return false;
        value = n + 1;
        return true;
    }

    NodeId ParseSourceName() {
        std::uint32_t length = 0;
        // The length is compared with what remains, not added to pos_ first, so a length that is
        // too large fails before any text is taken.
        if (!ParseNumber(length) || length > in_.size() - pos_) return Fail();
        const std::string_view id = in_.substr(pos_, length);
        pos_ += length;
        // The name that compilers give an unnamed namespace, such as _GLOBAL__N_1. substr shortens
        // itself for a shorter id, so the comparison is just false there.
        if (id.substr(0, 10) == "_GLOBAL__N")
            return Make(N(Kind::Name, kNoNode, kNoNode, 0, "(anonymous namespace)"));
        return Make(N(Kind::Name, kNoNode, kNoNode, 0, id));
    }

    // ---- encodings and names ----

    NodeId ParseEncoding(bool inside) {
        const DemangleLevel level(depth_, failed_);
        if (failed_) return kNoNode;
        // No ordinary name begins with T or G, so either letter settles that a special name
        // follows.
        if (Peek() == 'T' || Peek() == 'G') return ParseSpecial();
        // An encoding inside a type has template arguments of its own, which name nothing
        // in the type around it.
        const int typeDepth = typeDepth_;
        std::vector<NodeId> params;
        // At name level nothing is saved: in a local name the arguments of the enclosing function
        // stay in force for the entity that follows it.
        if (typeDepth > 0) params = params_;
        // The inner function's template arguments must reach params_, which ParseTemplate allows
        // at type depth 0, so the depth is set aside and put back afterwards.
        typeDepth_ = 0;
        const NodeId encoding = ParseFunction(inside);
        typeDepth_ = typeDepth;
        if (typeDepth > 0) params_ = std::move(params);
        return encoding;
    }

    NodeId ParseFunction(bool inside) {
        NameInfo info;
        const NodeId name = ParseName(info);
        if (failed_) return kNoNode;
        // A name with nothing after it is a variable or other entity without parameters: 3foo
        // gives a bare name, while 3foov gives a function with an empty list.
        if (pos_ == in_.size() || Peek() == 'E' || Peek() == '.') return name;
        NodeId ret = kNoNode;
        // In 1fIiEvT_ the arguments <int> make v the return type and T_ the one parameter, giving
        // void f<int>(int). Without this test a template's return type would be taken for its
        // first parameter.
        if (info.templated && !info.ctorDtorConv) ret = ParseType();
        const std::size_t start = scratch_.size();
        if (!ParseParameters(start, inside)) return Fail();
        return MakeWithList(N(Kind::Encoding, ret, name, info.qualifiers), start);
    }

    // A function's parameter types up to its end ("v" alone is none) onto the scratch stack.
    bool ParseParameters(std::size_t start, bool inside) {
        const auto atEnd = [&] {
            return pos_ == in_.size() || Peek() == 'E' || (!inside && Peek() == '.');
        };
        if (Peek() == 'v') {
            ++pos_;
            // A v that is not last is put back and read as an ordinary type by the loop.
            if (atEnd()) return true;
            --pos_;
        }
        while (!atEnd() && !failed_) Push(ParseType());
        // Something followed the name, so an empty list that was not spelled v is an error.
        return !failed_ && scratch_.size() > start;
    }

    NodeId ParseSpecial() {
        for (const Special& s : kSpecialTypes)
            if (Take(s.code)) return Make(N(Kind::Special, ParseType(), kNoNode, 0, s.text));
        for (const Special& s : kSpecialNames) {
            NameInfo info;
            if (Take(s.code)) return Make(N(Kind::Special, ParseName(info), kNoNode, 0, s.text));
        }
        for (const Special& s : kSpecialEncodings)
            if (Take(s.code))
                return Make(N(Kind::Special, ParseEncoding(false), kNoNode, 0, s.text));
        // Thunks: the call offsets (h <number> _ or v <number> _ <number> _) and what they call.
        if (Take("Th")) return ParseCallOffset('h') ? ParseThunk("non-virtual thunk to ") : Fail();
        if (Take("Tv")) return ParseCallOffset('v') ? ParseThunk("virtual thunk to ") : Fail();
        // Two offsets follow, and each carries its own h or v; for Th and Tv that letter is
        // already part of the code. ParseCallOffset rejects other letters.
        if (Take("Tc")) {
            const char first = Peek();
            if (!Take(first) || !ParseCallOffset(first)) return Fail();
            const char second = Peek();
            if (!Take(second) || !ParseCallOffset(second)) return Fail();
            return ParseThunk("covariant return thunk to ");
        }
        if (Take("TC")) {
            // The name gives the derived class first, but the node holds the base as a and the
            // derived class as b. The offset between them is checked for form and dropped.
            const NodeId derived = ParseType();
            std::uint32_t offset = 0;
            if (!ParseNumber(offset) || !Take('_')) return Fail();
            const NodeId base = ParseType();
            return Make(N(Kind::CtorVtable, base, derived));
        }
        return Fail();
    }

    NodeId ParseThunk(std::string_view text) {
        return Make(N(Kind::Special, ParseEncoding(false), kNoNode, 0, text));
    }

    // A call offset after its letter: <number> _ for h, <number> _ <number> _ for v.
    bool ParseCallOffset(char kind) {
        // The sign and the numbers are read to get past them and are not kept; passing the pointer
        // is what lets offsets such as n8 through.
        bool negative = false;
        std::uint32_t n = 0;
        if (kind != 'h' && kind != 'v') return false;
        if (!ParseNumber(n, &negative) || !Take('_')) return false;
        return kind == 'h' || (ParseNumber(n, &negative) && Take('_'));
    }

    NodeId ParseName(NameInfo& info) {
        const DemangleLevel level(depth_, failed_);
        if (failed_) return kNoNode;
        if (Peek() == 'N') return ParseNested(info);
        if (Peek() == 'Z') return ParseLocal(info);
        NodeId name;
        // St opens a name in std and is no reference to an earlier part, so it is kept apart from
        // the other S codes.
        const bool substitution = Peek() == 'S' && Peek(1) != 't';
        if (Take("St")) {
            const NodeId std = Make(N(Kind::Name, kNoNode, kNoNode, 0, "std"));
            const NodeId last = ParseUnqualified(kNoNode, info);
            name = Make(N(Kind::Nested, std, last));
        } else if (substitution) {
            name = ParseSubstitution();
            // A substitution can stand here as a template's name, so arguments must follow it.
            if (Peek() != 'I') return Fail();
        } else {
            name = ParseUnqualified(kNoNode, info);
        }
        if (Peek() == 'I') {
            // The template's name becomes a candidate before its arguments are read, which may add
            // candidates of their own. A name that came from a substitution is not entered twice.
            if (!substitution) AddSubstitution(name);
            name = ParseTemplate(name, true);
            info.templated = true;
        }
        return name;
    }

    NodeId ParseNested(NameInfo& info) {
        Take('N');
        // Stops at the first character that is no qualifier. The bits belong to the member
        // function and not to a class in the path, so they go to info.
        for (;; ++pos_) {
            if (Peek() == 'r') {
                info.qualifiers |= kRestrict;
            } else if (Peek() == 'V') {
                info.qualifiers |= kVolatile;
            } else if (Peek() == 'K') {
                info.qualifiers |= kConst;
            } else {
                break;
            }
        }
        if (Take('R')) info.qualifiers |= kRefLvalue;
        if (Take('O')) info.qualifiers |= kRefRvalue;
        NodeId node = kNoNode;
        while (!failed_ && !Take('E')) {
            if (pos_ == in_.size()) return Fail();
            const char c = Peek();
            if (c == 'S' && Peek(1) == 't') {
                pos_ += 2;
                // std can open a nested name but not continue one. It does not become a candidate
                // by itself.
                if (node != kNoNode) return Fail();
                node = Make(N(Kind::Name, kNoNode, kNoNode, 0, "std"));
                continue;
            }
            if (c == 'S') {
                if (node != kNoNode) return Fail();
                // Nothing is added to the candidates: this part is either one already or a
                // standard abbreviation.
                node = ParseSubstitution();
                continue;
            }
            if (c == 'I') {
                if (node == kNoNode) return Fail();
                node = ParseTemplate(node, true);
                info.templated = true;
                // Each prefix becomes a candidate, but the complete name does not. N1A1B1CE adds A
                // and A::B here; when it is read as a type, ParseType adds A::B::C after them.
                if (Peek() != 'E') AddSubstitution(node);
                continue;
            }
            if (c == 'M') {  // the closure of a member's initializer: nothing printed
                ++pos_;
                continue;
            }
            // Keeps the flag true to the last part: N1AIiE1fE ends in f, which has no arguments,
            // so no return type is expected after it.
            info.templated = false;
            NodeId part;
            if (c == 'T') {
                part = ParseTemplateParam();
            } else if (c == 'D' && (Peek(1) == 't' || Peek(1) == 'T')) {
                part = ParseDecltype();
            } else {
                part = ParseUnqualified(node, info);
            }
            // The first part stands alone; later ones wrap what was read before, so A::B::C is
            // ((A, B), C).
            node = node == kNoNode ? part : Make(N(Kind::Nested, node, part));
            if (Peek() != 'E') AddSubstitution(node);
        }
        // An N with E right behind it names nothing.
        if (node == kNoNode) return Fail();
        return node;
    }

    NodeId ParseLocal(NameInfo& info) {
        Take('Z');
        // The function is read as inside, because its end is the E taken below and a dot does not
        // end its parameters.
        const NodeId function = ParseEncoding(true);
        if (!Take('E')) return Fail();
        NodeId entity;
        if (Take('s')) {
            entity = Make(N(Kind::StringLiteral));
        } else if (Take('d')) {
            std::uint32_t index = 0;
            if (!ParseOptionalIndex(index)) return Fail();
            // Numbered from one: d_ gives 1 and d0_ gives 2.
            const NodeId arg = Make(N(Kind::DefaultArg, kNoNode, kNoNode, index + 1));
            entity = Make(N(Kind::Nested, arg, ParseName(info)));
        } else {
            entity = ParseName(info);
        }
        // The discriminator: _ <digit> or __ <number> _; nothing printed.
        if (Peek() == '_') {
            std::uint32_t n = 0;
            // The double underscore is tried first, since its first character would also match the
            // short form. The text must be consumed here, or what follows would be read as
            // parameter types.
            if (Take("__")) {
                if (!ParseNumber(n) || !Take('_')) return Fail();
            } else {
                ++pos_;
                if (!IsDigit(Peek())) return Fail();
                ++pos_;
            }
        }
        return Make(N(Kind::Local, function, entity));
    }

    // The scope is the prefix read so far, or kNoNode. Constructors and destructors do not spell
    // their own name and take it from the scope, so without one C and D fail here.
    NodeId ParseUnqualified(NodeId scope, NameInfo& info) {
        const DemangleLevel level(depth_, failed_);
        if (failed_) return kNoNode;
        // Cleared for each part, so that after a nested name it describes the last part read here.
        info.ctorDtorConv = false;
        NodeId name;
        const char c = Peek();
        if (IsDigit(c)) {
            name = ParseSourceName();
        } else if (c == 'L') {
            ++pos_;
            name = ParseSourceName();
            // A discriminator of one digit may follow; it is skipped and leaves no trace in the
            // tree.
            if (Peek() == '_' && IsDigit(Peek(1))) pos_ += 2;
        } else if (c == 'C' && scope != kNoNode) {
            ++pos_;
            NodeId base = kNoNode;
            const bool inheriting = Take('I');
            if (Peek() < '1' || Peek() > '5') return Fail();
            ++pos_;
            // An inheriting constructor also names the base class it comes from, which is kept as
            // the node's b.
            if (inheriting) base = ParseType();
            name = Make(N(Kind::Ctor, scope, base));
            info.ctorDtorConv = true;
        } else if (c == 'D' && scope != kNoNode && Peek(1) >= '0' && Peek(1) <= '5' &&
                   Peek(1) != '3') {
            pos_ += 2;
            name = Make(N(Kind::Dtor, scope));
            info.ctorDtorConv = true;
        } else if (c == 'U' && Peek(1) == 't') {
            pos_ += 2;
            std::uint32_t index = 0;
            if (!ParseOptionalIndex(index)) return Fail();
            // Numbered from one: Ut_ gives 1 and Ut0_ gives 2.
            name = Make(N(Kind::Unnamed, kNoNode, kNoNode, index + 1));
        } else if (c == 'U' && Peek(1) == 'l') {
            name = ParseLambda();
        } else if (IsLower(c)) {
            name = ParseOperatorName(info);
        } else {
            return Fail();
        }
        // Tags may follow one another; each wraps the name with the tags before it, so the last
        // tag is outermost.
        while (!failed_ && Peek() == 'B') {
            ++pos_;
            std::uint32_t length = 0;
            if (!ParseNumber(length) || length > in_.size() - pos_) return Fail();
            name = Make(N(Kind::AbiTag, name, kNoNode, 0, in_.substr(pos_, length)));
            pos_ += length;
        }
        return name;
    }

    NodeId ParseOperatorName(NameInfo& info) {
        if (Take("cv")) {
            const bool was = inConversion_;
            inConversion_ = true;
            const NodeId type = ParseType();
            inConversion_ = was;
            info.ctorDtorConv = true;
            return Make(N(Kind::Conversion, type));
        }
        if (Take("li")) {
            const NodeId suffix = ParseSourceName();
            if (failed_) return kNoNode;
            return Make(N(Kind::Operator, suffix, kNoNode, 0, "\"\" "));
        }
        if (Peek() == 'v' && IsDigit(Peek(1))) {
            // The digit is the operand count of a vendor's operator; it is passed over and the
            // name follows.
            pos_ += 2;
            const NodeId vendor = ParseSourceName();
            if (failed_) return kNoNode;
            return Make(N(Kind::Operator, vendor, kNoNode, 0, " "));
        }
        const OperatorCode* op = FindOperator(Peek(), Peek(1));
        // The arity plays no part in a name, so any operator in the table will do.
        if (op == nullptr) return Fail();
        pos_ += 2;
        return Make(N(Kind::Operator, kNoNode, kNoNode, 0, op->text));
    }

    NodeId ParseLambda() {
        pos_ += 2;
        // Saved and restored instead of simply cleared, since a parameter type of a lambda can
        // contain another lambda.
        const bool was = inLambda_;
        inLambda_ = true;
        const std::size_t start = scratch_.size();
        // A single v stands for no parameters and must not go into the list as the type void.
        if (Peek() == 'v' && Peek(1) == 'E') {
            ++pos_;
        } else {
            while (!failed_ && Peek() != 'E' && pos_ < in_.size()) Push(ParseType());
        }
        inLambda_ = was;
        std::uint32_t index = 0;
        if (!Take('E') || !ParseOptionalIndex(index)) return Fail();
        // Numbered from one: UlvE_ gives 1 and UlvE0_ gives 2.
        return MakeWithList(N(Kind::Lambda, kNoNode, kNoNode, index + 1), start);
    }

    NodeId ParseSubstitution() {
        if (!Take('S')) return Fail();
        // The abbreviations are tried before the numbered form, and the node keeps the position in
        // their table. St is handled by the callers.
        for (std::uint32_t k = 0; k < std::size(kStdAbbreviations); ++k)
            if (Take(kStdAbbreviations[k].code)) return Make(N(Kind::StdName, kNoNode, kNoNode, k));
        std::uint32_t index = 0;
        if (!ParseSeqIndex(index) || index >= subs_.size()) return Fail();
        // Returns the earlier node itself, so one node can have several parents, and a change to
        // it would show in all the places that use it.
        return subs_[index];
    }

    NodeId ParseTemplateParam() {
        if (!Take('T')) return Fail();
        std::uint32_t index = 0;
        if (!ParseSeqIndex(index)) return Fail();
        // Every mention gets a node of its own, with the index as its number, so that its argument
        // can be filled in now or later.
        const NodeId param = Make(N(Kind::TemplateParam, kNoNode, kNoNode, index));
        if (param == kNoNode) return kNoNode;
        // Inside a lambda's parameters T_ means the lambda's own arguments and not those in
        // params_, so it waits. In ZZ4mainENKUlT_E_clIiEEDaS_ it gets int when clIiE is read.
        if (!inLambda_ && index < params_.size()) {
            t_.nodes[param].a = params_[index];
        } else {
            pending_.push_back(param);
        }
        return param;
    }

    // <template-args> after `name`; at the name's own level they become the arguments that
    // template parameters name from then on.
    NodeId ParseTemplate(NodeId name, bool nameLevel) {
        const DemangleLevel level(depth_, failed_);
        if (!Take('I') || failed_) return Fail();
        const std::size_t start = scratch_.size();
        while (!failed_ && !Take('E')) {
            if (pos_ == in_.size()) return Fail();
            Push(ParseTemplateArg());
        }
        const NodeId node = MakeWithList(N(Kind::Template, name), start);
        // Arguments of a type must not replace the function's. In 1fIiEvSt6vectorIcET_ the <char>
        // is read at type depth 1, so T_ is still int afterwards.
        if (nameLevel && typeDepth_ == 0 && node != kNoNode) {
            const Node& n = t_.nodes[node];
            // The new arguments replace the old ones: after N1AIiE1fIcEE, T_ means char.
            params_.assign(t_.List(n), t_.List(n) + n.listSize);
            // Parameters read too early now get their arguments; those whose index is still out of
            // range stay and wait for a longer list.
            std::erase_if(pending_, [&](NodeId p) {
                Node& param = t_.nodes[p];
                if (param.number >= params_.size()) return false;
                param.a = params_[param.number];
                return true;
            });
        }
        return node;
    }

    NodeId ParseTemplateArg() {
        if (Peek() == 'L') return ParseExprPrimary();
        // An expression stands between X and E, so its end has to be checked here.
        if (Take('X')) {
            const NodeId e = ParseExpression();
            if (!Take('E')) return Fail();
            return e;
        }
        if (Take('J') || Take('I')) {  // I: the packs of older GCC
            const std::size_t start = scratch_.size();
            while (!failed_ && !Take('E')) {
                if (pos_ == in_.size()) return Fail();
                Push(ParseTemplateArg());
            }
            return MakeWithList(N(Kind::Pack), start);
        }
        return ParseType();
    }

    // ---- types ----

    NodeId ParseType() {
        const DemangleLevel level(depth_, failed_);
        if (failed_) return kNoNode;
        const char c = Peek();
        for (const BuiltinType& b : kBuiltins) {
            if (b.code == c) {
                ++pos_;
                // Built-in types do not become candidates. Their code goes into number, where a
                // name from the source has 0.
                return Make(N(Kind::Name, kNoNode, kNoNode, static_cast<std::uint8_t>(c), b.name));
            }
        }
        switch (c) {
            case 'u': {
                ++pos_;
                // A vendor's built-in type has a name in the source's form, and no candidate is
                // added for it here.
                return ParseSourceName();
            }
            case 'D':
                return ParseDType();
            case 'r':
            case 'V':
            case 'K':
                return ParseQualifiedType();
            case 'P':
                ++pos_;
                // ParseType runs before the pointer is added, so the inner type gets the lower
                // index: PKc adds const char and then const char*.
                return AddSubstitution(Make(N(Kind::Pointer, ParseType())));
            case 'R':
                ++pos_;
                return AddSubstitution(Make(N(Kind::LRef, ParseType())));
            case 'O':
                ++pos_;
                return AddSubstitution(Make(N(Kind::RRef, ParseType())));
            case 'C':
            case 'G':
                ++pos_;
                return AddSubstitution(Make(N(Kind::VendorQual, ParseType(), kNoNode, 0,
                                              c == 'C' ? "_Complex" : "_Imaginary")));
            case 'F':
                return AddSubstitution(ParseFunctionType(0));
            case 'A':
                return AddSubstitution(ParseArrayType());
            case 'M': {
                ++pos_;
                // Read into locals one by one, because the order in which function arguments are
                // evaluated is not fixed, and a swap would change both meaning and candidates.
                const NodeId cls = ParseType();
                const NodeId member = ParseType();
                return AddSubstitution(Make(N(Kind::MemberPointer, cls, member)));
            }
            case 'T': {
                // A template template parameter gives two candidates, T_ itself and then T_ with
                // its arguments.
                NodeId param = AddSubstitution(ParseTemplateParam());
                if (Peek() == 'I' && !inConversion_)
                    param = AddSubstitution(ParseTemplate(param, false));
                return param;
            }
            case 'S': {
                if (Peek(1) == 't') return AddSubstitution(ParseTypeName());
                // A bare substitution adds nothing, but with arguments it is a new type and a new
                // candidate: SaIiE adds just the type with its <int>.
                const NodeId s = ParseSubstitution();
                if (Peek() == 'I') return AddSubstitution(ParseTemplate(s, false));
                return s;
            }
            case 'U': {
                ++pos_;
                const NodeId qualifier = ParseSourceName();
                if (failed_) return kNoNode;
                // Taken out before ParseType runs, which adds nodes to the same container and may
                // move the ones already there.
                const std::string_view text = t_.nodes[qualifier].text;
                const NodeId type = ParseType();
                return AddSubstitution(Make(N(Kind::VendorQual, type, kNoNode, 0, text)));
            }
            case 'N':
            case 'Z':
            default: {
                // The end of the text arrives here as a null character and fails like an unknown
                // letter.
                if (c != 'N' && c != 'Z' && !IsDigit(c)) return Fail();
                return AddSubstitution(ParseTypeName());
            }
        }
    }

    // A class or enum name as a type: template arguments here are not the function's.
    NodeId ParseTypeName() {
        NameInfo info;
        // Raised while the name is read, so that ParseTemplate leaves params_ alone.
        ++typeDepth_;
        const NodeId name = ParseName(info);
        --typeDepth_;
        return name;
    }

    NodeId ParseDType() {
        const char c = Peek(1);
        for (const BuiltinType& b : kDBuiltins) {
            if (b.code == c) {
                pos_ += 2;
                // The upper case keeps these apart from the one-letter codes: Dn is stored as N,
                // while n is __int128.
                return Make(N(Kind::Name, kNoNode, kNoNode,
                              static_cast<std::uint8_t>(c - 'a' + 'A'), b.name));
            }
        }
        switch (c) {
            case 'F': {
                pos_ += 2;
                const std::size_t start = pos_;
                while (IsDigit(Peek())) ++pos_;
                const std::string_view bits = in_.substr(start, pos_ - start);
                if (bits.empty()) return Fail();
                // The number tells the two forms apart: DF32x gives 1 and DF16_ gives 0. The
                // digits are kept as text.
                if (Take('x')) return Make(N(Kind::FloatN, kNoNode, kNoNode, 1, bits));
                if (!Take('_')) return Fail();
                return Make(N(Kind::FloatN, kNoNode, kNoNode, 0, bits));
            }
            case 'p':
                pos_ += 2;
                return AddSubstitution(Make(N(Kind::Expansion, ParseType())));
            case 't':
            case 'T':
                return AddSubstitution(ParseDecltype());
            case 'v': {
                pos_ += 2;
                const std::size_t start = pos_;
                while (IsDigit(Peek())) ++pos_;
                const std::string_view size = in_.substr(start, pos_ - start);
                if (size.empty() || !Take('_')) return Fail();
                return AddSubstitution(Make(N(Kind::Vector, ParseType(), kNoNode, 0, size)));
            }
            case 'o':
                pos_ += 2;
                // The flag is handed down so that the function type is built with it in one step
                // and gives one candidate. Something other than F after it fails.
                return AddSubstitution(ParseFunctionType(kNoexcept));
            case 'x':
                pos_ += 2;
                return AddSubstitution(ParseFunctionType(kTransactionSafe));
            default:
                return Fail();
        }
    }

    NodeId ParseQualifiedType() {
        std::uint32_t qualifiers = 0;
        // Adjacent qualifiers merge into one node and so make one candidate, not one each.
        for (;; ++pos_) {
            if (Peek() == 'r') {
                qualifiers |= kRestrict;
            } else if (Peek() == 'V') {
                qualifiers |= kVolatile;
            } else if (Peek() == 'K') {
                qualifiers |= kConst;
            } else {
                break;
            }
        }
        // Tells a function type made by the call below from an older one reached through a
        // substitution, whose candidate must stay in the list.
        const std::size_t made = t_.nodes.size();
        const NodeId type = ParseType();
        if (failed_) return kNoNode;
        // A qualified function type is one substitution, without the unqualified one.
        if (t_.nodes[type].kind == Kind::Function && type >= made && !subs_.empty() &&
            subs_.back() == type) {
            // A copy, since the node lies in the container that Make adds to. For KFvvE the plain
            // function type was just added as a candidate; it is taken off again and the const one
            // put in its place.
            Node copy = t_.nodes[type];
            copy.number |= qualifiers;
            subs_.pop_back();
            return AddSubstitution(Make(copy));
        }
        return AddSubstitution(Make(N(Kind::Qualified, type, kNoNode, qualifiers)));
    }

    NodeId ParseFunctionType(std::uint32_t flags) {
        if (!Take('F')) return Fail();
        // Marks C linkage, which is accepted and not recorded.
        Take('Y');
        const NodeId ret = ParseType();
        const std::size_t start = scratch_.size();
        // FvvE has the return type void and then a v for no parameters, which is skipped. A
        // reference qualifier may stand between that v and E.
        if (Peek() == 'v' &&
            (Peek(1) == 'E' || ((Peek(1) == 'R' || Peek(1) == 'O') && Peek(2) == 'E'))) {
            ++pos_;
        }
        while (!failed_ && !Take('E')) {
            if (pos_ == in_.size()) return Fail();
            // No type begins with E, so R or O right before it must be the function's own
            // reference qualifier and not a reference type.
            if ((Peek() == 'R' || Peek() == 'O') && Peek(1) == 'E') {
                flags |= Peek() == 'R' ? kRefLvalue : kRefRvalue;
                ++pos_;
                continue;
            }
            Push(ParseType());
        }
        return MakeWithList(N(Kind::Function, ret, kNoNode, flags), start);
    }

    NodeId ParseArrayType() {
        Take('A');
        // Three forms: A10_i has its size as text, an expression before the underscore goes into
        // the node's b, and A_i has neither.
        std::string_view size;
        NodeId expression = kNoNode;
        if (IsDigit(Peek())) {
            const std::size_t start = pos_;
            while (IsDigit(Peek())) ++pos_;
            size = in_.substr(start, pos_ - start);
        } else if (Peek() != '_') {
            expression = ParseExpression();
        }
        if (!Take('_')) return Fail();
        return Make(N(Kind::Array, ParseType(), expression, 0, size));
    }

    NodeId ParseDecltype() {
        // The callers have already seen both letters, so they are stepped over without a test.
        pos_ += 2;  // Dt or DT
        const NodeId e = ParseExpression();
        if (!Take('E')) return Fail();
        return Make(N(Kind::Decltype, e));
    }

    // ---- expressions ----

    NodeId ParseExprPrimary() {
        const DemangleLevel level(depth_, failed_);
        if (!Take('L') || failed_) return Fail();
        if (Take("_Z") || Take('Z')) {
            // The function named here has template arguments of its own, which at name level would
            // replace those of the name around it. The copy puts the outer ones back.
            const std::vector<NodeId> params = params_;
            const NodeId e = ParseEncoding(true);
            params_ = params;
            if (!Take('E')) return Fail();
            return Make(N(Kind::ExternalName, e));
        }
        // The longer code carries a value and the shorter does not; both are tried before
        // ParseType, which would take Dn as the type of a plain literal.
        if (Take("Dn0E")) return Make(N(Kind::NullLiteral));
        if (Take("DnE")) return Make(N(Kind::Name, kNoNode, kNoNode, 0, "decltype(nullptr)"));
        const NodeId type = ParseType();
        // Lin5E has the type int, the sign in number and the text 5. The value is kept as written
        // and not converted.
        const bool negative = Take('n');
        const std::size_t start = pos_;
        while (pos_ < in_.size() && Peek() != 'E') ++pos_;
        // A value of no characters is refused. After Take the position lies one past E, hence the
        // 1 subtracted from the length below.
        if (pos_ == start || !Take('E')) return Fail();
        return Make(N(Kind::Literal, type, kNoNode, negative ? 1u : 0u,
                      in_.substr(start, pos_ - 1 - start)));
    }

    NodeId ParseFunctionParam() {
        // fp <cv> _ | fp <cv> <number> _ | fL <number> p <cv> [<number>] _
        if (Take("fL")) {
            // The level has to be well formed, but neither it nor the qualifiers after p are kept
            // in the node.
            std::uint32_t level = 0;
            if (!ParseNumber(level) || !Take('p')) return Fail();
        } else {
            pos_ += 2;
        }
        while (Peek() == 'r' || Peek() == 'V' || Peek() == 'K') ++pos_;
        std::uint32_t index = 0;
        if (!ParseOptionalIndex(index)) return Fail();
        // Numbered from one: fp_ gives 1 and fp0_ gives 2.
        return Make(N(Kind::FunctionParam, kNoNode, kNoNode, index + 1));
    }

    // <base-unresolved-name>: a simple id, an operator (on) or a destructor (dn).
    NodeId ParseBaseUnresolvedName() {
        if (Take("on")) {
            NameInfo info;
            NodeId op = ParseOperatorName(info);
            if (Peek() == 'I') op = ParseTemplate(op, false);
            return op;
        }
        if (Take("dn")) {
            // A digit means a simple id, which is read here without adding it to the candidates as
            // ParseType would.
            NodeId type = IsDigit(Peek()) ? ParseSimpleId() : ParseType();
            return Make(N(Kind::Dtor, type));
        }
        return ParseSimpleId();
    }
    NodeId ParseSimpleId() {
        NodeId name = ParseSourceName();
        // Arguments inside an expression do not become those that T_ names, hence false.
        if (Peek() == 'I') name = ParseTemplate(name, false);
        return name;
    }

    NodeId ParseUnresolvedName() {
        if (!Take("sr")) return ParseBaseUnresolvedName();
        NodeId scope;
        // Three forms of scope: N, a type, further levels and E; levels of simple ids and E; or a
        // single type without E. In sr1A1BE1x the second form gives A::B::x.
        if (Take('N')) {
            scope = ParseType();
            while (!failed_ && !Take('E')) {
                if (pos_ == in_.size()) return Fail();
                scope = Make(N(Kind::Nested, scope, ParseSimpleId()));
            }
        } else if (IsDigit(Peek())) {
            scope = ParseSimpleId();
            while (!failed_ && !Take('E')) {
                if (pos_ == in_.size()) return Fail();
                scope = Make(N(Kind::Nested, scope, ParseSimpleId()));
            }
        } else {
            scope = ParseType();
        }
        return Make(N(Kind::Nested, scope, ParseBaseUnresolvedName()));
    }

    // Expressions up to E onto the scratch stack.
    bool ParseExpressionsToEnd() {
        // Takes the closing E as well. The caller notes the size of the scratch stack beforehand
        // and passes it to MakeWithList.
        while (!failed_ && !Take('E')) {
            if (pos_ == in_.size()) return false;
            Push(ParseExpression());
        }
        return !failed_;
    }

    NodeId ParseExpression() {
        const DemangleLevel level(depth_, failed_);
        if (failed_) return kNoNode;
        const char c0 = Peek(), c1 = Peek(1);
        // These starts are sorted out first, because they are not operator codes and their readers
        // need pos_ at the first letter.
        if (c0 == 'L') return ParseExprPrimary();
        if (c0 == 'T') return ParseTemplateParam();
        if (c0 == 'f' && (c1 == 'p' || c1 == 'L')) return ParseFunctionParam();
        if (IsDigit(c0) || (c0 == 's' && c1 == 'r') || (c0 == 'o' && c1 == 'n') ||
            (c0 == 'd' && c1 == 'n'))
            return ParseUnresolvedName();
        const std::string_view code = in_.substr(pos_, 2);
        // Fewer than two characters left cannot hold a code, and the table lookup below reads
        // both.
        if (code.size() < 2) return Fail();
        pos_ += 2;
        if (code == "st" || code == "at")
            return Make(
                N(Kind::SizeofType, ParseType(), kNoNode, 0, code == "st" ? "sizeof" : "alignof"));
        if (code == "sz" || code == "az")
            return Make(N(Kind::Unary, ParseExpression(), kNoNode, 0,
                          code == "sz" ? "sizeof " : "alignof "));
        if (code == "cv") {
            // With an underscore any number of operands up to E follows, even none; without it
            // exactly one, and no E.
            const NodeId type = ParseType();
            const std::size_t start = scratch_.size();
            if (Take('_')) {
                if (!ParseExpressionsToEnd()) return Fail();
            } else {
                Push(ParseExpression());
            }
            return MakeWithList(N(Kind::Cast, type), start);
        }
        if (code == "sc" || code == "dc" || code == "cc" || code == "rc") {
            const NodeId type = ParseType();
            const std::size_t start = scratch_.size();
            Push(ParseExpression());
            const std::string_view name = code == "sc"   ? "static_cast"
                                          : code == "dc" ? "dynamic_cast"
                                          : code == "cc" ? "const_cast"
                                                         : "reinterpret_cast";
            return MakeWithList(N(Kind::Cast, type, kNoNode, 0, name), start);
        }
        if (code == "cl") {
            const NodeId callee = ParseExpression();
            const std::size_t start = scratch_.size();
            if (!ParseExpressionsToEnd()) return Fail();
            return MakeWithList(N(Kind::Call, callee), start);
        }
        if (code == "dt" || code == "pt") {
            // The object is read into a local first, since the member name after it is parsed
            // within the argument list.
            const NodeId object = ParseExpression();
            return Make(
                N(Kind::Member, object, ParseUnresolvedName(), 0, code == "dt" ? "." : "->"));
        }
        if (code == "sp") return Make(N(Kind::PackExpression, ParseExpression()));
        if (code == "tw") return Make(N(Kind::Throw, ParseExpression()));
        if (code == "tr") return Make(N(Kind::Throw));
        if (code == "ix") {
            const NodeId array = ParseExpression();
            return Make(N(Kind::Subscript, array, ParseExpression()));
        }
        if (code == "qu") {
            // The condition is the node's a, and the two branches become its list, in the order
            // they are written.
            const NodeId condition = ParseExpression();
            const std::size_t start = scratch_.size();
            Push(ParseExpression());
            Push(ParseExpression());
            return MakeWithList(N(Kind::Conditional, condition), start);
        }
        const OperatorCode* op = FindOperator(code[0], code[1]);
        // An operator of arity 0 that reaches this point can stand in a name but not in an
        // expression.
        if (op == nullptr || op->arity == 0) return Fail();
        const NodeId left = ParseExpression();
        if (op->arity == 1) return Make(N(Kind::Unary, left, kNoNode, 0, op->text));
        // The left operand was read in its own statement, so it comes first in the text whatever
        // the order of evaluation here.
        return Make(N(Kind::Binary, left, ParseExpression(), 0, op->text));
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    Tree& t_;
    std::vector<NodeId>& subs_;
    std::vector<NodeId>& params_;
    std::vector<NodeId>& pending_;
    std::vector<NodeId>& scratch_;
    // How many guarded calls are nested at the moment; it is handed to the DemangleLevel guards of
    // the methods that can recurse.
    int depth_ = 0;
    int typeDepth_ = 0;  // names read as types: their template arguments are not the function's
    // Once set it is not cleared again, and Run then returns none whatever has been built.
    bool failed_ = false;
    bool inConversion_ = false;  // a conversion operator's type: T_ takes no arguments
    bool inLambda_ = false;      // a lambda's parameters: T_ is an auto parameter
};

}  // namespace

std::optional<NodeId> ParseMangledName(std::string_view text, Tree& tree) {
    // Ids from an earlier parse into this tree stop being valid here, and the returned root is
    // good until the tree is cleared again.
    tree.Clear();
    thread_local Workspace work;
    return Parser(text, tree, work).Run();
}

}  // namespace ferlo::image::itanium
