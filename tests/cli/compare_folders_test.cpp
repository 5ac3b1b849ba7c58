// ferlo-cli compare DIR1 DIR2 end to end: every status once, the JSON entries, the exit
// statuses, and the HTML report with hostile names.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::CliRun;
using test::Outcome;
using test::PeBuilder;
using test::Quoted;
using test::ReadText;
using test::RunCli;

// 64 copies of a one-byte instruction, so a pair with different bytes differs in 64 lines. With
// equal bytes and different stamps, the images differ in the header's time stamp alone.
std::vector<std::uint8_t> Code(std::uint8_t byte, std::uint32_t stamp = 0) {
    std::vector<std::uint8_t> image =
        PeBuilder::Pe32().AddSection({.name = ".text", .bytes = Bytes(64, byte)}).Build();
    test::PatchU32(image, 0x80 + 8, stamp);  // TimeDateStamp
    return image;
}

// A ret, then 63 bytes of `filler`: padding behind the one function.
std::vector<std::uint8_t> Padded(std::uint8_t filler) {
    std::vector<std::uint8_t> bytes = Bytes(64, filler);
    // The ret ends the function at its first byte. Without it the filler would be read as the
    // function's code, and a change of filler as a change of code.
    bytes[0] = 0xC3;
    return PeBuilder::Pe32().AddSection({.name = ".text", .bytes = bytes}).Build();
}

// A report page checked for being well-formed, holding one script of ours and fetching
// nothing (check_html.py); its reasons when it fails.
Outcome CheckHtml(const fs::path& page) {
    // Sends the checker's error output to its standard output, so that a failed check can print
    // the reasons.
    return test::RunCommand("python3 " + Quoted(FERLO_HTML_CHECK) + " " + Quoted(page) + " 2>&1");
}

// Two folders whose files give each status once, except for a file that cannot be read, which
// AddUnreadable() supplies. Several tests count on exactly these seven pairs, so a file added to
// SetUp changes the totals they expect.
class FolderCli : public ::testing::Test {
  protected:
    void SetUp() override {
        // Creates the parent folders too, so this has to come before the first file is written.
        fs::create_directories(one_ / "sub");
        fs::create_directories(two_ / "sub");
        Both("same.exe", Code(0x90), Code(0x90));
        // The time stamps 1 and 2 are the only difference, which counts as build noise.
        Both("sub/noise.exe", Code(0x90, 1), Code(0x90, 2));
        Both("changed.exe", Code(0x90), Code(0x40));  // nop, inc eax
        Both("kinds.exe", Code(0x90),
             PeBuilder::Pe32Plus().AddSection({.bytes = Bytes(64, 0x90)}).Build());
        // Neither side is a PE image, so the table can say only whether the bytes differ.
        Both("notes.txt", {'a', '\n'}, {'b', '\n'});
        test::WriteFile(one_ / "old.dll", Code(0x90));
        test::WriteFile(two_ / "new.dll", Code(0x90));
        // The target is relative to the link's own folder, so two/sub/loop leads back to two. A
        // walk that followed it would never end.
        fs::create_directory_symlink("..", two_ / "sub" / "loop");
    }

    // Writes both sides under the same relative name, which is what makes them a pair. A folder in
    // the name has to exist already.
    void Both(const char* name, const std::vector<std::uint8_t>& bytes1,
              const std::vector<std::uint8_t>& bytes2) {
        test::WriteFile(one_ / name, bytes1);
        test::WriteFile(two_ / name, bytes2);
    }

    // The options go to the shell as they are, so a test has to quote its own patterns and paths.
    CliRun Run(const std::string& options) {
        return RunCli("compare " + options + " " + Quoted(one_) + " " + Quoted(two_));
    }

    // A file the walk lists that then cannot be read: closed to us, or, for root, too large
    // for the reader (a sparse file of 4 GiB).
    void AddUnreadable() {
        test::WriteFile(one_ / "locked.exe", Code(0x90));
        const fs::path locked = two_ / "locked.exe";
        // Permission bits do not keep root from reading a file, so root needs another way to make
        // the read fail.
        if (geteuid() == 0) {
            std::ofstream(locked).close();
            // The cast comes before the shift because a shift by 32 is too wide for a 32-bit int.
            fs::resize_file(locked, std::uintmax_t{1} << 32);
        } else {
            test::WriteFile(locked, Code(0x90));
            fs::permissions(locked, fs::perms::none);
        }
    }

    // Has to stay ahead of the two paths: members are initialized in the order of their
    // declaration, and both initializers call dir_.Path().
    test::TempDir dir_;
    fs::path one_ = dir_.Path() / "one";
    fs::path two_ = dir_.Path() / "two";
};

TEST_F(FolderCli, TableHasEveryStatusInPathOrderThenTheTotals) {
    // --normal has to be given, since folders are compared in aligned mode by default.
    const CliRun outcome = Run("--normal");
    EXPECT_EQ(outcome.status, 1);
    // Compares the whole of standard output, so the order of the rows, the padding of the status
    // column and the totals are all fixed here. Nothing else may be printed there.
    EXPECT_EQ(outcome.out,
              "differs                   changed.exe  1 region, 64 lines differ\n"
              "not comparable            kinds.exe  Different file type.\n"
              "only in DIR2              new.dll\n"
              "not PE                    notes.txt  differs\n"
              "only in DIR1              old.dll\n"
              "identical                 same.exe\n"
              "same but for build noise  sub/noise.exe\n"
              "\n"
              "7 pairs: 1 identical, 1 same but for build noise, 1 differs, 1 only in DIR1, "
              "1 only in DIR2, 1 not comparable, 1 not PE, 0 cannot be read\n");
    // The skipped link is reported on standard error and is not one of the seven pairs.
    EXPECT_NE(outcome.err.find("sub/loop: link loops, skipped"), std::string::npos) << outcome.err;
}

TEST_F(FolderCli, JsonHasAnEntryPerPairTheSkippedAndTheTotals) {
    const CliRun outcome = Run("--normal --json -j 3");
    EXPECT_EQ(outcome.status, 1);
    for (
        const char* entry : {
            R"("method": "Normal",)",
            R"({"path": "changed.exe", "status": "differs", "summary": {"regions": 1, "lines": 64}})",
            R"({"path": "kinds.exe", "status": "not-comparable", "summary": "Different file type."})",
            R"({"path": "new.dll", "status": "only2", "summary": null})",
            R"({"path": "notes.txt", "status": "not-pe", "summary": "differs"})",
            R"({"path": "old.dll", "status": "only1", "summary": null})",
            R"({"path": "same.exe", "status": "identical", "summary": null})",
            R"({"path": "sub/noise.exe", "status": "noise", "summary": null})",
            R"({"folder": 2, "path": "sub/loop", "reason": "link loops"})",
            R"("totals": {"pairs": 7, "identical": 1, "noise": 1, "differs": 1, "only1": 1, )"
            R"("only2": 1, "not-comparable": 1, "not-pe": 1, "unreadable": 0, "skipped": 1})",
        }) {
        // Each entry is looked for on its own, so this test does not fix the order of the entries.
        EXPECT_NE(outcome.out.find(entry), std::string::npos) << entry << "\n" << outcome.out;
    }
}

// Aligned mode is the default for folders: its summary counts functions, sections and bytes,
// its failures make a pair not comparable, and a pair it finds the same is build noise.
TEST_F(FolderCli, AlignedIsTheDefaultForFolders) {
    // An eighth pair. In both files the function is the single ret, so the bytes that differ lie
    // outside any code that is compared.
    Both("padding.exe", Padded(0x90), Padded(0xCC));  // nop and int3 padding only
    const CliRun byDefault = Run("");
    EXPECT_EQ(byDefault.status, 1);
    // Holds the default to the same output as the explicit option, byte for byte, before single
    // rows are checked.
    EXPECT_EQ(byDefault.out, Run("--aligned").out);
    for (const char* row : {
             "differs                   changed.exe  1 function changed, 0 added, 0 removed, "
             "0 moved; 1 section differs\n",
             "not comparable            kinds.exe  One file is PE32, the other PE32+.\n",
             "same but for build noise  padding.exe\n",
             "not PE                    notes.txt  differs\n",
         }) {
        EXPECT_NE(byDefault.out.find(row), std::string::npos) << row << byDefault.out;
    }
    const CliRun json = Run("--json");
    for (const char* entry : {
             R"("method": "Aligned",)",
             R"({"path": "changed.exe", "status": "differs", "summary": {"functions": )"
             R"({"changed": 1, "added": 0, "removed": 0, "moved": 0}, )"
             R"("sections": {"differ": 1, "added": 0, "removed": 0}, "bytes": 0, "headers": 0}})",
             R"({"path": "kinds.exe", "status": "not-comparable", "summary": )"
             R"("One file is PE32, the other PE32+."})",
             R"({"path": "padding.exe", "status": "noise", "summary": null})",
         }) {
        EXPECT_NE(json.out.find(entry), std::string::npos) << entry << "\n" << json.out;
    }
    // --hard also counts regions and lines, so the summary of changed functions belongs to aligned
    // mode.
    EXPECT_NE(Run("--hard").out.find("changed.exe  1 region, 64 lines differ"), std::string::npos);
    EXPECT_EQ(Run("--normal --aligned").status, 2) << "one method only";
}

TEST_F(FolderCli, ExitStatusSaysWhetherAnythingDiffersOrCouldNotBeRead) {
    // The single quotes keep the shell from expanding the pattern, so the program gets it as
    // written.
    EXPECT_EQ(Run("--include same.exe --include 'sub/*'").status, 0) << "identical and noise";
    // A file found on one side only counts as a difference, although there is nothing to compare
    // it with.
    EXPECT_EQ(Run("--include same.exe --include old.dll").status, 1) << "one-sided";
    EXPECT_EQ(Run("--exclude '*'").status, 0) << "nothing to compare";
    AddUnreadable();
    const CliRun unreadable = Run("--include locked.exe --include same.exe");
    // The unreadable file decides the status: the other pair is identical and would give 0 by
    // itself.
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_NE(unreadable.out.find("cannot be read            locked.exe  cannot read "),
              std::string::npos)
        << unreadable.out;
    EXPECT_NE(unreadable.out.find("identical                 same.exe"), std::string::npos)
        << "the other pairs are still compared";
    const CliRun missing =
        RunCli("compare " + Quoted(one_) + " " + Quoted(dir_.Path() / "missing"));
    // A folder that does not exist is an error. It is not taken for an empty one, which would make
    // every file one-sided and give 1.
    EXPECT_EQ(missing.status, 2);
}

TEST_F(FolderCli, HtmlReportEscapesEveryNameFromTheFiles) {
    // The closing tag has a backslash because a file name cannot contain a slash. The quote and
    // bracket after it would end an attribute and its tag if they were written out unescaped.
    const std::string hostile = "<script>alert(1)<\\script> \"><img src=x onerror=alert(2)>.exe";
    // The contents differ so that the pair gets a page of its own, and the name is shown there as
    // well as in the index.
    Both(hostile.c_str(), Code(0x90), Code(0x40));
    const fs::path report = dir_.Path() / "report";
    const CliRun outcome = Run("--html " + Quoted(report));
    EXPECT_EQ(outcome.status, 1);
    std::vector<fs::path> pages{report / "index.html"};
    for (const fs::directory_entry& page : fs::directory_iterator(report / "pairs"))
        pages.push_back(page.path());
    // The index, the page for changed.exe and the page for the hostile name. The pairs that are
    // not comparable, not PE or one-sided get none.
    EXPECT_EQ(pages.size(), 3u) << "the index and one page per differing pair";
    bool hostileShown = false;
    for (const fs::path& page : pages) {
        const std::string html = ReadText(page);
        EXPECT_EQ(html.find("<img"), std::string::npos) << page;
        EXPECT_EQ(html.find("<script>alert"), std::string::npos) << page;
        // One page showing the escaped name is enough, since the page for changed.exe has no
        // reason to show it. Without this check, a report that left the name out would pass the
        // two checks above.
        hostileShown =
            hostileShown || html.find("&lt;img src=x onerror=alert(2)&gt;") != std::string::npos;
        // Well-formed, one script of ours, nothing fetched: the checker says why not.
        const Outcome check = CheckHtml(page);
        EXPECT_EQ(check.status, 0) << page << ": " << check.out;
    }
    EXPECT_TRUE(hostileShown);
}

// A name is bytes: a newline or an escape sequence in it must not forge a row or reach the
// terminal, and a byte that is no UTF-8 must not read as the character of the same number.
TEST_F(FolderCli, OddNamesAreEscapedInTheTableAndKeptApartInJson) {
    // Printed raw, the part after the newline would look like a table row of its own, for a file
    // x.exe that does not exist.
    Both("forged\nidentical                 x.exe", Code(0x90), Code(0x90));
    Both("\x1B[2Jesc.exe", Code(0x90), Code(0x90));
    // The byte FF is never valid in UTF-8. The character with that number, U+00FF, is written C3
    // BF, so this name and the next have to stay apart in both outputs.
    Both("\xFF.exe", Code(0x90), Code(0x90));
    Both("\xC3\xBF.exe", Code(0x90), Code(0x90));  // "ÿ.exe" in UTF-8
    const std::string table = Run("--normal").out;
    EXPECT_NE(table.find("identical                 forged\\x0Aidentical"), std::string::npos)
        << table;
    EXPECT_NE(table.find("identical                 \\x1B[2Jesc.exe\n"), std::string::npos);
    EXPECT_NE(table.find("identical                 \\xFF.exe\n"), std::string::npos);
    EXPECT_NE(table.find("identical                 \xC3\xBF.exe\n"), std::string::npos);
    // Looks through the whole table, so no raw escape byte may appear in any row.
    EXPECT_EQ(table.find('\x1B'), std::string::npos);

    const std::string json = Run("--normal --json").out;
    // The invalid byte becomes the lone surrogate 0xDC00 + 0xFF = U+DCFF. No valid UTF-8 text
    // decodes to that, so it cannot be confused with the real U+00FF checked next.
    EXPECT_NE(json.find(R"("path": "\uDCFF.exe")"), std::string::npos) << json;
    EXPECT_NE(json.find("\"path\": \"\xC3\xBF.exe\""), std::string::npos);
    EXPECT_NE(json.find(R"("path": "\u001B[2Jesc.exe")"), std::string::npos);
}

TEST_F(FolderCli, HtmlOfOnePairIsOneFile) {
    const fs::path page = dir_.Path() / "pair.html";
    // Given two files instead of two folders, --html names the page itself and not a folder to
    // fill.
    const CliRun run = RunCli("compare --html " + Quoted(page) + " " +
                              Quoted(one_ / "changed.exe") + " " + Quoted(two_ / "changed.exe"));
    EXPECT_EQ(run.status, 1);
    const std::string html = ReadText(page);
    // The 64 differing lines are consecutive and count as one difference.
    EXPECT_NE(html.find("Difference 1 of 1"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"chg\"><td class=\"l\">00401000 nop</td>"
                        "<td class=\"r\">00401000 inc eax</td></tr>"),
              std::string::npos)
        << html;
}

// An aligned page shows every name from the files as text: a data section named <script>
// whose bytes changed, and an export whose code changed, named to close an attribute.
TEST_F(FolderCli, AlignedHtmlPageEscapesSectionAndExportNames) {
    const std::string hostileExport = "\"><img src=x onerror=alert(1)>";
    const auto image = [&](std::uint8_t value, std::uint8_t data) {
        // push ebp, mov ebp esp, mov eax with `value` as the low byte of its immediate, pop ebp,
        // ret, then nops. The instruction that changes has unchanged ones on both sides, so the
        // context lines have something to show.
        const std::vector<std::uint8_t> code = {0x55, 0x89, 0xE5, 0xB8, value, 0,    0,
                                                0,    0x5D, 0xC3, 0x90, 0x90,  0x90, 0x90};
        // The name "<script>" is exactly eight characters, the most a section header's name field
        // holds. The characteristics mark the section as initialized data that can be read and
        // written, so its change is shown as data and not as code.
        return PeBuilder::Pe32()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = code})
            .AddSection({.name = "<script>",
                         .virtualAddress = 0x2000,
                         .bytes = Bytes(32, data),
                         .characteristics = 0xC0000040})
            .Exports(0x3000, {.functions = {{.rva = 0x1000, .names = {hostileExport}}}})
            .Build();
    };
    // Both arguments differ between the files, so the page gets a hunk for the code and one for
    // the data.
    const fs::path file1 = test::WriteFile(one_ / "hostile.dll", image(1, 0x11));
    const fs::path file2 = test::WriteFile(two_ / "hostile.dll", image(2, 0x22));
    const fs::path page = dir_.Path() / "aligned.html";
    const CliRun run = RunCli("compare --aligned --context 2 --html " + Quoted(page) + " " +
                              Quoted(file1) + " " + Quoted(file2));
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string html = ReadText(page);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    // The first script tag after the body starts has to be the last one on the page. A section
    // name written out raw would add another and make the two positions differ.
    EXPECT_EQ(html.find("<script>", html.find("<body>")), html.rfind("<script>"))
        << "the page's own script is its only one";
    // The escaped forms have to be there as well, or a page that left the names out would pass the
    // checks above.
    for (const char* shown : {
             "<li>&lt;script&gt;: ",                                  // the section in the summary
             "<th>File 1: &lt;script&gt;</th>",                       // the data hunk's columns
             "changed &quot;&gt;&lt;img src=x onerror=alert(1)&gt;",  // the function
             "<tr class=\"ctx\">",                                    // context lines
             "<tr class=\"chg\">",
         }) {
        EXPECT_NE(html.find(shown), std::string::npos) << shown << "\n" << html;
    }
    const Outcome check = CheckHtml(page);
    EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace
}  // namespace ferlo
