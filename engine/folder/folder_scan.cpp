/*
 * Walks a folder tree depth first and records regular files and the entries it had to pass over.
 * Constructing the walker runs the whole walk: Enter lists a folder and hands each entry to Visit,
 * which filters it, resolves links and calls Enter again for a folder. Both write into the
 * caller's scan, and the chain of open folders stops endless descent. The results are sorted
 * afterwards, because directory order is unspecified.
 */
#include "engine/folder/folder_scan.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "engine/folder/glob.h"

namespace ferlo::folder {

namespace fs = std::filesystem;

namespace {

// Indexed by SkipReason, so the order must match the enumerators.
constexpr std::array<const char*, 5> kSkipTexts{"cannot be read", "link leads out of the folder",
                                                "link loops", "link leads nowhere",
                                                "not a regular file"};

bool AnyMatches(const std::vector<std::string>& patterns, const std::string& relative) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return GlobMatches(pattern, relative); });
}

// Compares whole path components, so /data/app2 is not inside /data/app as a text prefix test
// would say. Both paths must be canonical; the root counts as inside itself.
bool Inside(const fs::path& canonical, const fs::path& root) {
    auto [rootEnd, at] =
        std::mismatch(root.begin(), root.end(), canonical.begin(), canonical.end());
    return rootEnd == root.end();
}

std::string Relative(const std::string& parent, const fs::path& name) {
    const std::u8string utf8 = name.generic_u8string();
    const std::string text(utf8.begin(), utf8.end());
    return parent.empty() ? text : parent + "/" + text;
}

class Walker {
  public:
    Walker(const fs::path& root, const ScanFilters& filters, FolderScan& scan)
        : filters_(filters), scan_(scan) {
        std::error_code error;
        root_ = fs::canonical(root, error);
        if (error) return;
        scan_.readable = Enter(root, root_, "");
    }

  private:
    // Lists one folder (known to be inside the root and not on the current chain); false
    // when it cannot be listed.
    bool Enter(const fs::path& folder, const fs::path& canonical, const std::string& relative) {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        if (error) return false;
        std::vector<fs::directory_entry> entries;
        for (; !error && it != fs::directory_iterator(); it.increment(error))
            entries.push_back(*it);
        // The listing is read in full before anything is visited, so a folder that fails midway
        // adds no files, and `chain_` is still untouched here.
        if (error) return false;
        chain_.push_back(canonical);
        for (const fs::directory_entry& entry : entries) Visit(entry, relative);
        chain_.pop_back();
        return true;
    }

    void Skip(std::string relative, SkipReason reason) {
        scan_.skipped.push_back({std::move(relative), reason});
    }

    void Visit(const fs::directory_entry& entry, const std::string& parent) {
        const std::string relative = Relative(parent, entry.path().filename());
        // Tested before the file system is asked, so an excluded folder is not entered and an
        // excluded broken link is not reported.
        if (AnyMatches(filters_.exclude, relative)) return;
        std::error_code error;
        const fs::file_status own = entry.symlink_status(error);
        if (error) return Skip(relative, SkipReason::Unreadable);
        fs::path target = entry.path();
        if (fs::is_symlink(own)) {
            target = fs::canonical(entry.path(), error);
            if (error) {
                const bool loops = error == std::errc::too_many_symbolic_link_levels;
                return Skip(relative, loops ? SkipReason::LinkLoop : SkipReason::LinkDangling);
            }
            if (!Inside(target, root_)) return Skip(relative, SkipReason::LinkOutside);
        }
        const fs::file_status status = fs::status(target, error);
        if (error) return Skip(relative, SkipReason::Unreadable);
        if (fs::is_directory(status)) {
            // The chain is compared by canonical path, because a path that runs through a link can
            // spell the same folder differently. Only the current chain is searched: a folder
            // reached again by a link from elsewhere is listed again under that path.
            const fs::path canonical = fs::is_symlink(own) ? target : fs::canonical(target, error);
            if (error) return Skip(relative, SkipReason::Unreadable);
            // A folder that holds the place it is reached from would be walked for ever.
            if (std::find(chain_.begin(), chain_.end(), canonical) != chain_.end())
                return Skip(relative, SkipReason::LinkLoop);
            // Descends by the entry's own path, so files below a link keep the link's name in
            // their paths.
            if (!Enter(entry.path(), canonical, relative)) Skip(relative, SkipReason::Unreadable);
            return;
        }
        if (!fs::is_regular_file(status)) return Skip(relative, SkipReason::NotRegular);
        // The include patterns apply to files alone; a folder matching none of them has been
        // walked already.
        if (!filters_.include.empty() && !AnyMatches(filters_.include, relative)) return;
        const std::uintmax_t size = fs::file_size(target, error);
        if (error) return Skip(relative, SkipReason::Unreadable);
        scan_.files.push_back({relative, entry.path(), size});
    }

    const ScanFilters& filters_;
    FolderScan& scan_;
    fs::path root_;
    std::vector<fs::path> chain_;  // the folders being walked, outermost first (canonical)
};

}  // namespace

const char* SkipReasonText(SkipReason reason) {
    const auto index = static_cast<std::size_t>(reason);
    return index < kSkipTexts.size() ? kSkipTexts[index] : "";
}

FolderScan ScanFolder(const fs::path& root, const ScanFilters& filters) {
    FolderScan scan;
    Walker walker(root, filters, scan);
    const auto byPath = [](const auto& a, const auto& b) { return a.relative < b.relative; };
    std::sort(scan.files.begin(), scan.files.end(), byPath);
    std::sort(scan.skipped.begin(), scan.skipped.end(), byPath);
    return scan;
}

}  // namespace ferlo::folder
