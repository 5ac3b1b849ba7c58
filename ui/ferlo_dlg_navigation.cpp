// Moving through the shown result: next and previous difference, the list of differences,
// go to address and find. Each asks the result model where to go and shows that place in
// both panes.
#include <QLabel>
#include <QListView>
#include <QPushButton>

#include "ui/core/find.h"
#include "ui/core/go_to.h"
#include "ui/ferlo_dlg.h"
#include "ui/result_pane.h"

namespace ferlo {

namespace {

// Lines are int in the panes; a row beyond INT_MAX is capped, as a plain cast could turn it
// negative.
int ToLine(std::size_t row) {
    return static_cast<int>(std::min<std::size_t>(row, static_cast<std::size_t>(INT_MAX)));
}

}  // namespace

QString CFerloDlg::Note() const {
    return m_note->text();
}

// Also brings the arrows in line with the model, so it has to be called after m_model changes,
// even with an empty text, as ShowResult does.
void CFerloDlg::SetNote(const QString& text) {
    m_note->setText(text);
    const bool any = !m_model.Hunks().empty();
    m_previous->setEnabled(any);
    m_next->setEnabled(any);
}

// The side follows the focus: right only when the right pane has it, left for any other control. A
// negative caret line counts as row 0.
core::Place CFerloDlg::CurrentPlace() const {
    const bool right = focusWidget() == m_pane2;
    const ResultPane* pane = right ? m_pane2 : m_pane1;
    return {static_cast<std::size_t>(std::max(0, pane->CaretLine())),
            right ? core::Side::Right : core::Side::Left};
}

// Both panes go to the same row, and the focus moves to the place's side, so that the next
// CurrentPlace starts from there. A row outside the hunks leaves the list's selection alone.
void CFerloDlg::ShowPlace(core::Place place) {
    for (ResultPane* pane : {m_pane1, m_pane2}) pane->ShowLine(ToLine(place.row));
    (place.side == core::Side::Right ? m_pane2 : m_pane1)->setFocus();
    const std::optional<std::size_t> hunk = m_model.HunkAt(place.row);
    const std::optional<std::size_t> entry = hunk ? m_model.EntryOfHunk(*hunk) : std::nullopt;
    // Setting the current index doesn't emit clicked, so this doesn't come back through ShowEntry.
    if (entry) m_list->setCurrentIndex(m_list->model()->index(static_cast<int>(*entry), 0));
}

// The index isn't checked here, so callers must pass one taken from the current model.
void CFerloDlg::ShowHunk(std::size_t hunk) {
    ShowPlace({m_model.Hunks()[hunk].first, CurrentPlace().side});
}

// Takes a list row as it comes: -1 for no selection, a row past the end and an entry without a
// hunk all do nothing.
void CFerloDlg::ShowEntry(int entry) {
    if (entry < 0 || static_cast<std::size_t>(entry) >= m_model.Entries().size()) return;
    const std::optional<std::size_t> hunk = m_model.Entries()[static_cast<std::size_t>(entry)].hunk;
    if (hunk) ShowHunk(*hunk);
}

void CFerloDlg::OnStepDifference(core::Direction direction) {
    const std::optional<core::HunkStep> step =
        core::StepHunk(m_model, CurrentPlace().row, direction);
    if (!step) return;
    ShowHunk(step->hunk);
    // A step that didn't wrap clears the note, so an earlier message doesn't linger.
    SetNote(!step->wrapped ? QString()
            : direction == core::Direction::Forward
                ? QStringLiteral("Went on from the first difference.")
                : QStringLiteral("Went on from the last difference."));
}

void CFerloDlg::OnGoToAddress() {
    if (m_model.Empty()) return;
    const std::optional<QString> typed = m_platform.AskText(
        this, QStringLiteral("Go to address"),
        QStringLiteral("VA of File 1 or File 2, or RVA (hexadecimal):"), QString());
    if (!typed) return;
    const std::optional<std::uint64_t> address = core::ParseAddress(typed->toStdString());
    if (!address) {
        SetNote(QStringLiteral("\"%1\" is no hexadecimal address.").arg(*typed));
        return;
    }
    const std::optional<core::GoToResult> found = core::GoToAddress(m_model, *address);
    // Upper case without prefix or leading zeros: 0x0040a000 reads 40A000 in the notes.
    const QString hex = QString::number(*address, 16).toUpper();
    if (!found) {
        SetNote(QStringLiteral("No difference at or before %1 in its section.").arg(hex));
        return;
    }
    ShowPlace(found->place);
    SetNote(found->exact ? QString()
                         : QStringLiteral("No line at %1: the nearest before it.").arg(hex));
}

void CFerloDlg::OnFind() {
    if (m_model.Empty()) return;
    const std::optional<QString> text =
        m_platform.AskText(this, QStringLiteral("Find"), QStringLiteral("Find what:"), m_findText);
    // Cancelling or entering nothing keeps the earlier search text, which is offered again next
    // time.
    if (!text || text->isEmpty()) return;
    m_findText = *text;
    OnFindAgain(core::Direction::Forward);
}

void CFerloDlg::OnFindAgain(core::Direction direction) {
    if (m_model.Empty()) return;
    // OnFind calls back only with a text that isn't empty, so the two methods can't keep calling
    // each other.
    if (m_findText.isEmpty()) {
        OnFind();
        return;
    }
    // The search starts at the caret of the focused side; ShowPlace moves both to the hit, which
    // lets repeated F3 go on from there.
    const std::optional<core::FindHit> hit =
        core::FindText(m_model, m_findText.toStdString(), CurrentPlace(), direction);
    if (!hit) {
        SetNote(QStringLiteral("\"%1\" was not found.").arg(m_findText));
        return;
    }
    ShowPlace(hit->place);
    SetNote(hit->wrapped ? QStringLiteral("Searched on from the other end.") : QString());
}

}  // namespace ferlo
