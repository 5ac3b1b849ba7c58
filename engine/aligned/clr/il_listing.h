#pragma once
// A managed method listed as lines: its locals, its IL instructions (tokens named from the
// metadata, branches by their targets' labels) and its exception clauses. Each line has a
// key that holds no token, RVA or offset, so that code that only moved keys the same.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/clr/assembly.h"

namespace ferlo::aligned::clr {

enum class IlLineKind : std::uint8_t { Locals, Instruction, Clause, Bytes };

// What an instruction's operand is, for explanations.
enum class IlOperandKind : std::uint8_t { None, Constant, Call, String, Branch, Other };

struct IlLine {
    IlLineKind kind = IlLineKind::Instruction;
    std::uint32_t offset = 0;  // in the method's code
    std::string text;          // "IL_0005: call int32 Corpus.Program::Scale(int32)"
    std::string key;           // the same without the label and the branch targets
    std::string mnemonic;      // the family: ldc.i4.5 and ldc.i4.s are both "ldc"
    IlOperandKind operandKind = IlOperandKind::None;
    std::string operand;  // the operand as shown: "5", the call's target, the string
    // Branch targets (switch: each), as indexes of the lines they land on; none outside.
    std::vector<std::optional<std::uint32_t>> targets;
};

struct IlListing {
    std::vector<IlLine> lines;
    std::uint64_t hash = 0;  // of the keys: equal bodies, equal hashes
};

IlListing ListMethod(const image::clr::Assembly& assembly, const image::clr::MethodInfo& method);

}  // namespace ferlo::aligned::clr
