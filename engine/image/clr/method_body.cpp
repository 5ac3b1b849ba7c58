#include "engine/image/clr/method_body.h"

namespace ferlo::image::clr {

namespace {

constexpr std::uint8_t kTinyFormat = 0x2;
constexpr std::uint8_t kFatFormat = 0x3;
constexpr std::uint16_t kMoreSections = 0x8;
constexpr std::uint16_t kInitLocals = 0x10;
constexpr std::uint8_t kSectionEhTable = 0x1;
constexpr std::uint8_t kSectionFat = 0x40;
constexpr std::uint8_t kSectionMore = 0x80;
constexpr unsigned kMaxSections = 16;

ClauseKind KindOf(std::uint32_t flags) {
    if (flags & 0x4) return ClauseKind::Fault;
    if (flags & 0x2) return ClauseKind::Finally;
    if (flags & 0x1) return ClauseKind::Filter;
    return ClauseKind::Catch;
}

}  // namespace

const char* ClauseKindName(ClauseKind kind) {
    switch (kind) {
        case ClauseKind::Catch:
            return "catch";
        case ClauseKind::Filter:
            return "filter";
        case ClauseKind::Finally:
            return "finally";
        case ClauseKind::Fault:
            return "fault";
    }
    return "";
}

std::optional<MethodBody> ReadMethodBody(ByteSpan bytes, std::string& why) {
    if (bytes.empty()) {
        why = "its RVA lies in no section's data";
        return std::nullopt;
    }
    MethodBody body;
    const std::uint8_t first = bytes[0];
    std::uint64_t codeStart = 1;
    std::uint64_t codeSize = first >> 2;
    std::uint16_t flags = 0;
    if ((first & 0x3) == kTinyFormat) {
        codeStart = 1;
    } else if ((first & 0x3) == kFatFormat) {
        const std::optional<std::uint16_t> word = ReadU16(bytes, 0);
        const std::optional<std::uint32_t> size = ReadU32(bytes, 4);
        if (!word || !size) {
            why = "its fat header ends past its section";
            return std::nullopt;
        }
        body.fat = true;
        flags = *word & 0x0FFF;
        codeStart = static_cast<std::uint64_t>(*word >> 12) * 4;
        if (codeStart < 12) {
            why = "its fat header is " + std::to_string(codeStart) + " bytes";
            return std::nullopt;
        }
        body.maxStack = ReadU16(bytes, 2).value_or(0);
        codeSize = *size;
        body.localsToken = ReadU32(bytes, 8).value_or(0);
        body.initLocals = (flags & kInitLocals) != 0;
    } else {
        why = "its header is neither tiny nor fat";
        return std::nullopt;
    }
    if (!InBounds(bytes, codeStart, codeSize)) {
        why = "its " + std::to_string(codeSize) + " bytes of code reach past its section";
        return std::nullopt;
    }
    body.code =
        bytes.subspan(static_cast<std::size_t>(codeStart), static_cast<std::size_t>(codeSize));
    std::uint64_t at = codeStart + codeSize;
    bool more = (flags & kMoreSections) != 0;
    for (unsigned s = 0; more && s < kMaxSections; ++s) {
        at = (at + 3) & ~std::uint64_t{3};
        const std::optional<std::uint32_t> head = ReadU32(bytes, at);
        if (!head) {
            why = "an extra section starts past its section";
            return std::nullopt;
        }
        const std::uint8_t kind = static_cast<std::uint8_t>(*head & 0xFF);
        const bool fatSection = (kind & kSectionFat) != 0;
        const std::uint32_t dataSize = fatSection ? (*head >> 8) : ((*head >> 8) & 0xFF);
        if (dataSize < 4 || !InBounds(bytes, at, dataSize)) {
            why = "an extra section of " + std::to_string(dataSize) + " bytes lies";
            return std::nullopt;
        }
        if (kind & kSectionEhTable) {
            const std::uint32_t clauseSize = fatSection ? 24 : 12;
            for (std::uint64_t c = at + 4; c + clauseSize <= at + dataSize; c += clauseSize) {
                ExceptionClause clause;
                if (fatSection) {
                    clause.kind = KindOf(ReadU32(bytes, c).value_or(0));
                    clause.tryOffset = ReadU32(bytes, c + 4).value_or(0);
                    clause.tryLength = ReadU32(bytes, c + 8).value_or(0);
                    clause.handlerOffset = ReadU32(bytes, c + 12).value_or(0);
                    clause.handlerLength = ReadU32(bytes, c + 16).value_or(0);
                } else {
                    clause.kind = KindOf(ReadU16(bytes, c).value_or(0));
                    clause.tryOffset = ReadU16(bytes, c + 2).value_or(0);
                    clause.tryLength = bytes[static_cast<std::size_t>(c + 4)];
                    clause.handlerOffset = ReadU16(bytes, c + 5).value_or(0);
                    clause.handlerLength = bytes[static_cast<std::size_t>(c + 7)];
                }
                const std::uint32_t last = ReadU32(bytes, c + clauseSize - 4).value_or(0);
                if (clause.kind == ClauseKind::Filter) {
                    clause.filterOffset = last;
                } else {
                    clause.classToken = last;
                }
                body.clauses.push_back(clause);
            }
        }
        more = (kind & kSectionMore) != 0;
        at += dataSize;
    }
    body.size = static_cast<std::uint32_t>(at);
    return body;
}

}  // namespace ferlo::image::clr
