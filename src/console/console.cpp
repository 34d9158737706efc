// The line runner: history, echo, the built-in words by tier around the
// level check, then the command map and its three groups.
#include "console/console.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "base/log.h"
#include "base/text.h"
#include "console/builtin_words.h"
#include "console/commands/battle_commands.h"
#include "console/commands/command_map.h"
#include "console/commands/help_pages.h"
#include "console/commands/hero_commands.h"
#include "console/commands/world_commands.h"

namespace halvren::console {

namespace {

// The two columns add up to the plain width, 30 + 48 = 78, so lines laid out in columns and lines
// cut plainly end at the same edge.
constexpr std::size_t kFirstColumn = 30;
constexpr std::size_t kSecondColumn = 48;
constexpr std::size_t kPlainWidth = 78;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from `at`; answers how many.
std::size_t digitRun(std::string_view s, std::size_t at) {
    std::size_t n = 0;
    while (at + n < s.size() && isDigit(s[at + n])) ++n;
    return n;
}

// [+-] digits [. digits] [e [+-] digits], with a digit before or after the point.
bool plainDecimal(std::string_view s) {
    std::size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    const std::size_t whole = digitRun(s, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < s.size() && s[at] == '.') {
        ++at;
        fraction = digitRun(s, at);
        at += fraction;
    }
    // One side of the point is enough: "5." and ".5" pass, while "." or a lone sign has no digit
    // and fails.
    if (whole == 0 && fraction == 0) return false;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        ++at;
        if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
        const std::size_t exponent = digitRun(s, at);
        // An exponent mark needs digits after it, so "1e" and "1e+" fail here.
        if (exponent == 0) return false;
        at += exponent;
    }
    // Any leftover character fails the word: in "0x10" the digit run stops after the 0 and `at`
    // stays at 1.
    return at == s.size();
}

// The offset counts lines up from the newest, so a view scrolled up must move one further for each
// line added to keep showing the same text. At 0 the view follows the newest line and stays there.
void addLine(Console& console, std::string line) {
    console.scrollback.push_back(std::move(line));
    if (console.scrollOffset != 0) ++console.scrollOffset;
}

// Cuts by bytes, not at blanks: 200 characters become lines of 78, 78 and 44. An empty line adds
// nothing.
void addPlain(Console& console, std::string_view line) {
    for (std::size_t at = 0; at < line.size(); at += kPlainWidth) addLine(console, std::string(line.substr(at, kPlainWidth)));
}

// Where a help line's description begins; none for a plain line.
std::optional<std::size_t> descriptionStart(std::string_view line) {
    // The usual case: a blank at index 29 and text at index 30. The length test comes first so
    // that both indexes exist.
    if (line.size() >= kFirstColumn + 1 && line[kFirstColumn - 1] == ' ' && line[kFirstColumn] != ' ') return kFirstColumn;
    // A usage too long for its column has its description after the first double blank. With 34
    // characters of usage and two blanks it starts at 36; a start before 30 is no description and
    // the line is treated as plain.
    const std::size_t gap = line.find("  ");
    const std::size_t start = line.find_first_not_of(' ', gap);
    if (start == std::string_view::npos || start < kFirstColumn) return std::nullopt;
    return start;
}

void dropOldest(Console& console) {
    while (console.scrollback.size() > Console::scrollbackLimit) console.scrollback.pop_front();
}

// The flags are read through their pointers at each call, so a policy follows later changes of
// them. A null pointer counts as a flag that is off.
bool logsPrintedLines(const PrintPolicy& policy) {
    switch (logLevel()) {
    case LogLevel::info: return true;
    case LogLevel::warn:
        return (policy.batchRun != nullptr && *policy.batchRun) || (policy.inputScriptRun != nullptr && *policy.inputScriptRun);
    case LogLevel::none: return false;
    }
    return false;
}

std::string_view trimSeparators(std::string_view s) {
    while (!s.empty() && isConsoleSeparator(s.front())) s.remove_prefix(1);
    while (!s.empty() && isConsoleSeparator(s.back())) s.remove_suffix(1);
    return s;
}

// Reads the line from its start with its own ConsoleArgs, since the caller's reader is already
// past the first word. An unknown word is answered as text, not as an error, and a line without
// words gives an empty result. The world is used without a null test, so the level check must come
// before this call.
ConsoleResult runMapCommand(const WordTargets& targets, std::string_view line, std::string& out) {
    ConsoleArgs args(line);
    const std::optional<std::string_view> word = args.next();
    if (!word) return {};
    const std::optional<CommandEntry> entry = lookupCommand(*word);
    if (!entry) {
        out += text::cat("unknown command ", *word, " (try help)\n");
        return {};
    }
    world::state::World& world = *targets.gameView.world;
    BattleClickState clicks{targets.playView.held_item, targets.playView.attack_mode};
    switch (entry->group) {
    case CommandGroup::runner:
        if (entry->command == ConsoleCommand::help) return printConsoleHelp(out);
        // Clearing and closing are only reported here; runConsoleLine carries them out. Any
        // command of this group other than help and clear ends up as close, so a new one needs its
        // own case.
        return {std::nullopt, entry->command == ConsoleCommand::clear ? ConsoleAction::clear : ConsoleAction::close};
    case CommandGroup::battle: return runBattleCommand(entry->command, world, clicks, *word, args, out);
    case CommandGroup::hero: return runHeroCommand(entry->command, world, clicks, args, out);
    case CommandGroup::world: return runWorldCommand(entry->command, world, clicks, *word, args, out);
    }
    return {};
}

// Runs a command, a failed allocation counting as its error.
template <class Command>
ConsoleResult guarded(Command&& command) {
    // Only a failed allocation is turned into an error; other exceptions pass through. What the
    // command wrote to its output before failing is kept.
    try {
        return command();
    } catch (const std::bad_alloc&) {
        return {Error::OutOfMemory, ConsoleAction::none};
    }
}

// Building the message can itself run out of memory; then `out` keeps what it held and the error
// goes unprinted.
void appendError(std::string& out, Error error) {
    try {
        out += text::cat("error: ", errorName(error), "\n");
    } catch (const std::bad_alloc&) {
    }
}

// `out` lives outside the guarded call, so a handler that fails halfway still has its text
// printed, followed by the error line. The result's action is not looked at.
void printBuiltin(Console& console, const WordTargets& targets, const WordHandler& handler, ConsoleArgs& args) {
    std::string out;
    const ConsoleResult result = guarded([&] { return handler(args, out); });
    if (result.error) appendError(out, *result.error);
    consolePrint(console, targets.print, out);
}

}  // namespace

std::optional<std::string_view> ConsoleArgs::next() {
    while (position_ < line_.size() && isConsoleSeparator(line_[position_])) ++position_;
    // Stops on the separator after the word, which rest() therefore includes: after "give" is read
    // from "give  sword", rest() is "  sword". The returned view points into the line's own
    // storage.
    if (position_ >= line_.size()) return std::nullopt;
    const std::size_t start = position_;
    while (position_ < line_.size() && !isConsoleSeparator(line_[position_])) ++position_;
    return line_.substr(start, position_ - start);
}

bool isConsoleSeparator(char c) { return c == ' ' || c == '\t'; }

std::optional<std::int32_t> parseConsoleInt(std::string_view word) {
    const Result<std::int32_t> value = text::parseI32(word);
    if (!value) return std::nullopt;
    return *value;
}

std::optional<float> parseConsoleFloat(std::string_view word) {
    // The syntax is checked before strtod, which would also take leading blanks, "nan", "inf" and
    // hexadecimal.
    if (word.size() > 256 || !plainDecimal(word)) return std::nullopt;
    // strtod needs a terminating zero, which a view does not promise.
    const std::string copy(word);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The end test catches a partial read, as when the locale's decimal mark is not a point. A
    // value like 1e999 overflows to infinity and is refused.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    // 1e39 is finite as a double but beyond the float range, so it must be refused before the
    // cast.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(value);
}

std::string shortestFloat(float value) {
    char buffer[64];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (written.ec != std::errc()) return "0";
    return std::string(buffer, written.ptr);
}

void splitHelpColumns(Console& console, std::string_view line) {
    try {
        const bool plain = line.empty() || line.front() == ' ' || line.size() == 1 || line.find("  ") == std::string_view::npos;
        const std::optional<std::size_t> start = plain ? std::nullopt : descriptionStart(line);
        if (!start) {
            addPlain(console, line);
        } else {
            std::string_view first = line.substr(0, *start);
            while (!first.empty() && first.back() == ' ') first.remove_suffix(1);
            // A usage of 30 characters or more gets a line to itself, and the description starts
            // below it with a blank first column.
            if (first.size() >= kFirstColumn) {
                addLine(console, std::string(first));
                first = {};
            }
            std::string_view rest = line.substr(*start);
            bool firstPiece = true;
            while (!rest.empty()) {
                std::size_t cut = rest.size();
                std::size_t skip = cut;
                if (rest.size() > kSecondColumn) {
                    // Breaks at the last blank within 48 characters, or hard at 48 when there is
                    // none. With 60 characters and that blank at 44, the pieces are 44 and 15
                    // long, the blank itself being skipped.
                    const std::size_t blank = rest.substr(0, kSecondColumn).rfind(' ');
                    cut = blank == std::string_view::npos || blank == 0 ? kSecondColumn : blank;
                    skip = cut;
                    while (skip < rest.size() && rest[skip] == ' ') ++skip;
                }
                std::string piece(firstPiece ? first : std::string_view());
                // `first` is shorter than 30 here, so this only pads and never cuts.
                piece.resize(kFirstColumn, ' ');
                piece.append(rest.substr(0, cut));
                addLine(console, std::move(piece));
                firstPiece = false;
                rest.remove_prefix(skip);
            }
        }
    } catch (const std::bad_alloc&) {
        // The rest of the line's pieces are lost; the scrollback stays whole.
    }
    dropOldest(console);
}

void consolePrint(Console& console, const PrintPolicy& policy, std::string_view text) {
    const bool logged = logsPrintedLines(policy);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) {
            splitHelpColumns(console, line);
            if (logged) {
                try {
                    logWarningf("console: ", line);
                } catch (const std::bad_alloc&) {
                }
            }
        }
        // Needed for a last line without a newline: npos + 1 wraps to 0, nothing would be removed
        // and the loop would not end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

void runConsoleLine(Console& console, const CommandTable& commands, std::string_view line) {
    const WordTargets& targets = commands.targets();
    // Running a line brings the view back to the newest text, and does so before the echo is
    // added.
    console.scrollOffset = 0;
    // Only a repeat of the line just before is left out of the history; the same line further back
    // is stored again.
    if (!line.empty() && (console.history.empty() || console.history.back() != line)) {
        try {
            console.history.emplace_back(line);
            if (console.history.size() > Console::historyLimit) console.history.erase(console.history.begin());
        } catch (const std::bad_alloc&) {
        }
    }
    console.historyCursor = console.history.size();
    try {
        // Never more than one place over the limit, however many echoes come
        // without a printed line between them.
        console.scrollback.push_back(text::cat("> ", line));
    } catch (const std::bad_alloc&) {
        // Without memory for the echo the command is not run at all.
        return;
    }

    ConsoleArgs args(line);
    const std::optional<std::string_view> word = args.next();
    if (word) {
        // These words come before the level check, so they work with no level loaded, and they win
        // over a map command of the same name.
        if (const WordHandler* handler = commands.find(WordTier::anyView, *word)) {
            printBuiltin(console, targets, *handler, args);
            return;
        }
    }
    if (!levelViewLoaded(targets)) {
        splitHelpColumns(console, "no level loaded");
        return;
    }
    if (word) {
        if (const WordHandler* handler = commands.find(WordTier::levelView, *word)) {
            printBuiltin(console, targets, *handler, args);
            return;
        }
    }

    std::string out;
    const ConsoleResult result = guarded([&] { return runMapCommand(targets, line, out); });
    if (result.error) {
        appendError(out, *result.error);
    } else if (result.action == ConsoleAction::clear) {
        // The echo goes too, and nothing is printed afterwards.
        console.scrollback.clear();
        return;
    } else if (result.action == ConsoleAction::close) {
        console.open = false;
        return;
    }
    // Holds only when help is the whole line, in any case and with blanks around it; "help" with
    // an argument gets no further pages.
    if (text::equalsNoCase(trimSeparators(line), "help")) {
        if (const ConsoleResult more = guarded([&] { return printConsoleHelpMore(out); }); more.error)
            appendError(out, *more.error);
    }
    consolePrint(console, targets.print, out);
}

}  // namespace halvren::console
