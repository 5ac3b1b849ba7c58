/*
 * Decodes the same bytes with Zydis and with our decoder and sorts the outcome into tallies and
 * groups of mismatches. Check asks Zydis first: what it decodes goes to Compare, which tests
 * validity, length, name, read limit and operands in that order and lets the deviation table
 * excuse a difference; what it rejects goes to CheckRejected, which looks for a related encoding
 * that Zydis does accept. Both work on the text that DecodeOurs keeps in oursText_, so it has to
 * run before the steps that read it. Counts add up over the harness's life, and the report methods
 * leave them unchanged.
 */
#include "tests/decoder/diff/diff_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "tests/decoder/diff/operand_conventions.h"
#include "tests/decoder/diff/operand_text.h"

namespace ferlo::diff {
namespace {

constexpr std::size_t kNoDeviation = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kMaxGroups = 20000;  // beyond this, mismatches go into one "(other)" group
constexpr std::size_t kMaxInstruction = 15;

// Strips each prefix at most once and in the listed order, then cuts at the first blank: "lock add
// dword ptr [eax], ecx" gives "add". "repne " is not caught by "rep ", whose fourth character is a
// blank. The result points into the caller's buffer and changes with it.
std::string_view MnemonicOf(std::string_view text) {
    for (const std::string_view prefix : {"notrack ", "lock ", "rep ", "repne "}) {
        if (text.substr(0, prefix.size()) == prefix) text.remove_prefix(prefix.size());
    }
    return text.substr(0, text.find(' '));
}

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
    std::string out;
    char cell[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(cell, sizeof cell, i ? " %02X" : "%02X", bytes[i]);
        out += cell;
    }
    return out;
}

std::string_view MismatchName(Mismatch mismatch) {
    switch (mismatch) {
        case Mismatch::kValidity:
            return "validity";
        case Mismatch::kLength:
            return "length";
        case Mismatch::kMnemonic:
            return "mnemonic";
        case Mismatch::kCutOff:
            return "cut-off";
        case Mismatch::kOperand:
            return "operand";
        case Mismatch::kNone:
            break;
    }
    return "none";
}

// Aspects whose detail names a small set of values (names, keywords, counts): mismatches are
// grouped by it. Numbers stay out of the group's key, or every address would be a group.
bool GroupsByDetail(OperandAspect aspect) {
    return aspect == OperandAspect::kCount || aspect == OperandAspect::kKind ||
           aspect == OperandAspect::kRegister || aspect == OperandAspect::kSizeKeyword ||
           aspect == OperandAspect::kImmediateDigits || aspect == OperandAspect::kBranchDigits ||
           aspect == OperandAspect::kDisplacementDigits || aspect == OperandAspect::kDecoration ||
           aspect == OperandAspect::kRounding;
}

// REX bytes are left out because 40 to 4F are inc and dec in 32-bit code; callers test for them
// with the mode in hand.
bool IsLegacyPrefix(std::uint8_t byte) {
    constexpr std::uint8_t kPrefixes[] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65,
                                          0x66, 0x67, 0xF0, 0xF2, 0xF3};
    return std::find(std::begin(kPrefixes), std::end(kPrefixes), byte) != std::end(kPrefixes);
}

std::size_t LegacyPrefixCount(const std::uint8_t* bytes, std::size_t size) {
    std::size_t count = 0;
    while (count < size && IsLegacyPrefix(bytes[count])) ++count;
    return count;
}

std::string SetName(InstructionSet set) {
    return set == InstructionSet::Extended ? "extended" : "base";
}

// An empty whole prints "-" instead of dividing by zero. Rounding can hide a rare miss: 999999 of
// 1000000 prints as 100.000%, so the unexplained count is the one to go by.
std::string Percent(std::uint64_t part, std::uint64_t whole) {
    char text[16];
    if (whole == 0) return "-";
    std::snprintf(text, sizeof text, "%.3f%%",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

}  // namespace

DiffHarness::DiffHarness(bool is64, InstructionSet set, std::string source)
    : is64_(is64), set_(set), source_(std::move(source)), reference_(is64, set) {
    record_.architecture = is64 ? 64 : 0;
    record_.instructionSet = set;
}

// On 0 or -1 the mnemonic is empty and oursText_ still holds what it held before, so the text may
// be read only after a positive result.
DiffHarness::Ours DiffHarness::DecodeOurs(const std::uint8_t* bytes, std::size_t size,
                                          std::uint64_t address) {
    record_.instructionPointer = bytes;
    record_.virtualAddress = address;
    record_.readLimit = static_cast<std::uint32_t>(
        std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max()));
    const std::int32_t result = DecodeInstruction(record_);
    if (result <= 0) return {result, {}};
    // The copy outlives the next use of record_, which CutOffHolds makes; the returned mnemonic
    // views the copy for that reason. instructionText must be at least as large as oursText_.
    std::memcpy(oursText_, record_.instructionText, sizeof oursText_);
    oursText_[sizeof oursText_ - 1] = '\0';
    return {result, MnemonicOf(oursText_)};
}

// Needs oursText_ to hold the text of this same instruction and length to be positive. An
// instruction of 3 bytes must decode alike with a limit of 3, which shows that nothing past its
// end is needed, and give 0 with a limit of 2.
bool DiffHarness::CutOffHolds(const std::uint8_t* bytes, std::int32_t length,
                              std::uint64_t address) {
    record_.instructionPointer = bytes;
    record_.virtualAddress = address;
    record_.readLimit = static_cast<std::uint32_t>(length);
    if (DecodeInstruction(record_) != length ||
        std::strcmp(record_.instructionText, oursText_) != 0) {
        return false;
    }
    // One byte short: cut off, and the text of the previous call stays as it was.
    record_.readLimit = static_cast<std::uint32_t>(length - 1);
    return DecodeInstruction(record_) == 0 && std::strcmp(record_.instructionText, oursText_) == 0;
}

// Returns the length Zydis gives, or 0 when it rejects the bytes; our result has no influence on
// it, so callers can step by it. A negative modrmOffset means the position of the ModRM byte is
// not known, and the check that alters that byte is left out.
std::size_t DiffHarness::Check(const std::uint8_t* bytes, std::size_t size, std::uint64_t address,
                               int modrmOffset) {
    const ReferenceResult reference = reference_.Decode(bytes, size);
    if (!reference.Valid()) {
        CheckRejected(bytes, size, address, reference.status, modrmOffset);
        return 0;
    }
    Compare(bytes, size, address, bytes, reference, kNoDeviation);
    return reference.instruction.length;
}

// `bytes` is what ours decodes and `referenceBytes` what Zydis decoded; they differ when F0 was
// replaced, and the second is used for the text of the example. `deviationUsed` is the deviation
// that led to the altered bytes, or kNoDeviation.
void DiffHarness::Compare(const std::uint8_t* bytes, std::size_t size, std::uint64_t address,
                          const std::uint8_t* referenceBytes, const ReferenceResult& decoded,
                          std::size_t deviationUsed) {
    const ZydisDecodedInstruction& reference = decoded.instruction;
    const Family family = FamilyOf(reference, set_);
    // In 32-bit code C4, C5, 62 and 8F are les, lds, bound and pop; only 0F 0F stays undecodable.
    if (family == Family::kVexEvexXop3dnow && !is64_ &&
        reference.encoding != ZYDIS_INSTRUCTION_ENCODING_3DNOW) {
        return;
    }
    FamilyTally& tally = families_[static_cast<std::size_t>(family)];
    const Ours ours = DecodeOurs(bytes, size, address);
    ++tally.compared;
    if (deviationUsed != kNoDeviation) ++deviationUses_[deviationUsed];
    // No verdict for these: they are grouped by instruction-set name, Zydis's mnemonic and our
    // answer for the findings file, and cannot fail the test.
    if (family == Family::kOutOfScope) {
        std::string key = std::string(ZydisISASetGetString(reference.meta.isa_set)) + " | zydis " +
                          ZydisReference::Mnemonic(reference) + " | ours ";
        if (ours.result > 0) {
            ++tally.oursAccepts;
            key += std::string(ours.mnemonic) +
                   (ours.result == reference.length ? "" : " | other length");
        } else {
            key += std::to_string(ours.result);
        }
        Record(outOfScopeGroups_, std::move(key), bytes, referenceBytes, reference.length, address,
               ours.result);
        return;
    }

    Mismatch mismatch = Mismatch::kNone;
    OperandDifference difference;
    if (family == Family::kVexEvexXop3dnow) {
        // Rejection is the right answer for this family, so -1 counts as agreement in the three
        // columns and anything else, a cut-off 0 included, is a validity mismatch.
        if (ours.result == -1) {
            ++tally.validityAgrees, ++tally.lengthAgrees, ++tally.mnemonicAgrees;
        } else {
            mismatch = Mismatch::kValidity;
        }
    } else {
        const bool validityOk = ours.result != -1;
        const bool lengthOk = ours.result == reference.length;
        const bool mnemonicOk =
            ours.result > 0 && MnemonicsMatch(ZydisReference::Mnemonic(reference), ours.mnemonic);
        // The tallies are independent, while the chain below keeps the first failure: a wrong
        // length with the right name adds to mnemonicAgrees and is reported as a length mismatch.
        tally.validityAgrees += validityOk;
        tally.lengthAgrees += lengthOk;
        tally.mnemonicAgrees += mnemonicOk;
        if (!validityOk) {
            mismatch = Mismatch::kValidity;
        } else if (!lengthOk) {
            mismatch = Mismatch::kLength;
        } else if (!mnemonicOk) {
            mismatch = Mismatch::kMnemonic;
        } else if (!CutOffHolds(bytes, ours.result, address)) {
            mismatch = Mismatch::kCutOff;
        } else {
            // Operands come last, so the operand figures cover instructions that passed the other
            // tests. CutOffHolds has reused record_ by now, but oursText_ is untouched and can
            // still be parsed.
            difference = CompareOperands(decoded, address, tally);
            if (difference.aspect != OperandAspect::kNone) mismatch = Mismatch::kOperand;
        }
    }
    if (mismatch == Mismatch::kNone) return;

    const Comparison comparison{is64_,    reference,         ours.result,     ours.mnemonic,
                                mismatch, difference.aspect, difference.index};
    const std::span<const Deviation> deviations = Deviations();
    // The first entry that matches takes the mismatch. The agreement tallies were set above and
    // are not corrected, so an explained name difference still lowers the mnemonic percentage.
    for (std::size_t i = 0; i < deviations.size(); ++i) {
        if (deviations[i].explains != nullptr && deviations[i].explains(comparison)) {
            ++tally.explained;
            ++deviationUses_[i];
            return;
        }
    }
    ++tally.unexplained;
    std::string key = std::string(FamilyName(family)) + " | " +
                      std::string(MismatchName(mismatch)) + " | zydis " +
                      ZydisReference::Mnemonic(reference) + " | ours ";
    key += ours.result > 0 ? std::string(ours.mnemonic) : std::to_string(ours.result);
    if (mismatch == Mismatch::kOperand) {
        key += " | " + std::string(AspectName(difference.aspect)) + " of operand " +
               std::to_string(difference.index + 1);
        if (GroupsByDetail(difference.aspect)) key += ": " + difference.detail;
    }
    if (deviationUsed != kNoDeviation)
        key += " | via " + std::string(deviations[deviationUsed].name);
    // The choice of map decides the test: ClaimedFailures sums claimedMismatches_, so a mismatch
    // in an unclaimed family is listed without failing.
    Record(IsClaimed(family, set_) ? claimedMismatches_ : otherMismatches_, std::move(key), bytes,
           referenceBytes, std::max<std::size_t>(reference.length, 1), address, ours.result);
}

// Reads oursText_, so DecodeOurs must have succeeded on this instruction just before.
OperandDifference DiffHarness::CompareOperands(const ReferenceResult& decoded,
                                               std::uint64_t address, FamilyTally& tally) {
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
    OperandDifference difference;
    if (!reference_.Operands(decoded, operands)) {
        difference.aspect = OperandAspect::kUnparsed;
        difference.detail = "Zydis decodes no operands";
        return difference;
    }
    const std::vector<TextOperand> expected =
        ExpectedOperands(decoded.instruction, operands, address);
    const auto ours = ParseOperands(oursText_);
    // Added before the parse is checked, so text that cannot be parsed counts its expected
    // operands as compared with none agreeing.
    tally.operandsCompared += expected.size();
    if (!ours) {
        difference.aspect = OperandAspect::kUnparsed;
        difference.detail = oursText_;
        return difference;
    }
    difference = FirstDifference(expected, *ours);
    tally.operandsAgree += difference.agreeing;
    return difference;
}

// Tries three readings in turn: the bytes without LOCK, a register form standing for a memory
// form, and last an instruction that ours alone decodes. `bytes` stays as it is; the changes are
// made in a copy of at most 15 bytes.
void DiffHarness::CheckRejected(const std::uint8_t* bytes, std::size_t size, std::uint64_t address,
                                ZyanStatus status, int modrmOffset) {
    ++rejectedByReference_;
    std::uint8_t variant[kMaxInstruction];
    const std::size_t variantSize = std::min(size, kMaxInstruction);
    std::memcpy(variant, bytes, variantSize);

    if (status == ZYDIS_STATUS_ILLEGAL_LOCK) {
        // F0 is replaced rather than removed, so lengths and the ModRM offset stay comparable: F0
        // 48 89 C8 becomes 3E 48 89 C8, still 4 bytes. The loop ends at the first byte that is
        // neither a prefix nor, in 64-bit code, REX, so an F0 in the displacement or immediate is
        // left alone.
        for (std::size_t i = 0; i < variantSize; ++i) {
            const bool rex = is64_ && (variant[i] & 0xF0) == 0x40;
            if (!IsLegacyPrefix(variant[i]) && !rex) break;
            if (variant[i] == 0xF0) variant[i] = 0x3E;
        }
        const ReferenceResult unlocked = reference_.Decode(variant, variantSize);
        // LOCK before VEX or EVEX is no instruction, for both decoders.
        const auto encoding = unlocked.instruction.encoding;
        const bool vector = encoding == ZYDIS_INSTRUCTION_ENCODING_VEX ||
                            encoding == ZYDIS_INSTRUCTION_ENCODING_EVEX;
        if (unlocked.Valid() && !vector) {
            Compare(bytes, size, address, variant, unlocked, kLockAnywhere);
            return;
        }
    }

    const Ours ours = DecodeOurs(bytes, size, address);
    const std::string_view vectorEncoding = VectorEncodingOf(bytes, size);
    if (vectorEncoding.empty() && modrmOffset >= 0 &&
        static_cast<std::size_t>(modrmOffset) < variantSize && (bytes[modrmOffset] >> 6) == 3) {
        // Keeps the reg field and clears mod and rm, which gives a plain memory operand with no
        // SIB byte or displacement, so the length does not change: D1 becomes 10, and 8D C1
        // becomes 8D 00.
        variant[modrmOffset] = static_cast<std::uint8_t>(bytes[modrmOffset] & 0x38);
        const ReferenceResult memoryForm = reference_.Decode(variant, variantSize);
        const ZydisDecodedInstruction& memory = memoryForm.instruction;
        const Family family = memoryForm.Valid() ? FamilyOf(memory, set_) : Family::kOutOfScope;
        // The memory form counts only if Zydis found its ModRM byte at the same offset; otherwise
        // the altered byte was something else. An invalid memory form was mapped to kOutOfScope
        // above and drops out here.
        if (family != Family::kOutOfScope && family != Family::kVexEvexXop3dnow &&
            (memory.attributes & ZYDIS_ATTRIB_HAS_MODRM) &&
            memory.raw.modrm.offset == static_cast<std::size_t>(modrmOffset) &&
            !RegisterFormStandsAlone(bytes, variantSize)) {
            ++lenientSeen_;
            if (ours.result == -1) return;  // the decoder may reject it instead
            ++lenientAccepted_;
            ++deviationUses_[kLenientRegisterForm];
            if (ours.result == memory.length &&
                MnemonicsMatch(ZydisReference::Mnemonic(memory), ours.mnemonic)) {
                ++lenientAgrees_;
                return;
            }
            std::string key = std::string(FamilyName(family)) +
                              " | lenient register form | zydis " +
                              ZydisReference::Mnemonic(memory) + " (memory form) | ours ";
            key += ours.result > 0 ? std::string(ours.mnemonic) : std::to_string(ours.result);
            Record(IsClaimed(family, set_) ? claimedMismatches_ : otherMismatches_, std::move(key),
                   bytes, variant, memory.length, address, ours.result);
            return;
        }
    }
    if (ours.result <= 0) return;
    ++acceptedOnlyByOurs_;
    // VEX and EVEX have no lenient forms: what Zydis rejects there ours must reject too.
    if (!vectorEncoding.empty()) {
        if (vectorEncoding == "vex" && NewerThanReference(ours.mnemonic)) {
            ++deviationUses_[kNewerThanReference];
            return;
        }
        std::string key = std::string(vectorEncoding) + " | validity | zydis rejects | ours " +
                          std::string(ours.mnemonic);
        // Goes to the claimed group without a look at the family, so each one fails the test.
        Record(claimedMismatches_, std::move(key), bytes, bytes,
               static_cast<std::size_t>(ours.result), address, ours.result);
        return;
    }
    std::string key;
    if (modrmOffset >= 0) {
        // Groups by opcode, reg field and form instead of by each ModRM value: D1 is 11 010 001,
        // so it falls under "/2 reg".
        const std::uint8_t modrm = bytes[modrmOffset];
        key = Hex(bytes, static_cast<std::size_t>(modrmOffset)) + " /" +
              std::to_string((modrm >> 3) & 7) + ((modrm >> 6) == 3 ? " reg" : " mem");
    } else {
        key = Hex(bytes, std::min<std::size_t>(size, 2));
    }
    key += " -> ours " + std::string(ours.mnemonic);
    // These are listed in the findings and counted in the table but do not enter ClaimedFailures.
    Record(acceptedOnlyByOursGroups_, std::move(key), bytes, bytes,
           static_cast<std::size_t>(ours.result), address, ours.result);
}

// "vex" or "evex" when the bytes hold a VEX or EVEX prefix that the extended set decodes (in
// 32-bit code the byte after C4, C5 or 62 has its top bits set), else empty.
std::string_view DiffHarness::VectorEncodingOf(const std::uint8_t* bytes, std::size_t size) const {
    if (set_ != InstructionSet::Extended) return {};
    std::size_t at = LegacyPrefixCount(bytes, size);
    if (is64_ && at < size && (bytes[at] & 0xF0) == 0x40) ++at;
    // The byte after the prefix has to be there, as in 32-bit code it decides: C4 with C1 behind
    // it is VEX, with 01 it is les.
    if (at + 1 >= size || (!is64_ && (bytes[at + 1] & 0xC0) != 0xC0)) return {};
    if (bytes[at] == 0xC4 || bytes[at] == 0xC5) return "vex";
    if (bytes[at] == 0x62) return "evex";
    return {};
}

// Groups such as 0F 01 give their register forms instructions of their own (vmcall, xgetbv);
// Zydis rejects some of them only for a prefix in front. Those are no lenient forms.
bool DiffHarness::RegisterFormStandsAlone(const std::uint8_t* bytes, std::size_t size) const {
    // With no prefix the answer is false, as Zydis has already rejected these very bytes. F3 0F 01
    // D0 without its F3 is xgetbv and stands alone; 66 8D C1 without its 66 is still rejected, so
    // it is a lenient form.
    const std::size_t prefixes = LegacyPrefixCount(bytes, size);
    return prefixes > 0 && reference_.Decode(bytes + prefixes, size - prefixes).Valid();
}

void DiffHarness::Record(std::map<std::string, Group>& groups, std::string key,
                         const std::uint8_t* bytes, const std::uint8_t* referenceBytes,
                         std::size_t length, std::uint64_t address, std::int32_t ours) {
    // At the limit a known key still counts under its own name; new keys go to "(other)", so the
    // map holds at most one group more.
    if (groups.size() >= kMaxGroups && groups.find(key) == groups.end()) key = "(other)";
    Group& group = groups[key];
    // The example is made from the first case alone. It reads oursText_, so Record has to be
    // called before the next decode.
    if (group.count++ > 0) return;
    const std::size_t shown =
        std::max<std::size_t>(length, ours > 0 ? static_cast<std::size_t>(ours) : 1);
    group.example = Hex(bytes, std::min(shown, kMaxInstruction)) + "  zydis: \"" +
                    reference_.Text(referenceBytes, kMaxInstruction, address) +
                    "\"  ours: " + std::to_string(ours) +
                    (ours > 0 ? " \"" + std::string(oursText_) + "\"" : "");
}

std::uint64_t DiffHarness::ClaimedFailures() const {
    std::uint64_t total = 0;
    for (const auto& [key, group] : claimedMismatches_) total += group.count;
    return total;
}

// The map gives key order, not order of count. With a limit of 0 the loop breaks at once, and the
// wrapped counter is not read again.
std::string DiffHarness::ClaimedFailureExamples(std::size_t limit) const {
    std::string out;
    for (const auto& [key, group] : claimedMismatches_) {
        if (limit-- == 0) break;
        out += "  " + key + " (x" + std::to_string(group.count) + "): " + group.example + "\n";
    }
    return out;
}

std::string DiffHarness::FiguresTable() const {
    std::string out = "Agreement with Zydis, " + source_ + " (" + (is64_ ? "64" : "32") +
                      "-bit code, " + SetName(set_) + " instruction set)\n";
    char line[256];
    std::snprintf(line, sizeof line, "  %-20s %-8s %10s %9s %9s %9s %11s %9s %9s %11s\n", "family",
                  "claimed", "compared", "length", "validity", "mnemonic", "operands", "agreeing",
                  "explained", "unexplained");
    out += line;
    for (std::size_t i = 0; i < kFamilyCount; ++i) {
        const FamilyTally& t = families_[i];
        const auto family = static_cast<Family>(i);
        if (t.compared == 0) continue;
        if (family == Family::kOutOfScope) {
            std::snprintf(line, sizeof line,
                          "  %-20s %-8s %10llu   (not compared; ours decodes %llu)\n",
                          "out of scope", "-", static_cast<unsigned long long>(t.compared),
                          static_cast<unsigned long long>(t.oursAccepts));
        } else {
            std::snprintf(
                line, sizeof line, "  %-20s %-8s %10llu %9s %9s %9s %11llu %9s %9llu %11llu\n",
                std::string(FamilyName(family)).c_str(), IsClaimed(family, set_) ? "yes" : "no",
                static_cast<unsigned long long>(t.compared),
                Percent(t.lengthAgrees, t.compared).c_str(),
                Percent(t.validityAgrees, t.compared).c_str(),
                Percent(t.mnemonicAgrees, t.compared).c_str(),
                static_cast<unsigned long long>(t.operandsCompared),
                Percent(t.operandsAgree, t.operandsCompared).c_str(),
                static_cast<unsigned long long>(t.explained),
                static_cast<unsigned long long>(t.unexplained));
        }
        out += line;
    }
    const std::span<const Deviation> deviations = Deviations();
    for (std::size_t i = 0; i < deviations.size(); ++i) {
        if (deviationUses_[i] == 0) continue;
        std::snprintf(line, sizeof line, "  deviation \"%s\": %llu\n",
                      std::string(deviations[i].name).c_str(),
                      static_cast<unsigned long long>(deviationUses_[i]));
        out += line;
    }
    std::snprintf(line, sizeof line,
                  "  register forms of memory-only instructions: %llu, ours accepts %llu, of "
                  "those %llu with the memory form's length and mnemonic\n",
                  static_cast<unsigned long long>(lenientSeen_),
                  static_cast<unsigned long long>(lenientAccepted_),
                  static_cast<unsigned long long>(lenientAgrees_));
    out += line;
    std::snprintf(line, sizeof line,
                  "  rejected by Zydis otherwise: %llu, of those ours decodes %llu\n",
                  static_cast<unsigned long long>(rejectedByReference_),
                  static_cast<unsigned long long>(acceptedOnlyByOurs_));
    out += line;
    return out;
}

std::string DiffHarness::Findings() const {
    std::string out = "# " + source_ + " (" + (is64_ ? "64" : "32") + "-bit code, " +
                      SetName(set_) + " instruction set)\n";
    const auto section = [&out](std::string_view title,
                                const std::map<std::string, Group>& groups) {
        out += "## " + std::string(title) + " (" + std::to_string(groups.size()) + " groups)\n";
        std::vector<std::pair<std::uint64_t, const std::string*>> order;
        for (const auto& [key, group] : groups) order.emplace_back(group.count, &key);
        // Stable, so groups of equal count stay in key order and two runs with the same results
        // give files that can be compared line by line.
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [count, key] : order) {
            out += *key + " (x" + std::to_string(count) + "): " + groups.at(*key).example + "\n";
        }
    };
    section("mismatches in claimed families", claimedMismatches_);
    section("mismatches in families not claimed yet", otherMismatches_);
    section("rejected by Zydis, decoded by ours", acceptedOnlyByOursGroups_);
    section("outside our instruction set", outOfScopeGroups_);
    return out;
}

}  // namespace ferlo::diff
