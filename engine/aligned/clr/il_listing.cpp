/*
 * Turns one method body into lines of text, each with a key for matching it against the lines of
 * another body. The code is decoded from offset 0 to its end, with a locals line before the
 * instructions and the exception clauses after them. Branch and clause targets are first collected
 * as code offsets in a list that runs parallel to the lines. They become line indexes only once
 * the listing is complete, since a forward branch lands on a line that does not exist yet. The
 * same last pass hashes the keys in line order.
 */
#include "engine/aligned/clr/il_listing.h"

#include <charconv>
#include <map>

#include "engine/decoder/il/il_decoder.h"
#include "engine/foundation/hex_text.h"

namespace ferlo::aligned::clr {

namespace {

namespace il = decoder::il;
using image::clr::Assembly;
using image::clr::MethodInfo;

// Offset 5 gives "IL_0005". Labels go into the shown text only, never into a key, because an
// insertion earlier in the method shifts them all.
std::string Label(std::uint32_t offset) {
    std::string text = "IL_";
    AppendHex(text, offset, 4);
    return text;
}

// The shortest text that reads back as the same value of the instruction's own width.
template <typename Real>
std::string RealText(Real value) {
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
    // to_chars writes no terminating zero, hence the string is built from the end pointer it
    // returns.
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// ldftn and ldvirtftn only load a method's address, but their token names a method as a call's
// does. calli is left out: its token is a signature, so it lists as Other.
bool IsCall(std::string_view m) {
    return m == "call" || m == "callvirt" || m == "newobj" || m == "jmp" || m == "ldftn" ||
           m == "ldvirtftn";
}

// The family of a constant-loading instruction ("ldc.i4.5", "ldc.i4.s", "ldc.i4" load
// 32-bit constants alike), the mnemonic for any other.
std::string Family(const il::Instruction& in) {
    // These opcodes run from ldc.i4.m1 through ldc.i4.0 to ldc.i4.8 and ldc.i4.s up to ldc.i4.
    if (in.opcode >= 0x15 && in.opcode <= 0x20) return "ldc.i4";
    return std::string(in.mnemonic);
}

// FNV-1a over the text, closed by an extra 0xFF step that marks where a key ends: without it the
// keys "ab", "c" and "a", "bc" would hash alike. The cast to unsigned char keeps a negative char
// from being sign-extended over the upper bits.
std::uint64_t Mix(std::uint64_t hash, std::string_view text) {
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return (hash ^ 0xFF) * 0x100000001B3ull;
}

// Every line pushed here needs one push to targetOffsets as well, even an empty one, because
// ListMethod reads both by the same index.
void Instructions(const Assembly& assembly, std::span<const std::uint8_t> code, IlListing& listing,
                  std::vector<std::vector<std::uint32_t>>& targetOffsets) {
    std::uint32_t at = 0;
    while (at < code.size()) {
        IlLine line;
        line.offset = at;
        const std::optional<il::Instruction> in = il::Decode(code, at);
        // A byte that does not decode becomes a line of its own and decoding resumes at the next
        // byte, so bad code still gets listed to its end.
        if (!in) {
            line.kind = IlLineKind::Bytes;
            line.text = Label(at) + ": .byte " + Hex(code[at], 2);
            line.key = ".byte " + Hex(code[at], 2);
            line.mnemonic = ".byte";
            listing.lines.push_back(std::move(line));
            targetOffsets.emplace_back();
            ++at;
            continue;
        }
        std::string operand;
        std::vector<std::uint32_t> targets;
        line.mnemonic = Family(*in);
        switch (in->operand) {
            case il::Operand::None:
                // The constant is part of the opcode here. Only line.operand is set: ldc.i4.5
                // reports operand "5" but is shown as "ldc.i4.5", not "ldc.i4.5 5".
                if (const auto c = il::IntegerConstant(*in)) {
                    line.operandKind = IlOperandKind::Constant;
                    line.operand = std::to_string(*c);
                }
                break;
            case il::Operand::Int8:
            case il::Operand::Int32:
            case il::Operand::Int64:
                line.operandKind = IlOperandKind::Constant;
                operand = line.operand = std::to_string(in->value);
                break;
            case il::Operand::UInt8:
            case il::Operand::UInt16:
                // Unsigned operands are mostly argument or local indexes, so a change in one must
                // not be explained as a changed constant.
                line.operandKind = IlOperandKind::Other;
                operand = line.operand = std::to_string(in->value);
                break;
            case il::Operand::Float32:
                line.operandKind = IlOperandKind::Constant;
                // Narrowing to float first gives "0.1" for a 32-bit 0.1, where the double would
                // print as 0.10000000149011612.
                operand = line.operand = RealText(static_cast<float>(in->real));
                break;
            case il::Operand::Float64:
                line.operandKind = IlOperandKind::Constant;
                operand = line.operand = RealText(in->real);
                break;
            case il::Operand::Branch8:
            case il::Operand::Branch32:
                line.operandKind = IlOperandKind::Branch;
                targets.push_back(in->target);
                operand = Label(in->target);
                break;
            case il::Operand::Switch:
                line.operandKind = IlOperandKind::Branch;
                operand = "(";
                for (std::uint32_t i = 0; i < in->count; ++i) {
                    // Targets keep the order of the cases, so the position in the list is the
                    // switch value.
                    targets.push_back(il::SwitchTarget(code, *in, i));
                    operand += (i ? ", " : "") + Label(targets.back());
                }
                operand += ")";
                break;
            case il::Operand::Token:
            case il::Operand::String:
                line.operandKind = in->operand == il::Operand::String ? IlOperandKind::String
                                   : IsCall(in->mnemonic)             ? IlOperandKind::Call
                                                                      : IlOperandKind::Other;
                operand = line.operand = assembly.TokenText(static_cast<std::uint32_t>(in->value));
                // ldtoken can take a type, a method or a field, so the member kind goes into the
                // text and the key. line.operand keeps the bare name.
                if (in->mnemonic == "ldtoken")
                    operand = assembly.MemberKind(static_cast<std::uint32_t>(in->value)) + operand;
                break;
        }
        const std::string shown =
            std::string(in->mnemonic) + (operand.empty() ? "" : " " + operand);
        line.text = Label(at) + ": " + shown;
        // Branches key by mnemonic and number of targets: br.s to any place is "br.s #1", a switch
        // with three cases "switch #3". A changed destination therefore shows in the targets
        // alone, never in the key.
        line.key = in->operand == il::Operand::Branch8 || in->operand == il::Operand::Branch32 ||
                           in->operand == il::Operand::Switch
                       ? std::string(in->mnemonic) + " #" + std::to_string(targets.size())
                       : shown;
        listing.lines.push_back(std::move(line));
        targetOffsets.push_back(std::move(targets));
        at += in->length;
    }
}

}  // namespace

IlListing ListMethod(const Assembly& assembly, const MethodInfo& method) {
    IlListing listing;
    // A method without a body, such as an abstract one, gives no lines and hash 0.
    if (!method.body) return listing;
    const image::clr::MethodBody& body = *method.body;
    std::vector<std::vector<std::uint32_t>> targetOffsets;
    // When present, this line takes index 0 and the first instruction index 1, so line indexes are
    // not instruction counts.
    if (!method.locals.empty() || body.initLocals) {
        IlLine locals;
        locals.kind = IlLineKind::Locals;
        locals.text = locals.key =
            std::string(".locals ") + (body.initLocals ? "init " : "") + method.locals;
        locals.mnemonic = ".locals";
        listing.lines.push_back(std::move(locals));
        targetOffsets.emplace_back();
    }
    Instructions(assembly, body.code, listing, targetOffsets);
    for (const image::clr::ExceptionClause& c : body.clauses) {
        IlLine line;
        line.kind = IlLineKind::Clause;
        line.mnemonic = ".try";
        std::string handler = image::clr::ClauseKindName(c.kind);
        // Only a catch clause names an exception type.
        if (c.kind == image::clr::ClauseKind::Catch)
            handler += " " + assembly.TokenText(c.classToken);
        // The ends are exclusive: a try at offset 0 of length 0x10 reads "IL_0000 to IL_0010", the
        // first offset after the block.
        line.text = ".try " + Label(c.tryOffset) + " to " + Label(c.tryOffset + c.tryLength) + " " +
                    handler + " " + Label(c.handlerOffset) + " to " +
                    Label(c.handlerOffset + c.handlerLength);
        line.key = ".try " + handler;
        std::vector<std::uint32_t> targets{c.tryOffset, c.tryOffset + c.tryLength, c.handlerOffset,
                                           c.handlerOffset + c.handlerLength};
        // The filter's start is kept as a fifth target and is not in the text.
        if (c.kind == image::clr::ClauseKind::Filter) targets.push_back(c.filterOffset);
        listing.lines.push_back(std::move(line));
        targetOffsets.push_back(std::move(targets));
    }
    // Offsets to line indexes: the end of the code maps to one past the last instruction.
    std::map<std::uint32_t, std::uint32_t> indexOf;
    // Locals and clause lines have offset 0 by default and must stay out: emplace keeps the first
    // entry, so a locals line would claim offset 0 from the first instruction.
    for (std::uint32_t i = 0; i < listing.lines.size(); ++i)
        if (listing.lines[i].kind == IlLineKind::Instruction ||
            listing.lines[i].kind == IlLineKind::Bytes)
            indexOf.emplace(listing.lines[i].offset, i);
    // This index equals the number of lines, so a target must be checked against that size before
    // it is used to index them.
    indexOf.emplace(static_cast<std::uint32_t>(body.code.size()),
                    static_cast<std::uint32_t>(listing.lines.size()));
    for (std::uint32_t i = 0; i < listing.lines.size(); ++i) {
        for (std::uint32_t offset : targetOffsets[i]) {
            const auto found = indexOf.find(offset);
            // An offset outside the code or in the middle of an instruction gives an empty entry,
            // not a dropped one, so the targets keep their count and positions.
            listing.lines[i].targets.push_back(found != indexOf.end()
                                                   ? std::optional<std::uint32_t>(found->second)
                                                   : std::nullopt);
        }
        // The seed goes in with the first line, which leaves 0 for an empty listing. Only keys are
        // hashed, so equal hashes do not prove that the branches land on the same lines.
        listing.hash =
            Mix(listing.hash == 0 ? 0xCBF29CE484222325ull : listing.hash, listing.lines[i].key);
    }
    return listing;
}

}  // namespace ferlo::aligned::clr
