// The result side of the main window: the timer tick that ends a comparison (Normal, Hard or
// Aligned mode), the result taken into the display lists and the model, and the export.
#include <algorithm>
#include <array>
#include <fstream>
#include <new>
#include <utility>

#include "engine/foundation/out_of_memory.h"
#include "engine/foundation/pe_image.h"
#include "engine/report/aligned_text.h"
#include "engine/report/html/report_files.h"
#include "engine/report/report.h"
#include "ui/core/aligned_model.h"
#include "ui/core/main_view.h"
#include "ui/core/main_window.h"
#include "ui/core/platform.h"
#include "ui/core/progress_scale.h"
#include "ui/core/texts.h"
#include "ui/core/utf8_path.h"

namespace ferlo::core {

namespace {

bool NamesHtmlFile(const std::filesystem::path& path) {
    std::string suffix = Utf8FromPath(path.extension());
    for (char& c : suffix) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return suffix == ".html" || suffix == ".htm";
}

// The text `ferlo-cli compare --aligned -o` writes, with its CRLF line ends.
bool WriteAlignedExport(const std::filesystem::path& path, std::string_view path1,
                        std::string_view path2, const aligned::AlignedResult& result) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << aligned::AlignedText(path1, path2, result, "\r\n");
    return static_cast<bool>(out.flush());
}

// The refusals of Normal and Hard mode that come from a layout that moved: Aligned mode
// compares such builds.
constexpr std::array kAlignedAnswers{CmpDifferentVA, CmpEmptyFile, CmpDifferentSectionSize,
                                     CmpBadSectionIndex, CmpTooManyDifferences};

bool AlignedModeAnswers(std::int32_t status) {
    return std::find(kAlignedAnswers.begin(), kAlignedAnswers.end(), status) !=
           kAlignedAnswers.end();
}

}  // namespace

void MainWindow::OnTimer() {
    m_view.ShowProgress(true);
    const ProgressSteps steps =
        m_runAligned ? ScaleProgress(m_alignedProgress.range.load(std::memory_order_relaxed),
                                     m_alignedProgress.pos.load(std::memory_order_relaxed))
                     : ScaleProgress(m_job.progressRange.load(std::memory_order_relaxed),
                                     m_job.progressPos.load(std::memory_order_relaxed));
    m_view.SetProgress(steps.maximum, steps.value);
    const std::int32_t status = Status();
    if (status == CmpRunning) return;

    // Before any message box opens, so that no tick comes while it is open.
    m_view.KillTimer();
    m_comparing = false;
    m_view.ShowProgress(false);
    SetRunning(false);
    if (m_runForgotten) {
        // The paths changed while it ran: whatever it found is no result of theirs.
        m_runForgotten = false;
        m_alignedRun = {};
        if (std::exchange(m_compareWhenEnded, false)) OnBnClickedCompare();
        return;
    }
    if (status == CmpCancelled) {
        // The panes show again what they showed before Compare emptied them.
        if (!m_display1.empty() && !m_display2.empty()) ShowResult();
        SetNote(std::string(text::kStopped));
    } else {
        TakeResult(status);
    }
}

void MainWindow::TakeResult(std::int32_t status) {
    try {
        if (m_runAligned) {
            TakeAligned();
        } else {
            TakeRegions(status);
        }
    } catch (const std::bad_alloc&) {
        // The panes' lines did not fit beside the result: neither is kept, as for a result
        // larger than the memory.
        ClearPanes();
        m_display1.Clear();
        m_display2.Clear();
        m_alignedShown = {};
        m_job.lines1.Clear();
        m_job.lines2.Clear();
        m_platform.MessageBox(kOutOfMemoryMessage);
    }
}

void MainWindow::TakeRegions(std::int32_t status) {
    if (status == CmpOk) {
        m_showsAligned = false;
        m_displayHard = m_job.scanMode == 0;
        m_display1 = m_job.lines1.Text();
        m_display2 = m_job.lines2.Text();
        const std::uint64_t listingBase = ImageBaseForListing(*m_job.file1);
        m_displayLayout1 = LayoutOf(*m_job.file1, listingBase);
        m_displayLayout2 = LayoutOf(*m_job.file2, listingBase);
        m_shownFile1 = m_file1;
        m_shownFile2 = m_file2;
        FillPanes();
    } else if (const char* message = ResultMessage(m_job, status)) {
        m_platform.MessageBox(message);
        if (AlignedModeAnswers(status)) SetNote(std::string(text::kTryAligned));
    }
}

void MainWindow::TakeAligned() {
    if (m_alignedRun.code != aligned::AlignedCode::Ok) {
        m_platform.MessageBox(aligned::AlignedMessage(m_alignedRun));
        return;
    }
    m_showsAligned = true;
    m_shownFile1 = m_file1;
    m_shownFile2 = m_file2;
    m_alignedShown = std::move(m_alignedRun);
    m_alignedRun = {};
    m_displayLayout1 = OwnLayoutOf(*m_alignedFile1);
    m_displayLayout2 = OwnLayoutOf(*m_alignedFile2);
    if (m_alignedShown.Same()) {
        m_display1.Clear();
        m_display2.Clear();
        m_platform.MessageBox(std::string(text::kNoDifference));
        return;
    }
    ShowResult();
    // A PDB refused or unreadable: the names are the files' own, and the note says why.
    std::string warnings;
    for (const std::string& w : m_alignedShown.warnings)
        warnings += (warnings.empty() ? "" : "; ") + w;
    if (!warnings.empty()) SetNote(std::move(warnings));
}

void MainWindow::FillPanes() {
    if (m_display1.empty() || m_display2.empty()) {
        m_platform.MessageBox(std::string(text::kNoDifference));
        return;
    }
    ShowResult();
}

void MainWindow::ShowResult() {
    if (m_showsAligned) {
        m_model = AlignedModel(m_alignedShown, m_display1, m_display2, m_displayLayout1,
                               m_displayLayout2);
    } else {
        m_model = RegionModel(LineView::Of(m_display1), LineView::Of(m_display2), m_displayLayout1,
                              m_displayLayout2);
    }
    m_view.ShowResult(&m_display1, &m_display2, &m_model);
    m_summary = m_showsAligned ? AlignedSummary(m_alignedShown, m_model) : RegionSummary(m_model);
    m_view.ShowSummary(m_summary);
    m_resultShown = true;
    SetNote({});
}

bool MainWindow::WriteShownResult(const std::string& path) const {
    const std::filesystem::path out = PathFromUtf8(path);
    if (NamesHtmlFile(out)) {
        return m_showsAligned
                   ? html::WriteAlignedReport(out, m_shownFile1, m_shownFile2, m_alignedShown)
                   : html::WriteListingReport(out, m_shownFile1, m_shownFile2, m_displayHard,
                                              m_display1, m_display2);
    }
    return m_showsAligned
               ? WriteAlignedExport(out, m_shownFile1, m_shownFile2, m_alignedShown)
               : WriteExportFile(out, m_shownFile1, m_shownFile2, m_display1, m_display2);
}

void MainWindow::OnBnClickedExport() {
    // Only what the panes show, under the names of the files it compared.
    if (!m_resultShown || m_display1.empty() || m_display2.empty()) return;
    std::vector<FileFilter> filters = ParseFilterText(text::kExportFilter);
    for (FileFilter& filter : ParseFilterText(text::kHtmlExportFilter)) {
        filters.push_back(std::move(filter));
    }
    const std::optional<std::string> path = m_platform.SaveFileDialog(
        {std::string(text::kExportExtension), std::string(text::kExportName), std::move(filters),
         FolderOf(m_shownFile1)});
    if (!path) return;
    bool written = false;
    try {
        written = WriteShownResult(*path);
    } catch (const std::bad_alloc&) {
        m_platform.MessageBox(kOutOfMemoryMessage);
        return;
    }
    if (!written) {
        m_platform.MessageBox(std::string(text::kFailedToCreate));
        return;
    }
    m_platform.ShellOpen(*path);
}

}  // namespace ferlo::core
