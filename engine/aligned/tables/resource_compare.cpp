/*
 * Pairs the resources of two images by a printable key of type, name and language, and turns each
 * difference into a change line. Resources without a partner become removed or added lines. Paired
 * ones have their bytes fetched from the sections and go to the comparer, which picks a reading by
 * type and falls back to one line with the sizes when that reading finds nothing. The comparer and
 * the pairing loop append to the same vector, so the lines follow File 1's order, with the
 * additions last.
 */
#include "engine/aligned/tables/resource_compare.h"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/aligned/align/sequence_diff.h"
#include "engine/aligned/tables/resource_text.h"
#include "engine/aligned/tables/table_frame.h"

namespace ferlo::aligned {
namespace {

using image::ResourceEntry;

constexpr std::uint32_t kString = 6, kVersion = 16, kManifest = 24;
constexpr std::uint64_t kLineSteps = 256;  // alignment work per manifest line

const char* TypeName(std::uint32_t id) {
    static const std::map<std::uint32_t, const char*> kNames = {
        {1, "CURSOR"},      {2, "BITMAP"},     {3, "ICON"},          {4, "MENU"},
        {5, "DIALOG"},      {6, "STRING"},     {7, "FONTDIR"},       {8, "FONT"},
        {9, "ACCELERATOR"}, {10, "RCDATA"},    {11, "MESSAGETABLE"}, {12, "GROUP_CURSOR"},
        {14, "GROUP_ICON"}, {16, "VERSION"},   {17, "DLGINCLUDE"},   {19, "PLUGPLAY"},
        {20, "VXD"},        {21, "ANICURSOR"}, {22, "ANIICON"},      {23, "HTML"},
        {24, "MANIFEST"}};
    const auto it = kNames.find(id);
    return it == kNames.end() ? nullptr : it->second;
}

// The quotes keep a resource named "3" apart from one with the ID 3, which matters because these
// texts form the pairing key.
std::string Part(std::uint32_t id, const std::string& name) {
    if (!name.empty()) return "\"" + ShownText(name) + "\"";
    return std::to_string(id);
}

// "ICON 3 (1033)", "RCDATA \"CONFIG\" (0)", "#300 7 (0)" for a type without a name.
std::string KeyOf(const ResourceEntry& e) {
    // A numeric type uses its known name or "#" and the number. A named type goes through Part,
    // where the 0 is ignored because the name is not empty.
    std::string type = e.typeName.empty() && TypeName(e.typeId) != nullptr ? TypeName(e.typeId)
                       : e.typeName.empty() ? "#" + std::to_string(e.typeId)
                                            : Part(0, e.typeName);
    return type + " " + Part(e.nameId, e.name) + " (" + Part(e.languageId, e.languageName) + ")";
}

// The resource's bytes as far as they lie in the file's sections.
ByteSpan DataOf(const ImageSide& side, const ResourceEntry& e) {
    // The unsigned subtraction does both range checks at once: a `dataRva` below the section's
    // start wraps to a huge value and fails the comparison. Data that no section holds in the file
    // yields an empty span.
    for (const SideSection& s : side.sections)
        if (e.dataRva - s.rva < s.bytes.bytes.size())
            return ClampedSubspan(s.bytes.bytes, e.dataRva - s.rva, e.size);
    return {};
}

std::string Quoted(const std::string& text) {
    return text.empty() ? "none" : "\"" + ShownText(text) + "\"";
}

class ResourceComparer {
  public:
    // The comparer keeps a reference to the caller's vector, so that vector must outlive it.
    explicit ResourceComparer(std::vector<TableChange>& out) : out_(out) {}

    // `a`: the resource (of one key in both files); `d1`, `d2`: its bytes in each.
    void Compare(const ResourceEntry& a, ByteSpan d1, ByteSpan d2) {
        if (std::equal(d1.begin(), d1.end(), d2.begin(), d2.end())) return;
        // The count is taken before the typed comparison so that the check at the end can tell
        // whether it wrote any line.
        const std::size_t before = out_.size();
        // The tests for an empty `typeName` keep a resource with a named type from being read as a
        // standard one through its `typeId`. String blocks must also have a numeric name, because
        // the string IDs are computed from it.
        if (a.typeId == kVersion && a.typeName.empty()) {
            Versions(VersionFields(d1), VersionFields(d2));
        } else if (a.typeId == kString && a.typeName.empty() && a.name.empty()) {
            Strings(a, StringBlock(d1), StringBlock(d2));
        } else if (a.typeId == kManifest && a.typeName.empty()) {
            Lines(TextLines(d1), TextLines(d2));
        }
        // Bytes that differ where the fields read do not: the resource as a whole.
        if (out_.size() == before)
            out_.push_back(Changed(TableKind::Resources, "resource changed: " + KeyOf(a) + ": ",
                                   std::to_string(d1.size()) + " bytes",
                                   std::to_string(d2.size()) + " bytes"));
    }

  private:
    void Versions(const std::vector<std::pair<std::string, std::string>>& f1,
                  const std::vector<std::pair<std::string, std::string>>& f2) {
        // Fields found in File 1 are erased from this map as they are met, so what remains exists
        // in File 2 alone. The second loop walks `f2` instead of the map to keep the resource's
        // own order, since the map is sorted by field name.
        std::map<std::string, std::string> second(f2.begin(), f2.end());
        for (const auto& [field, value] : f1) {
            const auto it = second.find(field);
            const std::string other = it == second.end() ? std::string() : it->second;
            if (it != second.end()) second.erase(it);
            if (other != value || other.empty() != value.empty())
                Change("version " + ShownText(field) + ": ", Quoted(value), Quoted(other));
        }
        for (const auto& [field, value] : f2)
            if (second.count(field) != 0)
                Change("version " + ShownText(field) + ": ", "none", Quoted(value));
    }

    void Strings(const ResourceEntry& e, const std::vector<std::string>& s1,
                 const std::vector<std::string>& s2) {
        for (std::size_t k = 0; k < s1.size() && k < s2.size(); ++k) {
            if (s1[k] == s2[k]) continue;
            // A block holds 16 consecutive IDs and blocks count from 1: block 7, string 5 gives (7
            // - 1) * 16 + 5 = 101.
            const std::uint64_t id = (std::uint64_t{e.nameId} - 1) * 16 + k;
            Change(
                "string " + std::to_string(id) + " (" + Part(e.languageId, e.languageName) + "): ",
                Quoted(s1[k]), Quoted(s2[k]));
        }
    }

    // Lines aligned where they are equal; in each gap between, lines side by side changed,
    // the rest removed or added.
    void Lines(const std::vector<std::string>& l1, const std::vector<std::string>& l2) {
        const auto keys = [](const std::vector<std::string>& lines) {
            std::vector<std::uint64_t> out;
            for (const std::string& l : lines) out.push_back(std::hash<std::string>{}(l));
            return out;
        };
        // The allowance grows with the number of lines: 20 lines against 22 give 256 * 42 + 4096 =
        // 14848 steps.
        DiffBudget budget{kLineSteps * (l1.size() + l2.size()) + 4096, false};
        std::vector<MatchedRun> runs = AlignSequences(keys(l1), keys(l2), budget);
        // An empty run at the end of both texts closes the list, so that the lines after the last
        // match are handled by the same loop. With no match at all, the two whole texts form one
        // gap.
        runs.push_back(
            {static_cast<std::uint32_t>(l1.size()), static_cast<std::uint32_t>(l2.size()), 0});
        std::uint32_t end1 = 0, end2 = 0;
        for (const MatchedRun& run : runs) {
            // The gap sizes rely on runs being in ascending order without overlap; otherwise these
            // unsigned differences would wrap. With 3 lines against 1 in a gap, the first pair is
            // reported as changed and the other two lines as removed.
            const std::uint32_t n1 = run.first1 - end1, n2 = run.first2 - end2;
            for (std::uint32_t k = 0; k < std::max(n1, n2); ++k) {
                if (k < n1 && k < n2) {
                    Change("manifest line: ", ShownText(l1[end1 + k]), ShownText(l2[end2 + k]));
                } else if (k < n1) {
                    out_.push_back(Removed(TableKind::Resources,
                                           "manifest line removed: ", ShownText(l1[end1 + k])));
                } else {
                    out_.push_back(Added(TableKind::Resources,
                                         "manifest line added: ", ShownText(l2[end2 + k])));
                }
            }
            end1 = run.first1 + run.length;
            end2 = run.first2 + run.length;
        }
    }

    void Change(const std::string& lead, std::string value1, std::string value2) {
        out_.push_back(Changed(TableKind::Resources, lead, std::move(value1), std::move(value2)));
    }

    std::vector<TableChange>& out_;
};

}  // namespace

std::vector<TableChange> CompareResources(const ImageSide& a, const ImageSide& b) {
    const std::vector<ResourceEntry>& r1 = a.model.resources;
    const std::vector<ResourceEntry>& r2 = b.model.resources;
    // The k-th resource of a key in File 1 with the k-th of it in File 2.
    std::unordered_map<std::string, std::vector<std::size_t>> byKey;
    // Indices are added from last to first, so the back of each list is the lowest one unused. For
    // a key at 2 and 5 the list is {5, 2}, and File 1's first such resource takes 2, its second 5.
    for (std::size_t j = r2.size(); j-- > 0;) byKey[KeyOf(r2[j])].push_back(j);
    std::vector<bool> paired2(r2.size(), false);
    std::vector<TableChange> out;
    ResourceComparer comparer(out);
    for (const ResourceEntry& e : r1) {
        const std::string key = KeyOf(e);
        const auto it = byKey.find(key);
        // A list can be empty although its key exists, when File 1 has more resources of that key
        // than File 2; the surplus counts as removed.
        if (it == byKey.end() || it->second.empty()) {
            out.push_back(Removed(TableKind::Resources, "resource removed: ", key));
            continue;
        }
        const std::size_t j = it->second.back();
        it->second.pop_back();
        paired2[j] = true;
        comparer.Compare(e, DataOf(a, e), DataOf(b, r2[j]));
    }
    for (std::size_t j = 0; j < r2.size(); ++j)
        if (!paired2[j])
            out.push_back(Added(TableKind::Resources, "resource added: ", KeyOf(r2[j])));
    return out;
}

}  // namespace ferlo::aligned
