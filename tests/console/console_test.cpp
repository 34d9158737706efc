// The line runner: history, echo, the level check, the map, the result, the
// help pages and printing, through the App's own table.
#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/hosts/console_host.h"
#include "base/log.h"
#include "base/text.h"
#include "console/commands/command_map.h"
#include "console/commands/help_pages.h"
#include "support/failing_allocation.h"

namespace halvren::console {
namespace {

// An App with or without a level view; the log level restored after.
class ConsoleRun : public ::testing::Test {
protected:
    ConsoleRun() : level_(logLevel()) {}
    // The level is shared by the whole process, so a test that sets none would otherwise silence
    // or flood the tests after it.
    ~ConsoleRun() override { setLogLevel(level_); }

    // Reads no level file: a default World with a name and the view_loaded flag get a line past
    // the runner's level check. Tests that skip this call see "no level loaded" for words that
    // need a level.
    void loadLevel() {
        app.gameView.world = std::make_unique<world::state::World>();
        app.gameView.world->level_name = "01_port";
        app.gameView.view_loaded = true;
    }
    // Goes through the App's runner, so a line passes history, echo, the level check and the
    // answer just as a typed one does.
    void run(std::string_view line) { app::runConsoleLine(app, line); }
    std::vector<std::string> lines() const { return app.console.scrollback.lines(); }
    // The scrollback's lines after the first `skip`.
    std::vector<std::string> linesFrom(std::size_t skip) const {
        const std::vector<std::string> all = lines();
        // The clamp keeps the begin iterator inside the vector: a skip past the last line gives an
        // empty list.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())), all.end()};
    }

    app::App app;

private:
    LogLevel level_;
};

TEST_F(ConsoleRun, HelpPrintsBothPagesOnlyForTheWordAlone) {
    loadLevel();
    run("help");
    const std::vector<std::string> both = lines();
    ASSERT_GT(both.size(), 60u);
    EXPECT_EQ(both[0], "> help");
    EXPECT_EQ(both[1], "help                          this list");
    EXPECT_EQ(both.back(), "keys: Up/Down history, Shift+Up/Down, PgUp/PgDn, wheel - scroll, Home/End");

    app.console.scrollback.clear();
    run("  HeLP\t ");
    std::vector<std::string> again = lines();
    EXPECT_EQ(again[0], "> " + std::string("  HeLP\t "));
    // The echo keeps the blanks and capitals as typed, so it is the one line that differs; it is
    // replaced to compare the rest.
    again[0] = both[0];
    EXPECT_EQ(again, both);

    app.console.scrollback.clear();
    run("help me");
    const std::vector<std::string> first = lines();
    ASSERT_GE(first.size(), 2u);
    // With a further word the first page still prints and the second does not. Its last entry also
    // shows the wrapping: the line ends at 75 characters, and " scroll)" would make 83, past the
    // limit of 78, so the whole word moves down under the description column.
    EXPECT_EQ(first[first.size() - 2], "clear / close                 clear / close the console (PgUp/PgDn, wheel -");
    EXPECT_EQ(first.back(), std::string(30, ' ') + "scroll)");
    EXPECT_EQ(first.size(), both.size() - 11);  // page 2 is 11 scrollback lines
}

TEST_F(ConsoleRun, HelpLinesAreLaidOutInTwoColumns) {
    loadLevel();
    run("help");
    const std::vector<std::string> all = lines();
    const std::string blanks(30, ' ');
    // Gives the index of the first line equal to the text, or -1, which the ASSERT_GE calls catch
    // before the value is cast to an unsigned index.
    const auto follows = [&all](std::string_view line) -> std::ptrdiff_t {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == line) return static_cast<std::ptrdiff_t>(i);
        return -1;
    };
    // A 61-character description: two lines, the second indented.
    const std::ptrdiff_t exp = follows("exp [hero] [n]                set experience (default: level threshold, next");
    // The first line holds 30 columns of usage and 46 of description, 76 in all; " hit" would make
    // 80, so the break falls before it.
    ASSERT_GE(exp, 0);
    EXPECT_EQ(all[static_cast<std::size_t>(exp) + 1], blanks + "hit levels up)");
    // A 31-character usage stands alone above its description's two lines.
    const std::ptrdiff_t attack = follows("attack <hero> <weapon> [target]");
    ASSERT_GE(attack, 0);
    EXPECT_EQ(all[static_cast<std::size_t>(attack) + 1], blanks + "battle: attack as in a turn (weapon: object or");
    // "class.s," stays on a line of its own although "given" would fit behind it: the text after
    // it is not joined up.
    EXPECT_EQ(all[static_cast<std::size_t>(attack) + 2], blanks + "class.s,");
    EXPECT_EQ(all[static_cast<std::size_t>(attack) + 3], blanks + "given if missing; hero moved to a tile in range)");
    for (const std::string& line : all) EXPECT_LE(line.size(), 78u) << line;
}

TEST_F(ConsoleRun, HelpPagesAreTheirExactBytes) {
    std::string one, two;
    EXPECT_FALSE(printConsoleHelp(one).error);
    EXPECT_FALSE(printConsoleHelpMore(two).error);
    // The raw pages, before any wrapping. Page one has 49 newlines and none at its end, so 50
    // lines; page two opens with the newline that separates it when both go into one string.
    EXPECT_EQ(one.size(), 3498u);
    EXPECT_NE(one.back(), '\n');
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 49);
    EXPECT_EQ(two.size(), 1u + 674u);
    EXPECT_EQ(two.substr(0, 31), "\nshow [layer] / hide <layer>   ");
    // 30 characters of usage column, 44 of description and the newline make 75; the doubled
    // backslash in the literal is one byte.
    EXPECT_EQ(one.substr(one.find("give "), 75), "give <class.s> [count] [hero] new item from common\\classes (cw_* = weapon)\n");
    // Usages longer than the 30-character column, here 37 and 41 characters, are followed by three
    // blanks in the raw page.
    EXPECT_NE(one.find("state <fighter> sleep|freeze|gas|burn   battle: apply"), std::string::npos);
    EXPECT_NE(one.find("fxstate <obj> shock|appear|vanish|alpha N   actor effect state"), std::string::npos);
}

TEST_F(ConsoleRun, UnknownWordsAreNamedAsTyped) {
    loadLevel();
    // The map holds words of 3 to 10 letters. "Foo" has a length it knows but no entry, and the
    // others, with 1, 2 and 12 letters, fall outside its range; the answer is the same for both
    // and keeps the typed case.
    const std::vector<std::string> words = {"Foo", "abcdefghijkl", "xy", "PlaceHeroesX", "a"};
    for (const std::string& word : words) {
        app.console.scrollback.clear();
        run(word + " 1 2");
        EXPECT_EQ(lines(), (std::vector<std::string>{"> " + word + " 1 2", "unknown command " + word + " (try help)"}));
    }
}

TEST_F(ConsoleRun, WithoutALevelViewOnlyTheFirstTierAnswers) {
    setLogLevel(LogLevel::info);
    LogCapture log;
    for (const char* line : {"help", "clear", "CLOSE", "", "impulse", "wait 3"}) {
        app.console.scrollback.clear();
        app.console.open = true;
        run(line);
        // The refusal comes before the word acts: CLOSE leaves the console open, clear leaves its
        // echo standing, and even an empty line is refused.
        EXPECT_EQ(lines(), (std::vector<std::string>{"> " + std::string(line), "no level loaded"})) << line;
        EXPECT_TRUE(app.console.open);
    }
    // Even at the info level this refusal reaches the scrollback without being logged, unlike text
    // that goes through consolePrint.
    EXPECT_EQ(log.text(), "");
}

TEST_F(ConsoleRun, ClearCloseAndABlankLine) {
    loadLevel();
    run("perf");
    run("clear");
    // clear removes its own echo too, while the history keeps the word.
    EXPECT_TRUE(app.console.scrollback.empty());
    EXPECT_EQ(app.console.history, (std::vector<std::string>{"perf", "clear"}));
    app.console.open = true;
    run("Close");
    EXPECT_FALSE(app.console.open);
    EXPECT_EQ(lines(), (std::vector<std::string>{"> Close"}));
    run(" \t  ");
    // A blank line is echoed with its blanks and gets no answer, but it does enter the history.
    EXPECT_EQ(lines(), (std::vector<std::string>{"> Close", ">  \t  "}));
    EXPECT_EQ(app.console.history.back(), " \t  ");
}

TEST_F(ConsoleRun, HistoryKeepsNoRepeatAndAHundredLines) {
    run("a");
    run("a");
    // Just the line directly before is compared, and case counts: a second "a" is dropped, while
    // "a" after "b" and "A" after "a" are kept.
    EXPECT_EQ(app.console.history, (std::vector<std::string>{"a"}));
    run("b");
    run("a");
    run("A");
    EXPECT_EQ(app.console.history, (std::vector<std::string>{"a", "b", "a", "A"}));
    app.console.historyCursor = 0;
    run("");
    EXPECT_EQ(app.console.history.size(), 4u);
    // An empty line is not stored, yet it still moves the cursor behind the newest entry.
    EXPECT_EQ(app.console.historyCursor, 4u);
    for (int i = 0; i < 101; ++i) run("line " + std::to_string(i));
    ASSERT_EQ(app.console.history.size(), 100u);
    EXPECT_EQ(app.console.history.front(), "line 1");
    EXPECT_EQ(app.console.history.back(), "line 100");
    EXPECT_EQ(app.console.historyCursor, 100u);
}

TEST_F(ConsoleRun, PrintDropsEmptyLinesAndLogsEachLine) {
    setLogLevel(LogLevel::info);
    LogCapture log;
    consolePrint(app.console, PrintPolicy{}, "a\n\nb\n");
    EXPECT_EQ(lines(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log.text(), "warning: console: a\nwarning: console: b\n");
}

TEST_F(ConsoleRun, PrintLogsAtWarnOnlyInBatchAndInputRuns) {
    struct Case {
        LogLevel level;
        bool batch, input, logged;
    };
    // At info a line is logged whatever the flags say, at warn one of the two flags must be set,
    // and at none the flags do not help.
    const Case cases[] = {
        {LogLevel::info, false, false, true}, {LogLevel::warn, false, false, false}, {LogLevel::warn, true, false, true},
        {LogLevel::warn, false, true, true},  {LogLevel::none, true, true, false},
    };
    for (const Case& c : cases) {
        setLogLevel(c.level);
        // PrintPolicy takes pointers to the flags, so they need variables that live through the
        // call; c is const and could not lend its own.
        bool batch = c.batch, input = c.input;
        LogCapture log;
        consolePrint(app.console, PrintPolicy{&batch, &input}, "line");
        EXPECT_EQ(log.contains("warning: console: line"), c.logged) << int(c.level) << c.batch << c.input;
    }
}

TEST_F(ConsoleRun, TheScrollbackKeepsAThousandLinesInARing) {
    loadLevel();
    for (int i = 0; i < 1000; ++i) consolePrint(app.console, PrintPolicy{}, "old " + std::to_string(i));
    // The address of "old 1", kept to compare with after the ring has dropped lines.
    const std::string* second = &app.console.scrollback[1];
    run("perf");  // its echo makes 1,001 until its answer is printed
    ASSERT_EQ(app.console.scrollback.size(), 1000u);
    // The echo and the answer push out "old 0" and "old 1". What remains is 998 old lines at 0 to
    // 997, the echo at 998 and the answer at 999.
    EXPECT_EQ(app.console.scrollback.front(), "old 2");
    EXPECT_EQ(app.console.scrollback[998], "> perf");
    EXPECT_EQ(app.console.scrollback.back(), "perf on (fps and ms per part)");
    // Dropping the oldest lines moved none of the others.
    EXPECT_EQ(&app.console.scrollback[0], second + 1);
    for (int i = 0; i < 5; ++i) run("   ");
    // An echo leaves room for the answer to come, so its bound is 1,001, and printing trims to
    // 1,000. Blank lines get no answer, so the size stays at 1,001 however many are run.
    EXPECT_EQ(app.console.scrollback.size(), 1001u);
    EXPECT_EQ(app.console.scrollback.back(), ">    ");
}

TEST_F(ConsoleRun, AScrolledViewStaysOnItsLinesUntilALineRuns) {
    loadLevel();
    app.console.scrollOffset = 5;
    splitHelpColumns(app.console, "one line");
    // The offset grows by the scrollback lines added, not by calls: one line takes 5 to 6, and the
    // wrapped exp entry with its two lines takes 6 to 8. Running a line then returns the view to
    // the bottom.
    EXPECT_EQ(app.console.scrollOffset, 6u);
    splitHelpColumns(app.console, "exp [hero] [n]                set experience (default: level threshold, next hit levels up)");
    EXPECT_EQ(app.console.scrollOffset, 8u);
    run("pause");
    EXPECT_EQ(app.console.scrollOffset, 0u);
}

TEST_F(ConsoleRun, ALongTypedLineIsEchoedWholeAndItsAnswerLaidOut) {
    loadLevel();
    const std::string word(160, 'w');
    run(word);
    const std::vector<std::string> all = lines();
    ASSERT_EQ(all.size(), 4u);
    // "> " and 160 letters; the echo is not cut at 78 as the answer is.
    EXPECT_EQ(all[0].size(), 162u);
    // "unknown command " + 160 + " (try help)": 187 characters in plain pieces of 78.
    EXPECT_EQ(all[1].size(), 78u);
    EXPECT_EQ(all[2].size(), 78u);
    // 187 less two pieces of 78 leaves 31: the last 20 letters and the 11 characters of " (try
    // help)".
    EXPECT_EQ(all[3], std::string(20, 'w') + " (try help)");
}

TEST_F(ConsoleRun, TheMapHoldsFiftyTwoWordsByLength) {
    std::vector<bool> seen(kConsoleCommandCount);
    for (std::size_t length = 3; length <= 10; ++length) {
        // The map is sorted by word length. Entry length - 3 of kCommandLengthStart is the first
        // index for that length and the next entry is its end, so length 10 reads up to entry 8.
        for (std::size_t i = kCommandLengthStart[length - 3]; i < kCommandLengthStart[length - 2]; ++i) {
            EXPECT_EQ(kCommandMap[i].word.size(), length) << kCommandMap[i].word;
            const std::optional<CommandEntry> found = lookupCommand(text::cat(kCommandMap[i].word));
            ASSERT_TRUE(found);
            EXPECT_EQ(found->command, kCommandMap[i].command);
            // Marked by command, not by word, so two words for one command would count once in the
            // total below.
            seen[static_cast<std::size_t>(kCommandMap[i].command)] = true;
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 52);
    EXPECT_EQ(lookupCommand("IMMUNITIES")->command, ConsoleCommand::immunities);
    EXPECT_EQ(lookupCommand("Auto")->command, ConsoleCommand::autoplay);
    EXPECT_EQ(lookupCommand("whereAmI")->group, CommandGroup::world);
    EXPECT_EQ(lookupCommand("fighters")->group, CommandGroup::battle);
    EXPECT_EQ(lookupCommand("skills")->group, CommandGroup::hero);
    // Lengths outside 3 to 10 must be refused before the length table is indexed: 2, 11 and 2
    // letters here. A miss does not by itself mean an unknown word, since the App answers "ui"
    // elsewhere.
    EXPECT_FALSE(lookupCommand("ui"));
    EXPECT_FALSE(lookupCommand("immunitiesx"));
    EXPECT_FALSE(lookupCommand("pu"));
}

// The runner hands the hero and world groups their words (their answers
// are tested in hero_commands_test and world_commands_test).
TEST_F(ConsoleRun, GroupWordsReachTheirGroups) {
    loadLevel();
    // Both lines can be answered over a World without heroes: give stops at the name it cannot
    // find, and wait reports its ticks.
    const std::pair<const char*, const char*> cases[] = {{"give cw_pistol.s nobody", "no hero nobody"}, {"wait 3", "3 ticks"}};
    for (const auto& [line, answer] : cases) {
        app.console.scrollback.clear();
        run(line);
        EXPECT_EQ(lines(), (std::vector<std::string>{"> " + std::string(line), answer})) << line;
    }
}

TEST_F(ConsoleRun, ArgumentsSplitAtBlanksAndTabs) {
    ConsoleArgs args(" \tspawn  ft_rat\t3 ");
    EXPECT_EQ(args.next(), "spawn");
    // rest() hands back everything behind the last word with its leading blanks and does not use
    // it up, so next() goes on with ft_rat. Past the end, next() keeps returning nullopt.
    EXPECT_EQ(args.rest(), "  ft_rat\t3 ");
    EXPECT_EQ(args.next(), "ft_rat");
    EXPECT_EQ(args.next(), "3");
    EXPECT_EQ(args.next(), std::nullopt);
    EXPECT_EQ(args.next(), std::nullopt);
}

TEST_F(ConsoleRun, ConsoleFloatsTakeOnlyThePlainDecimalSyntax) {
    struct Case {
        const char* word;
        std::optional<float> value;
    };
    // A digit is needed, but it may stand on either side of the point. Names for infinity and
    // not-a-number are refused, and so are hexadecimal, separators, trailing letters and an
    // exponent without digits. "1e999" is refused as too large for a float instead of becoming
    // infinity.
    const Case cases[] = {
        {"150", 150.0f}, {"-2.5", -2.5f}, {"+.5", 0.5f}, {"3.", 3.0f}, {"1e2", 100.0f}, {"nan", std::nullopt},
        {"NaN", std::nullopt}, {"inf", std::nullopt}, {"-infinity", std::nullopt}, {"0x10", std::nullopt},
        {"1_000", std::nullopt}, {"1e999", std::nullopt}, {"", std::nullopt}, {".", std::nullopt}, {"1e", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseConsoleFloat(c.word), c.value) << c.word;
    EXPECT_EQ(shortestFloat(150.0f), "150");
    EXPECT_EQ(shortestFloat(12.5f), "12.5");
    // The shortest digits that still read back as the same float, not the longer exact value of
    // 0.1f.
    EXPECT_EQ(shortestFloat(0.1f), "0.1");
}

// Memory that runs out anywhere in a run loses lines, never the console.
TEST_F(ConsoleRun, RunningOutOfMemoryLosesOutputOnly) {
    loadLevel();
    // Each round lets three more allocations through before they fail, so the failure moves along
    // the run; the loop ends at the first round that completes without one.
    for (long allowed = 0; allowed < 400; allowed += 3) {
        app.console.scrollback.clear();
        const bool failed = testing::runFailingAfter(allowed, [this] { run("help"); });
        ASSERT_LE(app.console.scrollback.size(), Console::scrollbackLimit + 1);
        if (!failed) break;
        const std::vector<std::string> all = lines();
        // The echo went first; a failure past it says so or loses lines.
        if (!all.empty()) {
            EXPECT_EQ(all[0], "> help");
        }
    }
}

}  // namespace
}  // namespace halvren::console
