// The folder comparison's parts: patterns, the walk, the pairing, and each pair's class.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/folder/build_noise.h"
#include "engine/folder/folder_pairing.h"
#include "engine/folder/folder_scan.h"
#include "engine/folder/glob.h"
#include "engine/folder/pair_compare.h"
#include "engine/report/function_table.h"
#include "engine/report/html/aligned_page.h"
#include "engine/report/html/html_text.h"
#include "tests/support/pe_builder.h"

namespace ferlo::folder {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::PeBuilder;

// A pattern without '/' is tried on the last name of the path, one with '/' on the whole path. The
// near misses guard the ends: "*.dll" must not accept "a.dll.bak", and "a*b*c" must not accept a
// path that stops before the c.
TEST(Glob, PatternsMatchNamesOrWholeRelativePaths) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    const Case cases[] = {
        {"*.dll", "a.dll", true},
        {"*.dll", "bin/x/a.dll", true},  // no '/': the name in any folder
        {"*.dll", "a.dll.bak", false},
        {"bin/*.dll", "bin/a.dll", true},
        {"bin/*.dll", "bin/x/a.dll", false},  // '*' stays in one folder
        {"bin/**/*.dll", "bin/x/y/a.dll", true},
        {"bin/**/*.dll", "bin/a.dll", true},  // "**/" may be no folder at all
        {"?.exe", "a.exe", true},
        {"?.exe", "ab.exe", false},
        {"[a-c]*.exe", "b1.exe", true},
        {"[!a-c]*.exe", "b1.exe", false},
        {"[x", "[x", true},  // an unclosed set stands for itself
        {"*", "", true},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlobMatches(c.pattern, c.path), c.matches) << c.pattern << " on " << c.path;
    }
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement and a
// scan that follows sees its full size. Binary mode keeps line ends as given.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Keeps the order of the scan, so comparing with a fixed list checks the sorting as well as the
// content.
std::vector<std::string> Relatives(const FolderScan& scan) {
    std::vector<std::string> names;
    for (const FolderFile& file : scan.files) names.push_back(file.relative);
    return names;
}

TEST(ScanFolder, LinksStayInsideTheFolderAndNeverLoop) {
    test::TempDir dir;
    // The scanned root lies one level below the temporary folder, which leaves room for a sibling
    // that is outside the root.
    const fs::path root = dir.Path() / "root";
    fs::create_directories(root / "sub" / "deep");
    fs::create_directories(dir.Path() / "outside");
    WriteText(root / "a.txt", "a");
    WriteText(root / "sub" / "deep" / "b.txt", "b");
    WriteText(dir.Path() / "outside" / "c.txt", "c");
    // A relative target is resolved from the folder that holds the link, so ".." in root/sub leads
    // to root itself.
    fs::create_directory_symlink("..", root / "sub" / "up");             // back to an ancestor
    fs::create_directory_symlink(dir.Path() / "outside", root / "out");  // out of the folder
    fs::create_symlink("self", root / "self");                           // loops on itself
    fs::create_symlink("missing", root / "dangling");                    // leads nowhere
    fs::create_symlink("sub/deep/b.txt", root / "b-link.txt");           // inside: followed
    fs::create_directory_symlink("sub", root / "again");                 // listed already
    // Opening a pipe for reading blocks until a writer comes, so a walk that opened it would hang
    // the test.
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);                 // never opened

    const FolderScan scan = ScanFolder(root, {});
    ASSERT_TRUE(scan.readable);
    // A file link is listed next to its target: b-link.txt and sub/deep/b.txt are one file under
    // two names. Folder links are treated otherwise, as "again" below shows.
    EXPECT_EQ(Relatives(scan), (std::vector<std::string>{"a.txt", "b-link.txt", "sub/deep/b.txt"}));
    std::vector<std::pair<std::string, SkipReason>> skipped;
    for (const SkippedEntry& entry : scan.skipped)
        skipped.emplace_back(entry.relative, entry.reason);
    // The skipped entries come in path order as well. "again" sorts before "sub" and is still the
    // one skipped, so a real folder takes precedence over a link to it.
    EXPECT_EQ(skipped, (std::vector<std::pair<std::string, SkipReason>>{
                           {"again", SkipReason::LinkSeen},
                           {"dangling", SkipReason::LinkDangling},
                           {"out", SkipReason::LinkOutside},
                           {"pipe", SkipReason::NotRegular},
                           {"self", SkipReason::LinkLoop},
                           {"sub/up", SkipReason::LinkLoop}}));
}

// "obj" has no '/' and matches the folder's name, which drops obj/b.dll although "*.dll" includes
// it. a.pdb is missing because no include pattern fits it.
TEST(ScanFolder, IncludeAndExcludePatternsPickFilesAndPruneFolders) {
    test::TempDir dir;
    fs::create_directories(dir.Path() / "bin");
    fs::create_directories(dir.Path() / "obj");
    for (const char* name : {"bin/a.dll", "bin/a.pdb", "obj/b.dll", "c.exe"})
        WriteText(dir.Path() / name, "x");
    EXPECT_EQ(
        Relatives(ScanFolder(dir.Path(), {.include = {"*.dll", "*.exe"}, .exclude = {"obj"}})),
        (std::vector<std::string>{"bin/a.dll", "c.exe"}));
    // A root that does not exist is reported through `readable`, not as an exception.
    EXPECT_FALSE(ScanFolder(dir.Path() / "missing", {}).readable);
}

TEST(ScanFolder, AnUnreadableSubfolderIsSkippedAndTheWalkGoesOn) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder whatever its mode";
    test::TempDir dir;
    fs::create_directories(dir.Path() / "closed");
    WriteText(dir.Path() / "open.txt", "x");
    fs::permissions(dir.Path() / "closed", fs::perms::none);
    const FolderScan scan = ScanFolder(dir.Path(), {});
    // Restored before the checks, because a failing ASSERT returns at once and would leave the
    // folder closed.
    fs::permissions(dir.Path() / "closed", fs::perms::owner_all);
    EXPECT_EQ(Relatives(scan), std::vector<std::string>{"open.txt"});
    // ASSERT and not EXPECT, since the next line reads the first element.
    ASSERT_EQ(scan.skipped.size(), 1u);
    EXPECT_EQ(scan.skipped[0].reason, SkipReason::Unreadable);
}

// Each level's two links lead to the next level: walked by path, level n is reached 2^n
// times; walked by identity, once.
TEST(ScanFolder, TwoLinksToOneFolderWalkItOnce) {
    // By path the walk would enter 2^18 - 1 = 262143 folders, by identity 18, so a walk that
    // forgets what it has seen also shows up in the running time.
    constexpr int kLevels = 18;
    test::TempDir dir;
    const auto level = [&](int n) { return dir.Path() / "hidden" / ("d" + std::to_string(n)); };
    for (int n = 0; n < kLevels; ++n) {
        fs::create_directories(level(n));
        WriteText(level(n) / "f.txt", "f");
        // The last level has nothing to link to, which is why 18 files stand against 17 skipped
        // links below.
        if (n + 1 == kLevels) continue;
        // Relative to the folder that holds the link: from hidden/d0 it leads to hidden/d1.
        const fs::path next = "../d" + std::to_string(n + 1);
        fs::create_directory_symlink(next, level(n) / "a");
        fs::create_directory_symlink(next, level(n) / "b");
    }
    // The one way in from the scanned root, as "hidden" itself is excluded below.
    fs::create_directory_symlink(level(0), dir.Path() / "start");

    // With the real folders left out, only the links lead to them: "a" walks, "b" is listed.
    const FolderScan scan = ScanFolder(dir.Path(), {.include = {}, .exclude = {"hidden"}});
    ASSERT_EQ(scan.files.size(), std::size_t{kLevels});
    ASSERT_EQ(scan.skipped.size(), std::size_t{kLevels - 1});
    std::string prefix = "start/";
    // The prefix grows by "a/" per level, the path by which the walk first reaches it: "start/",
    // "start/a/", "start/a/a/".
    for (int n = 0; n < kLevels; ++n, prefix += "a/") {
        // The indices run backwards because "a/" sorts before "f.txt", so deeper files come first:
        // level 0 is at index 17 and level 17 at index 0.
        EXPECT_EQ(scan.files[static_cast<std::size_t>(kLevels - 1 - n)].relative, prefix + "f.txt");
        if (n + 1 == kLevels) continue;
        // Same reversal among the 17 "b" links, since "a/" sorts before "b": level 0 is at index
        // 16 and level 16 at index 0.
        const SkippedEntry& seen = scan.skipped[static_cast<std::size_t>(kLevels - 2 - n)];
        EXPECT_EQ(seen.relative, prefix + "b");
        EXPECT_EQ(seen.reason, SkipReason::LinkSeen);
    }
}

TEST(ScanFolder, DeepFoldersAreWalkedToTheBottom) {
    constexpr int kLevels = 1000;  // "d/" each: the whole path stays under PATH_MAX
    test::TempDir dir;
    fs::path deep = dir.Path();
    for (int n = 0; n < kLevels; ++n) deep /= "d";
    fs::create_directories(deep);
    WriteText(deep / "bottom.txt", "b");
    std::string relative;
    for (int n = 0; n < kLevels; ++n) relative += "d/";
    const FolderScan scan = ScanFolder(dir.Path(), {});
    EXPECT_EQ(Relatives(scan), std::vector<std::string>{relative + "bottom.txt"});
    // An empty list shows that no level on the way down was given up, beyond the bottom file being
    // found.
    EXPECT_TRUE(scan.skipped.empty());
}

// A link the walk saw inside the folder, pointed outside before the pair is read: the read
// must not take whatever the path names by then.
TEST(ComparePair, AFileSwappedAfterTheWalkIsNotRead) {
    test::TempDir dir;
    const fs::path root = dir.Path() / "root";
    fs::create_directories(root);
    WriteText(root / "inside.txt", "inside");
    WriteText(dir.Path() / "outside.txt", "outside");
    fs::create_symlink("inside.txt", root / "swapped.txt");
    const FolderScan scan = ScanFolder(root, {});
    ASSERT_EQ(Relatives(scan), (std::vector<std::string>{"inside.txt", "swapped.txt"}));
    // Index 0 and 1 are fixed by the path order asserted just above.
    const FolderFile& inside = scan.files[0];
    const FolderFile& link = scan.files[1];
    // Both calls pass the path, size and identity recorded by the one scan, so what changes
    // between them is the disk alone.
    const auto compare = [&] {
        return ComparePair(
                   {inside.path, link.path, inside.size, link.size, inside.identity, link.identity},
                   {})
            .outcome;
    };
    EXPECT_EQ(compare().summary, "identical") << "unchanged: read as scanned";

    fs::remove(root / "swapped.txt");
    // The new target differs from the scanned file in identity and also in size, 7 bytes against
    // 6.
    fs::create_symlink(dir.Path() / "outside.txt", root / "swapped.txt");
    const PairOutcome swapped = compare();
    // The pair must be reported as unreadable, not as differing: a "differs" would mean that the
    // outside file had been read. The summary has to name the side that failed.
    EXPECT_EQ(swapped.status, PairStatus::Unreadable);
    EXPECT_NE(swapped.summary.find("swapped.txt"), std::string::npos);
}

TEST(PairByPath, EveryFileOnceInPathOrderWithItsSides) {
    FolderScan first, second;
    // Just the relative path is filled in, as pairing goes by that; path, size and identity stay
    // empty.
    first.files = {{"a", {}, 0, {}}, {"c", {}, 0, {}}};
    second.files = {{"b", {}, 0, {}}, {"c", {}, 0, {}}};
    const std::vector<FilePair> pairs = PairByPath(first, second);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].relative, "a");
    // A side that lacks the file tests as false: "a" is in the first folder alone, "b" in the
    // second alone, and "c" in both gives one pair, not two.
    EXPECT_TRUE(pairs[0].first && !pairs[0].second);
    EXPECT_TRUE(!pairs[1].first && pairs[1].second);
    EXPECT_TRUE(pairs[2].first && pairs[2].second);
#ifndef _WIN32
    // Names that differ in case are two files here, but one file on Windows.
    EXPECT_FALSE(SameRelativePath("A.dll", "a.dll"));
#else
    EXPECT_TRUE(SameRelativePath("A.dll", "a.dll"));
#endif
}

// A PE32 image with a debug directory holding one CodeView record, and the offsets of the
// fields a rebuild changes.
struct Build {
    std::vector<std::uint8_t> image;
    // The PE header starts at 0x80; the signature takes 4 bytes and the stamp is 4 bytes into the
    // file header, hence 8.
    static constexpr std::size_t kTimeDateStamp = 0x80 + 8;
    // Signature (4) and file header (20) make 24, and the check sum is 64 bytes into the optional
    // header: 0x80 + 88 = 0xD8.
    static constexpr std::size_t kCheckSum = 0x80 + 24 + 64;
};

// Builds an image in which the code and the build-dependent fields can be changed separately.
// `codeByte` fills all 64 code bytes, `guidByte` sets the first byte of the CodeView GUID, and
// `stamp` goes into both the debug entry and the file header.
std::vector<std::uint8_t> Image(std::uint8_t codeByte, std::uint8_t guidByte, std::uint32_t stamp,
                                std::uint32_t checkSum,
                                const std::vector<std::uint8_t>& certificate = {}) {
    std::uint8_t guid[16] = {};
    guid[0] = guidByte;
    PeBuilder builder = PeBuilder::Pe32();
    builder.AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(64, codeByte)})
        .Debug(0x2000, {.entries = {{.type = 2,
                                     .timeDateStamp = stamp,
                                     .data = test::RsdsRecord(guid, 1, "C:\\b\\x.pdb")}}});
    std::vector<std::uint8_t> image = builder.Build();
    // Needs two builds: the first gives the file size, which becomes the certificate's offset, and
    // the second writes that offset into directory 4. This directory holds a file offset, not a
    // virtual address, so the certificate can simply be appended at the end.
    if (!certificate.empty()) {
        const auto offset = static_cast<std::uint32_t>(image.size());
        image =
            builder.Directory(4, offset, static_cast<std::uint32_t>(certificate.size())).Build();
        image.insert(image.end(), certificate.begin(), certificate.end());
    }
    // Patched after the last build, since another Build() returns a new image without these
    // values.
    test::PatchU32(image, Build::kTimeDateStamp, stamp);
    test::PatchU32(image, Build::kCheckSum, checkSum);
    return image;
}

TEST(BuildNoise, OnlyTheFieldsThatRecordTheBuildMayDiffer) {
    // Each case changes arguments against this one: code 0x90, GUID byte 1, stamp 100, check sum
    // 7.
    const auto base = Image(0x90, 1, 100, 7);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> other;
        bool noiseOnly;
    };
    // The first case expects false: the function answers whether there are differences and all of
    // them are noise, so equal files do not count. The last one changes code and nothing else,
    // which must never pass as noise.
    const Case cases[] = {
        {"the same bytes are no difference at all", base, false},
        {"time stamps, check sum and the CodeView GUID", Image(0x90, 2, 200, 9), true},
        {"a certificate added at the end", Image(0x90, 1, 100, 7, Bytes(24, 0xAB)), true},
        {"a changed code byte", Image(0xCC, 1, 100, 7), false},
    };
    const auto file1 = test::LoadBytes(base);
    for (const Case& c : cases) {
        const auto file2 = test::LoadBytes(c.other);
        EXPECT_EQ(OnlyBuildNoiseDiffers(*file1, *file2), c.noiseOnly) << c.what;
    }
    // Everything that may vary does so at once here: GUID, stamp, check sum, and certificates of
    // 16 and 40 bytes that make the files differ in length.
    const auto signed1 = test::LoadBytes(Image(0x90, 1, 100, 7, Bytes(16, 0x11)));
    const auto signed2 = test::LoadBytes(Image(0x90, 3, 300, 8, Bytes(40, 0x22)));
    EXPECT_TRUE(OnlyBuildNoiseDiffers(*signed1, *signed2)) << "two certificates of any length";

    // With four directories declared, the bytes where the certificate's entry would stand are
    // no entry, and a change there is a change.
    const std::vector<std::uint8_t> short1 =
        PeBuilder::Pe32()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(64, 0x90)})
            .NumberOfRvaAndSizes(4)
            .Build();
    std::vector<std::uint8_t> short2 = short1;
    // The PE32 directory table starts 24 + 96 = 120 bytes into the PE header and has 8-byte
    // entries, so entry 4 would begin at 0x80 + 152 = 0x118. The XOR makes sure that the byte
    // changes, whatever it held.
    short2[0x80 + 120 + 4 * 8] ^= 1;
    EXPECT_FALSE(OnlyBuildNoiseDiffers(*test::LoadBytes(short1), *test::LoadBytes(short2)));
}

TEST(ComparePair, EachKindOfPairGetsItsStatus) {
    test::TempDir dir;
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        return test::WriteFile(dir.Path() / name, bytes);
    };
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', '\n'};
    // Same length as `text`, 6 bytes, so comparing sizes cannot tell the two apart and the content
    // has to be read.
    const std::vector<std::uint8_t> otherText = {'h', 'e', 'l', 'p', '!', '\n'};
    const fs::path a = write("a.exe", Image(0x90, 1, 100, 7));
    const fs::path same = write("same.exe", Image(0x90, 1, 100, 7));
    const fs::path noise = write("noise.exe", Image(0x90, 2, 200, 9));
    // Like nop, inc eax is a single byte, so the 64 code bytes give 64 lines on each side, and all
    // of them differ. That is the "64 lines" of the Normal summary below.
    const fs::path changed = write("changed.exe", Image(0x40, 1, 100, 7));  // inc eax
    const fs::path wide =
        write("wide.exe", PeBuilder::Pe32Plus().AddSection({.bytes = Bytes(64, 0x90)}).Build());
    const fs::path text1 = write("a.txt", text);
    const fs::path text2 = write("b.txt", otherText);
    const fs::path empty = write("empty.txt", {});
    // The second file of a pair and what is expected of it; the first file is a.exe throughout.
    struct Case {
        fs::path path2;
        PairStatus status;
        bool differs;
        const char* normal;   // the summary by Normal mode
        const char* aligned;  // by Aligned mode
    };
    const Case cases[] = {
        {same, PairStatus::Identical, false, "", ""},
        {noise, PairStatus::BuildNoise, false, "", ""},
        {changed, PairStatus::Differs, true, "1 region, 64 lines differ",
         "1 function changed, 0 added, 0 removed, 0 moved; 1 section differs"},
        {wide, PairStatus::NotComparable, true, "Different file type.",
         "One file is PE32, the other PE32+."},
        {text1, PairStatus::NotComparable, true, "Different file type.",
         "Aligned mode compares PE32 and PE32+ images only."},
    };
    for (const Case& c : cases) {
        for (const Method method : {Method::Normal, Method::Aligned}) {
            // No scan took place here, so the sizes come from the disk and the identities stay
            // empty.
            const PairComparison result =
                ComparePair({a, c.path2, fs::file_size(a), fs::file_size(c.path2), {}, {}},
                            {.method = method, .context = 0, .keepDetail = true, .symbols = {}});
            const bool aligned = method == Method::Aligned;
            EXPECT_EQ(result.outcome.status, c.status) << c.path2 << " aligned " << aligned;
            EXPECT_EQ(result.outcome.differs, c.differs) << c.path2;
            EXPECT_EQ(result.outcome.summary, aligned ? c.aligned : c.normal) << c.path2;
            // The two modes keep their detail in different members: hunks for Aligned, text lines
            // for Normal. Even with keepDetail set, pairs that do not differ or cannot be compared
            // must leave them empty.
            const bool kept =
                aligned ? !result.detail.aligned.hunks.empty() : !result.detail.lines1.empty();
            EXPECT_EQ(kept, c.status == PairStatus::Differs) << c.path2;
            // `counts` is a variant whose first alternative, index 0, means that there are none.
            EXPECT_EQ(result.outcome.counts.index() == 0, c.status != PairStatus::Differs)
                << "counts for a differing pair only: " << c.path2;
        }
    }
    // Compares by the Hard method, and is also used for equal files, which have to come out as
    // identical before their type matters.
    const auto notPe = [&](const fs::path& p1, const fs::path& p2) {
        return ComparePair({p1, p2, fs::file_size(p1), fs::file_size(p2), {}, {}},
                           {.method = Method::Hard, .symbols = {}})
            .outcome;
    };
    EXPECT_EQ(notPe(text1, text1).summary, "identical");
    // Two different text files are NotPe and still count as differing, so they are not lost among
    // the equal pairs.
    EXPECT_EQ(notPe(text1, text2).status, PairStatus::NotPe);
    EXPECT_TRUE(notPe(text1, text2).differs);
    EXPECT_EQ(notPe(empty, empty).summary, "identical") << "two empty files";
    EXPECT_TRUE(notPe(empty, text1).differs);

    // The walk saw a file that can no longer be read (gone, or closed to us).
    const PairOutcome gone =
        ComparePair({a, dir.Path() / "gone.exe", fs::file_size(a), 10, {}, {}}, {}).outcome;
    EXPECT_EQ(gone.status, PairStatus::Unreadable);
    EXPECT_NE(gone.summary.find("gone.exe"), std::string::npos);
}

TEST(HtmlText, MarkupInFileTextIsCharacterData) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // Covers what text from a compared file could do to a page: open a tag, close an attribute
    // with a quote, or put in bytes that HTML cannot carry. Invalid UTF-8 and control bytes become
    // \x and two hex digits. The last input is given its length of 4, because its zero byte would
    // otherwise end the string early.
    const Case cases[] = {
        {"<script>", "&lt;script&gt;"},
        {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
        {"a&b 'c'", "a&amp;b &#39;c&#39;"},
        {"\xC3\xBC ok", "\xC3\xBC ok"},  // well-formed UTF-8 stays
        {std::string("\xFF\x01\0z", 4), "\\xFF\\x01\\x00z"},
    };
    for (const Case& c : cases) EXPECT_EQ(html::Text(c.bytes), c.text) << c.bytes;
}

// A result with one changed hunk of `rows` line pairs per entry.
aligned::AlignedResult ResultOfHunks(const std::vector<std::uint32_t>& rows) {
    aligned::AlignedResult result;
    for (const std::uint32_t count : rows) {
        aligned::AlignedHunk hunk;
        // Names the hunks f+0, f+1 and so on by position, so a test can tell from a page's text
        // which hunks it shows.
        hunk.where = "f+" + std::to_string(result.hunks.size());
        // First line and number of lines; taken before the loop appends, while lines.size() is
        // still the index of the hunk's first line.
        hunk.lines1 = {static_cast<std::uint32_t>(result.lines.size()), count};
        for (std::uint32_t k = 0; k < count; ++k) result.lines.Append("00401000 nop");
        // Both sides refer to the same stored lines, which is enough for tests that look at sizes
        // and links.
        hunk.lines2 = hunk.lines1;
        result.hunks.push_back(std::move(hunk));
    }
    return result;
}

TEST(AlignedPages, ResultSplitsIntoPagesOfBoundedRows) {
    struct Case {
        std::vector<std::uint32_t> hunkRows;
        std::vector<std::size_t> pages;  // hunks per page, for 10 rows a page
    };
    // No hunks still give one page, with 0 hunks. 4 + 6 = 10 fills a page exactly and stays on it.
    // In the last case 4 + 4 = 8 fits and a third 4 would make 12, so it starts a new page; the 12
    // cannot join it, and the final 1 does not join the 12.
    const Case cases[] = {
        {{}, {0}},
        {{4, 6}, {2}},
        {{4, 4, 4, 12, 1}, {2, 1, 1, 1}},  // a hunk larger than a page has one of its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(html::SplitIntoPages(ResultOfHunks(c.hunkRows), 10), c.pages);
}

TEST(AlignedPages, APageLinksOnPastItsFirstAndLastBlock) {
    // Six hunks on three pages of two; the page written here is the middle one, with f+2 and f+3.
    const aligned::AlignedResult result = ResultOfHunks({1, 1, 1, 1, 1, 1});
    std::ostringstream out;
    // `index` counts from 0 and the page's text from 1: index 1 is "Page 2 of 3", and 2 blocks
    // before it make its first difference number 3.
    ASSERT_TRUE(html::WriteAlignedPage(out,
                                       {.title = "t",
                                        .path1 = "a",
                                        .path2 = "b",
                                        .method = "Aligned",
                                        .summary = {},
                                        .backHref = {},
                                        .lists = {}},
                                       result,
                                       {.index = 1,
                                        .count = 3,
                                        .blocksBefore = 2,
                                        .blocks = 2,
                                        .previous = "r.html",
                                        .next = "r-3.html"}));
    const std::string page = out.str();
    // The links inside the page use a bare anchor, such as #d4. At its edges they name the
    // neighbouring file: from difference 3 back to r.html#d2, from difference 4 on to r-3.html#d5.
    for (const char* shown : {
             "Page 2 of 3: differences 3 to 4 <a href=\"r.html\">previous page</a> "
             "<a href=\"r-3.html\">next page</a>",
             "Difference 3 of 6</h2><span>changed f+2",
             "<a href=\"r.html#d2\">previous</a> <a href=\"#d4\">next</a>",
             "<a href=\"#d3\">previous</a> <a href=\"r-3.html#d5\">next</a>",
         }) {
        EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
    }
    // The hunks right next to the page's range, where an error of one in either direction would
    // show.
    EXPECT_EQ(page.find("f+1"), std::string::npos) << "a block of the page before";
    EXPECT_EQ(page.find("f+4"), std::string::npos) << "a block of the page after";
}

TEST(AlignedPages, TheFirstPageShowsTheRankedTableOfFunctions) {
    aligned::AlignedResult result = ResultOfHunks({1});
    // The name holds angle brackets so that the test also covers escaping inside the table.
    result.functions.push_back({.name = "f<int>",
                                .rawName = "_Z1fIiEvv",
                                .source = "symbol",
                                .va1 = 0x401000,
                                .va2 = 0x401000,
                                .end1 = 0x401010,
                                .end2 = 0x401012,
                                .status = aligned::FunctionStatus::Changed,
                                .score = {.lines1 = 4,
                                          .lines2 = 5,
                                          .changed1 = 1,
                                          .changed2 = 1,
                                          .linesChanged = 1,
                                          .change = aligned::ChangeClass::Logic}});
    std::ostringstream out;
    // The page argument is left at its defaults, which is the first page, the one expected to
    // carry the table.
    ASSERT_TRUE(html::WriteAlignedPage(out,
                                       {.title = "t",
                                        .path1 = "a",
                                        .path2 = "b",
                                        .method = "Aligned",
                                        .summary = {},
                                        .backHref = {},
                                        .lists = {}},
                                       result, {}));
    // The expected text comes from FunctionTable itself, so the test fixes that the page shows
    // this table and not how its columns are laid out.
    std::string table;
    for (const std::string& row : aligned::FunctionTable(result)) table += row + "\n";
    ASSERT_NE(table.find("changed "), std::string::npos) << table;
    const std::size_t at = table.find("f<int>");
    ASSERT_NE(at, std::string::npos) << table;
    // Replaces the 6 characters of the name after the table is laid out, so the padding is still
    // that of the unescaped name. The page must do it in the same order, or its columns would
    // shift. Only the first occurrence is replaced.
    table.replace(at, 6, "f&lt;int&gt;");
    EXPECT_NE(out.str().find("<h2>Functions</h2>\n<pre class=\"summary\">" + table + "</pre>"),
              std::string::npos)
        << out.str();
}

}  // namespace
}  // namespace ferlo::folder
