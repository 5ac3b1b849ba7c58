// .eh_frame's FDEs as function starts and frames, the LSDAs they point at as data tables, and
// what a lying table gets: a warning and no entry, never a read outside the section.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/image_model.h"
#include "tests/image/image_test_support.h"

namespace ferlo::image {
namespace {

using ferlo::test::Bytes;
using ferlo::test::PeBuilder;
using test::HasWarning;
using test::ModelOf;
using test::Warnings;

constexpr std::uint32_t kText = 0x1000;
constexpr std::uint32_t kFrames = 0x3000;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

// .eh_frame's bytes as gcc writes them for i686: CIEs "zR" or "zPLR", pointers pc-relative
// signed 4-byte (DW_EH_PE_pcrel | sdata4).
class Frames {
  public:
    // Returns the CIE's offset.
    std::size_t Cie(bool lsda) {
        const std::size_t at = Begin(0);
        bytes_.push_back(1);  // version
        for (const char c : std::string(lsda ? "zPLR" : "zR"))
            bytes_.push_back(static_cast<std::uint8_t>(c));
        bytes_.insert(bytes_.end(), {0, 1, 0x7C, 8});  // NUL, code / data alignment, ra
        if (lsda) {
            bytes_.insert(bytes_.end(), {7, 0x00});  // data length; personality: absptr
            Put32(bytes_, 0x00401F00);
            bytes_.insert(bytes_.end(), {0x1B, 0x1B});  // L, R
        } else {
            bytes_.insert(bytes_.end(), {1, 0x1B});
        }
        End(at);
        return at;
    }

    void Fde(std::size_t cie, std::uint32_t begin, std::uint32_t size, std::uint32_t lsda = 0,
             bool withLsda = false) {
        const std::size_t at = Begin(static_cast<std::uint32_t>(bytes_.size() + 4 - cie));
        PcRelative(begin);
        Put32(bytes_, size);
        bytes_.push_back(withLsda ? 4 : 0);
        if (withLsda) PcRelative(lsda);
        End(at);
    }

    std::vector<std::uint8_t> Done() {
        Put32(bytes_, 0);  // the terminator
        return bytes_;
    }

    std::vector<std::uint8_t> bytes_;

  private:
    std::size_t Begin(std::uint32_t id) {
        const std::size_t at = bytes_.size();
        Put32(bytes_, 0);
        Put32(bytes_, id);
        return at;
    }
    void End(std::size_t at) {
        while ((bytes_.size() - at) % 4 != 0) bytes_.push_back(0);  // DW_CFA_nop
        const auto length = static_cast<std::uint32_t>(bytes_.size() - at - 4);
        for (std::size_t k = 0; k < 4; ++k)
            bytes_[at + k] = static_cast<std::uint8_t>(length >> (8 * k));
    }
    void PcRelative(std::uint32_t rva) {
        Put32(bytes_, rva - (kFrames + static_cast<std::uint32_t>(bytes_.size())));
    }
};

PeBuilder Image(std::vector<std::uint8_t> frames,
                std::vector<std::uint8_t> text = Bytes(0x800, 0xC3),
                const char* name = ".eh_fram") {
    return PeBuilder::Pe32()
        .AddSection({.name = ".text", .virtualAddress = kText, .bytes = std::move(text)})
        .AddSection({.name = name,
                     .virtualAddress = kFrames,
                     .bytes = std::move(frames),
                     .characteristics = 0x40000040})
        .EntryPoint(kText);
}

std::string Text(const std::vector<FrameEntry>& frames) {
    std::string out;
    char entry[40];
    for (const FrameEntry& f : frames) {
        std::snprintf(entry, sizeof entry, "%s%X-%X", out.empty() ? "" : " ", f.begin, f.end);
        out += entry;
        if (f.lsda != 0) {
            std::snprintf(entry, sizeof entry, "@%X", f.lsda);
            out += entry;
        }
    }
    return out;
}

TEST(ImageEhFrame, FdesAreFunctionStartsWithTheirLsdas) {
    Frames f;
    const std::size_t plain = f.Cie(false);
    const std::size_t withLsda = f.Cie(true);
    f.Fde(plain, 0x1000, 0x10);
    f.Fde(withLsda, 0x1010, 0x40, 0x1700, true);
    f.Fde(withLsda, 0x1050, 0x08, 0, true);  // a null LSDA
    const ImageModel model = ModelOf(Image(f.Done()));
    EXPECT_EQ(Text(model.frames), "1000-1010 1010-1050@1700 1050-1058");
    std::vector<std::uint32_t> starts;
    for (const FunctionStart& s : model.functions)
        if (s.source == FunctionSource::EhFrame) starts.push_back(s.rva);
    EXPECT_EQ(starts, (std::vector<std::uint32_t>{0x1000, 0x1010, 0x1050}));
    EXPECT_FALSE(HasWarning(model, "eh_frame")) << Warnings(model);
}

TEST(ImageEhFrame, TheSectionIsFoundByItsLongName) {
    Frames f;
    f.Fde(f.Cie(false), 0x1000, 0x10);
    std::vector<std::uint8_t> image = Image(f.Done(), Bytes(0x800, 0xC3), "/4").Build();
    // A string table with no symbols in front of it, as strip leaves it: ".eh_frame" at 4.
    const std::size_t table = image.size();
    for (const char c : std::string("\x0E\0\0\0.eh_frame\0", 14))
        image.push_back(static_cast<std::uint8_t>(c));
    ferlo::test::PatchU32(image, 0x80 + 12, static_cast<std::uint32_t>(table));
    const ImageModel model = ReadImageModel(*ferlo::test::LoadBytes(image));
    EXPECT_EQ(Text(model.frames), "1000-1010");
}

TEST(ImageEhFrame, ALyingTableIsCutWithAWarning) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> frames;
        const char* frameText;
        const char* warning;
    };
    Frames good;
    const std::size_t cie = good.Cie(false);
    good.Fde(cie, 0x1000, 0x10);
    const std::vector<std::uint8_t> prefix = good.bytes_;
    const auto with = [&](std::vector<std::uint8_t> tail) {
        std::vector<std::uint8_t> out = prefix;
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    Frames noCie;
    noCie.Fde(0, 0x1000, 0x10);  // its CIE pointer leads before the section
    Frames outside = good;
    outside.Fde(cie, 0x5000, 0x10);
    const Case cases[] = {
        {"a length past the section", with({0x00, 0x01, 0, 0, 1, 0, 0, 0}), "1000-1010",
         "does not fit the section"},
        {"a 64-bit length", with({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), "1000-1010",
         "64-bit length"},
        {"an FDE before any CIE", noCie.Done(), "", "name no readable CIE"},
        {"an FDE of no code", outside.Done(), "1000-1010", "describe no code"},
    };
    for (const Case& c : cases) {
        const ImageModel model = ModelOf(Image(c.frames));
        EXPECT_EQ(Text(model.frames), c.frameText) << c.what;
        EXPECT_TRUE(HasWarning(model, c.warning)) << c.what << "\n" << Warnings(model);
    }
}

// An LSDA as gcc writes it: landing pads' base omitted, the type table absptr with its end as a
// ULEB offset, call sites in ULEB128, then action records and type entries.
std::vector<std::uint8_t> Lsda() {
    return {
        0xFF,                    // landing pad base: omitted
        0x00, 0x11,              // type table: absptr, ends 17 bytes past this field
        0x01, 0x08,              // call sites: uleb128, 8 bytes
        0x00, 0x05, 0x10, 0x01,  // start, length, landing pad, action 1
        0x08, 0x04, 0x00, 0x00,  // no landing pad, no action
        0x01, 0x00,              // action 1: filter 1, no next
        0x00,                    // alignment
        0x00, 0x20, 0x40, 0x00,  // type 1, the table's last entry: typeinfo at 00402000h
    };
}

TEST(ImageEhFrame, AnLsdaInTheCodeIsADataTable) {
    std::vector<std::uint8_t> text = Bytes(0x800, 0xC3);
    const std::vector<std::uint8_t> lsda = Lsda();
    std::copy(lsda.begin(), lsda.end(), text.begin() + 0x700);
    Frames f;
    const std::size_t cie = f.Cie(true);
    f.Fde(cie, 0x1010, 0x40, 0x1700, true);
    f.Fde(cie, 0x1080, 0x10, 0x1700, true);  // a cold part shares its function's LSDA
    const ImageModel model = ModelOf(Image(f.Done(), text));
    ASSERT_EQ(model.dataTables.size(), 1u) << Warnings(model);
    EXPECT_EQ(model.dataTables[0].rva, 0x1700u);
    EXPECT_EQ(model.dataTables[0].size, lsda.size());
}

TEST(ImageEhFrame, AnLsdaThatDoesNotReadIsLeftOutWithAWarning) {
    std::vector<std::uint8_t> text = Bytes(0x800, 0xC3);
    std::vector<std::uint8_t> lsda = Lsda();
    lsda[4] = 0x7F;  // a call-site table longer than what is left of the section
    std::copy(lsda.begin(), lsda.end(), text.begin() + 0x7E0);
    Frames f;
    f.Fde(f.Cie(true), 0x1010, 0x40, 0x17E0, true);
    const ImageModel model = ModelOf(Image(f.Done(), text));
    EXPECT_TRUE(model.dataTables.empty());
    EXPECT_TRUE(HasWarning(model, "do not read as such")) << Warnings(model);
}

}  // namespace
}  // namespace ferlo::image
