#pragma once
// A method's body (ECMA-335 partition II, 25.4): the tiny or fat header, the IL bytes, the
// locals signature's token and the exception clauses of its extra sections.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/byte_reader.h"

namespace ferlo::image::clr {

enum class ClauseKind : std::uint8_t { Catch, Filter, Finally, Fault };
const char* ClauseKindName(ClauseKind kind);  // "catch", "filter", "finally", "fault"

struct ExceptionClause {
    ClauseKind kind = ClauseKind::Catch;
    std::uint32_t tryOffset = 0, tryLength = 0;
    std::uint32_t handlerOffset = 0, handlerLength = 0;
    std::uint32_t classToken = 0;    // catch: the type caught
    std::uint32_t filterOffset = 0;  // filter: where it starts
};

struct MethodBody {
    bool fat = false;
    std::uint16_t maxStack = 8;
    std::uint32_t localsToken = 0;
    bool initLocals = false;
    ByteSpan code;
    std::vector<ExceptionClause> clauses;
    std::uint32_t size = 0;  // header, code and sections: the bytes the body takes
};

// The body at the start of `bytes` (from the method's RVA to its section's end); none when
// its header lies about it, with the reason in `why`.
std::optional<MethodBody> ReadMethodBody(ByteSpan bytes, std::string& why);

}  // namespace ferlo::image::clr
