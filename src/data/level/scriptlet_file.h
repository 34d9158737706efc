#pragma once

// Vardun's level scriptlets: commands, arguments and points.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// Vardun's level scripts: N.scr (commands) and N.pts (named points).
namespace halvren::data {

struct ScriptletArgument {
    float number = 0.0f;
    std::string text;
    bool isNumber = false;
};

struct ScriptletCommand {
    std::string word;
    std::vector<ScriptletArgument> args;
    std::uint32_t line = 0;  // 1-based, counting every line of the file
};

struct ScriptletPoint {
    std::string name;
    float x = 0.0f, y = 0.0f, angle = 0.0f;
};

struct Scriptlet {
    std::vector<ScriptletCommand> commands;
    std::vector<ScriptletPoint> points;
    bool disabled = false;
};

Result<std::vector<ScriptletCommand>> parseScriptletCommands(std::string_view text);
Result<std::vector<ScriptletPoint>> parseScriptletPoints(std::string_view text);

// "scriptlets\" + name + extension, NoSpaceLeft beyond 112 bytes.
Result<std::string> scriptletEntryName(std::string_view name, std::string_view extension);

}  // namespace halvren::data
