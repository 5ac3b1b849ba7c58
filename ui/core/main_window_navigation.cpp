// Moving through the shown result: next and previous difference, the list of differences, the
// overview strip, go to address, find and the address column's form. Each asks the result
// model where to go and has the view show that place in both panes.

#include "engine/foundation/hex_text.h"
#include "ui/core/go_to.h"
#include "ui/core/gutter.h"
#include "ui/core/line_marker.h"
#include "ui/core/main_view.h"
#include "ui/core/main_window.h"
#include "ui/core/platform.h"
#include "ui/core/texts.h"

namespace ferlo::core {

namespace {}  // namespace

void MainWindow::SetNote(std::string text) {
    m_note = std::move(text);
    m_view.ShowNote(m_note);
    // The step buttons follow the model at each note, so a caller that changes the model must do
    // so before it sets the note.
    m_view.EnableSteps(!m_model.Hunks().empty());
}

void MainWindow::ShowPlace(Place place) {
    // Moving drops the mark of an earlier match, so OnFindAgain marks its own after this call.
    m_view.ShowMatch(std::nullopt);
    const std::optional<std::size_t> hunk = m_model.HunkAt(place.row);
    m_view.ShowPlace(place, hunk ? m_model.EntryOfHunk(*hunk) : std::nullopt);
}

// `hunk` must be a valid index into the model's hunks; it is not checked here. The place is the
// hunk's first row, in the pane that is current now.
void MainWindow::ShowHunk(std::size_t hunk) {
    ShowPlace({m_model.Hunks()[hunk].first, m_view.CurrentPlace().side});
}

void MainWindow::OnListEntry(std::size_t entry) {
    if (entry >= m_model.Entries().size()) return;
    // An entry that has no hunk leaves the panes where they are.
    if (const std::optional<std::size_t> hunk = m_model.Entries()[entry].hunk) ShowHunk(*hunk);
}

void MainWindow::OnSummaryEntry(std::size_t entry) {
    if (entry >= m_summary.size()) return;
    if (const std::optional<std::size_t> hunk = m_summary[entry].hunk) ShowHunk(*hunk);
}

void MainWindow::OnOverviewRow(std::size_t row) {
    if (row < m_model.RowCount()) ShowPlace({row, m_view.CurrentPlace().side});
}

void MainWindow::OnStepDifference(Direction direction) {
    // The step starts from the caret's row, so it follows wherever the user has moved since the
    // last one.
    const std::optional<HunkStep> step = StepHunk(m_model, m_view.CurrentPlace().row, direction);
    if (!step) return;
    ShowHunk(step->hunk);
    // A step that did not wrap clears the note left by one that did.
    SetNote(!step->wrapped                    ? std::string()
            : direction == Direction::Forward ? std::string(text::kWrappedForward)
                                              : std::string(text::kWrappedBackward));
}

void MainWindow::OnGoToAddress() {
    if (m_model.Empty()) return;
    const std::optional<std::string> typed = m_platform.AskText(
        std::string(text::kGoToTitle), std::string(text::kGoToLabel), std::string());
    if (!typed) return;
    const std::optional<std::uint64_t> address = ParseAddress(*typed);
    if (!address) {
        SetNote(text::NotAnAddress(*typed));
        return;
    }
    const std::optional<GoToResult> found = GoToAddress(m_model, *address);
    const std::string hex = Hex(*address, 1);
    // The panes stay where they are when no place is found; an inexact one is shown with a note.
    if (!found) {
        SetNote(text::NoDifferenceAtOrBefore(hex));
        return;
    }
    ShowPlace(found->place);
    SetNote(found->exact ? std::string() : text::NearestBefore(hex));
}

void MainWindow::OnFind() {
    if (m_model.Empty()) return;
    const std::optional<std::string> typed = m_platform.AskText(
        std::string(text::kFindTitle), std::string(text::kFindLabel), m_findText);
    // Cancelling and entering nothing both keep the previous search text for Find Next.
    if (!typed || typed->empty()) return;
    m_findText = *typed;
    OnFindAgain(Direction::Forward);
}

void MainWindow::OnFindAgain(Direction direction) {
    if (m_model.Empty()) return;
    // OnFind comes back here only once it has stored a text that is not empty, so the two calls do
    // not go round in a circle.
    if (m_findText.empty()) {
        OnFind();
        return;
    }
    const std::optional<FindHit> hit =
        FindText(m_model, m_findText, m_view.CurrentPlace(), direction);
    if (!hit) {
        SetNote(text::NotFound(m_findText));
        return;
    }
    ShowPlace(hit->place);
    // The match itself, where it lies in the text after the gutter's address.
    const std::size_t start = TextStart(m_model.Text(hit->place.row, hit->place.side));
    // The span counts from the end of the gutter: a hit at column 12 in a line whose text starts
    // at 9 is marked from 3. A hit that begins inside the gutter gets no mark, since the unsigned
    // difference would wrap.
    if (hit->column >= start) {
        m_view.ShowMatch(MainView::FoundText{
            hit->place.row, hit->place.side, {hit->column - start, m_findText.size()}});
    }
    SetNote(hit->wrapped ? std::string(text::kFindWrapped) : std::string());
}

void MainWindow::OnCycleAddressForm() {
    const AddressForm next =
        NextAddressForm(static_cast<AddressForm>(m_windowSettings.addressForm));
    // Kept in the window's settings, which OnClose saves, so the next start shows the same form.
    m_windowSettings.addressForm = static_cast<int>(next);
    m_view.ShowAddressForm(next);
}

}  // namespace ferlo::core
