// The .eh_frame tables of two builds of a small 32-bit program compared FDE by FDE: each FDE
// pairs with the one at its function's counterpart, so moved code changes none, and its
// personality, its LSDA, its instructions, its range or an FDE gone are each a line of their
// own.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/aligned/aligned_compare.h"
#include "tests/aligned/case_name.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kBase = 0x400000, kText = 0x1000, kLsdas = 0x2000, kFrames = 0x3000;

struct FrameSpec {
    std::string function;
    std::string personality = "personality_a";
    int lsda = -1;  // which of the LSDAs in .rdata (16 bytes each)
    std::vector<std::uint8_t> instructions = {0x41, 0x0E, 0x08};  // advance 1, CFA offset 8
    std::uint32_t extraRange = 0;
};

// Functions of six bytes each (mov eax, imm32; ret), 16-byte aligned, exported by name; an FDE
// for each function named in `frames`, one CIE per personality routine.
struct FrameProgram {
    std::vector<std::string> order = {"main", "f", "g", "personality_a", "personality_b"};
    std::vector<FrameSpec> frames = {{"main"}, {"f", "personality_a", 0}, {"g"}};
};

void Put(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

void Pad(std::vector<std::uint8_t>& entry) {
    while ((entry.size() + 4) % 4 != 0) entry.push_back(0);  // DW_CFA_nop
}

std::vector<std::uint8_t> EhFrame(const FrameProgram& p,
                                  const std::map<std::string, std::uint32_t>& rvas) {
    std::vector<std::uint8_t> out;
    std::map<std::string, std::uint32_t> cies;  // personality: the CIE's offset
    for (const FrameSpec& f : p.frames) {
        if (cies.count(f.personality) != 0) continue;
        cies[f.personality] = static_cast<std::uint32_t>(out.size());
        std::vector<std::uint8_t> cie = {0, 0, 0, 0, 1, 'z', 'P', 'L', 'R', 0, 1, 0x7C, 8, 7, 0};
        Put(cie, kBase + rvas.at(f.personality));
        cie.insert(cie.end(), {0, 0, 0x0C, 0x04, 0x04, 0x88, 0x01});
        Pad(cie);
        Put(out, static_cast<std::uint32_t>(cie.size()));
        out.insert(out.end(), cie.begin(), cie.end());
    }
    for (const FrameSpec& f : p.frames) {
        std::vector<std::uint8_t> fde;
        Put(fde, static_cast<std::uint32_t>(out.size() + 4 - cies.at(f.personality)));
        Put(fde, kBase + rvas.at(f.function));
        Put(fde, 6 + f.extraRange);
        fde.push_back(4);
        Put(fde, f.lsda < 0 ? 0 : kBase + kLsdas + 16 * static_cast<std::uint32_t>(f.lsda));
        fde.insert(fde.end(), f.instructions.begin(), f.instructions.end());
        Pad(fde);
        Put(out, static_cast<std::uint32_t>(fde.size()));
        out.insert(out.end(), fde.begin(), fde.end());
    }
    Put(out, 0);
    return out;
}

std::vector<std::uint8_t> Build(const FrameProgram& p) {
    std::map<std::string, std::uint32_t> rvas;
    std::vector<std::uint8_t> text;
    ferlo::test::ExportSpec exports;
    for (const std::string& name : p.order) {
        const auto rva = kText + static_cast<std::uint32_t>(text.size());
        rvas[name] = rva;
        text.push_back(0xB8);
        Put(text, static_cast<std::uint32_t>(std::hash<std::string>{}(name)));
        text.push_back(0xC3);
        text.resize(text.size() + 10, 0xCC);
        exports.functions.push_back({rva, {name}, std::nullopt});
    }
    std::vector<std::uint8_t> lsdas(32);
    for (std::size_t k = 0; k < lsdas.size(); ++k) lsdas[k] = static_cast<std::uint8_t>(k + 1);
    return ferlo::test::PeBuilder::Pe32()
        .ImageBase(kBase)
        .EntryPoint(kText)
        .AddSection({.name = ".text", .virtualAddress = kText, .bytes = text})
        .AddSection({.name = ".rdata",
                     .virtualAddress = kLsdas,
                     .bytes = lsdas,
                     .characteristics = 0x40000040})
        .AddSection({.name = ".eh_frame",
                     .virtualAddress = kFrames,
                     .bytes = EhFrame(p, rvas),
                     .characteristics = 0x40000040})
        .Exports(0x4000, exports)
        .Build();
}

FrameSpec& Of(FrameProgram& p, const std::string& function) {
    for (FrameSpec& f : p.frames)
        if (f.function == function) return f;
    throw std::logic_error("no frame of " + function);
}

std::vector<std::string> FrameLines(const FrameProgram& changed) {
    const auto file1 = ferlo::test::LoadBytes(Build({}), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(Build(changed), "b.exe");
    const AlignedResult r = CompareAligned(*file1, *file2, {}, nullptr);
    std::vector<std::string> lines;
    for (const TableChange& t : r.tables)
        if (t.table == TableKind::EhFrame) lines.push_back(t.Text());
    return lines;
}

struct FrameCase {
    const char* name;
    std::function<void(FrameProgram&)> change;
    std::vector<std::string> lines;
};

class FrameTables : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTables, EachChangeIsALineOfItsOwn) {
    FrameProgram changed;
    GetParam().change(changed);
    EXPECT_EQ(FrameLines(changed), GetParam().lines);
}

#define ARROW " \xE2\x86\x92 "

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameTables,
    ::testing::Values(
        FrameCase{"nothing changed", [](FrameProgram&) {}, {}},
        // Every function behind it moves, the personality routines too: no FDE differs.
        FrameCase{"a function inserted before the others",
                  [](FrameProgram& p) { p.order.insert(p.order.begin() + 1, "added"); },
                  {}},
        FrameCase{"another personality routine",
                  [](FrameProgram& p) { Of(p, "f").personality = "personality_b"; },
                  {"eh_frame personality of f: personality_a (00401030)" ARROW
                   "personality_b (00401040)"}},
        FrameCase{"another LSDA",
                  [](FrameProgram& p) { Of(p, "f").lsda = 1; },
                  {"eh_frame LSDA of f: .rdata (00402000)" ARROW ".rdata+10h (00402010)"}},
        FrameCase{"the LSDA gone",
                  [](FrameProgram& p) { Of(p, "f").lsda = -1; },
                  {"eh_frame LSDA of f: .rdata (00402000)" ARROW "none"}},
        FrameCase{"a longer range",
                  [](FrameProgram& p) { Of(p, "g").extraRange = 8; },
                  {"eh_frame range of g: 6h bytes" ARROW "Eh bytes"}},
        FrameCase{"an FDE gone",
                  [](FrameProgram& p) {
                      std::erase_if(p.frames, [](const FrameSpec& f) { return f.function == "g"; });
                  },
                  {"eh_frame entry removed: g (00401020)"}}),
    CaseName<FrameCase>);

#undef ARROW

// Other call frame instructions: the two hashes of the instructions.
TEST(FrameTables, OtherInstructionsAreALine) {
    FrameProgram changed;
    Of(changed, "g").instructions = {0x42, 0x0E, 0x0C};
    const std::vector<std::string> lines = FrameLines(changed);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("eh_frame instructions of g: ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace ferlo::aligned
