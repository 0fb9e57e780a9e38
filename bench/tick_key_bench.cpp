// The two handlers that run during play: the tick and a step forward.
#include "bench_window.h"
#include "ui/keys.h"

#include <benchmark/benchmark.h>

namespace {

// A tick without a crash. The box stays at its start place, below every ceiling the tick can
// bring (they are all less than 3100 twips deep), so no tick ever crashes or sleeps. The score
// does not change, so the labels get the texts they already show, as between key presses.
void Timer1_Timer(benchmark::State& state) {
    game::Form1& form = bench::gameWindow();
    form.myself.setTop(4005);
    for (auto _ : state) {
        form.Timer1_Timer();
    }
}
BENCHMARK(Timer1_Timer)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();

// The same tick after the score has changed, as after every step forward: the score label
// gets a new text. Raising the score costs a few nanoseconds and is counted in.
void Timer1_Timer_newScore(benchmark::State& state) {
    game::Form1& form = bench::gameWindow();
    form.myself.setTop(4005);
    for (auto _ : state) {
        form.score = form.score.value() == 1000000 ? 0 : form.score.value() + 40;
        form.Timer1_Timer();
    }
    form.score = 0;
}
BENCHMARK(Timer1_Timer_newScore)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

// A step forward with the Right arrow. The box is held high enough that no floor refuses it,
// and the score is set back every time so that no step earns an extra chance; both cost a few
// nanoseconds and are counted in.
void Form_KeyDown_Right(benchmark::State& state) {
    game::Form1& form = bench::gameWindow();
    form.myself.setTop(2000);
    ui::Integer shift = 0;
    for (auto _ : state) {
        form.score = 0;
        ui::Integer keyCode = ui::vbKeyRight;
        form.Form_KeyDown(keyCode, shift);
    }
    form.myself.setTop(4005);
}
BENCHMARK(Form_KeyDown_Right)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

} // namespace
