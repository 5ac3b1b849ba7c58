#include "engine/aligned/result/aligned_result.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/foundation/hex_text.h"
#include "engine/foundation/out_of_memory.h"

namespace ferlo::aligned {

std::string SourcePlace::Text() const {
    return file + ":" + std::to_string(line);
}

std::string SourceNote(const std::optional<SourcePlace>& source) {
    return source ? " (" + source->Text() + ")" : std::string();
}

const char* AlignedMessage(AlignedCode code) {
    switch (code) {
        case AlignedCode::Ok:
            return "Ok";
        case AlignedCode::NotImage:
            return "Aligned mode compares PE32 and PE32+ images only.";
        case AlignedCode::KindsDiffer:
            return "One file is PE32, the other PE32+.";
        case AlignedCode::Cancelled:
            return "The comparison was cancelled.";
        case AlignedCode::MachineNotDecoded:
            return "Aligned mode decodes i386, AMD64 and ARM64 code only.";
        case AlignedCode::OutOfMemory:
            return kOutOfMemoryMessage;
    }
    return "Unknown result.";
}

const char* AlignedMessage(const AlignedResult& result) {
    return result.code == AlignedCode::MachineNotDecoded && !result.refusal.empty()
               ? result.refusal.c_str()
               : AlignedMessage(result.code);
}

const char* HunkKindName(HunkKind kind) {
    constexpr const char* kNames[] = {"changed", "inserted", "deleted", "moved"};
    return kNames[static_cast<std::size_t>(kind)];
}

const char* FunctionStatusName(FunctionStatus status) {
    constexpr const char* kNames[] = {"changed", "added", "removed", "moved"};
    return kNames[static_cast<std::size_t>(status)];
}

const char* OperandKindName(OperandKind kind) {
    constexpr const char* kNames[] = {"call target",
                                      "jump target",
                                      "tail call",
                                      "reads",
                                      "writes",
                                      "address",
                                      "pointer",
                                      "import",
                                      "constant",
                                      "stack offset",
                                      "field offset",
                                      "register",
                                      "relocation removed",
                                      "relocation added",
                                      "vector length",
                                      "string"};
    return kNames[static_cast<std::size_t>(kind)];
}

const char* LineKindName(LineKind kind) {
    constexpr const char* kNames[] = {"instruction", "bytes", "data"};
    return kNames[static_cast<std::size_t>(kind)];
}

const char* ChangeClassName(ChangeClass change) {
    constexpr const char* kNames[] = {"logic", "constants", "calls", "data only",
                                      "registers and offsets only"};
    return kNames[static_cast<std::size_t>(change)];
}

std::uint32_t ChangeScore::Similarity(std::uint32_t scale) const {
    const std::uint64_t all = std::uint64_t{lines1} + lines2;
    if (all == 0) return scale;
    const std::uint64_t equal = all - changed1 - changed2;
    return static_cast<std::uint32_t>(equal * scale / all);
}

const char* SectionStatusName(SectionStatus status) {
    constexpr const char* kNames[] = {"same", "differs", "added", "removed"};
    return kNames[static_cast<std::size_t>(status)];
}

const char* TableKindName(TableKind kind) {
    constexpr const char* kNames[] = {"exports",  "imports",   "relocations", "exceptions",
                                      "eh_frame", "resources", "metadata"};
    return kNames[static_cast<std::size_t>(kind)];
}

const char* TableChangeKindName(TableChangeKind kind) {
    constexpr const char* kNames[] = {"added", "removed", "changed"};
    return kNames[static_cast<std::size_t>(kind)];
}

std::string SectionResult::Summary() const {
    if (status != SectionStatus::Differs) return SectionStatusName(status);
    if (beyondSense) return "differs beyond sense";
    if (noise) return "debug data differs, not compared (build noise)";
    if (code) return "code differs";
    if (comparedBy == "bytes" || comparedBy == "size" || comparedBy.empty())
        return std::to_string(bytesChanged) + " bytes changed";
    return comparedBy + " differ";
}

std::string TableChange::Text() const {
    if (kind == TableChangeKind::Added) return what + side2;
    if (kind == TableChangeKind::Removed) return what + side1;
    return what + side1 + " \xE2\x86\x92 " + side2;
}

bool AlignedResult::Same() const {
    const bool sectionsSame = std::all_of(
        sections.begin(), sections.end(),
        [](const SectionResult& s) { return s.status == SectionStatus::Same || s.noise; });
    const bool headersSame =
        std::all_of(headers.begin(), headers.end(), [](const HeaderChange& h) { return h.noise; });
    return sectionsSame && headersSame && functions.empty() && hunks.empty() && tables.empty();
}

}  // namespace ferlo::aligned

namespace ferlo::aligned {

namespace {

std::string HexValue(const std::string& decimal) {
    std::uint64_t value = 0;
    for (const char c : decimal) {
        if (c < '0' || c > '9') return decimal;  // not a number after all: as it stands
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return AddressHex(value);
}

}  // namespace

std::string HeaderChange::Shown(int file) const {
    const std::string& value = file == 1 ? value1 : value2;
    return numeric ? HexValue(value) : value;
}

std::string HeaderChange::Description() const {
    return field + ": " + Shown(1) + " -> " + Shown(2);
}

}  // namespace ferlo::aligned
