// Lines as Aligned mode shows them: IAT operands written as their imports' names, words that
// point at named functions or objects written as those names; everything else as listed.

#include "engine/aligned/result/named_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/aligned/aligned_compare.h"
#include "engine/image/image_model.h"
#include "engine/image/name_lookup.h"
#include "tests/aligned/tiny_program.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

using ferlo::test::Bytes;
using ferlo::test::PeBuilder;

// Used both as the base of the built image and for the addresses in the texts, which are kBase
// plus a relative address.
constexpr std::uint64_t kBase = 0x400000;

// An image with code at 1000h, one import (its IAT slot in .idata) and a symbol in .data.
struct Named {
    // The members are declared in the order they depend on each other: `names` gets a plain
    // pointer to `lookup`, which is built from `model`. Destruction runs in reverse, so nothing
    // outlives what it was made from.
    image::ImageModel model;
    std::unique_ptr<image::NameLookup> lookup;
    std::unique_ptr<PlaceNames> names;
    std::uint32_t slot = 0;
};

std::unique_ptr<Named> MakeNames() {
    // Made on the heap so that the model stays at one address when the whole is handed to the
    // caller.
    auto n = std::make_unique<Named>();
    // The symbol's section number counts from 1, so section 2 is .data and the value 0x10 puts
    // g_table at 0x2010, written 00402010h in the cases.
    n->model = image::ReadImageModel(*ferlo::test::LoadBytes(
        PeBuilder::Pe32()
            .ImageBase(kBase)
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x200, 0xC3)})
            .AddSection({.name = ".data",
                         .virtualAddress = 0x2000,
                         .bytes = Bytes(0x100, 0),
                         .characteristics = 0xC0000040})
            .Imports(0x4000,
                     {.modules = {{.dll = "KERNEL32.dll", .functions = {{.name = "TlsAlloc"}}}}})
            .Symbols({.symbols = {{.name = "g_table", .value = 0x10, .section = 2, .type = 0}}})
            .Build()));
    // Read back from the model, since the builder decides where in the import section the IAT slot
    // lands. With no import read, at() throws and the test fails here.
    n->slot = n->model.imports.at(0).functions.at(0).iatRva;
    n->lookup = std::make_unique<image::NameLookup>(n->model);
    // The first range is named, the second has an empty name and stands for unnamed code: 0x1008
    // reads as f20+8, 0x1048 as a bare number.
    n->names = std::make_unique<PlaceNames>(
        kBase, std::vector<NamedRange>{{0x1000, 0x1040, "f20"}, {0x1040, 0x1080, {}}},
        n->lookup.get());
    return n;
}

// Pads to eight upper-case digits, as the listed lines write addresses; longer values are not cut,
// and 24 characters hold the 16 digits of any 64-bit value.
std::string Hex8(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(value));
    return text;
}

TEST(NamedLines, ImportOperandsAndPointerWordsShowTheirNames) {
    const std::unique_ptr<Named> n = MakeNames();
    const std::string slot = Hex8(kBase + n->slot) + "h";
    struct Case {
        std::string line;
        ItemKind kind;
        std::vector<Slot> slots;
        std::string shown;
    };
    // Each line comes with the slots a listing would give it. The same address 00402010h stays a
    // number in an instruction but becomes g_table in a data word, so the item kind matters. An
    // IAT slot is replaced only as a memory operand: used as an immediate, it is the slot's
    // address and not a call through it. The 16-digit form must go as a whole, with no leading
    // zeros left in front of the name.
    const Case cases[] = {
        {"00401000 call dword ptr [" + slot + "]",
         ItemKind::Instruction,
         {{n->slot, SlotRole::Memory, true}},
         "00401000 call dword ptr [KERNEL32.dll!TlsAlloc]"},
        {"00401000 call qword ptr [00000000" + slot + "]",
         ItemKind::Instruction,
         {{n->slot, SlotRole::Memory, true}},
         "00401000 call qword ptr [KERNEL32.dll!TlsAlloc]"},
        // Only the IAT slot's operand; another address in the line stays.
        {"00401000 mov dword ptr [00402010h], " + slot,
         ItemKind::Instruction,
         {{0x2010, SlotRole::Memory, false}, {n->slot, SlotRole::Immediate, true}},
         "00401000 mov dword ptr [00402010h], " + slot},
        {"00401100 dd 00401008h",
         ItemKind::DataWord,
         {{0x1008, SlotRole::Word, false}},
         "00401100 dd f20+8"},
        {"00401100 dd 00402010h",
         ItemKind::DataWord,
         {{0x2010, SlotRole::Word, false}},
         "00401100 dd g_table"},
        // Unnamed code and an address with no name of its own keep the number.
        {"00401100 dd 00401048h",
         ItemKind::DataWord,
         {{0x1048, SlotRole::Word, false}},
         "00401100 dd 00401048h"},
        {"00401100 dd 00402008h",
         ItemKind::DataWord,
         {{0x2008, SlotRole::Word, false}},
         "00401100 dd 00402008h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamedLine(c.line, c.kind, c.slots, *n->names, kBase), c.shown) << c.line;

    // The middle word points at unnamed code and is left out without an empty place between the
    // commas.
    EXPECT_EQ(PointerNote(std::vector<Slot>{{0x1008, SlotRole::Word, false},
                                            {0x1048, SlotRole::Word, false},
                                            {n->slot, SlotRole::Word, true}},
                          *n->names),
              "; f20+8, KERNEL32.dll!TlsAlloc");
    // With no word named there is no note at all, not even the semicolon.
    EXPECT_EQ(PointerNote(std::vector<Slot>{{0x1048, SlotRole::Word, false}}, *n->names), "");
}

// End to end: a table of .data pointed at another function; its rows name both.
TEST(NamedLines, ADataRowNamesTheFunctionsItsWordsPointAt) {
    // Both programs come from one base and differ in a single pointer, so the data rows can differ
    // only through it.
    test::TinyProgram a = test::BaseProgram();
    a.relocated = true;
    a.globals.push_back({"g_handler", 0, 1, "helper_a"});
    test::TinyProgram b = a;
    // back() is g_handler, because it was pushed last before the copy; a global added after it
    // would be changed instead.
    b.globals.back().pointsTo = "helper_b";
    const auto file1 = ferlo::test::LoadBytes(test::BuildTiny(a), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(test::BuildTiny(b), "b.exe");
    const AlignedResult r = CompareAligned(*file1, *file2, {}, nullptr);
    // The hunks mean something only after a successful comparison, so the test stops here on any
    // other code.
    ASSERT_EQ(r.code, AlignedCode::Ok);
    std::string rows1, rows2;
    for (const AlignedHunk& h : r.hunks) {
        // Code hunks are skipped so that a helper's name in an instruction line cannot satisfy the
        // search below.
        if (h.code) continue;
        // A hunk holds no text itself, only a first index and a count into the result's shared
        // lines, one such range for each file.
        for (std::uint32_t k = 0; k < h.lines1.count; ++k)
            rows1 += std::string(r.lines[h.lines1.first + k]) + "\n";
        for (std::uint32_t k = 0; k < h.lines2.count; ++k)
            rows2 += std::string(r.lines[h.lines2.first + k]) + "\n";
    }
    // The two spaces, the semicolon and the line end are part of the search: the name must be the
    // whole note at the end of its row, so helper_a+4 or a second name would not match.
    EXPECT_NE(rows1.find("  ; helper_a\n"), std::string::npos) << rows1;
    EXPECT_NE(rows2.find("  ; helper_b\n"), std::string::npos) << rows2;
}

}  // namespace
}  // namespace ferlo::aligned
