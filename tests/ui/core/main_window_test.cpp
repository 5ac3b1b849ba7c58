// The main window's logic driven through a fake view and platform: the Compare order and the
// tick as the view sees them, how comparisons end, Stop and the close guard, pasted and start
// paths, the section dialog's part, the export, and the notes of go-to and find.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/report/html/report_files.h"
#include "engine/report/report.h"
#include "engine/same_offset/job.h"
#include "engine/same_offset/run.h"
#include "tests/ui/core/fake_window.h"
#include "ui/core/gutter.h"
#include "ui/core/start_arguments.h"
#include "ui/core/texts.h"
#include "ui/core/utf8_path.h"

namespace ferlo::core_test {
namespace {

using test::MovedDataImage;
using test::TwoSectionImage;
using Strings = std::vector<std::string>;

// Options text for a fixture, used beside test::kAllSections to run one test body in both modes.
// It also switches single-section comparing off, so no section dialog comes between the click and
// the run.
constexpr const char* kAligned =
    "[DI_Ruvidad]\nCompare_Single_Section=0\nCompare_Scan_Mode=1\nAuto_Check_Update=0\n"
    "[Ferlo_Options]\nAligned_Mode=00000001\n";

// Reads in binary mode so that "\r\n" stays two bytes on Windows too; in text mode it would be
// folded to "\n" and no longer match FormatExport's text. A file that cannot be opened gives an
// empty string, not an error, so a missing export shows up as a mismatch with the expected text.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Both sides are held by value, because the job that produced them is a local of EngineRun and
// gone when it returns.
struct EngineLines {
    LineStore lines1;
    LineStore lines2;
};

// What the engine itself gives for the pair, compared over all sections in Normal mode.
EngineLines EngineRun(const std::string& path1, const std::string& path2) {
    CompareJob job;
    // Set by hand, as this job is not filled from an options text; it has to agree with the
    // fixtures that compare all sections, or the reference lines would cover another set of
    // sections.
    job.singleSection = 0;
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and so compile
    // only in functions returning void. A failed open is reported and the code below still runs.
    EXPECT_TRUE(job.OpenFiles(core::PathFromUtf8(path1), core::PathFromUtf8(path2)));
    EXPECT_EQ(Run(job), CmpOk);
    return {job.lines1.Text(), job.lines2.Text()};
}

// The view calls made since `from`.
Strings CallsSince(const FakeView& view, std::size_t from) {
    // `from` is a size taken from the same log earlier in the test, so it must not exceed the
    // log's present size; clearing the log after taking it would put the start past the end. With
    // nothing logged since, both iterators are equal and the list is empty.
    return {view.calls.begin() + static_cast<std::ptrdiff_t>(from), view.calls.end()};
}

TEST(MainWindowCore, OneComparisonTalksToTheViewInOrderAndShowsTheEnginesLines) {
    WindowUnderTest fixture;
    EXPECT_EQ(fixture.platform.threadsStarted, 0);  // the automatic check is off
    const std::string a = fixture.Write("a.exe", TwoSectionImage(0, 0));
    const std::string b = fixture.Write("b.exe", TwoSectionImage(1, 1));
    fixture.SetPaths(a, b);
    EXPECT_EQ(fixture.view.file1, a);
    EXPECT_EQ(fixture.view.file2, b);

    // Marked after SetPaths, so the calls made for the new paths do not count towards the click's.
    std::size_t mark = fixture.view.calls.size();
    // The worker is held so that the run cannot finish between the click and the checks: the
    // start, a tick midway and the end are each compared with an exact list of calls.
    fixture.platform.HoldWorkers();
    fixture.window->OnBnClickedCompare();
    EXPECT_EQ(CallsSince(fixture.view, mark),
              (Strings{"ClearResult", "SetTimer 300", "Caption Stop"}));
    EXPECT_FALSE(fixture.view.idleShown);
    EXPECT_EQ(fixture.window->Status(), CmpRunning);
    // The pair is listed as recent while the worker is still held, so it is entered when a run
    // starts and does not wait for a result. The size is asserted first because the next line
    // indexes the list.
    ASSERT_EQ(fixture.view.recent.size(), 1u);
    EXPECT_EQ(fixture.view.recent[0].file1, a);

    // A tick while the worker runs shows the bar and changes nothing else.
    mark = fixture.view.calls.size();
    fixture.window->OnTimer();
    EXPECT_EQ(CallsSince(fixture.view, mark), Strings{"ShowProgress"});
    EXPECT_TRUE(fixture.window->Comparing());

    fixture.platform.ReleaseWorkers();
    mark = fixture.view.calls.size();
    ASSERT_TRUE(fixture.FinishComparison());
    // The last tick still draws the bar; then the timer stops, and the bar and caption are reset
    // before ShowResult arrives.
    EXPECT_EQ(CallsSince(fixture.view, mark), (Strings{"ShowProgress", "KillTimer", "HideProgress",
                                                       "Caption Compare", "ShowResult"}));
    EXPECT_TRUE(fixture.view.idleShown);
    EXPECT_TRUE(fixture.view.stepsEnabled);
    EXPECT_GT(fixture.view.progressMaximum, 0);
    const EngineLines expected = EngineRun(a, b);
    EXPECT_TRUE(fixture.window->Display1() == expected.lines1);
    EXPECT_TRUE(fixture.window->Display2() == expected.lines2);
    // Addresses are compared, not contents: the view is given pointers to the window's own store
    // and model, so these must stay in place for as long as the result is shown.
    EXPECT_EQ(fixture.view.lines1, &fixture.window->Display1());
    EXPECT_EQ(fixture.view.model, &fixture.window->Model());
    // TwoSectionImage(1, 1) differs from TwoSectionImage(0, 0) in both sections, which makes one
    // hunk for each.
    EXPECT_EQ(fixture.window->Model().Hunks().size(), 2u);
    EXPECT_TRUE(fixture.platform.messages.empty());
}

TEST(MainWindowCore, ComparisonsThatShowNoResultSayWhy) {
    struct Case {
        const char* name;
        const char* options;
        std::vector<std::uint8_t> image2;  // File 1 is TwoSectionImage(0, 0); empty: no file
        const char* message;
        bool ran;  // a worker ran
    };
    const Case cases[] = {
        {"identical", test::kAllSections, TwoSectionImage(0, 0), "No difference found.", true},
        {"32-bit and 64-bit", test::kAllSections, test::TwoSectionImage64(),
         ResultMessage(CmpDifferentFileType), true},
        {"no such file", test::kAllSections, {}, "Failed to open File.", false},
        {"identical, Aligned", kAligned, TwoSectionImage(0, 0), "No difference found.", true},
        {"no such file, Aligned", kAligned, {}, "Failed to open File.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowUnderTest fixture(c.options);
        const std::string a = fixture.Write("a.exe", TwoSectionImage(0, 0));
        const std::string b = c.image2.empty() ? core::Utf8FromPath(fixture.dir.Path() / "b.exe")
                                               : fixture.Write("b.exe", c.image2);
        fixture.window->OnDropFiles({a});
        fixture.platform.clipboardText = b;  // pasted: a drop takes no missing file
        fixture.window->OnPastePath(core::PathField::File2);
        fixture.window->OnBnClickedCompare();
        // A file that cannot be opened ends the click at once, before a worker is started, while
        // identical files and differing file types are found out only by the run.
        EXPECT_EQ(fixture.window->Comparing(), c.ran);
        if (c.ran) {
            EXPECT_TRUE(fixture.FinishComparison());
        }
        // Compared with a one-element list, so a second message for the same cause fails too.
        EXPECT_EQ(fixture.platform.messages, Strings{c.message});
        // Whether or not a worker ran, the window must be idle again: no model, the timer stopped,
        // and the button ready for the next Compare.
        EXPECT_EQ(fixture.view.model, nullptr);
        EXPECT_EQ(fixture.view.timerPeriod, 0);
        EXPECT_EQ(fixture.view.caption, "Compare");
        // Nothing shown, so nothing to export.
        fixture.window->OnBnClickedExport();
        EXPECT_TRUE(fixture.platform.saveRequests.empty());
    }
}

TEST(MainWindowCore, WithoutAThreadToBeHadTheComparisonRunsOnTheWindowsOwn) {
    for (const char* options : {test::kAllSections, kAligned}) {
        SCOPED_TRACE(options);
        WindowUnderTest fixture(options);
        // The platform gives no worker, yet the comparison must end as a threaded one does, with a
        // model shown. The refusal is not told to the user: the message list stays empty.
        fixture.platform.refuseWorkers = true;
        fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)),
                         fixture.Write("b.exe", TwoSectionImage(1, 1)));
        ASSERT_TRUE(fixture.CompareAndWait());
        EXPECT_NE(fixture.view.model, nullptr);
        EXPECT_TRUE(fixture.platform.messages.empty());
    }
}

TEST(MainWindowCore, EscapeStopsARunningComparisonAndTheLastResultShowsAgain) {
    for (const char* options : {test::kAllSections, kAligned}) {
        SCOPED_TRACE(options);
        WindowUnderTest fixture(options);
        fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)),
                         fixture.Write("b.exe", TwoSectionImage(1, 0)));
        ASSERT_TRUE(fixture.CompareAndWait());
        // Taken by value, since a reference would follow the window's store, and the check at the
        // end would compare that store with itself.
        const LineStore shown = fixture.window->Display1();

        // Held, so that Cancel certainly arrives before the run is over; a free worker could
        // finish these small files first and end with a result instead of CmpCancelled.
        fixture.platform.HoldWorkers();
        fixture.window->OnBnClickedCompare();
        EXPECT_EQ(fixture.view.model, nullptr);
        // While a run goes, Cancel asks it to stop and does not close the window. The stop takes
        // effect once the worker goes on, so the status, the note and the old result are checked
        // after FinishComparison.
        fixture.window->OnCommand(core::Command::Cancel);
        EXPECT_FALSE(fixture.view.ended);
        fixture.platform.ReleaseWorkers();
        ASSERT_TRUE(fixture.FinishComparison());
        EXPECT_EQ(fixture.window->Status(), CmpCancelled);
        EXPECT_EQ(fixture.window->Note(), "Comparison stopped.");
        EXPECT_EQ(fixture.view.note, "Comparison stopped.");
        EXPECT_NE(fixture.view.model, nullptr);
        EXPECT_TRUE(fixture.window->Display1() == shown);
        EXPECT_TRUE(fixture.platform.messages.empty());
    }
}

TEST(MainWindowCore, CloseIsRefusedWhileComparingAndLaterKeepsOptionsPlaceAndPairs) {
    WindowUnderTest fixture;
    const std::string a = fixture.Write("a.exe", TwoSectionImage(0, 0));
    const std::string b = fixture.Write("b.exe", TwoSectionImage(0, 1));
    fixture.SetPaths(a, b);
    fixture.platform.HoldWorkers();
    fixture.window->OnBnClickedCompare();
    // A refused Close is not remembered: the window stays open when the run ends, and it takes the
    // second Close further down, sent while idle, to end it.
    fixture.window->OnCommand(core::Command::Close);
    EXPECT_EQ(fixture.platform.messages, Strings{"Comparing...\nPatient..."});
    EXPECT_FALSE(fixture.view.ended);
    fixture.platform.ReleaseWorkers();
    ASSERT_TRUE(fixture.FinishComparison());

    fixture.window->OnCommand(core::Command::Cancel);  // Escape while idle: nothing
    EXPECT_FALSE(fixture.view.ended);
    fixture.window->OnCommand(core::Command::Close);
    EXPECT_TRUE(fixture.view.ended);
    EXPECT_EQ(fixture.view.calls.back(), "KeepPlace");
    // Read back from the file and not from the window, so the check covers what a later start will
    // find there.
    const WindowSettings kept = WindowSettings::Load(fixture.OptionsFile());
    ASSERT_TRUE(kept.place.has_value());
    EXPECT_EQ(kept.place->width, 800);
    ASSERT_EQ(kept.recent.size(), 1u);
    EXPECT_EQ(kept.recent[0].file2, b);
    // The value goes to the file as eight digits, so an option of 0 has to be looked for as
    // 00000000.
    EXPECT_NE(fixture.OptionsText().find("Compare_Single_Section=00000000"), std::string::npos);

    // Started without an options file, because std::filesystem::copy_file reports an error when
    // its target already exists.
    WindowUnderTest restarted(nullptr);
    std::filesystem::copy_file(fixture.OptionsFile(), restarted.OptionsFile());
    // The fixture's first window was built before the options were copied in, so a second one is
    // built on the same platform and view to read them. make_unique finishes before the old window
    // is destroyed, and clearing the call log afterwards drops whatever either of them sent.
    restarted.window = std::make_unique<core::MainWindow>(restarted.platform, restarted.view,
                                                          restarted.OptionsFile());
    restarted.view.calls.clear();
    restarted.window->OnInitDialog();
    EXPECT_EQ(restarted.view.calls.front(), "RestorePlace");
    ASSERT_EQ(restarted.view.recent.size(), 1u);
    EXPECT_EQ(core::RecentPairText(restarted.view.recent[0]), a + "   |   " + b);
    restarted.window->OnRecentPair(0);  // compared at once
    EXPECT_EQ(restarted.window->File1(), a);
    EXPECT_EQ(restarted.window->File2(), b);
    ASSERT_TRUE(restarted.FinishComparison());
    EXPECT_FALSE(restarted.window->Display1().empty());
    // The list holds one pair, so index 1 is just past its end and must leave the paths and the
    // state alone.
    restarted.window->OnRecentPair(1);  // no such entry: nothing
    EXPECT_EQ(restarted.view.file2, b);
    EXPECT_FALSE(restarted.window->Comparing());
}

TEST(MainWindowCore, WithNoOptionsFileTwoStartPathsShowTheAlignedResultAtOnce) {
    test::TempDir dir;
    const std::string a =
        core::Utf8FromPath(test::WriteFile(dir.Path() / "a.exe", TwoSectionImage(0, 0)));
    // The moved section makes this pair tell the modes apart: compared without Aligned mode it
    // ends with "Different VA." and no result, so a shown model proves that Aligned mode was used.
    const std::string b =
        core::Utf8FromPath(test::WriteFile(dir.Path() / "b.exe", MovedDataImage(1)));
    WindowUnderTest first(nullptr, {a, b});
    EXPECT_EQ(first.window->Options()->alignedMode, 1);
    ASSERT_EQ(first.view.posted.size(), 1u);
    // The window posts the start comparison instead of running it. The fake view only stores the
    // task, so the test has to call it, as a message loop would.
    first.view.posted.front()();
    ASSERT_TRUE(first.FinishComparison());
    EXPECT_TRUE(first.platform.messages.empty());  // no section dialog, no refusal
    ASSERT_NE(first.view.model, nullptr);
    EXPECT_FALSE(first.window->Model().Hunks().empty());
    EXPECT_EQ(first.view.title, "Ferlo+ v0.4 beta - a.exe vs b.exe");
    // The summary bar at once; its first entry leads to the first changed function.
    ASSERT_FALSE(first.view.summary.empty());
    EXPECT_EQ(first.view.summary.front().text.find("changed") != std::string::npos, true);
}

TEST(MainWindowCore, ARefusalThatAlignedModeAnswersSaysSoAndF9RunsIt) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image2;
        const char* message;
        const char* note;
    };
    // Kept as a named string since the first case stores its c_str(); the pointer is valid only
    // while tryAligned lives, so it must be declared ahead of the table and outlast the loop.
    const std::string tryAligned(core::text::kTryAligned);
    const Case cases[] = {
        {"moved section", MovedDataImage(1), "Different VA.", tryAligned.c_str()},
        {"32-bit and 64-bit", test::TwoSectionImage64(), "Different file type.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowUnderTest fixture;
        fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)),
                         fixture.Write("b.exe", c.image2));
        ASSERT_TRUE(fixture.CompareAndWait());
        EXPECT_EQ(fixture.platform.messages, Strings{c.message});
        // Only the refusal for the moved section comes with the hint; for the differing file types
        // the note stays empty.
        EXPECT_EQ(fixture.view.note, c.note);
    }
    WindowUnderTest fixture;
    fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)),
                     fixture.Write("b.exe", MovedDataImage(1)));
    fixture.window->OnCommand(core::Command::CompareAligned);
    ASSERT_TRUE(fixture.FinishComparison());
    EXPECT_TRUE(fixture.platform.messages.empty());
    ASSERT_NE(fixture.view.model, nullptr);
    EXPECT_EQ(fixture.window->Options()->alignedMode, 0);  // once: the options stay
}

TEST(MainWindowCore, AResultBelongsToItsPaths) {
    WindowUnderTest fixture;
    const std::string a = fixture.Write("a.exe", TwoSectionImage(0, 0));
    const std::string b = fixture.Write("b.exe", TwoSectionImage(1, 0));
    const std::string c = fixture.Write("c.exe", TwoSectionImage(0, 1));
    const auto shown = [&fixture] { return fixture.view.model != nullptr; };

    // A pasted path forgets the result: nothing shown, nothing to export.
    fixture.SetPaths(a, b);
    ASSERT_TRUE(fixture.CompareAndWait());
    fixture.platform.clipboardText = c;
    // Checked before the paste, so that the empty summary below is known to be a change.
    EXPECT_EQ(fixture.view.summary, (std::vector<core::SummaryEntry>{{"1 region differs", 0}}));
    fixture.window->OnPastePath(core::PathField::File2);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(fixture.view.summary.empty());
    EXPECT_TRUE(fixture.window->Display1().empty());
    fixture.window->OnBnClickedExport();
    EXPECT_TRUE(fixture.platform.saveRequests.empty());

    // A Recent pick compares its pair at once; Export writes that pair's result under its names.
    ASSERT_TRUE(fixture.CompareAndWait());  // a and c, the newest pair
    // Indices count from the newest pair. Comparing a and b, then a and c, leaves a|c at 0 and a|b
    // at 1. This pick moves a|b to the front, which is why the later OnRecentPair(1) means a and
    // c.
    fixture.window->OnRecentPair(1);        // a and b
    EXPECT_EQ(fixture.window->File2(), b);
    ASSERT_TRUE(fixture.FinishComparison());
    const EngineLines ab = EngineRun(a, b);
    const std::string out = core::Utf8FromPath(fixture.dir.Path() / "out.txt");
    fixture.platform.saveAnswers = {out};
    fixture.window->OnBnClickedExport();
    // The expected text is built from an engine run of its own with the paths a and b, so lines or
    // names left over from c would show.
    EXPECT_EQ(ReadText(core::PathFromUtf8(out)), FormatExport(a, b, ab.lines1, ab.lines2, "\r\n"));

    // A Recent pick while a run goes: the run is dropped, the picked pair compared after it.
    fixture.platform.HoldWorkers();
    fixture.window->OnBnClickedCompare();
    fixture.window->OnRecentPair(1);  // a and c
    fixture.platform.ReleaseWorkers();
    // The return value is not asserted here: when the dropped run ends, the window is comparing
    // again, and a second FinishComparison is needed for the picked pair.
    fixture.FinishComparison();  // the dropped run's end starts the picked one
    ASSERT_TRUE(fixture.window->Comparing());
    EXPECT_FALSE(shown());
    ASSERT_TRUE(fixture.FinishComparison());
    EXPECT_TRUE(fixture.window->Display1() == EngineRun(a, c).lines1);
    EXPECT_EQ(fixture.view.file2, c);

    // Two files dropped at once are compared at once; one dropped file only forgets.
    fixture.window->OnDropFiles({b, a});
    ASSERT_TRUE(fixture.FinishComparison());
    // The drop order decides the sides: b is File 1 here, so the lines must be those of b against
    // a, not of the earlier a against b.
    EXPECT_TRUE(fixture.window->Display1() == EngineRun(b, a).lines1);
    fixture.window->OnDropFiles({c});
    EXPECT_FALSE(fixture.window->Comparing());
    EXPECT_FALSE(shown());

    // A comparison that ends with a message shows nothing, and Export writes nothing.
    fixture.SetPaths(a, b);
    ASSERT_TRUE(fixture.CompareAndWait());
    fixture.SetPaths(a, a);
    fixture.platform.clipboardText = fixture.Write("d.exe", MovedDataImage(0));
    fixture.window->OnPastePath(core::PathField::File2);
    ASSERT_TRUE(fixture.CompareAndWait());
    EXPECT_EQ(fixture.platform.messages.back(), "Different VA.");
    // The successful export earlier left its request in the log, so the log is emptied to show
    // that this click adds none.
    fixture.platform.saveRequests.clear();
    fixture.window->OnBnClickedExport();
    EXPECT_TRUE(fixture.platform.saveRequests.empty());
}

TEST(MainWindowCore, FindMarksTheMatchAndAStepClearsIt) {
    WindowUnderTest fixture;
    fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)),
                     fixture.Write("b.exe", TwoSectionImage(1, 1)));
    ASSERT_TRUE(fixture.CompareAndWait());
    // Typed in upper case while the listing has "eax", so the match below also shows that the
    // search ignores case.
    fixture.platform.textAnswers.push_back("EAX");
    fixture.window->OnCommand(core::Command::Find);
    ASSERT_TRUE(fixture.view.match.has_value());
    // A reference into the view's optional: NextDifference empties it, so `found` must not be read
    // after that call.
    const core::MainView::FoundText& found = *fixture.view.match;
    EXPECT_EQ(found.row, fixture.view.current.row);
    const std::string_view line = fixture.window->Model().Text(found.row, found.side);
    // The span counts from the shown text, behind the address column, so TextStart is added first.
    // In "00401010 mov eax, 1" the text starts at 9 and eax is the span {4, 3}, so the match is
    // cut from index 13.
    EXPECT_EQ(line.substr(core::TextStart(line) + found.span.start, found.span.length), "eax");
    fixture.window->OnCommand(core::Command::NextDifference);
    EXPECT_FALSE(fixture.view.match.has_value());
}

TEST(MainWindowCore, BrowseOpensInTheFolderOfTheFileItReplaces) {
    WindowUnderTest fixture;
    std::filesystem::create_directory(fixture.dir.Path() / "one");
    const std::string a = fixture.Write("one/a.exe", TwoSectionImage(0, 0));
    // Both dialogs are answered as cancelled. Their requests are still logged, and File 2 stays
    // empty for the second Browse.
    fixture.platform.openAnswers = {std::nullopt, std::nullopt};
    fixture.window->OnBnClickedBrowse1();  // nothing chosen yet: no folder
    fixture.SetPaths(a, {});
    fixture.window->OnBnClickedBrowse2();  // File 2 empty: File 1's folder
    ASSERT_EQ(fixture.platform.openRequests.size(), 2u);
    EXPECT_EQ(fixture.platform.openRequests[0].initialFolder, "");
    EXPECT_EQ(fixture.platform.openRequests[1].initialFolder,
              core::Utf8FromPath(fixture.dir.Path() / "one"));
}

TEST(MainWindowCore, PastedTextBecomesAPath) {
    struct Case {
        const char* clipboard;
        const char* file1;  // File 1 before: "kept"
    };
    // In the second row only the first line counts: its outer blanks and the quotes go, and the
    // blank inside the name stays. Of the file addresses, an empty host or localhost leads to a
    // local path, while the host "server" becomes the start of a path with two slashes.
    const Case cases[] = {
        {"/x/a.exe", "/x/a.exe"},
        {"  \"/x/a b.exe\"  \n/x/second.exe", "/x/a b.exe"},
        {"file:///x/two%20files.dll", "/x/two files.dll"},
        {"file://localhost/x/c.exe", "/x/c.exe"},
        {"file://server/share/d.exe", "//server/share/d.exe"},
        {"/x/%41.exe", "/x/%41.exe"},  // escapes only in addresses
        {" \n/x/e.exe", "kept"},       // an empty first line: nothing
        {"", "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        // "kept" comes in as a start path, so that a paste that yields nothing can be told from
        // one that empties the field.
        WindowUnderTest fixture(test::kAllSections, {"kept"});
        fixture.platform.clipboardText = c.clipboard;
        fixture.window->OnPastePath(core::PathField::File1);
        EXPECT_EQ(fixture.window->File1(), c.file1);
        EXPECT_EQ(fixture.view.file1, c.file1);
        EXPECT_TRUE(fixture.window->File2().empty());
    }
}

TEST(MainWindowCore, TwoStartPathsCompareOnceTheWindowIsUpOneOnlySetsFileOne) {
    WindowUnderTest one(test::kAllSections, {"/x/only.exe"});
    EXPECT_EQ(one.view.file1, "/x/only.exe");
    EXPECT_TRUE(one.view.file2.empty());
    // One path posts nothing, as there is no pair to compare; the window with two paths below has
    // exactly one task waiting.
    EXPECT_TRUE(one.view.posted.empty());

    test::TempDir dir;
    const std::string a =
        core::Utf8FromPath(test::WriteFile(dir.Path() / "a", TwoSectionImage(0, 0)));
    const std::string b =
        core::Utf8FromPath(test::WriteFile(dir.Path() / "b", TwoSectionImage(1, 0)));
    WindowUnderTest two(test::kAllSections, {a, b});
    EXPECT_FALSE(two.window->Comparing());
    ASSERT_EQ(two.view.posted.size(), 1u);
    two.view.posted.front()();
    ASSERT_TRUE(two.FinishComparison());
    EXPECT_FALSE(two.window->Display1().empty());
}

TEST(MainWindowCore, StartArgumentsAreUpToTwoPathsMadeAbsolute) {
    const std::string here = core::Utf8FromPath(std::filesystem::current_path());
    struct Case {
        Strings arguments;
        Strings paths;
        // No value means to go on with the paths. A value is the status to exit with, and then the
        // paths stay empty: "a.exe --help" drops a.exe.
        std::optional<int> exitStatus;
    };
    // "/x/../y/a.exe" loses "x/.." and gives "/y/a.exe", and "sub/./b.dll" is put behind the
    // current folder. The number of arguments is judged ahead of the help switch: "a.exe --help"
    // gives 0, but "a b --help" has three arguments and gives 2.
    const Case cases[] = {
        {{}, {}, std::nullopt},
        {{"a.exe"}, {here + "/a.exe"}, std::nullopt},
        {{"/x/../y/a.exe", "sub/./b.dll"}, {"/y/a.exe", here + "/sub/b.dll"}, std::nullopt},
        {{"-h"}, {}, 0},
        {{"a.exe", "--help"}, {}, 0},
        {{"a", "b", "c"}, {}, 2},
        {{"a", "b", "--help"}, {}, 2},
    };
    for (const Case& c : cases) {
        const core::StartArguments start = core::ParseStartArguments(c.arguments);
        EXPECT_EQ(start.paths, c.paths);
        EXPECT_EQ(start.exitStatus, c.exitStatus);
    }
}

TEST(MainWindowCore, TheSectionDialogDecidesWhichPairIsCompared) {
    struct Case {
        const char* name;
        bool ok;  // the dialog's script presses OK
        std::int32_t row1;
        // Rows count from 0 in each of the chooser's lists; -1 leaves that list without a choice.
        std::int32_t row2;
        bool ran;
        bool lines;
    };
    // The files differ only in their second section, ".data".
    const Case cases[] = {
        {"cancelled", false, 1, 1, false, false},
        {"OK with one list unchosen", true, 1, -1, false, false},
        {"the pair that differs", true, 1, 1, true, true},
        {"the identical pair", true, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowUnderTest fixture(test::kSingleSection);
        fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)),
                         fixture.Write("b.exe", TwoSectionImage(0, 1)));
        // The script's return value stands for OK or Cancel. It refers to the loop's `c`, so it
        // must be called within this turn of the loop, as the click below does.
        fixture.view.sectionScript = [&c](core::SectionChooser& chooser) {
            EXPECT_EQ(chooser.Rows1().size(), 2u);
            chooser.section1 = c.row1;
            chooser.section2 = c.row2;
            return c.ok;
        };
        fixture.window->OnBnClickedCompare();
        EXPECT_EQ(fixture.window->Comparing(), c.ran);
        if (c.ran) {
            EXPECT_TRUE(fixture.FinishComparison());
        }
        EXPECT_EQ(fixture.window->Display1().empty(), !c.lines);
        // Of the four cases only the identical pair gives a message: it ran and left no lines.
        // Cancelling, or pressing OK with a list unchosen, ends without a worker and without a
        // word.
        EXPECT_EQ(fixture.platform.messages,
                  c.ran && !c.lines ? Strings{"No difference found."} : Strings{});
    }
}

TEST(MainWindowCore, ExportWritesTextOrHtmlByTheNameAndOpensIt) {
    WindowUnderTest fixture;
    // A folder whose name is not ASCII, for the files and the export alike.
    const std::filesystem::path folder = fixture.dir.Path() / core::PathFromUtf8("dossier-é-Файл");
    std::filesystem::create_directory(folder);
    const std::string a = fixture.Write("dossier-é-Файл/a.exe", TwoSectionImage(0, 0));
    const std::string b = fixture.Write("dossier-é-Файл/b.exe", TwoSectionImage(1, 0));
    fixture.SetPaths(a, b);
    ASSERT_TRUE(fixture.CompareAndWait());
    const EngineLines expected = EngineRun(a, b);

    const std::string text = core::Utf8FromPath(folder / "result.txt");
    // Three letters in upper case, so the choice of HTML has to ignore case and accept .htm as
    // well as .html.
    const std::string html = core::Utf8FromPath(folder / "result.HTM");
    const std::filesystem::path reference = folder / "reference.html";
    // Written by the engine's own report function from the same paths and lines, so that the
    // exported page can be compared with it byte for byte.
    ASSERT_TRUE(html::WriteListingReport(reference, a, b, false, expected.lines1, expected.lines2));
    // One answer for each of the four exports in the loop: a text name, an HTML name, a cancelled
    // dialog, and a file in a folder that does not exist. Only the first two are opened
    // afterwards, and only the last gives a message.
    fixture.platform.saveAnswers = {text, html, std::nullopt,
                                    core::Utf8FromPath(folder / "no" / "such.txt")};
    for (int i = 0; i < 4; ++i) fixture.window->OnBnClickedExport();

    EXPECT_EQ(ReadText(core::PathFromUtf8(text)),
              FormatExport(a, b, expected.lines1, expected.lines2, "\r\n"));
    EXPECT_EQ(ReadText(core::PathFromUtf8(html)), ReadText(reference));
    EXPECT_EQ(fixture.platform.opened, (Strings{text, html}));
    EXPECT_EQ(fixture.platform.messages, Strings{"Failed to create file."});
    const core::FileDialogRequest& request = fixture.platform.saveRequests.at(0);
    EXPECT_EQ(request.initialName, "Compare_result.txt");
    EXPECT_EQ(request.defaultExtension, "txt");
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[1].patterns, "*.html;*.htm");
}

TEST(MainWindowCore, GoToAndFindSayWhatTheyDidNotFind) {
    WindowUnderTest fixture;
    fixture.window->OnCommand(core::Command::Find);  // no result yet: not even a prompt
    fixture.window->OnCommand(core::Command::GoToAddress);
    EXPECT_TRUE(fixture.platform.prompts.empty());
    fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)),
                     fixture.Write("b.exe", TwoSectionImage(1, 1)));
    ASSERT_TRUE(fixture.CompareAndWait());

    struct Case {
        core::Command command;
        std::optional<std::string> answer;  // nothing: the prompt cancelled
        const char* note;
    };
    // These cases share one window and must run in this order. FindPrevious repeats
    // "no-such-text", which the empty answer before it has not replaced. The images give two hunks
    // and the failed searches leave the caret on the first, so the first NextDifference reaches
    // the second hunk with an empty note, and the next one wraps around and says so.
    const Case cases[] = {
        {core::Command::GoToAddress, "zz", "\"zz\" is no hexadecimal address."},
        {core::Command::GoToAddress, "7fffffff",
         "No difference at or before 7FFFFFFF in its section."},
        {core::Command::GoToAddress, std::nullopt, "kept"},
        {core::Command::Find, "no-such-text", "\"no-such-text\" was not found."},
        {core::Command::Find, "", "kept"},
        {core::Command::FindPrevious, std::nullopt, "\"no-such-text\" was not found."},
        {core::Command::NextDifference, std::nullopt, ""},
        {core::Command::NextDifference, std::nullopt, "Went on from the first difference."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // A marker, so that a command that leaves the note alone ("kept") is told from one that
        // clears it ("").
        fixture.view.note = "kept";
        // In this table only these two commands prompt. An answer queued for another one would be
        // left over for a later prompt.
        if (c.command == core::Command::GoToAddress || c.command == core::Command::Find) {
            fixture.platform.textAnswers.push_back(c.answer);
        }
        fixture.window->OnCommand(c.command);
        EXPECT_EQ(fixture.view.note, c.note);
    }
}

}  // namespace
}  // namespace ferlo::core_test
