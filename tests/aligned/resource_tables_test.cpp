// The resources of two builds compared by type, name and language, each by what it says: a
// version resource field by field, a string table string by string, a manifest line by line,
// any other resource by its bytes; data that only moved changes nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/aligned/aligned_compare.h"
#include "tests/aligned/case_name.h"
#include "tests/support/pe_builder.h"

namespace ferlo::aligned {
namespace {

using Resource = ferlo::test::ResourceSpec::Resource;
using Bytes = std::vector<std::uint8_t>;

// Appends the value low byte first and drops anything above 16 bits: 0x1234 becomes 34 12.
void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Turns each char into one 16-bit unit, so it suits plain ASCII text only. The cast to an unsigned
// byte keeps a negative char from being sign-extended into the high byte. No terminator is
// written: Node and TextValue add their own, while StringBlock stores a length instead.
void Utf16(Bytes& out, const std::string& text) {
    for (const char c : text) Put16(out, static_cast<std::uint8_t>(c));
}

// Pads relative to the start of `out`. Node places each child at a multiple of 4, so padding
// worked out inside a child still holds once it is copied into its parent.
void Align4(Bytes& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

// A version resource node: its length, value length, type and key, the value, the children.
Bytes Node(const std::string& key, const Bytes& value, bool text, const std::vector<Bytes>& kids) {
    // The six header bytes are reserved now and filled in last, since the node's length is known
    // only after its children are in.
    Bytes out(6, 0);
    Utf16(out, key);
    Put16(out, 0);
    // The value starts on a 4-byte boundary: for "CompanyName", 6 header bytes and 24 of key with
    // its zero make 30, padded to 32.
    Align4(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const Bytes& kid : kids) {
        // Padding goes before each child and not after the last one, so the node's length ends
        // with its last child's bytes.
        Align4(out);
        out.insert(out.end(), kid.begin(), kid.end());
    }
    out[0] = static_cast<std::uint8_t>(out.size());
    out[1] = static_cast<std::uint8_t>(out.size() >> 8);
    // A text value is counted in 16-bit units with its terminator, a binary one in bytes: "Old Co"
    // takes 14 bytes and counts as 7, the fixed block of 13 words counts as 52.
    const std::size_t valueLength = text ? value.size() / 2 : value.size();
    // Only the low byte is written, so a value must count less than 256 here.
    out[2] = static_cast<std::uint8_t>(valueLength);
    out[4] = text ? 1 : 0;
    return out;
}

Bytes TextValue(const std::string& text) {
    Bytes out;
    Utf16(out, text);
    Put16(out, 0);
    return out;
}

// `build` goes into both the file version and the product version, so changing it alone yields two
// lines. Its high half is the third number: 0x10002 followed by 0x70000 reads 1.2.7.0.
Bytes Version(std::uint32_t build, const std::string& company) {
    Bytes fixed;
    for (const std::uint32_t word : {0xFEEF04BDu, 0x10000u, 0x10002u, build, 0x10002u, build, 0x3Fu,
                                     0u, 0x40004u, 1u, 0u, 0u, 0u})
        Put32(fixed, word);
    const Bytes strings = Node("StringFileInfo", {}, true,
                               {Node("040904B0", {}, true,
                                     {Node("CompanyName", TextValue(company), true, {}),
                                      Node("FileDescription", TextValue("A program"), true, {})})});
    return Node("VS_VERSION_INFO", fixed, false, {strings});
}

// A block always holds 16 strings, each a length and then its text. Slots past the end of
// `strings` get length zero, and strings beyond the sixteenth are left out.
Bytes StringBlock(const std::vector<std::string>& strings) {
    Bytes out;
    for (std::size_t k = 0; k < 16; ++k) {
        const std::string s = k < strings.size() ? strings[k] : "";
        Put16(out, static_cast<std::uint32_t>(s.size()));
        Utf16(out, s);
    }
    return out;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The cases below pick these by position (1 strings, 2 CONFIG, 3 version, 4 manifest), so a new
// entry belongs at the end.
std::vector<Resource> BaseResources() {
    return {
        {.type = {3}, .name = {1}, .language = 1033, .data = Bytes(40, 0x11)},
        {.type = {6}, .name = {2}, .language = 1033, .data = StringBlock({"", "Open", "Close"})},
        {.type = {10}, .name = {0, "CONFIG"}, .language = 0, .data = Text("a=1;")},
        {.type = {16}, .name = {1}, .language = 1033, .data = Version(0x70000, "Old Co")},
        {.type = {24},
         .name = {1},
         .language = 1033,
         .data = Text("<assembly>\n  <level value=\"asInvoker\"/>\n</assembly>\n")},
    };
}

std::vector<std::string> ResourceLines(const std::vector<Resource>& changed) {
    const auto build = [](const std::vector<Resource>& resources) {
        return ferlo::test::PeBuilder::Pe32()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = {0x90, 0xC3}})
            .Resources(0x2000, {.resources = resources})
            .Build();
    };
    const auto file1 = ferlo::test::LoadBytes(build(BaseResources()), "a.exe");
    const auto file2 = ferlo::test::LoadBytes(build(changed), "b.exe");
    const AlignedResult r = CompareAligned(*file1, *file2, {}, nullptr);
    std::vector<std::string> lines;
    for (const TableChange& t : r.tables) lines.push_back(t.Text());
    return lines;
}

struct ResourceCase {
    const char* name;
    std::function<void(std::vector<Resource>&)> change;
    std::vector<std::string> lines;
};

class ResourceTables : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(ResourceTables, AreComparedByWhatTheySay) {
    std::vector<Resource> changed = BaseResources();
    GetParam().change(changed);
    EXPECT_EQ(ResourceLines(changed), GetParam().lines);
}

// A macro and not a constant, so that it joins the string literals on either side of it.
#define ARROW " \xE2\x86\x92 "

INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceTables,
    ::testing::Values(
        ResourceCase{"nothing changed", [](std::vector<Resource>&) {}, {}},
        // Every resource's data behind the new one moves: only the new one is a line.
        ResourceCase{"an icon added before the others",
                     [](std::vector<Resource>& r) {
                         r.insert(
                             r.begin(),
                             {.type = {3}, .name = {0}, .language = 1033, .data = Bytes(64, 0x22)});
                     },
                     {"resource added: ICON 0 (1033)"}},
        ResourceCase{"a resource removed",
                     [](std::vector<Resource>& r) { r.erase(r.begin() + 2); },
                     {"resource removed: RCDATA \"CONFIG\" (0)"}},
        ResourceCase{"a string changed",
                     [](std::vector<Resource>& r) {
                         // String 17 is slot 1 of block 2, whose first ID is (2 - 1) * 16 = 16.
                         // The longer text also pushes "Close" six bytes on, which must not give a
                         // line.
                         r[1].data = StringBlock({"", "Open...", "Close"});
                     },
                     {"string 17 (1033): \"Open\"" ARROW "\"Open...\""}},
        ResourceCase{"version fields changed",
                     [](std::vector<Resource>& r) { r[3].data = Version(0x80000, "New Co"); },
                     {"version FileVersion: \"1.2.7.0\"" ARROW "\"1.2.8.0\"",
                      "version ProductVersion: \"1.2.7.0\"" ARROW "\"1.2.8.0\"",
                      "version 040904B0 CompanyName: \"Old Co\"" ARROW "\"New Co\""}},
        ResourceCase{
            "a manifest line changed",
            [](std::vector<Resource>& r) {
                r[4].data =
                    Text("<assembly>\n  <level value=\"requireAdministrator\"/>\n</assembly>\n");
            },
            {"manifest line: <level value=\"asInvoker\"/>" ARROW
             "<level value=\"requireAdministrator\"/>"}},
        ResourceCase{"other bytes",
                     [](std::vector<Resource>& r) { r[2].data = Text("a=22;"); },
                     {"resource changed: RCDATA \"CONFIG\" (0): 4 bytes" ARROW "5 bytes"}}),
    CaseName<ResourceCase>);

#undef ARROW

}  // namespace
}  // namespace ferlo::aligned
