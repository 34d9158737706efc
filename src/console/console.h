#pragma once

// The console record, the argument reader of a line, a command's result,
// printing into the scrollback and the running of one console line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "console/line_ring.h"

namespace halvren::console {

// The console's own record. Start-up leaves it empty and closed.
struct Console {
    static constexpr std::size_t inputLimit = 160;
    static constexpr std::size_t scrollbackLimit = 1000;
    static constexpr std::size_t historyLimit = 100;

    std::string input;  // at most inputLimit bytes of printable ASCII
    // One place more than the limit: a run's echo is added before the check.
    LineRing scrollback{scrollbackLimit + 1};
    std::size_t scrollOffset = 0;  // lines scrolled up from the newest; the overlay clamps it
    std::vector<std::string> history;
    std::size_t historyCursor = 0;  // history.size(): past the newest line
    bool open = false;
};

// What a command asks of the runner once it ran.
enum class ConsoleAction : std::uint8_t { none = 0, clear = 1, close = 2 };

// A command's answer: with an error set the action is ignored.
struct ConsoleResult {
    std::optional<Error> error;
    ConsoleAction action = ConsoleAction::none;
};

// The words of one line, separated by runs of blanks and tabs.
class ConsoleArgs {
public:
    explicit ConsoleArgs(std::string_view line) : line_(line) {}
    // The next word; none at the end of the line.
    std::optional<std::string_view> next();
    // What is left after the words read so far, separators included.
    std::string_view rest() const { return line_.substr(position_); }
    std::string_view line() const { return line_; }

private:
    std::string_view line_;
    std::size_t position_ = 0;
};

bool isConsoleSeparator(char c);

// Console numbers: a signed 32-bit decimal ("_" between digits allowed), and
// a float in plain decimal syntax only: no "nan", "inf" or hexadecimal form,
// and nothing that leaves the float range.
std::optional<std::int32_t> parseConsoleInt(std::string_view word);
std::optional<float> parseConsoleFloat(std::string_view word);
// The shortest decimal that reads back as the same float, without an exponent.
std::string shortestFloat(float value);

// When printed lines also go to the log: always at info; at warn only in a
// batch run or one driven by an input script.
struct PrintPolicy {
    const bool* batchRun = nullptr;
    const bool* inputScriptRun = nullptr;
};

// Adds one line to the scrollback laid out in the help pages' two columns
// (30 characters of usage, at most 48 of description), or cut into 78
// characters; keeps a view scrolled into the past on the same lines and the
// scrollback at its limit.
void splitHelpColumns(Console& console, std::string_view line);

// Prints a text of any length, line by line (empty lines dropped), into the
// scrollback and the log.
void consolePrint(Console& console, const PrintPolicy& policy, std::string_view text);

class CommandTable;

// Runs one line as if typed into the console: history, echo, the built-in
// words, the command map.
void runConsoleLine(Console& console, const CommandTable& commands, std::string_view line);

}  // namespace halvren::console
