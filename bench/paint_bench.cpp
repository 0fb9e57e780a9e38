// One full repaint of the playfield, as the frame's paint event does it, into an image of the
// frame's size in device pixels.
#include "bench_window.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void paintPlayfield(benchmark::State& state) {
    const double devicePixelRatio = static_cast<double>(state.range(0));
    ui::Frame& frame = bench::gameWindow().boundary;
    QImage image(frame.size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    auto paint = [&] {
        QPainter painter(&image);
        frame.render(painter, devicePixelRatio);
    };
    // The first paint at a scale makes the photograph's scaled copy; play repaints with it.
    paint();
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(paintPlayfield)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

} // namespace
