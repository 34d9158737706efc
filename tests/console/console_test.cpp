#include "console/console.h"

#include <gtest/gtest.h>

#include "app/app.h"

namespace halvren::console {
namespace {

TEST(Console, HistoryEchoAndTheWordsTheShellUses) {
    app::App app;
    app.console.open = true;
    runConsoleLine(app, "perf");
    runConsoleLine(app, "perf");
    runConsoleLine(app, "  pause  ");
    runConsoleLine(app, "   ");
    EXPECT_FALSE(app.perfOverlay);  // toggled twice
    EXPECT_TRUE(app.gameView.clock.paused);
    EXPECT_EQ(app.console.history, (std::vector<std::string>{"perf", "pause"}));
    EXPECT_EQ(app.console.scrollback, (std::vector<std::string>{"> perf", "> perf", "> pause"}));
    EXPECT_EQ(app.console.historyCursor, 2u);
    runConsoleLine(app, "CLOSE");
    EXPECT_FALSE(app.console.open);
}

TEST(Console, ScrollbackAndHistoryAreBounded) {
    app::App app;
    for (int i = 0; i < 500; ++i) runConsoleLine(app, "help " + std::to_string(i));
    EXPECT_EQ(app.console.scrollback.size(), Console::scrollbackLimit);
    EXPECT_EQ(app.console.scrollback.back(), "> help 499");
    EXPECT_EQ(app.console.history.size(), Console::historyLimit);
    EXPECT_EQ(app.console.history.front(), "help 436");
}

}  // namespace
}  // namespace halvren::console
