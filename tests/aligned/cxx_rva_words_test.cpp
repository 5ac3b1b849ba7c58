#include "engine/aligned/input/cxx_rva_words.h"

#include <gtest/gtest.h>

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kData = 0x1000;  // read-only data
constexpr std::uint32_t kCode = 0x3000;

// An x64 image's read-only data and code, written word by word.
struct Image {
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(0x200, 0);
    std::vector<std::uint8_t> code = std::vector<std::uint8_t>(0x100, 0xCC);

    void Put(std::uint32_t rva, std::initializer_list<std::uint32_t> words) {
        for (const std::uint32_t w : words) {
            for (std::uint32_t b = 0; b < 4; ++b)
                data[rva - kData + b] = static_cast<std::uint8_t>(w >> (8 * b));
            rva += 4;
        }
    }

    std::vector<std::uint32_t> Words(std::span<const image::UnwindEntry> unwind,
                                     std::span<const std::uint32_t> unwindData) const {
        const SectionBytes sections[] = {{data, kData, true}, {code, kCode, true}};
        const RvaRange readOnly[] = {{kData, static_cast<std::uint32_t>(data.size())}};
        return CxxRvaWords(sections, readOnly, unwind, unwindData);
    }
};

// An unwind entry with one unwind code and a handler at kCode whose data is `funcInfo`.
image::UnwindEntry Entry() {
    image::UnwindEntry e;
    e.infoRva = kData;
    e.codeCount = 1;
    e.handler = kCode;
    e.dataCount = 1;
    return e;
}

// __CxxFrameHandler3's tables: a FuncInfo, its unwind map (one action), a try block with a
// catch-all handler, and the IP-to-state map; the unwind entry's handler field at 1008h and
// its data (the FuncInfo's RVA) at 100Ch.
Image WithFuncInfo(std::uint32_t magic, std::uint32_t ipEntries = 2) {
    Image image;
    image.Put(0x1008, {kCode, 0x1020});
    image.Put(0x1020, {magic, 2, 0x1050, 1, 0x1060, ipEntries, 0x1080, 0x28, 0, 1});
    image.Put(0x1050, {0xFFFFFFFFu, kCode + 0x10, 0, 0});  // the second state has no action
    image.Put(0x1060, {0, 0, 1, 1, 0x1090});
    image.Put(0x1080, {kCode, 0xFFFFFFFFu, kCode + 5, 0});
    image.Put(0x1090, {0, 0, 0, kCode + 0x20, 0x38});  // catch (...): no type
    return image;
}

// Its RVA words: the handler and its data, the FuncInfo's three maps, the action, the
// handler array, the two ips and the catch block.
const std::vector<std::uint32_t> kFuncInfoWords = {0x1008, 0x100C, 0x1028, 0x1030, 0x1038,
                                                   0x1054, 0x1070, 0x1080, 0x1088, 0x109C};

TEST(CxxRvaWords, FuncInfoTablesGiveTheirRvaWords) {
    const image::UnwindEntry unwind[] = {Entry()};
    const std::uint32_t data[] = {0x1020};
    EXPECT_EQ(WithFuncInfo(0x19930522).Words(unwind, data), kFuncInfoWords);
    // A count far beyond the bytes: entries up to their end, none of them RVAs.
    EXPECT_EQ(WithFuncInfo(0x19930520, 0x7FFFFFFF).Words(unwind, data), kFuncInfoWords);
    EXPECT_EQ(WithFuncInfo(0x12345678).Words(unwind, data),
              (std::vector<std::uint32_t>{0x1008, 0x100C}))
        << "no FuncInfo without its magic";
}

TEST(CxxRvaWords, AChainedEntryGivesTheEntryItContinues) {
    Image image;
    image.Put(0x1008, {kCode, kCode + 0x40, 0x1100});  // begin, end, unwind info
    image::UnwindEntry chained = Entry();
    chained.handler.reset();
    chained.chained = kCode;
    const image::UnwindEntry unwind[] = {chained};
    EXPECT_EQ(image.Words(unwind, {}), (std::vector<std::uint32_t>{0x1008, 0x100C, 0x1010}));
}

TEST(CxxRvaWords, ObjectLocatorsGiveTheirRttiWords) {
    Image image;
    image.Put(0x1100, {1, 0, 0, 0x1140, 0x1120, 0x1100});  // locator: type, hierarchy, itself
    image.Put(0x1120, {0, 0, 1, 0x1130});                  // hierarchy: one base class
    image.Put(0x1130, {0x1160});
    image.Put(0x1160, {0x1140, 0, 0, 0xFFFFFFFFu, 0, 0x40, 0x1120});
    EXPECT_EQ(image.Words({}, {}),
              (std::vector<std::uint32_t>{0x110C, 0x1110, 0x1114, 0x112C, 0x1130, 0x1160, 0x1178}));
}

}  // namespace
}  // namespace ferlo::aligned
