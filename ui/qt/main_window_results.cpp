// The result side of the main window: the progress bar while a comparison runs, the two panes,
// the overview strip and the list of differences over the shown result.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ui/qt/difference_list.h"
#include "ui/qt/main_window.h"
#include "ui/qt/overview_strip.h"
#include "ui/qt/pane_link.h"
#include "ui/qt/result_pane.h"

namespace ferlo {

void CFerloDlg::ShowProgress(bool shown) {
    m_progress->setVisible(shown);
}

void CFerloDlg::SetProgress(int maximum, int value) {
    m_progress->setRange(0, maximum);
    m_progress->setValue(value);
}

void CFerloDlg::ShowSummary(const std::vector<core::SummaryEntry>& entries) {
    QString text;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const QString words = ToQString(entries[k].text).toHtmlEscaped();
        if (!text.isEmpty()) text += QStringLiteral(" &nbsp;&middot;&nbsp; ");
        text += entries[k].hunk ? QStringLiteral("<a href=\"%1\">%2</a>").arg(k).arg(words) : words;
    }
    m_summary->setText(text);
}

void CFerloDlg::ShowMatch(const std::optional<FoundText>& found) {
    for (ResultPane* pane : {m_pane1, m_pane2}) {
        const bool here = found && (found->side == core::Side::Left) == (pane == m_pane1);
        pane->SetMatch(here ? std::optional(std::pair{static_cast<int>(found->row), found->span})
                            : std::nullopt);
    }
}

void CFerloDlg::ShowIdleControls(bool shown) {
    for (QWidget* idle : {static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_next),
                          static_cast<QWidget*>(m_note)}) {
        idle->setVisible(shown);
    }
}

void CFerloDlg::ShowResult(const LineStore* lines1, const LineStore* lines2,
                           const core::ResultModel* model) {
    m_paneLink->Show(lines1, lines2);
    m_pane1->SetModel(model, core::Side::Left);
    m_pane2->SetModel(model, core::Side::Right);
    ShowAddressForm(m_addressForm);
    m_strip->SetModel(model);
    m_entries->SetModel(model);
}

void CFerloDlg::ShowAddressForm(core::AddressForm form) {
    m_addressForm = form;
    m_pane1->SetAddressForm(form);
    m_pane2->SetAddressForm(form);
}

}  // namespace ferlo
