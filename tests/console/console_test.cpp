#include "console/console.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/hosts/console_host.h"

namespace halvren::console {
namespace {

TEST(Console, HistoryEchoAndTheWordsTheShellUses) {
    app::App app;
    app.console.open = true;
    app::runConsoleLine(app, "perf");
    app::runConsoleLine(app, "perf");
    app::runConsoleLine(app, "  pause  ");
    app::runConsoleLine(app, "   ");
    EXPECT_FALSE(app.screens.perfOverlay);  // toggled twice
    EXPECT_TRUE(app.gameView.clock.paused);
    EXPECT_EQ(app.console.history, (std::vector<std::string>{"perf", "pause"}));
    EXPECT_EQ(app.console.scrollback, (std::vector<std::string>{"> perf", "> perf", "> pause"}));
    EXPECT_EQ(app.console.historyCursor, 2u);
    app::runConsoleLine(app, "CLOSE");
    EXPECT_FALSE(app.console.open);
}

TEST(Console, LinesRunWithTheTableTheAppBuiltOnce) {
    app::App app;
    int runs = 0;
    app.consoleCommands.add("count", [&runs](std::string_view) { ++runs; });
    app::runConsoleLine(app, "count");
    app::runConsoleLine(app, "perf");
    app::runConsoleLine(app, "Count");
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(app.screens.perfOverlay);
}

TEST(Console, ScrollbackAndHistoryAreBounded) {
    app::App app;
    for (int i = 0; i < 500; ++i) app::runConsoleLine(app, "help " + std::to_string(i));
    EXPECT_EQ(app.console.scrollback.size(), Console::scrollbackLimit);
    EXPECT_EQ(app.console.scrollback.back(), "> help 499");
    EXPECT_EQ(app.console.history.size(), Console::historyLimit);
    EXPECT_EQ(app.console.history.front(), "help 436");
}

TEST(Console, TableWordsGetTheRestOfTheLine) {
    Console console;
    CommandTable commands;
    std::vector<std::string> seen;
    commands.add("spawn", [&seen](std::string_view arguments) { seen.emplace_back(arguments); });
    runConsoleLine(console, commands, "SPAWN ft_rat 3");
    runConsoleLine(console, commands, "spawn");
    runConsoleLine(console, commands, "unknown word");
    EXPECT_EQ(seen, (std::vector<std::string>{"ft_rat 3", ""}));
    EXPECT_EQ(console.scrollback.size(), 3u);
}

}  // namespace
}  // namespace halvren::console
