/*
 * Compares two operand lists place by place and names the first field in which they part.
 * FirstDifference checks the count, then hands each pair to Differs, which tests kind and
 * decorations before the fields that belong to the kind. Values are tested before their digit
 * counts, so a right number in the wrong width gets an aspect of its own.
 */
#include "tests/decoder/diff/operand_compare.h"

namespace ferlo::diff {
namespace {

// Indexed by the enum's value in AspectName, so the order must follow OperandAspect and a new
// aspect needs its name in the same place.
constexpr std::string_view kAspectNames[] = {
    "none",          "unparsed text",       "operand count",   "operand kind",
    "register",      "size keyword",        "segment",         "address registers",
    "displacement",  "displacement digits", "immediate value", "immediate digits",
    "branch target", "branch digits",       "far pointer",     "decoration",
    "rounding",
};

std::string KeywordText(const std::string& keyword) {
    // An empty keyword is a legitimate value, and would be invisible in a report.
    return keyword.empty() ? "(blank)" : keyword;
}

// `detail` may be filled even when the result is kNone, so it means something only together with a
// difference.
OperandAspect Differs(const TextOperand& e, const TextOperand& o, std::string& detail) {
    if (e.kind != o.kind) {
        detail = Describe(e) + " -> " + Describe(o);
        return OperandAspect::kKind;
    }
    // Tested ahead of the switch because these fields are compared for every kind alike.
    if (e.opmask != o.opmask || e.zeroing != o.zeroing || e.broadcast != o.broadcast) {
        detail = Describe(e) + " -> " + Describe(o);
        return OperandAspect::kDecoration;
    }
    switch (e.kind) {
        case OperandKind::kRounding:
            detail = e.reg + " -> " + o.reg;
            return e.reg == o.reg ? OperandAspect::kNone : OperandAspect::kRounding;
        case OperandKind::kRegister:
            detail = e.reg + " -> " + o.reg;
            return e.reg == o.reg ? OperandAspect::kNone : OperandAspect::kRegister;
        case OperandKind::kOne:
            return OperandAspect::kNone;
        case OperandKind::kFarPointer:
            detail = Describe(e) + " -> " + Describe(o);
            return e.selector == o.selector && e.number == o.number ? OperandAspect::kNone
                                                                    : OperandAspect::kFarPointer;
        case OperandKind::kNumber:
            detail = Describe(e) + " -> " + Describe(o);
            if (e.number.value != o.number.value)
                return e.branchTarget ? OperandAspect::kBranchTarget : OperandAspect::kImmediate;
            if (e.number.digits != o.number.digits)
                return e.branchTarget ? OperandAspect::kBranchDigits
                                      : OperandAspect::kImmediateDigits;
            return OperandAspect::kNone;
        case OperandKind::kMemory:
            break;
    }
    detail = Describe(e) + " -> " + Describe(o);
    if (e.keyword != o.keyword) {
        detail = KeywordText(e.keyword) + " -> " + KeywordText(o.keyword);
        return OperandAspect::kSizeKeyword;
    }
    if (e.fs != o.fs) return OperandAspect::kSegment;
    if (e.base != o.base || e.index != o.index || e.scale != o.scale)
        return OperandAspect::kAddress;
    // Presence is compared first, so a missing displacement differs from a shown zero. The two
    // optionals are read only when both are set.
    if (e.disp.has_value() != o.disp.has_value() || e.dispSign != o.dispSign ||
        (e.disp && e.disp->value != o.disp->value)) {
        return OperandAspect::kDisplacement;
    }
    if (e.disp && e.disp->digits != o.disp->digits) return OperandAspect::kDisplacementDigits;
    return OperandAspect::kNone;
}

}  // namespace

std::string_view AspectName(OperandAspect aspect) {
    return kAspectNames[static_cast<std::size_t>(aspect)];
}

OperandDifference FirstDifference(const std::vector<TextOperand>& expected,
                                  const std::vector<TextOperand>& ours) {
    OperandDifference difference;
    // Without equal counts the places do not correspond, so no pair is compared and `agreeing`
    // stays 0.
    if (expected.size() != ours.size()) {
        difference.aspect = OperandAspect::kCount;
        difference.detail = std::to_string(expected.size()) + " -> " + std::to_string(ours.size());
        return difference;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::string detail;
        const OperandAspect aspect = Differs(expected[i], ours[i], detail);
        if (aspect == OperandAspect::kNone) {
            // The loop goes on after the first difference, so later operands that agree are
            // counted too.
            ++difference.agreeing;
        } else if (difference.aspect == OperandAspect::kNone) {
            // The running count is passed along because the assignment replaces the whole struct.
            difference = {aspect, i, std::move(detail), difference.agreeing};
        }
    }
    return difference;
}

}  // namespace ferlo::diff
