/*
 * Lays out the described functions and globals as a PE32 image in two passes. The first pass gives
 * each name an RVA, and the second emits bytes, taking each target's address from that map, so a
 * call can name a function that comes later. Both passes have to agree on instruction lengths, on
 * the 16-byte padding and on the size of each global, or the emitted addresses point into the
 * wrong place. Exports, imports, relocations and the time stamp are added once the section bytes
 * are complete.
 */
#include "tests/aligned/tiny_program.h"

#include <map>

#include "tests/support/pe_builder.h"
#include "tests/support/pe_tables.h"

namespace ferlo::aligned::test {
namespace {

constexpr std::uint32_t kTextRva = 0x1000, kDataRva = 0x2000, kExportRva = 0x3000,
                        kImportRva = 0x4000, kDelayImportRva = 0x5000, kRelocationRva = 0x6000;

// Has to match what BuildTiny emits for each kind: one byte for ret, two opcode bytes and a rel32
// for je, and one opcode byte with four bytes of operand for the others.
std::uint32_t Length(const Op& op) {
    return op.kind == Op::Ret ? 1 : op.kind == Op::Skip ? 6 : 5;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

}  // namespace

std::vector<std::uint8_t> BuildTiny(const TinyProgram& program) {
    std::map<std::string, std::uint32_t> rvas;
    std::uint32_t at = kTextRva;
    for (const TinyFunction& f : program.functions) {
        rvas[f.name] = at;
        for (const Op& op : f.ops) at += Length(op);
        // Rounds up to the next multiple of 16, as the CC padding does below: a function of 6
        // bytes at 0x1010 ends at 0x1016, so the next one starts at 0x1020.
        at = (at + 15) & ~15u;
    }
    at = kDataRva;
    for (const TinyGlobal& g : program.globals) {
        rvas[g.name] = at;
        at += 4 * g.words;
    }

    std::vector<std::uint8_t> text;
    ferlo::test::RelocationSpec::Block relocations{.page = kTextRva};
    for (const TinyFunction& f : program.functions) {
        for (std::size_t i = 0; i < f.ops.size(); ++i) {
            const Op& op = f.ops[i];
            const std::uint32_t here = kTextRva + static_cast<std::uint32_t>(text.size());
            switch (op.kind) {
                case Op::Call:
                    text.push_back(0xE8);
                    // A call's displacement counts from the end of its five bytes. A backward call
                    // wraps as unsigned: from 0x1045 to 0x1020 it is 0x1020 - 0x104A, stored as
                    // FFFFFFD6. A target that is in neither list makes at() throw.
                    Put32(text, rvas.at(op.target) - (here + 5));
                    break;
                case Op::Load:  // mov eax, dword ptr [global + value]
                    // Runs before the opcode is pushed, so size + 1 is the offset of the address
                    // operand. The top four bits hold relocation type 3 and the low twelve the
                    // offset in the page: a load at 0x1030 gives 0x3031. With a single block for
                    // the section, offsets have to stay below 0x1000.
                    if (program.relocated && !op.unrelocated)
                        relocations.entries.push_back(
                            static_cast<std::uint16_t>(0x3000 | (text.size() + 1)));
                    text.push_back(0xA1);
                    Put32(text,
                          static_cast<std::uint32_t>(kTinyBase) + rvas.at(op.target) + op.value);
                    break;
                case Op::Push:
                    text.push_back(0x68);
                    Put32(text, op.value);
                    break;
                case Op::Add:  // add eax, imm32
                    text.push_back(0x05);
                    Put32(text, op.value);
                    break;
                case Op::Ret:
                    text.push_back(0xC3);
                    break;
                case Op::Skip: {  // je rel32 past the next `value` ops
                    std::uint32_t over = 0;
                    // The displacement counts from the end of the je, so the sum starts with the
                    // op after it. At least `value` ops have to follow, since the index is not
                    // checked.
                    for (std::size_t k = i + 1; k <= i + op.value; ++k) over += Length(f.ops[k]);
                    text.push_back(0x0F);
                    text.push_back(0x84);
                    Put32(text, over);
                    break;
                }
            }
        }
        while (text.size() % 16 != 0) text.push_back(0xCC);
    }
    std::vector<std::uint8_t> data;
    ferlo::test::RelocationSpec::Block dataRelocations{.page = kDataRva};
    for (const TinyGlobal& g : program.globals)
        for (std::uint32_t k = 0; k < g.words; ++k) {
            if (g.pointsTo.empty()) {
                Put32(data, g.value);
                continue;
            }
            // Taken before the word is written, so the offset is that of the pointer itself.
            dataRelocations.entries.push_back(static_cast<std::uint16_t>(0x3000 | data.size()));
            Put32(data, static_cast<std::uint32_t>(kTinyBase) + rvas.at(g.pointsTo));
        }

    ferlo::test::ExportSpec exports{.dllName = program.dllName};
    // The map yields names in sorted order, whatever order the program lists them in. A global
    // matches no function in the inner loop and so is exported under its own name.
    for (const auto& [name, rva] : rvas) {
        bool hidden = false;
        std::string exportName = name;
        for (const TinyFunction& f : program.functions) {
            if (f.name != name) continue;
            hidden = !f.exported;
            if (!f.exportName.empty()) exportName = f.exportName;
        }
        if (!hidden) exports.functions.push_back({rva, {exportName}, std::nullopt});
    }
    auto builder = ferlo::test::PeBuilder::Pe32()
                       .ImageBase(kTinyBase)
                       .EntryPoint(kTextRva)
                       .AddSection({.name = ".text", .virtualAddress = kTextRva, .bytes = text})
                       .AddSection({.name = ".data",
                                    .virtualAddress = kDataRva,
                                    .bytes = data,
                                    .characteristics = 0xC0000040})
                       .Exports(kExportRva, exports);
    if (!program.imports.modules.empty()) builder.Imports(kImportRva, program.imports);
    if (!program.delayImports.modules.empty())
        builder.DelayImports(kDelayImportRva, program.delayImports);
    if (program.relocated)
        builder.Relocations(kRelocationRva, {.blocks = {relocations, dataRelocations}});
    auto image = builder.Build();
    // The COFF header's TimeDateStamp: the PE signature is at 0x80, with four bytes of signature
    // and four of machine and section count before the field.
    ferlo::test::PatchU32(image, 0x80 + 8, program.timeDateStamp);
    return image;
}

// The tests reach into this by index, so the order matters: functions[1] is helper_a, functions[3]
// read_alpha and functions[4] mix. The functions start at 0x1000, 0x1010, 0x1020, 0x1030 and
// 0x1040.
TinyProgram BaseProgram() {
    return {
        {{"main", {{Op::Call, "helper_a"}, {Op::Call, "read_alpha"}, {Op::Call, "mix"}, {Op::Ret}}},
         {"helper_a", {{Op::Add, "", 1}, {Op::Ret}}},
         {"helper_b", {{Op::Add, "", 2}, {Op::Ret}}},
         {"read_alpha", {{Op::Load, "g_alpha"}, {Op::Ret}}},
         {"mix", {{Op::Push, "", 0x7F4A7C16}, {Op::Call, "helper_b"}, {Op::Ret}}}},
        {{"g_alpha", 3}, {"g_beta", 5}, {"g_gamma", 7}}};
}

}  // namespace ferlo::aligned::test
