// One periodic refresh of a sheet of 200 LEDs and 50 bar graphs whose every
// value changed since the last one (input at full rate: every LED changes
// its colour, every bar its lit steps), up to the painted screen, beside a
// baseline in the same run: the same number of bare widgets of the same
// sizes that fill themselves with a colour that changes each refresh.
//
// The refresh comes every 400 ms, so the counter "ui_percent" is the share
// of one core the user-interface thread spends on it.

#include "instruments/uPXBargraph.h"
#include "instruments/uPXled.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

constexpr int LedCount = 200;
constexpr int BarCount = 50;
constexpr int LedSize = 40;
constexpr int BarWidth = 40;
constexpr int BarHeight = 200;
constexpr int Columns = 25;

// The share of a 400 ms period, in percent, as a counter of the run's time.
benchmark::Counter UiPercent()
{
    return benchmark::Counter(0.004, benchmark::Counter::kIsIterationInvariantRate |
                                         benchmark::Counter::kInvert);
}

QPoint LedPlace(int i)
{
    return {4 + (i % Columns) * (LedSize + 4), 4 + (i / Columns) * (LedSize + 4)};
}

QPoint BarPlace(int i)
{
    return {4 + (i % Columns) * (BarWidth + 4),
            4 + (LedCount / Columns) * (LedSize + 4) + (i / Columns) * (BarHeight + 4)};
}

std::unique_ptr<QWidget> Sheet()
{
    auto sheet = std::make_unique<QWidget>();
    sheet->resize(4 + Columns * (LedSize + 4), BarPlace(BarCount).y() + BarHeight + 4);
    return sheet;
}

class TFill : public QWidget
{
public:
    using QWidget::QWidget;
    QColor Color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Color);
    }
};

void BM_BareWidgets(benchmark::State& state)
{
    const std::unique_ptr<QWidget> sheet = Sheet();
    std::vector<TFill*> fills;
    for (int i = 0; i < LedCount; ++i) {
        fills.push_back(new TFill(sheet.get()));
        fills.back()->setGeometry(QRect(LedPlace(i), QSize(LedSize, LedSize)));
    }
    for (int i = 0; i < BarCount; ++i) {
        fills.push_back(new TFill(sheet.get()));
        fills.back()->setGeometry(QRect(BarPlace(i), QSize(BarWidth, BarHeight)));
    }
    sheet->show();
    QApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (TFill* f : fills) {
            f->Color = (round % 2) ? Qt::green : Qt::darkRed;
            f->update();
        }
        QApplication::processEvents();
    }
    state.counters["ui_percent"] = UiPercent();
}

void BM_LedsAndBarGraphs(benchmark::State& state)
{
    const std::unique_ptr<QWidget> sheet = Sheet();
    std::vector<TPXModel*> models;
    for (int i = 0; i < LedCount; ++i) {
        auto* led = new TPXled(sheet.get());
        led->Model().SetColorQty(3);
        led->Model().SetLeft(LedPlace(i).x());
        led->Model().SetTop(LedPlace(i).y());
        led->Model().SetWidth(LedSize);
        led->Model().SetHeight(LedSize);
        models.push_back(&led->Model());
    }
    for (int i = 0; i < BarCount; ++i) {
        auto* bar = new TPXBargraph(sheet.get());
        bar->Model().SetLeft(BarPlace(i).x());
        bar->Model().SetTop(BarPlace(i).y());
        bar->Model().SetWidth(BarWidth);
        bar->Model().SetHeight(BarHeight);
        bar->Model().SetStepQty(20);
        models.push_back(&bar->Model());
    }
    sheet->show();
    QApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        ++round;
        // What the receive thread leaves behind: a new value and the flag.
        for (size_t i = 0; i < models.size(); ++i)
            models[i]->SetValue((round + int(i)) % 2 ? 75.0 + (round % 3) : 1.0);
        // The periodic refresh, then the painting it asked for.
        for (TPXModel* m : models)
            if (m->Changed.load())
                m->Refresh();
        QApplication::processEvents();
    }
    state.counters["ui_percent"] = UiPercent();
}

} // namespace

BENCHMARK(BM_BareWidgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedsAndBarGraphs)->Unit(benchmark::kMillisecond);
