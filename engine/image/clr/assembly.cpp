/*
 * Turns the metadata tables of a .NET image into readable names, method records and a list of
 * keyed text facts. ReadAssembly gets the CLR image and passes it to DescribeAssembly, which runs
 * a Builder over it once. The Builder names types first, then what refers to them, and last writes
 * facts made from those names. Its name vectors hold one entry per table row, row r at index r -
 * 1, and later steps and TokenText look names up by that rule. Damaged input mostly shows as
 * warnings and as names cut with … or replaced by "?".
 */
#include "engine/image/clr/assembly.h"

#include <map>
#include <set>

#include "engine/foundation/hex_text.h"
#include "engine/image/clr/resource_set.h"
#include "engine/image/clr/signature.h"

namespace ferlo::image::clr {

namespace {

// Longer attribute values are printed as their first 48 bytes and a … mark.
constexpr std::size_t kMaxAttributeBytes = 48;
// Method bodies are read up to this far from their RVA (their section's end cuts it sooner).
constexpr std::uint64_t kMaxBodyBytes = 0x10000000;

// A type without a namespace gets no leading dot: "System" and "String" give "System.String", ""
// and "Program" give "Program".
std::string Joined(std::string_view ns, std::string_view name) {
    std::string text(ns);
    if (!text.empty()) text += '.';
    text += name;
    return text;
}

// At most `most` bytes as spaced pairs of hex digits; the bytes 1, 0, 5 with a limit of 2 give "01
// 00 …".
std::string HexBytes(ByteSpan bytes, std::size_t most) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < most; ++i) {
        if (i) text += ' ';
        AppendHex(text, bytes[i], 2);
    }
    if (bytes.size() > most) text += " …";
    return text;
}

// 64-bit FNV-1a: xor first, then multiply, wrapping modulo 2^64. Empty data gives the starting
// value. It stands in for contents too long to print, next to their size.
std::uint64_t Fnv1a(ByteSpan bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3ull;
    return hash;
}

// Keeps a string on one line between quotes, so that its end is plain even when it holds quotes or
// line breaks.
std::string QuotedString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast matters where char is signed: bytes from 0x80 up would be negative and
                // be escaped here, which would break UTF-8 text apart.
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\x";
                    AppendHex(out, static_cast<unsigned char>(c), 2);
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// Fills one Assembly in a single Run. It keeps references to the Assembly, the model and the
// metadata inside that same Assembly, and `namer_` captures `this`, so a Builder must neither
// outlive them nor be copied.
class Builder {
  public:
    Builder(Assembly& a, const ImageModel& model, ByteSpan file)
        : a_(a), md_(a.clr.metadata), model_(model), file_(file) {
        // Signature readers call back through this for each type a blob names, so decoding a
        // signature can lead into TypeSpecName and from there into another blob.
        namer_ = [this](std::uint32_t coded, unsigned depth) {
            return CodedTypeName(coded, depth);
        };
    }

    // The order matters. Signatures need the names of TypeDefs; member references need types,
    // TypeRefs, TypeSpecs and methods; method instances need methods and member references. The
    // facts come last, as attributes look up methods, fields and member references by row without
    // a range check.
    void Run() {
        NameTypes();
        NameTypeRefs();
        NameTypeSpecs();
        ReadMethods();
        NameFields();
        NameMemberRefs();
        NameMethodSpecs();
        NameSignatures();
        ModuleFacts();
        AssemblyFacts();
        TypeFacts();
        PropertyAndEventFacts();
        AttributeFacts();
        ResourceFacts();
    }

  private:
    void Warn(std::string text) { a_.warnings.push_back(std::move(text)); }

    // The low two bits choose the table and the rest is the row: 14 is 3 * 4 + 2, so TypeSpec 3.
    // Only a TypeSpec takes `depth` on, since it alone opens another signature.
    std::string CodedTypeName(std::uint32_t coded, unsigned depth) {
        const std::uint32_t row = coded >> 2;
        switch (coded & 3) {
            case 0:
                // NameTypes must have run, or the name is still missing. Row 0 and rows past the
                // table give "?".
                return row && row <= a_.types.size() ? a_.types[row - 1].name : "?";
            case 1:
                return TypeRefName(row, 0);
            case 2:
                return TypeSpecName(row, depth);
        }
        return "?";
    }

    // Each TypeSpec is decoded once: a blob that names itself (or a chain of them that names
    // each other twice over) costs its own length, not a loop or a doubling per level.
    std::string TypeSpecName(std::uint32_t row, unsigned depth) {
        if (depth > kMaxSignatureDepth || row == 0 || row > md_.Rows(Table::TypeSpec)) return "…";
        // Sized once, on first use. The reference `known` below is held while the reader recurses
        // into other rows, so the vector must not grow again.
        if (specNames_.empty()) specNames_.resize(md_.Rows(Table::TypeSpec));
        std::optional<std::string>& known = specNames_[row - 1];
        if (known) return *known;
        // The row is already being decoded further up the call stack, so its name depends on
        // itself. The inner use becomes …, and the outer call still finishes and stores its name.
        if (specBusy_.count(row)) {
            if (!specLoopWarned_)
                Warn("TypeSpec " + std::to_string(row) + " names itself; its name cut with …");
            specLoopWarned_ = true;
            return "…";
        }
        specBusy_.insert(row);
        SignatureReader reader(md_.Blob(md_.Value(Table::TypeSpec, row, 0)), namer_, depth + 1);
        std::string name = reader.Type();
        // The stored name is capped as well: if each TypeSpec named the one before it twice, the
        // text would otherwise double with every row, even though each is decoded once.
        if (name.size() > kMaxSignatureText) name = name.substr(0, kMaxSignatureText) + "…";
        specBusy_.erase(row);
        known = name;
        return name;
    }

    // A TypeRef whose scope is another TypeRef is nested in it, so "Inner" in "N.Outer" gives
    // "N.Outer/Inner", and its own namespace is not printed. The depth limit ends a chain of
    // scopes that leads back to itself.
    std::string TypeRefName(std::uint32_t row, unsigned depth) {
        if (row == 0 || row > md_.Rows(Table::TypeRef)) return "?";
        if (depth > kMaxNesting) return "…";
        const std::string_view name = md_.StringAt(Table::TypeRef, row, 1);
        const std::string_view ns = md_.StringAt(Table::TypeRef, row, 2);
        const std::optional<RowRef> scope = md_.RefAt(Table::TypeRef, row, 0);
        if (scope && scope->table == Table::TypeRef)
            return TypeRefName(scope->row, depth + 1) + "/" + std::string(name);
        return Joined(ns, name);
    }

    // Follows `outer`, a map from nested to enclosing TypeDef rows, up to the outermost type, the
    // only one whose namespace is used. If row 5 "Inner" lies in row 3 "N.Outer", the name is
    // "N.Outer/Inner".
    std::string TypeDefName(std::uint32_t row, const std::map<std::uint32_t, std::uint32_t>& outer,
                            unsigned depth) {
        const std::string name(md_.StringAt(Table::TypeDef, row, 1));
        const auto enclosing = outer.find(row);
        if (enclosing == outer.end()) return Joined(md_.StringAt(Table::TypeDef, row, 2), name);
        // A loop in the map has no outermost type, so the climb stops here. The flag keeps it to
        // one warning, as every type in the loop gets to this point.
        if (depth >= kMaxNesting) {
            if (!nestingWarned_)
                Warn("nested types enclose each other in a loop (TypeDef " + std::to_string(row) +
                     "); names cut");
            nestingWarned_ = true;
            return "…/" + name;
        }
        return TypeDefName(enclosing->second, outer, depth + 1) + "/" + name;
    }

    // Gives each TypeDef its name and flags, then its base type.
    void NameTypes() {
        std::map<std::uint32_t, std::uint32_t> outer;
        for (std::uint32_t r = 1; r <= md_.Rows(Table::NestedClass); ++r) {
            const std::uint32_t nested = md_.Value(Table::NestedClass, r, 0);
            const std::uint32_t enclosing = md_.Value(Table::NestedClass, r, 1);
            // Rows that do not exist are dropped here, so TypeDefName can follow the map
            // unchecked. If a type is listed as nested twice, emplace keeps the first entry.
            if (nested && enclosing && nested <= md_.Rows(Table::TypeDef) &&
                enclosing <= md_.Rows(Table::TypeDef))
                outer.emplace(nested, enclosing);
        }
        a_.types.resize(md_.Rows(Table::TypeDef));
        for (std::uint32_t r = 1; r <= md_.Rows(Table::TypeDef); ++r) {
            a_.types[r - 1].name = TypeDefName(r, outer, 0);
            a_.types[r - 1].flags = md_.Value(Table::TypeDef, r, 0);
        }
        // A second pass, because a base type may stand later in the table than the type that
        // extends it, and its name has to be there already. A row of 0 means no base, as for
        // interfaces, and leaves `extends` empty.
        for (std::uint32_t r = 1; r <= md_.Rows(Table::TypeDef); ++r) {
            const std::uint32_t extends = md_.Value(Table::TypeDef, r, 3);
            // Extends is a TypeDefOrRef coded index: the same tag layout as the encoded form.
            if (extends >> 2) a_.types[r - 1].extends = CodedTypeName(extends, 0);
        }
    }

    void NameTypeRefs() {
        for (std::uint32_t r = 1; r <= md_.Rows(Table::TypeRef); ++r)
            a_.typeRefs.push_back(TypeRefName(r, 0));
    }

    // Goes through CodedTypeName with tag 2, so a TypeSpec already decoded as some type's base or
    // inside another spec comes from the stored names.
    void NameTypeSpecs() {
        for (std::uint32_t r = 1; r <= md_.Rows(Table::TypeSpec); ++r)
            a_.typeSpecs.push_back(CodedTypeName((r << 2) | 2, 0));
    }

    // Each TypeDef's range of a table it lists (fields, methods), its rows through the
    // pointer table where there is one; `owner[row - 1]` the TypeDef row.
    std::vector<std::uint32_t> Owners(Table target, std::size_t column) {
        std::vector<std::uint32_t> owner(md_.Rows(target), 0);
        for (std::uint32_t r = 1; r <= md_.Rows(Table::TypeDef); ++r) {
            const auto [first, end] = md_.ListRange(Table::TypeDef, r, column);
            for (std::uint32_t p = first; p < end; ++p) {
                const std::uint32_t row = md_.Indirect(target, p);
                // When ranges overlap, the first type that lists a row keeps it. A row no type
                // lists stays 0, which OwnerName prints as "<no type>".
                if (row && row <= owner.size() && owner[row - 1] == 0) owner[row - 1] = r;
            }
        }
        return owner;
    }

    // `typeRow` must be 0 or an existing TypeDef row. The reference stays good because `types` is
    // not resized after NameTypes.
    const std::string& OwnerName(std::uint32_t typeRow) {
        static const std::string kNone = "<no type>";
        return typeRow ? a_.types[typeRow - 1].name : kNone;
    }

    // Makes one MethodInfo per MethodDef row, with the method's name, flags, body and locals. A
    // record is added even when the signature or the body cannot be read, since others find
    // methods by row.
    void ReadMethods() {
        const std::vector<std::uint32_t> owner = Owners(Table::MethodDef, 5);
        std::size_t badBodies = 0;
        std::string firstWhy;
        for (std::uint32_t r = 1; r <= md_.Rows(Table::MethodDef); ++r) {
            MethodInfo m;
            m.row = r;
            m.type = owner[r - 1];
            m.rva = md_.Value(Table::MethodDef, r, 0);
            m.implFlags = static_cast<std::uint16_t>(md_.Value(Table::MethodDef, r, 1));
            m.flags = static_cast<std::uint16_t>(md_.Value(Table::MethodDef, r, 2));
            SignatureReader reader(md_.Blob(md_.Value(Table::MethodDef, r, 4)), namer_);
            const MethodSignature sig = reader.Method();
            if (!sig.ok) ++badSignatures_;
            // The name reads like "N.T::M<1>(!!0)", where <1> is the count of generic parameters.
            // The return type is kept apart; MethodText and TokenText put it in front.
            m.name = OwnerName(m.type) + "::" + std::string(md_.StringAt(Table::MethodDef, r, 3)) +
                     (sig.genericCount ? "<" + std::to_string(sig.genericCount) + ">" : "") +
                     sig.parameters;
            m.returns = sig.returns;
            // IL (code type 0) with a body; native and runtime methods have none to read.
            if (m.rva != 0 && (m.implFlags & 0x3) == 0) {
                std::string why;
                m.body = ReadMethodBody(BytesAtRva(model_, file_, m.rva, kMaxBodyBytes), why);
                // Only the first failure is kept in words. The rest are counted, so a badly
                // damaged file gives one warning here and not one per method.
                if (!m.body && badBodies++ == 0) firstWhy = m.name + ": " + why;
                // The token's top byte is its table, 0x11 for StandAloneSig, and the rest is the
                // row: 0x11000003 is row 3. A body without locals has token 0 and skips this. The
                // row comes from the file, so it is checked before use.
                if (m.body && m.body->localsToken >> 24 == 0x11) {
                    const std::uint32_t row = m.body->localsToken & 0xFFFFFF;
                    if (row && row <= md_.Rows(Table::StandAloneSig)) {
                        SignatureReader locals(md_.Blob(md_.Value(Table::StandAloneSig, row, 0)),
                                               namer_);
                        m.locals = locals.Locals();
                    }
                }
            }
            a_.methods.push_back(std::move(m));
        }
        if (badBodies)
            Warn(std::to_string(badBodies) +
                 " method bodies cannot be read; the first: " + firstWhy);
        if (badSignatures_)
            Warn(std::to_string(badSignatures_) + " signatures end early or lie; cut with …");
    }

    // `fields` gets the type in front of the name, but the fact's key is the name alone. A field
    // whose type changes thus keeps its key and differs only in its text.
    void NameFields() {
        const std::vector<std::uint32_t> owner = Owners(Table::Field, 4);
        for (std::uint32_t r = 1; r <= md_.Rows(Table::Field); ++r) {
            SignatureReader reader(md_.Blob(md_.Value(Table::Field, r, 2)), namer_);
            const std::string type = reader.Field();
            const std::string name =
                OwnerName(owner[r - 1]) + "::" + std::string(md_.StringAt(Table::Field, r, 1));
            a_.fields.push_back(type + " " + name);
            AddFact(
                "field", name,
                "field " + name + " " + type + " flags " + Hex(md_.Value(Table::Field, r, 0), 4));
        }
    }

    // The name to print before "::" in a member reference. The vectors are indexed without a
    // check, so they must be filled already and `parent` must be a row that exists.
    std::string ParentName(std::optional<RowRef> parent) {
        if (!parent) return "?";
        switch (parent->table) {
            case Table::TypeDef:
                return a_.types[parent->row - 1].name;
            case Table::TypeRef:
                return a_.typeRefs[parent->row - 1];
            case Table::TypeSpec:
                return a_.typeSpecs[parent->row - 1];
            case Table::ModuleRef:
                return std::string(md_.StringAt(Table::ModuleRef, parent->row, 0));
            case Table::MethodDef:
                return a_.methods[parent->row - 1].name;
            default:
                return "?";
        }
    }

    void NameMemberRefs() {
        for (std::uint32_t r = 1; r <= md_.Rows(Table::MemberRef); ++r) {
            const std::string owner = ParentName(md_.RefAt(Table::MemberRef, r, 0));
            const std::string name(md_.StringAt(Table::MemberRef, r, 1));
            const ByteSpan blob = md_.Blob(md_.Value(Table::MemberRef, r, 2));
            SignatureReader reader(blob, namer_);
            // A field signature starts with the byte 0x06; anything else, an empty blob included,
            // is read as a method. The flag is pushed together with the name so that both vectors
            // share their index, which MemberKind relies on.
            a_.memberRefIsField.push_back(!blob.empty() && blob[0] == 0x06);
            if (a_.memberRefIsField.back()) {
                a_.memberRefs.push_back(reader.Field() + " " + owner + "::" + name);
            } else {
                const MethodSignature sig = reader.Method();
                a_.memberRefs.push_back(sig.returns + " " + owner + "::" + name + sig.parameters);
            }
        }
    }

    // For columns that refer to a MethodDef or a MemberRef: what is not the first is looked up as
    // the second. Both give the return type, the owner and the parameters.
    std::string MethodText(std::optional<RowRef> method) {
        if (!method) return "?";
        if (method->table == Table::MethodDef) {
            const MethodInfo& m = a_.methods[method->row - 1];
            return m.returns + " " + m.name;
        }
        return a_.memberRefs[method->row - 1];
    }

    // "T::M<int32>(!!0)" from "T::M(!!0)" (a reference) or "T::M<1>(!!0)" (a definition's
    // count of generic parameters), as ILAsm writes a generic method's instance.
    static std::string Instantiated(std::string method, const std::string& arguments) {
        // The search for "(" starts at the member name, since a return type in front may hold
        // parentheses of its own.
        const std::size_t member = method.rfind("::");
        const std::size_t open = method.find('(', member == std::string::npos ? 0 : member);
        // Without a parameter list, as for "?", the arguments are simply added at the end.
        if (open == std::string::npos) return method + arguments;
        std::size_t from = open;
        // In "T::M<1>(!!0)" the "(" follows a ">", so the replaced part starts at "<" and the
        // count gives way to the arguments. In "T::M(!!0)" the replaced part is empty and they are
        // inserted.
        if (open > 0 && method[open - 1] == '>') from = method.rfind('<', open);
        return method.replace(from, open - from, arguments);
    }

    void NameMethodSpecs() {
        for (std::uint32_t r = 1; r <= md_.Rows(Table::MethodSpec); ++r) {
            SignatureReader reader(md_.Blob(md_.Value(Table::MethodSpec, r, 1)), namer_);
            a_.methodSpecs.push_back(Instantiated(MethodText(md_.RefAt(Table::MethodSpec, r, 0)),
                                                  reader.Instantiation()));
        }
    }

    // Signatures that stand alone are either a method's locals, which start with the byte 0x07, or
    // the signature of an indirect call, printed with * where a method's name would be, such as
    // "void *(int32)".
    void NameSignatures() {
        for (std::uint32_t r = 1; r <= md_.Rows(Table::StandAloneSig); ++r) {
            const ByteSpan blob = md_.Blob(md_.Value(Table::StandAloneSig, r, 0));
            SignatureReader reader(blob, namer_);
            if (!blob.empty() && blob[0] == 0x07) {
                a_.signatures.push_back("locals " + reader.Locals());
            } else {
                const MethodSignature sig = reader.Method();
                a_.signatures.push_back(sig.returns + " *" + sig.parameters);
            }
        }
    }

    // The key says which thing a fact is about and the text what is known of it. A repeated key
    // gets a number in the order of adding: the second "module reference X" becomes "module
    // reference X #2". Changing the order in which facts are added therefore changes which one
    // gets which number.
    void AddFact(std::string kind, std::string key, std::string text) {
        std::string unique = kind + " " + key;
        const std::size_t seen = ++factKeys_[unique];
        if (seen > 1) unique += " #" + std::to_string(seen);
        a_.facts.push_back({std::move(kind), std::move(unique), std::move(text)});
    }

    // Reads four columns in a row from `at`: major, minor, build and revision. They start at
    // column 1 in the Assembly table and at column 0 in AssemblyRef.
    static std::string Version(const Metadata& md, Table table, std::uint32_t row, std::size_t at) {
        return std::to_string(md.Value(table, row, at)) + "." +
               std::to_string(md.Value(table, row, at + 1)) + "." +
               std::to_string(md.Value(table, row, at + 2)) + "." +
               std::to_string(md.Value(table, row, at + 3));
    }

    void ModuleFacts() {
        if (md_.Rows(Table::Module) == 0) return;
        a_.moduleName = std::string(md_.StringAt(Table::Module, 1, 1));
        // The mvid goes into its own field and into no fact, so two modules that differ only in it
        // give the same facts.
        a_.mvid = md_.Guid(md_.Value(Table::Module, 1, 2));
        AddFact("module", "", "module " + a_.moduleName);
        for (std::uint32_t r = 1; r <= md_.Rows(Table::ModuleRef); ++r) {
            const std::string name(md_.StringAt(Table::ModuleRef, r, 0));
            AddFact("module reference", name, "module reference " + name);
        }
    }

    void AssemblyFacts() {
        for (std::uint32_t r = 1; r <= md_.Rows(Table::Assembly); ++r) {
            const std::string name(md_.StringAt(Table::Assembly, r, 7));
            const std::string culture(md_.StringAt(Table::Assembly, r, 8));
            // The key holds no name, so an assembly that is renamed or gets a new version keeps
            // its key and changes its text.
            AddFact("assembly", "",
                    "assembly " + name + " version " + Version(md_, Table::Assembly, r, 1) +
                        (culture.empty() ? "" : " culture " + culture) + " flags " +
                        Hex(md_.Value(Table::Assembly, r, 5), 8) + " public key " +
                        std::to_string(md_.Blob(md_.Value(Table::Assembly, r, 6)).size()) +
                        " bytes");
        }
        // A reference usually carries the 8-byte token of the public key, which fits the limit in
        // full; a whole key is cut to its first 8 bytes.
        for (std::uint32_t r = 1; r <= md_.Rows(Table::AssemblyRef); ++r) {
            const std::string name(md_.StringAt(Table::AssemblyRef, r, 6));
            const std::string culture(md_.StringAt(Table::AssemblyRef, r, 7));
            AddFact("assembly reference", name,
                    "assembly reference " + name + " version " +
                        Version(md_, Table::AssemblyRef, r, 0) +
                        (culture.empty() ? "" : " culture " + culture) + " key " +
                        HexBytes(md_.Blob(md_.Value(Table::AssemblyRef, r, 5)), 8));
        }
    }

    // Types and methods are keyed by name, so new flags or another base type alter only the text.
    // A method's name includes its parameters, which gives overloads keys of their own.
    void TypeFacts() {
        for (const TypeInfo& t : a_.types) {
            AddFact("type", t.name,
                    "type " + t.name + (t.extends.empty() ? "" : " extends " + t.extends) +
                        " flags " + Hex(t.flags, 8));
        }
        for (const MethodInfo& m : a_.methods) {
            AddFact(
                "method attributes", m.name,
                "method " + m.name + " flags " + Hex(m.flags, 4) + " impl " + Hex(m.implFlags, 4));
        }
    }

    // Properties and events hang on their types in the same way: a map row names the type and a
    // range of members. One loop serves both, and only the reading of the member's type differs.
    void PropertyAndEventFacts() {
        struct Kind {
            const char* name;
            Table map, member;
            std::size_t nameColumn, typeColumn;
        };
        const Kind kinds[] = {{"property", Table::PropertyMap, Table::Property, 1, 2},
                              {"event", Table::EventMap, Table::Event, 1, 2}};
        for (const Kind& k : kinds) {
            for (std::uint32_t r = 1; r <= md_.Rows(k.map); ++r) {
                const std::uint32_t parent = md_.Value(k.map, r, 0);
                const auto [first, end] = md_.ListRange(k.map, r, 1);
                for (std::uint32_t p = first; p < end; ++p) {
                    const std::uint32_t row = md_.Indirect(k.member, p);
                    // Ranges and pointer rows come from the file, so a member that does not exist
                    // is passed over. A parent out of range becomes 0 below and prints as "<no
                    // type>".
                    if (row == 0 || row > md_.Rows(k.member)) continue;
                    const std::string name =
                        OwnerName(parent <= a_.types.size() ? parent : 0) +
                        "::" + std::string(md_.StringAt(k.member, row, k.nameColumn));
                    std::string type;
                    if (k.member == Table::Property) {
                        SignatureReader reader(md_.Blob(md_.Value(k.member, row, k.typeColumn)),
                                               namer_);
                        const MethodSignature sig = reader.Method();
                        // A property's signature has the form of a method's. An ordinary property
                        // has no parameters and shows just "int32"; an indexer shows them too, as
                        // in "string(int32)".
                        type = sig.returns + (sig.parameters == "()" ? "" : sig.parameters);
                    } else {
                        type = CodedTypeName(md_.Value(k.member, row, k.typeColumn), 0);
                    }
                    AddFact(k.name, name, std::string(k.name) + " " + name + " " + type);
                }
            }
        }
    }

    // Names what an attribute sits on. A parameter is named without its method, and tables not
    // listed give only the table's name, so several owners can share a text; AddFact then numbers
    // their keys.
    std::string AttributeOwner(std::optional<RowRef> owner) {
        if (!owner) return "?";
        switch (owner->table) {
            case Table::MethodDef:
                return a_.methods[owner->row - 1].name;
            case Table::Field:
                return a_.fields[owner->row - 1];
            case Table::TypeDef:
                return a_.types[owner->row - 1].name;
            case Table::Assembly:
                return "the assembly";
            case Table::Module:
                return "the module";
            case Table::Param:
                return "parameter " + std::string(md_.StringAt(Table::Param, owner->row, 2));
            default:
                return TableName(owner->table);
        }
    }

    void AttributeFacts() {
        for (std::uint32_t r = 1; r <= md_.Rows(Table::CustomAttribute); ++r) {
            const std::string owner = AttributeOwner(md_.RefAt(Table::CustomAttribute, r, 0));
            const std::string ctor = MethodText(md_.RefAt(Table::CustomAttribute, r, 1));
            const ByteSpan value = md_.Blob(md_.Value(Table::CustomAttribute, r, 2));
            // The value is left out of the key, so an attribute whose arguments change keeps its
            // key, and the same attribute put twice on one owner is numbered.
            AddFact(
                "attribute", owner + " " + ctor,
                "attribute on " + owner + ": " + ctor + " " + HexBytes(value, kMaxAttributeBytes));
        }
    }

    // A resource set's entries one by one: a string as its text, any other value by its size
    // and hash; the resource itself says how many entries it has.
    void ResourceSetFacts(const std::string& resource, ByteSpan data, std::string& text) {
        std::vector<std::string> warnings;
        const std::vector<ResourceSetEntry> entries = ReadResourceSet(data, warnings);
        for (const std::string& w : warnings) Warn(resource + ": " + w);
        // `text` belongs to the caller, which adds it as the resource's own fact after the entries
        // added here.
        text += " (resource set, " + std::to_string(entries.size()) + " entries)";
        for (const ResourceSetEntry& e : entries) {
            const std::string value =
                e.type == "string"
                    ? QuotedString(ResourceString(e.value))
                    : std::to_string(e.value.size()) + " bytes, hash " + Hex(Fnv1a(e.value), 16);
            AddFact("resource entry", resource + "/" + e.name,
                    "resource entry " + resource + "/" + e.name + ": " + e.type + " " + value);
        }
    }

    // Gives a fact to each manifest resource, with its size and hash or its entries when the data
    // lies in this file.
    void ResourceFacts() {
        const ClrRange& resources = a_.clr.header.resources;
        for (std::uint32_t r = 1; r <= md_.Rows(Table::ManifestResource); ++r) {
            const std::string name(md_.StringAt(Table::ManifestResource, r, 2));
            const std::uint32_t offset = md_.Value(Table::ManifestResource, r, 0);
            std::string text = "resource " + name;
            // A resource with an implementation reference is kept in another file or assembly, so
            // only its name is told. The offset check also keeps `resources.size - offset` from
            // wrapping below.
            if (!md_.RefAt(Table::ManifestResource, r, 3) && offset < resources.size) {
                const ByteSpan at =
                    BytesAtRva(model_, file_, resources.rva + offset, resources.size - offset);
                // A resource is a 4-byte length followed by its data: at offset 0x20 the length
                // takes 0x20 to 0x23 and the data starts at 0x24. An unreadable length counts as
                // 0. When the data is shorter than its length says, the part that is there is
                // still described.
                const std::uint32_t size = ReadU32(at, 0).value_or(0);
                const ByteSpan data = ClampedSubspan(at, 4, size);
                if (data.size() < size) Warn("resource " + name + " reaches past the resources");
                if (IsResourceSet(data)) {
                    ResourceSetFacts(name, data, text);
                } else {
                    text +=
                        " " + std::to_string(data.size()) + " bytes, hash " + Hex(Fnv1a(data), 16);
                }
            }
            AddFact("resource", name, text);
        }
    }

    Assembly& a_;
    const Metadata& md_;
    const ImageModel& model_;
    ByteSpan file_;
    TypeNamer namer_;
    // How often each kind and key has been added so far.
    std::map<std::string, std::size_t> factKeys_;
    std::size_t badSignatures_ = 0;
    // By TypeSpec row less one; an empty optional means not decoded yet.
    std::vector<std::optional<std::string>> specNames_;
    // TypeSpec rows whose decoding has begun but not ended.
    std::set<std::uint32_t> specBusy_;
    bool specLoopWarned_ = false;
    bool nestingWarned_ = false;
};

}  // namespace

// Row 0 or a row past the table gives an empty string, not a null or an error. The reference lasts
// as long as `types` is left alone.
const std::string& Assembly::TypeName(std::uint32_t typeDefRow) const {
    static const std::string kNone;
    return typeDefRow && typeDefRow <= types.size() ? types[typeDefRow - 1].name : kNone;
}

// The word to put before a member's name, with its space, or "" for tokens of other tables. A
// MemberRef can be either kind, so its token alone does not tell and the flag stored by
// NameMemberRefs decides.
const char* Assembly::MemberKind(std::uint32_t token) const {
    const std::uint32_t row = token & 0xFFFFFF;
    switch (token >> 24) {
        case 0x04:
            return "field ";
        case 0x06:
            return "method ";
        case 0x0A:
            if (row == 0 || row > memberRefIsField.size()) return "";
            return memberRefIsField[row - 1] ? "field " : "method ";
    }
    return "";
}

// Splits a token into table and row: 0x06000002 is the second method, methods[1]. A row or a table
// without a name gives the token itself in hex, so the text is never empty for a bad token.
std::string Assembly::TokenText(std::uint32_t token) const {
    const std::uint32_t row = token & 0xFFFFFF;
    const auto pick = [&](const std::vector<std::string>& names) -> std::string {
        return row && row <= names.size() ? names[row - 1] : "token " + Hex(token, 8);
    };
    switch (token >> 24) {
        case 0x01:
            return pick(typeRefs);
        case 0x02:
            return row && row <= types.size() ? types[row - 1].name : "token " + Hex(token, 8);
        case 0x04:
            return pick(fields);
        case 0x06:
            return row && row <= methods.size()
                       ? methods[row - 1].returns + " " + methods[row - 1].name
                       : "token " + Hex(token, 8);
        case 0x0A:
            return pick(memberRefs);
        case 0x11:
            return pick(signatures);
        case 0x1B:
            return pick(typeSpecs);
        case 0x2B:
            return pick(methodSpecs);
        case 0x70: {
            // For user strings the low 24 bits are an offset into their heap, not a row, so 0 is
            // not ruled out here and nothing is subtracted.
            if (row >= clr.metadata.userStrings.size()) return "token " + Hex(token, 8);
            return QuotedString(clr.metadata.UserString(row));
        }
    }
    return "token " + Hex(token, 8);
}

// `clr` has to be moved in before the Builder is made, as the Builder reads the metadata through a
// reference into `a`. The Builder is gone before `a` is returned.
Assembly DescribeAssembly(ClrImage clr, const ImageModel& model, ByteSpan file) {
    Assembly a;
    a.clr = std::move(clr);
    Builder(a, model, file).Run();
    return a;
}

// Gives nullopt when ReadClrImage finds no CLR image; trouble met after that is told in the
// result's warnings and names.
std::optional<Assembly> ReadAssembly(const ImageModel& model, ByteSpan file) {
    std::optional<ClrImage> clr = ReadClrImage(model, file);
    if (!clr) return std::nullopt;
    return DescribeAssembly(std::move(*clr), model, file);
}

}  // namespace ferlo::image::clr
