/*
 * Pipes a file through objdump, decodes the bytes of each listed VEX or EVEX instruction with our
 * decoder, and counts where length and text agree. CompareWithObjdump parses a line, filters it by
 * encoding, decodes it and brings both texts to a common form before comparing them. The map is
 * lopsided: objdump's text is rewritten with ours at hand, because the listing leaves out some
 * size keywords and folds compare immediates into mnemonics. Results gather in the caller's
 * ObjdumpFigures, which is added to and not reset here.
 */
#include "tests/decoder/diff/objdump_oracle.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <string_view>

#include "engine/decoder/decoder.h"

namespace ferlo::diff {
namespace {

// The compare predicates objdump writes into the mnemonic, by immediate.
constexpr std::string_view kFloatPredicates[32] = {
    "eq",    "lt",     "le",     "unord",    "neq",    "nlt",    "nle",    "ord",
    "eq_uq", "nge",    "ngt",    "false",    "neq_oq", "ge",     "gt",     "true",
    "eq_os", "lt_oq",  "le_oq",  "unord_s",  "neq_us", "nlt_uq", "nle_uq", "ord_s",
    "eq_us", "nge_uq", "ngt_uq", "false_os", "neq_os", "ge_oq",  "gt_oq",  "true_us"};
// The position is the immediate: "neq" stands at 4, so "vpcmpneqd" pairs with our "vpcmpd ...,
// 04h". Reordering the row breaks the match.
constexpr std::string_view kIntegerPredicates[8] = {"eq",  "lt",  "le",  "false",
                                                    "neq", "nlt", "nle", "true"};

// Prefix words objdump writes before the mnemonic where the prefix changes nothing.
constexpr std::string_view kPrefixWords[] = {"addr32", "data16", "ds", "cs", "es", "ss"};
// Mnemonics whose memory operand objdump writes without a size keyword.
constexpr std::string_view kUnsizedByObjdump[] = {"vlddqu", "ldtilecfg", "sttilecfg"};

bool IsUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool IsWordChar(char c) {
    // The cast matters: isalnum is undefined for a negative char.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ') out += c;
    return out;
}

// Gives lowercase digits without leading zeros, and "0x0" for zero. Both sides print their numbers
// through this function, so equal values become equal text.
std::string HexNumber(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, as an empty string matches at every position.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Drops every "{1toN}".
void DropBroadcastCount(std::string& text) {
    for (std::size_t at = text.find("{1to"); at != std::string::npos; at = text.find("{1to")) {
        const std::size_t end = text.find('}', at);
        // A mark without a closing brace is cut to the end of the text, so each round removes
        // something and the loop ends.
        text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
}

// Our numbers ("1FC0h") as objdump writes them ("0x1fc0").
std::string OurNumbersAsObjdump(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && IsUpperHex(text[end])) ++end;
        // A run of digits counts only with an "h" behind it and no word character on either side.
        // In "[rax+00001FC0h]" the run 00001FC0 qualifies, while the 1 of "zmm1" fails because an
        // "m" stands before it.
        const bool number = end > i && end < text.size() && text[end] == 'h' &&
                            (i == 0 || !IsWordChar(text[i - 1])) &&
                            (end + 1 == text.size() || !IsWordChar(text[end + 1]));
        if (!number) {
            // Only one character is copied, so the scan tries again inside a rejected run. The
            // check of the preceding character then keeps the run's tail from passing as a number.
            out += text[i++];
            continue;
        }
        out += HexNumber(std::stoull(text.substr(i, end - i), nullptr, 16));
        i = end + 1;
    }
    return out;
}

// objdump's numbers without leading zeros.
std::string ObjdumpNumbers(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "0x") == 0 && (i == 0 || !IsWordChar(text[i - 1]))) {
            std::size_t end = i + 2;
            while (end < text.size() && IsLowerHex(text[end])) ++end;
            out += HexNumber(std::stoull(text.substr(i + 2, end - i - 2), nullptr, 16));
            i = end;
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::string MnemonicOf(const std::string& text) {
    return text.substr(0, text.find(' '));
}

// Our last operand as a number, when it is an immediate.
bool LastImmediate(const std::string& ours, std::uint64_t& value) {
    // Takes the text between the last ", " and the final "h": "vcmpps k0, zmm0, zmm2, {sae}, 01h"
    // yields "01". A register such as "ah" fails, because its lowercase letter is no digit of
    // ours.
    const std::size_t comma = ours.rfind(", ");
    if (comma == std::string::npos || ours.back() != 'h') return false;
    const std::string last = ours.substr(comma + 2, ours.size() - comma - 3);
    for (const char c : last)
        if (!IsUpperHex(c)) return false;
    value = std::stoull(last, nullptr, 16);
    return true;
}

// objdump's "vcmplt_oqps k1, ..." as "vcmpps k1, ..., 11h" when our text is the latter.
std::string PredicateInOperands(std::string text, const std::string& ours) {
    // With our "vcmpps k0, zmm0, zmm2, {sae}, 01h", objdump's "vcmpltps k0,zmm0,zmm2{sae}" splits
    // into "vcmp", "lt" and "ps". Entry 1 of the float table is "lt", so the result is "vcmpps
    // k0,zmm0,zmm2{sae}, 0x1".
    const std::string mine = MnemonicOf(ours), theirs = MnemonicOf(text);
    std::uint64_t imm = 0;
    if (mine == theirs || !LastImmediate(ours, imm)) return text;
    for (const std::string_view prefix : {"vpcmp", "vcmp"}) {
        if (mine.compare(0, prefix.size(), prefix) != 0 ||
            theirs.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string suffix = mine.substr(prefix.size());
        // The size check leaves at least one character for the predicate. An immediate beyond the
        // table gives an empty expectation, which therefore cannot match.
        if (theirs.size() <= prefix.size() + suffix.size() ||
            theirs.compare(theirs.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string predicate =
            theirs.substr(prefix.size(), theirs.size() - prefix.size() - suffix.size());
        const bool integer = prefix == "vpcmp";
        const std::string_view expected = integer ? (imm < 8 ? kIntegerPredicates[imm] : "")
                                                  : (imm < 32 ? kFloatPredicates[imm] : "");
        if (predicate != expected) continue;
        return mine + text.substr(theirs.size()) + ", " + HexNumber(imm);
    }
    // A predicate that disagrees with our immediate leaves the text as it was, so the two
    // mnemonics still differ and the comparison reports them.
    return text;
}

struct ListedLine {
    std::uint64_t address = 0;
    std::vector<std::uint8_t> bytes;
    std::string text;
};

// "  140001660:\t62 f1 7c 48 10 12 \tvmovups zmm2,ZMMWORD PTR [rdx]"
bool ParseLine(const std::string& line, ListedLine& out) {
    // The address ends at ":\t", the bytes run to the next tab and the text follows. Titles, blank
    // lines and lines without a text column lack one of these marks and are refused.
    const std::size_t colon = line.find(":\t");
    if (colon == std::string::npos) return false;
    const std::size_t tab = line.find('\t', colon + 2);
    if (tab == std::string::npos) return false;
    try {
        out.address = std::stoull(line.substr(0, colon), nullptr, 16);
    } catch (...) {
        return false;
    }
    out.bytes.clear();
    for (std::size_t i = colon + 2; i + 1 < tab; ++i) {
        // Blanks between the byte pairs are stepped over one at a time. After a pair, the extra
        // increment skips its second digit.
        if (!IsLowerHex(line[i]) || !IsLowerHex(line[i + 1])) continue;
        out.bytes.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
        ++i;
    }
    out.text = line.substr(tab + 1);
    while (!out.text.empty() && (out.text.back() == ' ' || out.text.back() == '\n'))
        out.text.pop_back();
    return !out.bytes.empty();
}

// Whether the bytes start, behind legacy prefixes, with a VEX or EVEX prefix.
bool IsVectorEncoded(const std::vector<std::uint8_t>& bytes, bool is64) {
    std::size_t at = 0;
    // Only segment and address-size prefixes are skipped. With 66, F0, F2, F3 or a REX byte in
    // front, the escape is not reached and the line is left out of the comparison.
    while (at < bytes.size() &&
           (bytes[at] == 0x64 || bytes[at] == 0x65 || bytes[at] == 0x67 || bytes[at] == 0x2E ||
            bytes[at] == 0x3E || bytes[at] == 0x26 || bytes[at] == 0x36))
        ++at;
    if (at + 1 >= bytes.size()) return false;
    const std::uint8_t escape = bytes[at];
    if (escape != 0xC4 && escape != 0xC5 && escape != 0x62) return false;
    // In 32-bit code C4, C5 and 62 are also les, lds and bound, which take memory only, so their
    // next byte cannot have both top bits set. C5 F8 is therefore VEX, and C5 08 is lds.
    return is64 || (bytes[at + 1] & 0xC0) == 0xC0;
}

void Count(ObjdumpFigures& figures, const std::string& kind, const std::string& objdump,
           const std::string& ours) {
    // Once 200 different keys are held, new ones are dropped while known ones keep counting. The
    // full number of disagreements is vectorInstructions minus agreeing, not the sum of this map.
    const std::string key = kind + ": \"" + objdump + "\" -> \"" + ours + "\"";
    if (figures.differences.size() < 200 || figures.differences.count(key) != 0)
        ++figures.differences[key];
}

}  // namespace

std::string CommonFormOfOurs(const std::string& text) {
    std::string out = text;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // This must come before the count is dropped, because "{1to" is the only sign of a broadcast
    // in our text.
    if (out.find("{1to") != std::string::npos) ReplaceAll(out, " ptr ", " bcst ");
    DropBroadcastCount(out);
    // Moves the rounding to objdump's place: "zmm2, {rn-sae}" becomes "zmm2{rn-sae}".
    ReplaceAll(out, ", {", "{");
    // Numbers are converted before lowering, since uppercase digits are what sets them apart from
    // names.
    return WithoutBlanks(Lower(OurNumbersAsObjdump(out)));
}

std::string CommonFormOfObjdump(const std::string& text, const std::string& ours) {
    std::string out = text;
    // "[rip+0x100]        # 120 <name>": the address the comment names
    const std::size_t hash = out.find(" # ");
    if (hash != std::string::npos) {
        // The address runs from behind "# " to the next blank or the end of the text. "# 14000a020
        // <.rdata+0x20>" gives 0x14000a020, which then replaces everything between the brackets of
        // "[rip+0x1fc2]".
        std::string target = out.substr(hash + 3, out.find(' ', hash + 3) - hash - 3);
        if (target.compare(0, 2, "0x") != 0) target = "0x" + target;
        out.erase(out.find_last_not_of(' ', hash) + 1);
        const std::size_t rip = out.find("[rip");
        if (rip != std::string::npos) out.replace(rip + 1, out.find(']', rip) - rip - 1, target);
    }
    const std::size_t symbol = out.find(" <");
    if (symbol != std::string::npos) out.erase(symbol);
    // "{vex} vpdpbusd": the AVX-VNNI form, told apart from the EVEX one by the mark
    if (out.compare(0, 6, "{vex} ") == 0) out.erase(0, 6);
    // Prefixes that change nothing here, which objdump names as words.
    for (bool more = true; more;) {
        // Prefix words can come in any order, so passes repeat until one removes nothing. The
        // blank required behind a word protects mnemonics that merely begin with the same letters.
        more = false;
        for (const std::string_view word : kPrefixWords) {
            if (out.compare(0, word.size(), word) == 0 && out.size() > word.size() &&
                out[word.size()] == ' ') {
                out.erase(0, word.size() + 1);
                more = true;
            }
        }
    }
    // Memory operands objdump gives no size keyword: take ours.
    const std::string mnemonic = MnemonicOf(out);
    const std::size_t bracket = out.find('[');
    for (const std::string_view unsized : kUnsizedByObjdump) {
        if (mnemonic != unsized || bracket == std::string::npos ||
            out.find(" PTR ") != std::string::npos)
            continue;
        const std::size_t keyword = ours.find(" ptr ");
        const std::size_t start = ours.rfind(' ', keyword - 1);
        // Copies our keyword with " ptr " in front of the bracket: "vlddqu ymm0,[rax]" becomes
        // "vlddqu ymm0,ymmword ptr [rax]". For these mnemonics the size itself is thus not
        // compared.
        if (keyword != std::string::npos && start != std::string::npos)
            out.insert(bracket, ours.substr(start + 1, keyword + 5 - start - 1));
    }
    // Lowering waits until here because the check above looks for an uppercase " PTR ". The
    // predicate step below needs lowercase text.
    out = Lower(out);
    DropBroadcastCount(out);
    ReplaceAll(out, "*1]", "]");
    ReplaceAll(out, "*1+", "+");
    ReplaceAll(out, "*1-", "-");
    out = PredicateInOperands(out, ours);
    return WithoutBlanks(ObjdumpNumbers(out));
}

bool CompareWithObjdump(const std::string& objdump, const std::string& path, bool is64,
                        ObjdumpFigures& figures) {
    // -w keeps long instructions on one line, so that ParseLine sees all their bytes together.
    const std::string command = objdump + " -d -w -M intel \"" + path + "\" 2>/dev/null";
    // The deleter closes the pipe on every return path.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return false;
    DecoderRecord record;
    record.architecture = is64 ? 64 : 0;
    record.instructionSet = InstructionSet::Extended;
    char buffer[512];
    ListedLine line;
    // popen starts a shell and can succeed even when objdump does not run, so only a parsed line
    // proves that there was a listing.
    bool listed = false;
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        if (!ParseLine(buffer, line)) continue;
        listed = true;
        if (!IsVectorEncoded(line.bytes, is64)) continue;
        ++figures.vectorInstructions;
        // Set anew for each line, because refilling the vector may move its storage.
        record.instructionPointer = line.bytes.data();
        record.readLimit = static_cast<std::uint32_t>(line.bytes.size());
        record.virtualAddress = line.address;
        const std::int32_t length = DecodeInstruction(record);
        const bool bad = line.text.find("(bad)") != std::string::npos;
        // objdump stops at the byte that makes the instruction bad; ours may stop there or
        // ask for the bytes behind it: both say there is none here.
        if (bad && length <= 0) {
            ++figures.agreeing;
            continue;
        }
        // A "(bad)" line reaches this point only when our decoder found an instruction, and it
        // counts as a difference even at equal length.
        if (length != static_cast<std::int32_t>(line.bytes.size()) || bad) {
            Count(figures, bad ? "objdump (bad)" : "length", line.text,
                  length > 0 ? record.instructionText : std::to_string(length));
            continue;
        }
        const std::string ours = record.instructionText;
        if (CommonFormOfObjdump(line.text, ours) == CommonFormOfOurs(ours)) {
            ++figures.agreeing;
        } else {
            Count(figures, "text", line.text, ours);
        }
    }
    // True means that lines were listed, not that they agreed; the outcome is in the figures.
    return listed;
}

}  // namespace ferlo::diff
