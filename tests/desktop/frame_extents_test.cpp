// The frame drawn round an X11 client, from what its window manager reports and the window it
// put the client in, as each window manager does it (device pixels: left, top, right, bottom).
#include "desktop/frame_extents.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

struct Framing {
    const char* what;
    std::optional<QMargins> reported;
    std::optional<QMargins> enclosing;
    std::optional<QMargins> drawn;
};

std::ostream& operator<<(std::ostream& out, const Framing& f) {
    return out << f.what;
}

class FrameAsDrawn : public testing::TestWithParam<Framing> {};

TEST_P(FrameAsDrawn, IsTheReportOrTheWindowTheClientLiesIn) {
    const Framing& f = GetParam();
    EXPECT_EQ(desktop::frameAsDrawn(f.reported, f.enclosing), f.drawn);
}

const QMargins openbox(1, 22, 1, 5);
const QMargins mutterTitleBar(0, 37, 0, 0);
// mutter's frame window holds an invisible border for resizing round the title bar.
const QMargins mutterWindow(10, 45, 10, 10);
// KWin 5.27 where X11 programs scale themselves, at scale 2: the title bar in logical pixels,
// and the window holding the one it draws.
const QMargins kwinReport(0, 37, 0, 0);
const QMargins kwinWindow(0, 74, 0, 0);
// twm publishes no frame; its frame window has a border of its own.
const QMargins twmWindow(2, 26, 2, 2);

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, FrameAsDrawn,
    testing::Values(Framing{"openbox: the report and the window agree", openbox, openbox, openbox},
                    Framing{"mutter: an invisible border round the frame reported", mutterTitleBar,
                            mutterWindow, mutterTitleBar},
                    Framing{"KWin 5.27 at scale 2: a title bar drawn twice as high as reported",
                            kwinReport, kwinWindow, kwinWindow},
                    Framing{"KWin 6 on Wayland: the frame drawn outside the window",
                            QMargins(1, 36, 1, 1), QMargins(), QMargins(1, 36, 1, 1)},
                    Framing{"twm: no report", std::nullopt, twmWindow, twmWindow},
                    Framing{"a client not put in a window of the manager's yet", kwinReport,
                            std::nullopt, kwinReport},
                    Framing{"KWin's frame window, 1 by 1 pixel before it is given its size",
                            kwinReport, QMargins(0, 0, -973, -979), std::nullopt},
                    Framing{"no report, a frame window not given its size yet", std::nullopt,
                            QMargins(2, 2, -971, -977), std::nullopt},
                    Framing{"not framed at all", std::nullopt, std::nullopt, std::nullopt}));

} // namespace
