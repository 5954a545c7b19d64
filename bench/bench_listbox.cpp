// The record list at 100,000 rows: a refill as the main window does it (all rows, then
// the settle step), a repaint of the visible rows, and wheel steps with their repaint.
// The list control is measured against Qt's own list widget filled with the same texts.

#include "controls/QVListBox.h"

#include <benchmark/benchmark.h>

#include "BenchCsv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QStringList>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kRows = 100000;

// Two cells per row, as a designation and a user name would fill them.
const std::vector<QStringList>& rowTexts() {
    static const std::vector<QStringList> texts = [] {
        std::vector<QStringList> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            out.push_back({QStringLiteral("Account %1 at some web shop").arg((i * 7919) % 100003),
                           QStringLiteral("user.name%1@example.com").arg(i)});
        return out;
    }();
    return texts;
}

// A shown list the size of the main window's, two columns, filled and settled.
std::unique_ptr<QVListBox> makeList(int rows) {
    auto list = std::make_unique<QVListBox>();
    list->resize(640, 480);
    list->SetColumnCount(2);
    list->SetColumnWidths(QStringLiteral("*,220"));
    list->SetHasHeading(true);
    list->SetHeading(0, QStringLiteral("Designation"));
    list->SetHeading(1, QStringLiteral("Login"));
    list->show();
    QApplication::processEvents();
    const auto& texts = rowTexts();
    for (int i = 0; i < rows; ++i)
        list->AddRow(texts[size_t(i)]);
    list->TimerEndAddRow_Action();
    list->SetListIndex(rows / 2);
    list->ScrollTo();
    QApplication::processEvents();
    return list;
}

void setPeakMemory(benchmark::State& state) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
}

// DeleteAllRows, one AddRow per row, then the settle step that the timer runs 20 ms later.
void BM_ListRefill(benchmark::State& state) {
    const int rows = int(state.range(0));
    auto list = makeList(0);
    const auto& texts = rowTexts();
    for (auto _ : state) {
        list->DeleteAllRows();
        for (int i = 0; i < rows; ++i)
            list->AddRow(texts[size_t(i)]);
        list->TimerEndAddRow_Action();
    }
    state.counters["rows"] = rows;
    setPeakMemory(state);
}
BENCHMARK(BM_ListRefill)->Arg(1000)->Arg(10000)->Arg(kRows)->Unit(benchmark::kMillisecond);

// The same texts into Qt's own list widget, for scale.
void BM_ListRefillQListWidget(benchmark::State& state) {
    const int rows = int(state.range(0));
    QListWidget widget;
    widget.resize(640, 480);
    widget.show();
    QApplication::processEvents();
    const auto& texts = rowTexts();
    for (auto _ : state) {
        widget.clear();
        for (int i = 0; i < rows; ++i)
            widget.addItem(texts[size_t(i)].first());
    }
}
BENCHMARK(BM_ListRefillQListWidget)->Arg(kRows)->Unit(benchmark::kMillisecond);

// One synchronous repaint of the list canvas: the visible rows only, whatever the count.
void BM_ListRepaint(benchmark::State& state) {
    auto list = makeList(int(state.range(0)));
    QWidget* canvas = list->CanvasList();
    for (auto _ : state)
        canvas->repaint();
}
BENCHMARK(BM_ListRepaint)->Arg(200)->Arg(kRows)->Unit(benchmark::kMicrosecond);

// The same paint into a picture of twice the pixels, as on a high-density screen.
void BM_ListRenderScale2(benchmark::State& state) {
    auto list = makeList(int(state.range(0)));
    QWidget* canvas = list->CanvasList();
    QImage image(canvas->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state)
        canvas->render(&image);
}
BENCHMARK(BM_ListRenderScale2)->Arg(kRows)->Unit(benchmark::kMicrosecond);

// One wheel step and the repaint it asks for. Mouse wheels send whole notches (120),
// trackpads send points; the list turns around at either end.
void wheelSteps(benchmark::State& state, QPoint angle, QPoint pixels) {
    auto list = makeList(kRows);
    QWidget* canvas = list->CanvasList();
    const QPointF pos(100, 100);
    int direction = -1; // Qt's negative angle scrolls toward later rows
    for (auto _ : state) {
        const int before = list->ScrollValue();
        QWheelEvent e(pos, canvas->mapToGlobal(pos), pixels * direction, angle * direction, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &e);
        canvas->repaint();
        if (list->ScrollValue() == before)
            direction = -direction;
    }
    setPeakMemory(state);
}

void BM_ListWheelNotch(benchmark::State& state) {
    wheelSteps(state, QPoint(0, 120), QPoint());
}
BENCHMARK(BM_ListWheelNotch)->Unit(benchmark::kMicrosecond);

void BM_ListWheelTrackpad(benchmark::State& state) {
    wheelSteps(state, QPoint(0, 24), QPoint(0, 8));
}
BENCHMARK(BM_ListWheelTrackpad)->Unit(benchmark::kMicrosecond);

// A fling of 2,000 notches from the top, each with its repaint; the slowest step is
// what the eye would see as a stutter.
void BM_ListWheelFling(benchmark::State& state) {
    auto list = makeList(kRows);
    QWidget* canvas = list->CanvasList();
    const QPointF pos(100, 100);
    qint64 slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list->SetScrollValue(0);
        state.ResumeTiming();
        for (int i = 0; i < 2000; ++i) {
            QElapsedTimer step;
            step.start();
            QWheelEvent e(pos, canvas->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas, &e);
            canvas->repaint();
            slowest = std::max(slowest, step.nsecsElapsed());
        }
    }
    state.counters["steps"] = 2000;
    state.counters["slowest_step_us"] = double(slowest) / 1000.0;
}
BENCHMARK(BM_ListWheelFling)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchCsv::RunSpecifiedBenchmarks(&argc, argv);
    benchmark::Shutdown();
    return 0;
}
