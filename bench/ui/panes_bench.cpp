// Showing and scrolling a large result in the two panes, as the window does at the end of a
// comparison: copy the job's lists into the display lists, show them, paint both panes once;
// then page down through them, painting each step. The same with two QPlainTextEdits holding
// the panes' text, which is what a plain edit control would need.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <cstdio>
#include <string>

#include "ui/core/navigation.h"
#include "ui/core/overview.h"
#include "ui/qt/difference_list.h"
#include "ui/qt/overview_strip.h"
#include "ui/qt/pane_link.h"
#include "ui/qt/result_pane.h"

namespace {

using ferlo::PaneLink;
using ferlo::ResultPane;

// Listing-like lines: "%08X " and an instruction text, arrow lines closing every region.
ferlo::LineStore ResultLines(std::size_t count, bool left) {
    ferlo::LineStore lines;
    lines.reserve(count);
    char text[96];
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 8 == 7) {
            lines.Append(left ? std::string(52, '-') + ">" : "<" + std::string(52, '-'));
            continue;
        }
        std::snprintf(text, sizeof text, "%08X mov dword ptr [esp+%02Xh], %08Xh",
                      static_cast<unsigned>(0x401000 + i * 4), static_cast<unsigned>(i % 256),
                      static_cast<unsigned>(left ? i : i * 3));
        lines.Append(text);
    }
    return lines;
}

struct Job {
    explicit Job(std::size_t count)
        : lines1(ResultLines(count, true)), lines2(ResultLines(count, false)) {}
    ferlo::LineStore lines1;
    ferlo::LineStore lines2;
};

// What FillPanes hands a plain edit control: every line with "\r\n".
QString PaneText(const ferlo::LineStore& lines) {
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void PressPageDown(QWidget& target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
}

constexpr QSize kPaneSize(272, 290);  // the panes' size in the window at the default font

void BM_ShowResult_ResultPane(benchmark::State& state) {
    const Job job(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        QWidget window;
        ResultPane left(&window);
        ResultPane right(&window);
        PaneLink link(left, right);
        left.resize(kPaneSize);
        right.resize(kPaneSize);
        ferlo::LineStore display1 = job.lines1;
        ferlo::LineStore display2 = job.lines2;
        link.Show(&display1, &display2);
        benchmark::DoNotOptimize(left.grab());
        benchmark::DoNotOptimize(right.grab());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What the window does at the end of a comparison: the copy into the display lists, the
// result model over them, the list of differences (one entry per region), both panes with
// their tints, gutters and differing operands, and the overview strip, painted once.
void BM_ShowResult_Window(benchmark::State& state) {
    const Job job(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        QWidget window;
        ResultPane left(&window);
        ResultPane right(&window);
        PaneLink link(left, right);
        QListView list(&window);
        list.setUniformItemSizes(true);
        ferlo::DifferenceList entries;
        list.setModel(&entries);
        auto* strip = new ferlo::OverviewStrip(*right.verticalScrollBar());
        right.AttachStrip(strip, 6);
        left.resize(kPaneSize);
        right.resize(kPaneSize);
        ferlo::LineStore display1 = job.lines1;
        ferlo::LineStore display2 = job.lines2;
        link.Show(&display1, &display2);
        const ferlo::core::ResultModel model = ferlo::core::RegionModel(
            ferlo::core::LineView::Of(display1), ferlo::core::LineView::Of(display2), {}, {});
        entries.SetModel(&model);
        left.SetModel(&model, ferlo::core::Side::Left);
        right.SetModel(&model, ferlo::core::Side::Right);
        strip->SetModel(&model);
        benchmark::DoNotOptimize(left.grab());
        benchmark::DoNotOptimize(right.grab());
        benchmark::DoNotOptimize(list.grab());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// F8 from every place in turn: the step itself, without the panes.
void BM_StepHunk(benchmark::State& state) {
    const Job job(static_cast<std::size_t>(state.range(0)));
    const ferlo::core::ResultModel model = ferlo::core::RegionModel(
        ferlo::core::LineView::Of(job.lines1), ferlo::core::LineView::Of(job.lines2), {}, {});
    std::size_t row = 0;
    for (auto _ : state) {
        const auto step = ferlo::core::StepHunk(model, row, ferlo::core::Direction::Forward);
        row = model.Hunks()[step->hunk].first + 3;
        benchmark::DoNotOptimize(row);
    }
}

// F8 as the window does it: the step, both panes moved there and painted.
void BM_StepHunk_Panes(benchmark::State& state) {
    Job job(static_cast<std::size_t>(state.range(0)));
    QWidget window;
    ResultPane left(&window);
    ResultPane right(&window);
    PaneLink link(left, right);
    left.resize(kPaneSize);
    right.resize(kPaneSize);
    link.Show(&job.lines1, &job.lines2);
    const ferlo::core::ResultModel model = ferlo::core::RegionModel(
        ferlo::core::LineView::Of(job.lines1), ferlo::core::LineView::Of(job.lines2), {}, {});
    left.SetModel(&model, ferlo::core::Side::Left);
    right.SetModel(&model, ferlo::core::Side::Right);
    for (auto _ : state) {
        const auto step = ferlo::core::StepHunk(model, static_cast<std::size_t>(left.CaretLine()),
                                                ferlo::core::Direction::Forward);
        const int line = static_cast<int>(model.Hunks()[step->hunk].first);
        left.ShowLine(line);
        right.ShowLine(line);
        benchmark::DoNotOptimize(left.grab());
        benchmark::DoNotOptimize(right.grab());
    }
}

// The overview strip of a window at 1600 x 1000: the marks worked out for its height (once
// per result or resize) and one paint.
void BM_OverviewMarks(benchmark::State& state) {
    const Job job(static_cast<std::size_t>(state.range(0)));
    const ferlo::core::ResultModel model = ferlo::core::RegionModel(
        ferlo::core::LineView::Of(job.lines1), ferlo::core::LineView::Of(job.lines2), {}, {});
    for (auto _ : state) benchmark::DoNotOptimize(ferlo::core::OverviewMarks(model, 850));
}

void BM_OverviewPaint(benchmark::State& state) {
    const Job job(static_cast<std::size_t>(state.range(0)));
    const ferlo::core::ResultModel model = ferlo::core::RegionModel(
        ferlo::core::LineView::Of(job.lines1), ferlo::core::LineView::Of(job.lines2), {}, {});
    ResultPane pane;
    ferlo::OverviewStrip strip(*pane.verticalScrollBar());
    strip.resize(8, 850);
    strip.SetModel(&model);
    for (auto _ : state) benchmark::DoNotOptimize(strip.grab());
}

// The plain-widget alternative: two read-only, unwrapped text edits holding the whole text.
void ShowInPlainPanes(const Job& job, QPlainTextEdit& left, QPlainTextEdit& right) {
    for (QPlainTextEdit* pane : {&left, &right}) {
        pane->setReadOnly(true);
        pane->setLineWrapMode(QPlainTextEdit::NoWrap);
        pane->resize(kPaneSize);
    }
    left.setPlainText(PaneText(job.lines1));
    right.setPlainText(PaneText(job.lines2));
}

void BM_ShowResult_PlainTextEdit(benchmark::State& state) {
    const Job job(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        QPlainTextEdit left;
        QPlainTextEdit right;
        ShowInPlainPanes(job, left, right);
        benchmark::DoNotOptimize(left.grab());
        benchmark::DoNotOptimize(right.grab());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One page-down in the left pane (the right one follows) and the repaint of both.
void BM_PageDown_ResultPane(benchmark::State& state) {
    Job job(static_cast<std::size_t>(state.range(0)));
    QWidget window;
    ResultPane left(&window);
    ResultPane right(&window);
    PaneLink link(left, right);
    left.resize(kPaneSize);
    right.resize(kPaneSize);
    link.Show(&job.lines1, &job.lines2);
    for (auto _ : state) {
        if (left.verticalScrollBar()->value() == left.verticalScrollBar()->maximum()) {
            left.verticalScrollBar()->setValue(0);
        }
        PressPageDown(left);
        benchmark::DoNotOptimize(left.grab());
        benchmark::DoNotOptimize(right.grab());
    }
}

void BM_PageDown_PlainTextEdit(benchmark::State& state) {
    const Job job(static_cast<std::size_t>(state.range(0)));
    QPlainTextEdit left;
    QPlainTextEdit right;
    ShowInPlainPanes(job, left, right);
    QObject::connect(left.verticalScrollBar(), &QScrollBar::valueChanged, right.verticalScrollBar(),
                     &QScrollBar::setValue);
    for (auto _ : state) {
        if (left.verticalScrollBar()->value() == left.verticalScrollBar()->maximum()) {
            left.moveCursor(QTextCursor::Start);
        }
        PressPageDown(left);
        benchmark::DoNotOptimize(left.grab());
        benchmark::DoNotOptimize(right.grab());
    }
}

BENCHMARK(BM_ShowResult_ResultPane)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowResult_Window)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepHunk)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepHunk_Panes)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverviewMarks)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewPaint)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowResult_PlainTextEdit)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_PageDown_ResultPane)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown_PlainTextEdit)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
