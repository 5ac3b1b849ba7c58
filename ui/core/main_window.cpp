// The main window's commands: the paths (browse, drop, paste, Recent), Compare and Stop, the
// close guard, the Options and About dialogs.
#include "ui/core/main_window.h"

#include <system_error>

#include "engine/aligned/aligned_compare.h"
#include "engine/foundation/environment.h"
#include "engine/same_offset/run.h"
#include "ui/core/main_view.h"
#include "ui/core/platform.h"
#include "ui/core/section_chooser.h"
#include "ui/core/texts.h"
#include "ui/core/update_prompt.h"
#include "ui/core/utf8_path.h"

namespace ferlo::core {

namespace {

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(first, last - first + 1));
}

// The digit's value, 0 to 15, or -1, by which LocalPathOf tells that a '%' starts no escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A file:// address's local path, percent escapes decoded; a host other than localhost stays
// in front as "//host".
std::string LocalPathOf(std::string_view address) {
    std::string_view rest = address.substr(7);
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    std::string path = host.empty() || host == "localhost" ? "" : "//" + std::string(host);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A '%' that two hexadecimal digits do not follow is kept as it stands. "%41" gives 4 * 16
        // + 1 = 65, the letter 'A'.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
            HexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

// A path from the clipboard: its first line, without enclosing quotes; a file:// address
// becomes its local path.
std::string PathFromClipboard(std::string_view text) {
    // Without a line break find returns npos and substr takes the whole text. Trimming also drops
    // the '\r' of a Windows line end.
    std::string path = Trimmed(text.substr(0, text.find('\n')));
    // The size test keeps a lone quote from being taken as both the opening and the closing one.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
        path = path.substr(1, path.size() - 2);
    }
    if (path.starts_with("file://")) path = LocalPathOf(path);
    return path;
}

}  // namespace

std::string FolderOf(std::string_view path) {
    if (path.empty()) return {};
    return Utf8FromPath(PathFromUtf8(path).parent_path());
}

std::string WindowTitle(std::string_view file1, std::string_view file2) {
    std::string title(text::kWindowTitle);
    if (file1.empty() && file2.empty()) return title;
    // With just one path set, the other file's name is shown as "?".
    const auto name = [](std::string_view path) {
        return path.empty() ? std::string("?") : Utf8FromPath(PathFromUtf8(path).filename());
    };
    return text::Around(text::Around(title, text::kTitleSeparator, ""), name(file1),
                        text::Around(text::kTitleBetween, name(file2), ""));
}

std::string RecentPairText(const RecentFiles& pair) {
    return text::Around(pair.file1, text::kRecentSeparator, pair.file2);
}

MainWindow::MainWindow(Platform& platform, MainView& view, std::filesystem::path settingsFile)
    : m_platform(platform), m_view(view), m_settingsFile(std::move(settingsFile)) {}

MainWindow::~MainWindow() {
    // Destroying a std::thread that is still joinable would terminate the program. This waits
    // without asking the worker to stop.
    if (m_worker.joinable()) m_worker.join();
}

void MainWindow::OnInitDialog(const std::vector<std::string>& startPaths) {
    // The options record exists from here until OnClose drops it; Compare and the Options dialog
    // dereference it unchecked, so they need this call first.
    m_options = m_settingsFile.empty() ? std::make_unique<CompareOptions>()
                                       : std::make_unique<CompareOptions>(m_settingsFile);
    if (m_options->autoCheckUpdate != 0) {
        StartUpdateCheckThread(m_platform, m_options->updatePageUrl);
    }
    m_status.store(0, std::memory_order_relaxed);
    // The window's settings live in the same file as the options, so the options come first to
    // supply its path.
    m_windowSettings = WindowSettings::Load(m_options->iniPath);
    m_view.RestorePlace(m_windowSettings);
    m_view.ShowAddressForm(static_cast<AddressForm>(m_windowSettings.addressForm));
    ShowRecent();
    SetNote({});
    if (startPaths.empty()) return;
    m_file1 = startPaths[0];
    m_file2 = startPaths.size() >= 2 ? startPaths[1] : std::string();
    m_view.ShowPaths(m_file1, m_file2);
    // Once the window is up, so that a message box has it as its owner.
    if (startPaths.size() >= 2) m_view.Post([this] { OnBnClickedCompare(); });
}

void MainWindow::OnCommand(Command command) {
    switch (command) {
        case Command::Browse1:
            return OnBnClickedBrowse1();
        case Command::Browse2:
            return OnBnClickedBrowse2();
        case Command::Compare:
            return OnBnClickedCompare();
        case Command::Export:
            return OnBnClickedExport();
        case Command::Options:
            return OnBnClickedOptions();
        case Command::About:
            return OnBnClickedAbout();
        case Command::NextDifference:
            return OnStepDifference(Direction::Forward);
        case Command::PreviousDifference:
            return OnStepDifference(Direction::Backward);
        case Command::GoToAddress:
            return OnGoToAddress();
        case Command::Find:
            return OnFind();
        case Command::FindNext:
            return OnFindAgain(Direction::Forward);
        case Command::FindPrevious:
            return OnFindAgain(Direction::Backward);
        case Command::CompareAligned:
            return Compare(true);
        case Command::Cancel:
            // Unlike Compare, which starts a run when none is going, Cancel does nothing then.
            if (Comparing()) OnStop();
            return;
        case Command::Close:
            return OnClose();
    }
}

// `target` is m_file1 or m_file2 itself, so ShowPaths below already sees the new value. The result
// is forgotten even when the new path equals the old one.
void MainWindow::SetPath(std::string& target, std::string path) {
    target = std::move(path);
    ForgetResult();
    m_view.ShowPaths(m_file1, m_file2);
}

void MainWindow::Browse(std::string& target) {
    // The dialog opens in this path's own folder, or in the other file's while this path is empty.
    // Comparing addresses tells which of the two members `target` refers to.
    const std::string& beside =
        !target.empty() ? target : (&target == &m_file1 ? m_file2 : m_file1);
    std::optional<std::string> path =
        m_platform.OpenFileDialog({std::string(text::kBrowseExtension),
                                   {},
                                   ParseFilterText(text::kBrowseFilter),
                                   FolderOf(beside)});
    if (path) SetPath(target, std::move(*path));
}

void MainWindow::OnBnClickedBrowse1() {
    Browse(m_file1);
}

void MainWindow::OnBnClickedBrowse2() {
    Browse(m_file2);
}

void MainWindow::OnDropFiles(const std::vector<std::string>& paths) {
    if (paths.empty() || paths.front().empty()) return;
    std::error_code error;
    const std::filesystem::file_status first =
        std::filesystem::status(PathFromUtf8(paths.front()), error);
    // The error_code overload does not throw, so a path that cannot be queried counts as no drop.
    if (error || !std::filesystem::exists(first) || std::filesystem::is_directory(first)) return;
    if (paths.size() == 1) {
        SetPath(m_file1.empty() ? m_file1 : m_file2, paths.front());
        return;
    }
    // The first path is set directly; SetPath on the second then forgets the old result and shows
    // both paths in one go.
    m_file1 = paths[0];
    SetPath(m_file2, paths[1]);
    CompareNewPair();  // two files dropped at once are the pair to compare
}

void MainWindow::OnPastePath(PathField field) {
    std::string path = PathFromClipboard(m_platform.ClipboardText());
    if (!path.empty()) SetPath(field == PathField::File1 ? m_file1 : m_file2, std::move(path));
}

void MainWindow::OnRecentPair(std::size_t index) {
    // An index past the end of the list is ignored.
    if (index >= m_windowSettings.recent.size()) return;
    const RecentFiles pair = m_windowSettings.recent[index];
    m_file1 = pair.file1;
    SetPath(m_file2, pair.file2);
    CompareNewPair();
}

void MainWindow::CompareNewPair() {
    // A run of the old pair is stopping (SetPath); the new one starts at its end.
    if (Comparing()) {
        // Compare would take a call during a run as Stop, so the wish is kept in this flag
        // instead.
        m_compareWhenEnded = true;
        return;
    }
    OnBnClickedCompare();
}

void MainWindow::ShowRecent() {
    m_view.ShowRecent(m_windowSettings.recent);
}

// Empties what is shown but keeps the display lists, so that the last result can come back after a
// Stop. ForgetResult clears those lists as well.
void MainWindow::ClearPanes() {
    m_view.ShowResult(nullptr, nullptr, nullptr);
    m_summary.clear();
    m_view.ShowSummary(m_summary);
    m_model = {};
    m_resultShown = false;
    // Must follow the emptying of the model: SetNote enables the step buttons by whether the model
    // has hunks, and here it turns them off.
    SetNote({});
}

void MainWindow::ForgetResult() {
    // A run still going compared the old paths: it is stopped and its end shows nothing.
    if (Comparing()) {
        m_runForgotten = true;
        OnStop();
    }
    m_display1.Clear();
    m_display2.Clear();
    m_showsAligned = false;
    m_alignedShown = {};
    m_shownFile1.clear();
    m_shownFile2.clear();
    ClearPanes();
}

void MainWindow::OnBnClickedCompare() {
    // This choice comes from the options; the CompareAligned command passes true whatever they
    // say.
    Compare(m_options->alignedMode != 0);
}

void MainWindow::Compare(bool aligned) {
    // The job belongs to the worker while it runs; meanwhile the button stops it.
    if (Comparing()) {
        OnStop();
        return;
    }
    // The paths are compared as text, so two spellings of the same file are not caught here.
    if (m_file1.empty() || m_file2.empty() || m_file1 == m_file2) {
        m_platform.MessageBox(std::string(text::kSelectFilesFirst));
        return;
    }
    ClearPanes();
    // Assigning to a std::thread that is still joinable would terminate the program, so the last
    // worker is joined before RunWorker stores the next one.
    if (m_worker.joinable()) m_worker.join();  // already past its last act
    m_runAligned = aligned;
    m_runForgotten = false;
    // A start that fails or is given up returns before the pair enters Recent, with no timer set
    // and Comparing() still false.
    if (!(m_runAligned ? StartAligned() : StartNormalOrHard())) return;
    m_windowSettings.RememberPair(m_file1, m_file2);
    ShowRecent();
    m_comparing = true;
    // The end of a run is handled by a tick, not by the worker. The timer is therefore needed even
    // when RunWorker had to do the work on this thread and the run is already over.
    m_view.SetTimer(kTimerPeriodMs);
    SetRunning(true);
}

bool MainWindow::StartNormalOrHard() {
    // The job may be touched here because Compare has joined the previous worker.
    m_job.FreeFiles();
    m_job.Reset();
    if (m_options->singleSection != 0) {
        SectionChooser chooser;
        chooser.path1 = m_file1;
        chooser.path2 = m_file2;
        // Leaving the dialog without OK gives up the comparison, with no message.
        if (!m_view.RunSectionChooser(chooser)) return false;
        m_job.section1 = chooser.section1;
        m_job.section2 = chooser.section2;
    }
    // The job gets its own copies of these choices, so the Options dialog can change the record
    // during a run without disturbing it.
    m_job.singleSection = m_options->singleSection;
    m_job.scanMode = m_options->scanMode;
    if (!m_job.OpenFiles(PathFromUtf8(m_file1), PathFromUtf8(m_file2))) {
        m_platform.MessageBox(std::string(text::kFailedToOpen));
        return false;
    }
    m_status.store(CmpRunning, std::memory_order_relaxed);
    RunWorker([this] { CompareThreadProc(m_job, m_status); });
    return true;
}

// Aligned mode compares the whole images: the compare range does not apply.
bool MainWindow::StartAligned() {
    m_alignedFile1 = LoadFile(PathFromUtf8(m_file1));
    m_alignedFile2 = LoadFile(PathFromUtf8(m_file2));
    // A length of 0 counts as a failure to open, so an empty file is refused too.
    if (m_alignedFile1->length == 0 || m_alignedFile2->length == 0) {
        m_platform.MessageBox(std::string(text::kFailedToOpen));
        return false;
    }
    // These values are left over from earlier runs. OnStop raises the cancel flag of both methods,
    // so it may be set here even if the run stopped was not an Aligned one.
    m_alignedProgress.pos.store(0, std::memory_order_relaxed);
    m_alignedProgress.range.store(0, std::memory_order_relaxed);
    m_alignedProgress.cancel.store(false, std::memory_order_relaxed);
    // Set before the worker starts, because the worker overwrites it at its end; in the other
    // order a quick run's end could be lost.
    m_status.store(CmpRunning, std::memory_order_relaxed);
    // The PDBs are looked for beside the files, where their records say, and in the local
    // folders of _NT_SYMBOL_PATH.
    aligned::AlignedOptions options;
    for (image::SymbolSearch& search : options.symbols)
        search.ntSymbolPath = EnvironmentValue("_NT_SYMBOL_PATH");
    // `options` is captured by value since this function returns while the worker still runs. The
    // members reached through `this` last long enough because the destructor joins the worker.
    RunWorker([this, options] {
        m_alignedRun =
            aligned::CompareAligned(*m_alignedFile1, *m_alignedFile2, options, &m_alignedProgress);
        // The release store comes after m_alignedRun is filled and pairs with the acquire load in
        // Status(): a window thread that sees the end also sees the whole result.
        m_status.store(m_alignedRun.code == aligned::AlignedCode::Cancelled ? CmpCancelled : CmpOk,
                       std::memory_order_release);
    });
    return true;
}

void MainWindow::RunWorker(const std::function<void()>& procedure) {
    try {
        // If this throws, m_worker holds no thread, which is why the joins test joinable() first.
        m_worker = m_platform.StartWorker(procedure);
    } catch (const std::system_error&) {
        // No thread to be had (no memory left for its stack): the run on this one, the
        // window waiting, still ends with its result or its message.
        procedure();
    }
}

void MainWindow::OnStop() {
    // Both flags are raised, whichever method is running. This is a request and returns at once:
    // Comparing() stays true until a tick has seen the worker end. Relaxed order is enough, as the
    // flags hand over no other data.
    m_job.cancel.store(true, std::memory_order_relaxed);
    m_alignedProgress.cancel.store(true, std::memory_order_relaxed);
}

void MainWindow::SetRunning(bool running) {
    m_view.SetCompareCaption(running ? text::kStop : text::kCompare);
    m_view.ShowIdleControls(!running);
    if (running) SetNote({});
}

void MainWindow::OnClose() {
    // Tests the status word and not Comparing(), so the window can close as soon as the worker has
    // finished, even before a tick has seen it.
    if (Status() == CmpRunning) {
        m_platform.MessageBox(std::string(text::kComparing));
        return;
    }
    // KeepPlace has to fill the settings before they are saved, and the record goes last because
    // its iniPath names the file. A second call finds no record, saves nothing and just ends the
    // window.
    if (m_options) {
        m_options->Save();
        m_view.KeepPlace(m_windowSettings);
        m_windowSettings.Save(m_options->iniPath);
        m_options.reset();
    }
    m_view.EndWindow();
}

void MainWindow::OnBnClickedAbout() {
    m_view.RunAbout();
}

void MainWindow::OnBnClickedOptions() {
    m_view.RunOptions(*m_options);
}

}  // namespace ferlo::core
