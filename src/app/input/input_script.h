#pragma once

// The --input script: waits, key and mouse events and console lines replayed by the run loop.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace halvren::app {

struct App;

// The state of the --input script.
struct InputScript {
    std::string text;
    std::size_t position = 0;
    char separator = ';';
    bool active = false;
    std::uint32_t waitFrames = 0;
    std::optional<std::string> shotPath;  // shot of the frame target at the next draw
    struct {
        bool active = false;
        bool seen = false;
        std::uint32_t timeout = 0;
    } scriptletWait;
    bool heroCardWait = false;
};

// The script text of an --input value: the value itself, or with a leading
// "@" the named file's text (under 1 MiB, else StreamTooLong), trimmed of
// blanks, carriage returns and line feeds at both ends.
Result<std::string> readInputScriptText(std::string_view value);

struct InputCommand {
    char letter = 0;
    std::string_view argument;
};

// One command as written between separators: blanks trimmed, first character
// the letter, the rest the argument (trimmed). Empty gives nothing.
std::optional<InputCommand> parseInputCommand(std::string_view raw);

// "x,y" of a pointer command; a missing y or a number that does not parse is 0.
struct ScriptPoint {
    float x = 0.0f;
    float y = 0.0f;
};
ScriptPoint parseScriptPoint(std::string_view argument);

// What the frame's reading of the script came to.
enum class ScriptProgress : std::uint8_t { running, ended };

// Serves pending waits and reads commands until one ends the frame's reading.
// Events go to SDL's queue for this frame's pump.
ScriptProgress feedInputScript(App& app, InputScript& script);

}  // namespace halvren::app
