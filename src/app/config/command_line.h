#pragma once

// The command line: its options parsed into one record.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace halvren::config {

enum class UpscaleMode : std::uint8_t { xbr = 0, off = 1 };
enum class LauncherTab : std::uint8_t { play = 0, display = 1, game = 2, advanced = 3 };

// The parsed command line; texts are copies of the argument strings.
struct CommandLineOptions {
    static constexpr std::size_t maxConsoleCommands = 24;

    std::string gameFolder;
    std::string archive;
    std::uint64_t image = 0;
    bool level = false;
    bool hideObjects = false;
    bool areas = false;
    bool heroes = false;
    bool play = false;
    std::uint8_t walkLayer = 0;  // 0 to 3
    std::string start;
    std::optional<std::uint64_t> loadSlot;
    std::uint64_t consoleCount = 0;
    std::array<std::string, maxConsoleCommands> consoleCommands;
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    std::uint64_t timeMs = 0;
    std::string shotPath;
    std::string framesFolder;
    std::string videoName;
    std::string inputScript;
    std::string mixDumpPath;
    std::string launcherShotPath;
    std::uint32_t frames = 0;
    std::optional<std::uint64_t> quitAfterSeconds;
    std::int32_t windowWidth = 1280;
    std::int32_t windowHeight = 960;
    std::optional<std::uint32_t> fps;
    std::uint32_t hires = 0;
    std::optional<UpscaleMode> upscale;
    float modelScale = 1.0f;
    bool layerCache = true;
    bool shadowDebug = false;
    bool noDepth = false;
    bool autoDetail = false;
    bool active = false;
    bool mute = false;
    bool noSfx = false;
    bool dev = false;
    bool perf = false;
    LauncherTab launcherTab = LauncherTab::play;

    // The console commands that run: the count, capped at the 24 kept.
    std::size_t consoleCommandsToRun() const {
        return consoleCount < maxConsoleCommands ? static_cast<std::size_t>(consoleCount) : maxConsoleCommands;
    }
};

// Parses the arguments after the program's own path (`args[0]` is skipped).
// Errors: BadArgs, Overflow, InvalidCharacter.
Result<CommandLineOptions> parseCommandLine(const std::vector<std::string>& args);

// The usage line, at error level.
void printViewerUsage();
// "game directory not set: …" with the settings file path, or "halvren.cfg".
void reportGameDirNotSet(const std::optional<std::string>& settingsFilePath);
// "--frames N needs --frames-dir DIR".
void reportFramesNeedDir();

}  // namespace halvren::config
