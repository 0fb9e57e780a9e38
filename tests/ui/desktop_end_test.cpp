// The desktop's End: the process ends at once with the status it is given, which is how a
// run-time error reaches whoever started the game.
#include "ui/desktop_services.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopEndDeathTest, EndsTheProcessWithTheStatusItIsGiven) {
    for (const int status : {0, 1, 3}) {
        SCOPED_TRACE(status);
        EXPECT_EXIT(ui::DesktopServices().end(status), testing::ExitedWithCode(status), "");
    }
}

} // namespace
