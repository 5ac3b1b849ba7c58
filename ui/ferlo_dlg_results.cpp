// The result side of the main window: the timer tick that ends a comparison (Normal, Hard or
// Aligned mode), the two panes and the export.
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <fstream>

#include "engine/aligned/aligned_text.h"
#include "engine/html/report_files.h"
#include "engine/pe_image.h"
#include "engine/report.h"
#include "ui/core/aligned_model.h"
#include "ui/core/image_layout.h"
#include "ui/ferlo_dlg.h"
#include "ui/pane_link.h"
#include "ui/core/progress_scale.h"

namespace ferlo {

namespace {

constexpr const char* kExportFilter = "文本文件|*.txt||";
constexpr const char* kHtmlExportFilter = "HTML|*.html;*.htm||";

// The name's last suffix decides the format, not the filter picked in the dialog: out.HTM is
// written as HTML, out.html.txt as text.
bool NamesHtmlFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0;
}

// The text `ferlo-cli compare --aligned -o` writes, with its CRLF line ends.
bool WriteAlignedExport(const std::filesystem::path& path, std::string_view path1,
                        std::string_view path2, const aligned::AlignedResult& result) {
    // Binary mode keeps the CRLF ends as given; text mode on Windows would turn each into CR CR
    // LF.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << aligned::AlignedText(path1, path2, result, "\r\n");
    // Flushing first brings out errors in the last buffered bytes. A file that failed to open
    // gives false here too, as the stream stays in its failed state.
    return static_cast<bool>(out.flush());
}

}  // namespace

void CFerloDlg::OnTimer() {
    m_progress->show();
    const core::ProgressSteps steps =
        m_runAligned ? core::ScaleProgress(m_alignedProgress.range.load(std::memory_order_relaxed),
                                     m_alignedProgress.pos.load(std::memory_order_relaxed))
                     : core::ScaleProgress(m_job.progressRange.load(std::memory_order_relaxed),
                                     m_job.progressPos.load(std::memory_order_relaxed));
    m_progress->setRange(0, steps.maximum);
    m_progress->setValue(steps.value);
    const std::int32_t status = Status();
    if (status == CmpRunning) return;

    m_timer.Kill();
    m_progress->hide();
    ShowRunning(false);
    if (status == CmpCancelled) {
        // The panes show again what they showed before Compare emptied them.
        if (!m_display1.empty() && !m_display2.empty()) ShowResult();
        SetNote(QStringLiteral("Comparison stopped."));
    } else if (m_runAligned) {
        TakeAligned();
    } else {
        TakeRegions(status);
    }
}

// Only CmpOk replaces the kept lines and layouts; another status leaves them as they are and shows
// its message, if it has one.
void CFerloDlg::TakeRegions(std::int32_t status) {
    if (status == CmpOk) {
        m_showsAligned = false;
        // Kept with the result because WriteShownResult passes it to the HTML listing report.
        m_displayHard = m_job.scanMode == 0;
        m_display1 = m_job.lines1;
        m_display2 = m_job.lines2;
        // Both layouts are built on the listing base of file 1, unlike in TakeAligned, where the
        // files have their own layouts.
        const std::uint64_t listingBase = ImageBaseForListing(*m_job.file1);
        m_displayLayout1 = core::LayoutOf(*m_job.file1, listingBase);
        m_displayLayout2 = core::LayoutOf(*m_job.file2, listingBase);
        FillPanes();
    } else if (const char* message = ResultMessage(status)) {
        m_platform.MessageBox(this, QString::fromLatin1(message));
    }
}

void CFerloDlg::TakeAligned() {
    // A failed run returns before any of the shown state is changed.
    if (m_alignedRun.code != aligned::AlignedCode::Ok) {
        m_platform.MessageBox(this,
                              QString::fromLatin1(aligned::AlignedMessage(m_alignedRun.code)));
        return;
    }
    m_showsAligned = true;
    m_alignedShown = std::move(m_alignedRun);
    // A moved-from result is valid but its contents are unspecified, so it is reset to a fresh
    // one.
    m_alignedRun = {};
    m_displayLayout1 = core::OwnLayoutOf(*m_alignedFile1);
    m_displayLayout2 = core::OwnLayoutOf(*m_alignedFile2);
    if (m_alignedShown.Same()) {
        // Emptied lines mark that there is nothing to show: the export then does nothing, and a
        // comparison stopped later doesn't bring back an older result.
        m_display1.Clear();
        m_display2.Clear();
        m_platform.MessageBox(this, QStringLiteral("No difference found."));
        return;
    }
    ShowResult();
}

// One empty side is enough to count as no difference; the model is then not rebuilt.
void CFerloDlg::FillPanes() {
    if (m_display1.empty() || m_display2.empty()) {
        m_platform.MessageBox(this, QStringLiteral("No difference found."));
        return;
    }
    ShowResult();
}

// Builds the model anew from the kept result, which is why a stopped comparison can bring back the
// earlier view without another run. m_model is assigned before ShowModel hands out its address,
// and SetNote comes last to set the arrows by the new hunks.
void CFerloDlg::ShowResult() {
    if (m_showsAligned) {
        m_model = core::AlignedModel(m_alignedShown, m_display1, m_display2, m_displayLayout1,
                                     m_displayLayout2);
    } else {
        m_model = core::RegionModel(core::LineView::Of(m_display1), core::LineView::Of(m_display2),
                                    m_displayLayout1, m_displayLayout2);
    }
    m_paneLink->Show(&m_display1, &m_display2);
    ShowModel(&m_model);
    SetNote({});
}

bool CFerloDlg::WriteShownResult(const QString& path) const {
    // The two byte arrays need names of their own: the string views below point into them until
    // the writers return.
    const QByteArray path1 = m_strFile1.toUtf8();
    const QByteArray path2 = m_strFile2.toUtf8();
    const std::string_view text1(path1.constData(), static_cast<std::size_t>(path1.size()));
    const std::string_view text2(path2.constData(), static_cast<std::size_t>(path2.size()));
    const std::filesystem::path out = ToPath(path);
    if (NamesHtmlFile(path)) {
        return m_showsAligned ? html::WriteAlignedReport(out, text1, text2, m_alignedShown)
                              : html::WriteListingReport(out, text1, text2, m_displayHard,
                                                         m_display1, m_display2);
    }
    return m_showsAligned ? WriteAlignedExport(out, text1, text2, m_alignedShown)
                          : WriteExportFile(out, text1, text2, m_display1, m_display2);
}

void CFerloDlg::OnBnClickedExport() {
    // Without lines on both sides there is nothing to export, and the dialog doesn't open.
    if (m_display1.empty() || m_display2.empty()) return;
    std::vector<FileFilter> filters = ParseFilterText(QString::fromUtf8(kExportFilter));
    for (FileFilter& filter : ParseFilterText(QString::fromUtf8(kHtmlExportFilter)))
        filters.push_back(std::move(filter));
    const std::optional<QString> path = m_platform.SaveFileDialog(
        this, {QStringLiteral("txt"), QStringLiteral("Compare_result.txt"), std::move(filters)});
    if (!path) return;
    // The file is opened for the user only after the writer has reported success.
    if (!WriteShownResult(*path)) {
        m_platform.MessageBox(this, QStringLiteral("Failed to create file."));
        return;
    }
    m_platform.ShellOpen(*path);
}

}  // namespace ferlo
