#include "engine/decoder/decoder.h"

namespace ferlo {

// Placeholder until the table-driven decoder lands: every byte is undecodable.
std::int32_t DecodeInstruction(DecoderRecord& record) { return record.readLimit == 0 ? 0 : -1; }

}  // namespace ferlo
