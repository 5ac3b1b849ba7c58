#include "engine/folder/folder_scan.h"

#include <algorithm>
#include <array>
#include <set>
#include <system_error>

#include "engine/folder/glob.h"

namespace ferlo::folder {

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 6> kSkipTexts{
    "cannot be read",     "link leads out of the folder", "link loops",
    "link leads nowhere", "not a regular file",           "link to a folder listed already"};

bool AnyMatches(const std::vector<std::string>& patterns, const std::string& relative) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return GlobMatches(pattern, relative); });
}

// True when `canonical` is `root` or lies under it.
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

// A symbolic link met in a folder, followed once every real folder has been walked.
struct PendingLink {
    fs::path path;
    fs::path folder;  // the canonical path of the folder holding it
    std::string relative;
};

class Walker {
  public:
    Walker(const fs::path& root, const ScanFilters& filters, FolderScan& scan)
        : filters_(filters), scan_(scan) {
        std::error_code error;
        root_ = fs::canonical(root, error);
        if (error) return;
        scan_.readable = Enter(root, root_, "") == Entered::Listed;
        // Links met while following a link join the queue (a copy is followed: the queue
        // grows meanwhile); each folder is entered once, so the queue ends.
        for (std::size_t next = 0; next < links_.size(); ++next) Follow(PendingLink(links_[next]));
    }

  private:
    enum class Entered : std::uint8_t { Listed, Seen, Unreadable };

    Entered Enter(const fs::path& folder, const fs::path& canonical, const std::string& relative) {
        const std::optional<FileIdentity> identity = IdentityOf(folder);
        if (!identity) return Entered::Unreadable;
        if (!seen_.insert(*identity).second) return Entered::Seen;
        std::error_code error;
        fs::directory_iterator it(folder, error);
        if (error) return Entered::Unreadable;
        std::vector<fs::directory_entry> entries;
        for (; !error && it != fs::directory_iterator(); it.increment(error))
            entries.push_back(*it);
        if (error) return Entered::Unreadable;
        // Name order, so that which of two links to one folder is walked does not depend
        // on the order the system lists them in.
        std::sort(entries.begin(), entries.end());
        for (const fs::directory_entry& entry : entries) Visit(entry, canonical, relative);
        return Entered::Listed;
    }

    void Skip(std::string relative, SkipReason reason) {
        scan_.skipped.push_back({std::move(relative), reason});
    }

    void Visit(const fs::directory_entry& entry, const fs::path& folder,
               const std::string& parent) {
        const fs::path name = entry.path().filename();
        std::string relative = Relative(parent, name);
        if (AnyMatches(filters_.exclude, relative)) return;
        std::error_code error;
        const fs::file_status own = entry.symlink_status(error);
        if (error) return Skip(relative, SkipReason::Unreadable);
        if (fs::is_symlink(own)) {
            links_.push_back({entry.path(), folder, std::move(relative)});
            return;
        }
        if (!fs::is_directory(own)) return AddFile(entry.path(), own, relative);
        // A folder's canonical path is its parent's and its name: a `canonical` call per
        // folder would cost the depth in each. One reached twice without a link is a mount
        // of one of its ancestors.
        const Entered entered = Enter(entry.path(), folder / name, relative);
        if (entered == Entered::Seen) Skip(relative, SkipReason::LinkLoop);
        if (entered == Entered::Unreadable) Skip(relative, SkipReason::Unreadable);
    }

    void Follow(const PendingLink& link) {
        std::error_code error;
        const fs::path target = fs::canonical(link.path, error);
        if (error) {
            const bool loops = error == std::errc::too_many_symbolic_link_levels;
            return Skip(link.relative, loops ? SkipReason::LinkLoop : SkipReason::LinkDangling);
        }
        if (!Inside(target, root_)) return Skip(link.relative, SkipReason::LinkOutside);
        const fs::file_status status = fs::status(target, error);
        if (error) return Skip(link.relative, SkipReason::Unreadable);
        if (!fs::is_directory(status)) return AddFile(link.path, status, link.relative);
        switch (Enter(link.path, target, link.relative)) {
            case Entered::Listed:
                return;
            case Entered::Seen:
                // A folder that holds the link would be walked for ever; any other is
                // listed under its own name.
                return Skip(link.relative, Inside(link.folder, target) ? SkipReason::LinkLoop
                                                                       : SkipReason::LinkSeen);
            case Entered::Unreadable:
                return Skip(link.relative, SkipReason::Unreadable);
        }
    }

    void AddFile(const fs::path& path, const fs::file_status& status, const std::string& relative) {
        if (!fs::is_regular_file(status)) return Skip(relative, SkipReason::NotRegular);
        if (!filters_.include.empty() && !AnyMatches(filters_.include, relative)) return;
        std::error_code error;
        const std::uintmax_t size = fs::file_size(path, error);
        const std::optional<FileIdentity> identity = IdentityOf(path);
        if (error || !identity) return Skip(relative, SkipReason::Unreadable);
        scan_.files.push_back({relative, path, size, identity});
    }

    const ScanFilters& filters_;
    FolderScan& scan_;
    fs::path root_;
    std::set<FileIdentity> seen_;     // every folder entered
    std::vector<PendingLink> links_;  // in the order they were met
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
