// Micro-benchmarks of the game window on the offscreen platform: no display needed, and no
// window manager or X server in the figures.
#include "bench_window.h"
#include "game/identity.h"
#include "ui/program.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    QApplication app(argc, argv);
    ui::Program program(game::identity());
    const ui::ScopedProgram inPlace(program);
    benchmark::RunSpecifiedBenchmarks();
    bench::closeGameWindow();
    benchmark::Shutdown();
    return 0;
}
