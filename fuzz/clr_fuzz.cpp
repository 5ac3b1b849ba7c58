// The managed readers on hostile bytes: the input as a metadata root (every row's columns,
// references, heap entries and signatures read), as a method body, a resource set and as IL
// code; a buffer of
// exactly the input's size, so any read past the end is caught.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/decoder/il/il_decoder.h"
#include "engine/image/clr/metadata.h"
#include "engine/image/clr/method_body.h"
#include "engine/image/clr/resource_set.h"
#include "engine/image/clr/signature.h"

namespace {

using namespace ferlo::image::clr;

// Results are thrown away, since reaching each accessor is the point. Rows count from 1 to
// Rows(table) inclusive, while tables and columns count from 0.
void ReadEverything(const Metadata& md) {
    // Names a type by its coded number in decimal, 6 becoming "6", so a signature can be read
    // without looking anything up in the tables.
    const TypeNamer namer = [](std::uint32_t coded, unsigned) { return std::to_string(coded); };
    for (std::size_t t = 0; t < kTableCount; ++t) {
        const Table table = static_cast<Table>(t);
        const TableLayout& layout = LayoutOf(table);
        for (std::uint32_t row = 1; row <= md.Rows(table); ++row) {
            for (std::size_t c = 0; c < layout.count; ++c) {
                const std::uint32_t value = md.Value(table, row, c);
                // Called for every column whatever its kind, so RefAt also has to cope with
                // columns that hold no reference.
                md.RefAt(table, row, c);
                switch (layout.columns[c].kind) {
                    case ColumnKind::String:
                        md.String(value);
                        break;
                    case ColumnKind::Guid:
                        md.Guid(value);
                        break;
                    case ColumnKind::Blob: {
                        // The blob's column doesn't say which grammar applies, so all three are
                        // tried, each with a new reader that starts at the blob's first byte
                        // however the previous one ended.
                        SignatureReader(md.Blob(value), namer).Method();
                        SignatureReader(md.Blob(value), namer).Locals();
                        SignatureReader(md.Blob(value), namer).Type();
                        break;
                    }
                    case ColumnKind::Index:
                        if (row <= md.Rows(table)) md.ListRange(table, row, c);
                        break;
                    default:
                        break;
                }
            }
        }
    }
    // The cap bounds the time spent on a large heap: with a size of 10000, only 0 to 4095 are
    // asked for.
    for (std::uint32_t i = 0; i < md.userStrings.size() && i < 4096; ++i) md.UserString(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const std::span<const std::uint8_t> input(bytes);
    ReadEverything(ReadMetadata(input));
    std::string why;
    ReadMethodBody(input, why);
    std::vector<std::string> warnings;
    for (const ResourceSetEntry& e : ReadResourceSet(input, warnings)) ResourceString(e.value);
    for (std::uint32_t at = 0; at < input.size();) {
        const auto in = ferlo::decoder::il::Decode(input, at);
        // The operand's targets are read one by one from the input, so their count must already
        // fit the bytes there.
        if (in && in->operand == ferlo::decoder::il::Operand::Switch)
            for (std::uint32_t i = 0; i < in->count; ++i)
                ferlo::decoder::il::SwitchTarget(input, *in, i);
        // Where nothing decodes, the walk resumes one byte later, from 5 to 6. It ends only
        // because a decoded length is at least 1.
        at += in ? in->length : 1;
    }
    return 0;
}
