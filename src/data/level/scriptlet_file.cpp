/*
 * Turns the text of level scripts into commands with arguments and into named points, and builds
 * the entry name of such a file. Each command line is stripped of comments and trailing marks
 * before it is split, and the text between its parentheses goes to parseArguments. A syntax error
 * fails the whole text, so callers get a full list or none.
 */
#include "data/level/scriptlet_file.h"

#include "base/fs.h"
#include "base/text.h"
#include "data/level/level_text.h"

namespace halvren::data {

namespace {

constexpr std::string_view blanks = " \t";

// Quoted text may hold commas, and the comma after it is optional. The arguments 1, "a,b", foo
// become the number 1 and the texts a,b and foo; 1,,2 gives three arguments, while a trailing
// comma adds none.
Result<std::vector<ScriptletArgument>> parseArguments(std::string_view args) {
    std::vector<ScriptletArgument> out;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < args.size() && (args[i] == ' ' || args[i] == '\t')) ++i;
    };
    while (true) {
        skipBlanks();
        if (i >= args.size()) break;
        ScriptletArgument arg;
        if (args[i] == '"') {
            std::size_t close = args.find('"', i + 1);
            if (close == std::string_view::npos) return Error::BadSyntax;
            arg.text = std::string(args.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            std::size_t comma = args.find(',', i);
            if (comma == std::string_view::npos) comma = args.size();
            std::string_view token = text::trim(args.substr(i, comma - i), blanks);
            auto number = parseLevelFloat(token);
            if (number) {
                arg.number = *number;
                arg.isNumber = true;
            } else {
                arg.text = std::string(token);
            }
            i = comma;
        }
        out.push_back(std::move(arg));
        skipBlanks();
        if (i < args.size() && args[i] == ',') ++i;
    }
    out.shrink_to_fit();
    return out;
}

}  // namespace

Result<std::vector<ScriptletCommand>> parseScriptletCommands(std::string_view source) {
    std::vector<ScriptletCommand> commands;
    std::uint32_t counter = 0;
    LineReader reader(source);
    while (auto next = reader.nextLine()) {
        std::string_view line = *next;
        ++counter;
        if (line.empty()) continue;
        if (line.size() >= 2) {
            std::size_t comment = line.find("//");
            if (comment == 0) continue;
            if (comment != std::string_view::npos) {
                line = line.substr(0, comment);
                std::size_t last = line.find_last_not_of(blanks);
                line = last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
                if (line.empty()) continue;
            }
        }
        // Trailing semicolons and blanks go before the parentheses are looked for, and a line of
        // nothing else is no command.
        std::size_t last = line.find_last_not_of("; \t");
        if (last == std::string_view::npos) continue;
        line = line.substr(0, last + 1);

        ScriptletCommand command;
        command.line = counter;
        std::size_t open = line.find('(');
        if (open == std::string_view::npos) {
            command.word = std::string(line);
        } else {
            command.word = std::string(text::trim(line.substr(0, open), blanks));
            // The last parenthesis closes the list, so one inside quoted text survives, as in
            // SAY("a (b)"); what follows it is dropped. Without a closing one, the rest of the
            // line counts as arguments.
            std::size_t closing = line.rfind(')');
            std::string_view args;
            if (closing == std::string_view::npos) {
                args = line.substr(open + 1);
            } else {
                if (closing < open) return Error::BadSyntax;
                args = line.substr(open + 1, closing - open - 1);
            }
            HV_TRY_ASSIGN(command.args, parseArguments(args));
        }
        commands.push_back(std::move(command));
    }
    commands.shrink_to_fit();
    return commands;
}

Result<std::vector<ScriptletPoint>> parseScriptletPoints(std::string_view source) {
    std::vector<ScriptletPoint> points;
    LineReader reader(source);
    while (auto next = reader.nextNonEmptyLine()) {
        std::string_view line = *next;
        ScriptletPoint point;
        std::size_t comma = line.find(',');
        // With no comma the whole line is the name. The line door, 10, 20 gives x 10, y 20 and
        // angle 0; anything after a third value is not read.
        point.name = std::string(line.substr(0, comma));
        float* fields[3] = {&point.x, &point.y, &point.angle};
        for (float* field : fields) {
            if (comma == std::string_view::npos) break;  // the line ran out: 0
            std::size_t next = line.find(',', comma + 1);
            std::string_view value =
                line.substr(comma + 1, next == std::string_view::npos ? std::string_view::npos : next - comma - 1);
            value = text::trim(value, " ");
            auto number = parseLevelFloat(value);
            if (!number) return Error::BadSyntax;
            *field = *number;
            comma = next;
        }
        points.push_back(std::move(point));
    }
    points.shrink_to_fit();
    return points;
}

Result<std::string> scriptletEntryName(std::string_view name, std::string_view extension) {
    std::string entry = text::cat("scriptlets\\", name, extension);
    // The prefix takes 11 of the 112 bytes, which leaves 101 for name and extension together, or
    // 97 for a name with .scr.
    if (entry.size() > 112) return fs::pathTooLong(entry);
    return entry;
}

}  // namespace halvren::data
