// Managed resource sets read entry by entry, and cut where they lie.

#include "engine/image/clr/resource_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clr/metadata_builder.h"

namespace ferlo::image::clr {
namespace {

using test::PutLE;

struct Entry {
    std::string name;
    std::uint8_t type;
    std::vector<std::uint8_t> value;
};

// A resource set as ResourceWriter lays it out (names in ASCII, so UTF-16 is each byte and 0).
std::vector<std::uint8_t> ResourceSet(const std::vector<Entry>& entries, std::uint32_t count) {
    std::vector<std::uint8_t> out;
    PutLE(out, 0xBEEFCACE, 4);
    PutLE(out, 1, 4);
    PutLE(out, 2, 4);
    out.push_back(0);  // reader type: ""
    out.push_back(0);  // set type: ""
    PutLE(out, 2, 4);
    PutLE(out, count, 4);
    PutLE(out, 0, 4);  // no type names
    while (out.size() % 8) out.push_back('P');
    for (std::size_t k = 0; k < entries.size(); ++k) PutLE(out, k, 4);  // hashes
    for (std::size_t k = 0; k < entries.size(); ++k) PutLE(out, 0, 4);  // name positions
    std::vector<std::uint8_t> names, data;
    for (const Entry& e : entries) {
        names.push_back(static_cast<std::uint8_t>(e.name.size() * 2));
        for (char c : e.name) {
            names.push_back(static_cast<std::uint8_t>(c));
            names.push_back(0);
        }
        PutLE(names, data.size(), 4);
        data.push_back(e.type);
        data.insert(data.end(), e.value.begin(), e.value.end());
    }
    PutLE(out, out.size() + 4 + names.size(), 4);
    out.insert(out.end(), names.begin(), names.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

const std::vector<Entry> kEntries = {{"Greeting", 0x01, {5, 'H', 'e', 'l', 'l', 'o'}},
                                     {"Count", 0x08, {42, 0, 0, 0}}};

TEST(ResourceSet, EntriesByNameWithTypeAndValue) {
    const std::vector<std::uint8_t> bytes = ResourceSet(kEntries, 2);
    ASSERT_TRUE(IsResourceSet(bytes));
    std::vector<std::string> warnings;
    const std::vector<ResourceSetEntry> entries = ReadResourceSet(bytes, warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Greeting");
    EXPECT_EQ(entries[0].type, "string");
    EXPECT_EQ(ResourceString(entries[0].value), "Hello");
    EXPECT_EQ(entries[1].name, "Count");
    EXPECT_EQ(entries[1].type, "int32");
    EXPECT_EQ(entries[1].value.size(), 4u);
}

TEST(ResourceSet, LyingSetsAreCutWithAWarning) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> cut = ResourceSet(kEntries, 2);
    cut.resize(cut.size() - 20);  // into the names
    const Case cases[] = {
        {"a count past the set", ResourceSet(kEntries, 0x7FFFFFFF)},
        {"names cut", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        const std::vector<ResourceSetEntry> entries = ReadResourceSet(c.bytes, warnings);
        EXPECT_FALSE(warnings.empty());
        EXPECT_LE(entries.size(), 2u);
    }
    EXPECT_EQ(ResourceString(std::vector<std::uint8_t>{0x7F, 'a'}), "a");
}

}  // namespace
}  // namespace ferlo::image::clr
