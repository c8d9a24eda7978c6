// Drawing the picture of a bar graph of 1000 steps, vertical, with the glow
// on around every step (lit and unlit), beside a baseline in the same run:
// a plain QPainter filling the same 1000 step rectangles of an image of the
// same size, without glow.
//
// Argument: the bar's height in pixels. 1010 gives steps of one pixel with
// no gap (the glow of each step then lies over its neighbours), 3010 steps
// of two pixels with a gap of one.
//
// Counter: "steps" drawn per picture.

#include "instruments/uBargraph.h"
#include "models/uBarGraphModel.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

constexpr int Steps = 1000;
constexpr int Width = 40;
constexpr int Clearance = 5;

int GapFor(int height)
{
    return height > 2 * Steps + 2 * Clearance ? 1 : 0;
}

void BM_PlainFillRects(benchmark::State& state)
{
    const int height = int(state.range(0));
    const TBarSteps steps = TBarSteps::Of(height - 2 * Clearance, Steps, GapFor(height));
    QImage image(Width, height, QImage::Format_RGB32);
    const QColor back(0x70, 0x70, 0x70);
    const QColor dark(0xE9, 0xE9, 0xE9);
    const QColor light(0xFF, 0x80, 0x00);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), back);
        for (int i = 0; i < Steps; ++i)
            p.fillRect(QRect(Clearance, Clearance + steps.Start(i), Width - 2 * Clearance,
                             steps.Length(i)),
                       i < Steps / 2 ? dark : light);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["steps"] = Steps;
}

void BM_BargraphPicture(benchmark::State& state)
{
    const int height = int(state.range(0));
    TBarGraphModel model;
    model.SetStepQty(Steps);
    model.SetStepClearance(GapFor(height));
    model.SetClearanceX(Clearance);
    model.SetClearanceY(Clearance);
    model.SetEffectA(true);
    model.SetEffectB(true);
    TBargraph bar(nullptr, model);
    bar.resize(Width, height);
    bar.SetPosition(0.5);
    bar.PaintBuffer();
    if (bar.Buffer().size() != QSize(Width, height) || model.Steps(bar.BarLength()).Step < 1)
        state.SkipWithError("the bar is not drawn with steps of at least one pixel");
    for (auto _ : state) {
        bar.PaintBuffer();
        benchmark::DoNotOptimize(bar.Buffer().constBits());
    }
    state.counters["steps"] = Steps;
}

} // namespace

BENCHMARK(BM_PlainFillRects)->Arg(1010)->Arg(3010)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BargraphPicture)->Arg(1010)->Arg(3010)->Unit(benchmark::kMicrosecond);
