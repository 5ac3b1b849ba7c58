// The resource directory: a tree of IMAGE_RESOURCE_DIRECTORY tables (16 bytes, the named and
// the ID entries' counts last) of 8-byte entries (a name or ID, then the offset of a subtable,
// high bit set, or of a 16-byte data entry: the data's RVA, size and code page). Offsets count
// from the tree's start; a name is a 16-bit length and that many UTF-16 units. The three
// levels are type, name and language; deeper tables are no resource.

#include <set>
#include <string>

#include "engine/foundation/utf16.h"
#include "engine/image/directory_readers.h"

namespace ferlo::image::detail {

namespace {

constexpr std::uint32_t kTableSize = 16;
constexpr std::uint32_t kEntrySize = 8;
constexpr std::uint32_t kDataEntrySize = 16;
constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr int kLevels = 3;

class TreeReader {
  public:
    TreeReader(ImageReader& reader, ByteSpan tree)
        : reader_(reader), tree_(tree), budget_(reader.MaxEntries(kEntrySize)) {}

    // The entries of the table at `offset` (level 0: types), into the model.
    void Walk(std::uint32_t offset, int level, ResourceEntry path) {
        if (!walked_.insert(offset).second) {
            ++loops_;
            return;
        }
        const std::optional<std::uint16_t> named = ReadU16(tree_, std::uint64_t{offset} + 12);
        const std::optional<std::uint16_t> ids = ReadU16(tree_, std::uint64_t{offset} + 14);
        if (!named || !ids) {
            ++cut_;
            return;
        }
        const std::uint32_t count = std::uint32_t{*named} + *ids;
        for (std::uint32_t k = 0; k < count; ++k) {
            if (budget_ == 0) {
                if (!budgetWarned_)
                    reader_.Warn("resources: more entries than the file holds; cut");
                budgetWarned_ = true;
                return;
            }
            --budget_;
            const std::uint64_t entry = std::uint64_t{offset} + kTableSize + kEntrySize * k;
            const std::optional<std::uint32_t> key = ReadU32(tree_, entry);
            const std::optional<std::uint32_t> target = ReadU32(tree_, entry + 4);
            if (!key || !target) {
                ++cut_;
                return;
            }
            ResourceEntry here = path;
            Name(*key, level, here);
            if ((*target & kHighBit) != 0) {
                if (level + 1 < kLevels) {
                    Walk(*target & ~kHighBit, level + 1, here);
                } else {
                    ++deeper_;
                }
                continue;
            }
            const ByteSpan data = ClampedSubspan(tree_, *target, kDataEntrySize);
            if (data.size() < kDataEntrySize || level + 1 != kLevels) {
                ++cut_;
                continue;
            }
            here.dataRva = *ReadU32(data, 0);
            here.size = *ReadU32(data, 4);
            here.codePage = *ReadU32(data, 8);
            reader_.Model().resources.push_back(std::move(here));
        }
    }

    void Warn() {
        if (loops_ != 0)
            reader_.Warn("resources: " + std::to_string(loops_) +
                         " tables reached again (a loop); walked once");
        if (cut_ != 0)
            reader_.Warn("resources: " + std::to_string(cut_) +
                         " tables or entries run out of the tree; left out");
        if (deeper_ != 0)
            reader_.Warn("resources: " + std::to_string(deeper_) +
                         " tables below the language level; left out");
    }

  private:
    // The entry's name or ID at `level` of the path.
    void Name(std::uint32_t key, int level, ResourceEntry& entry) {
        std::uint32_t& id = level == 0   ? entry.typeId
                            : level == 1 ? entry.nameId
                                         : entry.languageId;
        std::string& name = level == 0   ? entry.typeName
                            : level == 1 ? entry.name
                                         : entry.languageName;
        if ((key & kHighBit) == 0) {
            id = key;
            return;
        }
        const std::uint64_t at = key & ~kHighBit;
        const std::optional<std::uint16_t> length = ReadU16(tree_, at);
        const ByteSpan text = ClampedSubspan(tree_, at + 2, 2 * std::uint64_t{length.value_or(0)});
        if (!length || !reader_.Spend(text.size())) return;
        name = Utf8FromUtf16(text);
    }

    ImageReader& reader_;
    ByteSpan tree_;
    std::uint64_t budget_;
    bool budgetWarned_ = false;
    std::set<std::uint32_t> walked_;
    std::uint64_t loops_ = 0, cut_ = 0, deeper_ = 0;
};

}  // namespace

void ReadResources(ImageReader& reader) {
    const DataDirectory& dir = reader.Model().directories[DirResource];
    if (!dir.present || dir.rva == 0) return;
    // The tree may run past the directory's size (its data behind it): to its section's end.
    const ByteSpan tree = reader.ReadableAt(dir.rva, 0xFFFFFFFFu);
    if (tree.size() < kTableSize) {
        reader.Warn("resources: the directory lies outside the file");
        return;
    }
    TreeReader walker(reader, tree);
    walker.Walk(0, 0, {});
    walker.Warn();
}

}  // namespace ferlo::image::detail
