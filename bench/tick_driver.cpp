// Developer tool: runs the game window at a chosen tick interval on the display it is given,
// without playing 50 extra chances to get there, and reports the tick periods and the CPU the
// process used. The game itself takes no options; this program builds the same window from
// the same libraries and only sets its timer.
//
//   tick_driver [--interval MS] [--warmup S] [--seconds S]
//
// No key is pressed by the driver, so the box stays at its start place, below every ceiling:
// no crash, no crash pause. With --interval 0 the tick stands still (as after F1 and the help
// window's close box) and the window waits for key presses until it is closed; --seconds 0
// runs until then too.
#include "desktop/desktop.h"
#include "game/identity.h"
#include "help/module1.h"
#include "tick_stats.h"
#include "ui/desktop.h"
#include "ui/program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

namespace {

struct Options {
    int intervalMs = 4;
    int warmupSeconds = 2;
    int seconds = 30;
};

Options parse(const QApplication& app) {
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption interval("interval", "Tick interval in ms (0 stops it).", "ms", "4");
    const QCommandLineOption warmup("warmup", "Seconds before measuring.", "s", "2");
    const QCommandLineOption seconds("seconds", "Seconds to measure (0: until closed).", "s", "30");
    parser.addOptions({interval, warmup, seconds});
    parser.process(app);
    return {parser.value(interval).toInt(), parser.value(warmup).toInt(),
            parser.value(seconds).toInt()};
}

void report(const bench::TickStats& stats, int crashes) {
    std::printf("ticks %zu\n", stats.ticks());
    std::printf("period_p01_ms %.3f\n", stats.percentileMs(0.01));
    std::printf("period_p10_ms %.3f\n", stats.percentileMs(0.10));
    std::printf("period_median_ms %.3f\n", stats.percentileMs(0.5));
    std::printf("period_p90_ms %.3f\n", stats.percentileMs(0.90));
    std::printf("period_p99_ms %.3f\n", stats.percentileMs(0.99));
    std::printf("period_max_ms %.3f\n", stats.maxMs());
    std::printf("period_mean_ms %.3f\n", stats.meanMs());
    std::printf("cpu_percent %.2f\n", stats.cpuPercent());
    std::printf("crashes %d\n", crashes);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ui::Program program(game::identity());
    const ui::ScopedProgram programInPlace(program);
    desktop::Desktop desktop;
    const ui::ScopedDesktop desktopInPlace(desktop);
    const Options options = parse(app);

    help::Module1 module1;
    game::Form1& form = module1.Form1();
    const int chancesAtStart = form.chances.value();
    bench::TickStats stats;
    // The same tick, with its start time written down first.
    form.Timer1.onTimer([&] {
        stats.recordTick();
        form.Timer1_Timer();
    });
    form.Timer1.setInterval(options.intervalMs);
    form.show();

    QTimer::singleShot(options.warmupSeconds * 1000, [&] { stats.start(); });
    if (options.seconds > 0) {
        QTimer::singleShot((options.warmupSeconds + options.seconds) * 1000, [&] {
            stats.stop();
            report(stats, chancesAtStart - form.chances.value());
            std::fflush(stdout);
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
