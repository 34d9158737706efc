/*
 * Reads halvren.cfg into a Settings record, writes it back with its explanatory text, and supplies
 * defaults for whatever is missing. readSettings runs the start-up sequence: it works out the
 * paths, parses the file, rewrites it when keys are absent, creates it when there is none, and
 * then takes over a path from the older game_path file. The key list, the word table and the text
 * formatter must agree, since a file written here is parsed again at the next start. SettingsPaths
 * carries keepFile from a failed read to later writes, which are then refused.
 */
#include "app/config/settings.h"

#include <array>

#include "base/fs.h"
#include "base/line_reader.h"
#include "base/text.h"
#include "platform/env.h"

namespace halvren::config {

namespace {

constexpr std::size_t settingsFolderLimit = 512;
constexpr std::size_t settingsFileLimit = 600;
constexpr std::size_t settingsReadLimit = 65536;
constexpr std::size_t oldGamePathReadLimit = 4096;

// The position is the index into `seen` in parseSettingsText. A new key also needs a branch in
// applySetting and a line in formatSettingsText; without that line the file would count as
// incomplete and be rewritten at each start.
constexpr std::array<std::string_view, 13> settingKeys = {
    "game_path", "package", "fps_limit", "fps_background", "scaling", "hires", "upscale",
    "fullscreen", "debug", "log", "pause_background", "console", "launcher",
};

// The order follows the numeric values of ScalingMode: "smooth" stands at index 2 and is cast to
// ScalingMode::smooth, and scalingModeWord indexes the other way.
constexpr std::array<std::string_view, 6> scalingWords = {"integer", "sharp", "smooth", "stretch", "adaptive", "stretch-blur"};

void applyBool(std::string_view value, bool& field) {
    // A word that is not understood leaves the field as it was: the default, unless an earlier
    // line set it.
    if (auto parsed = parseBoolSetting(value)) field = *parsed;
}

void applyU32(std::string_view value, std::uint32_t& field) {
    if (auto parsed = text::parseU32(value)) field = *parsed;
}

void applySetting(std::string_view key, std::string_view value, Settings& s) {
    if (key == "scaling") {
        for (std::size_t i = 0; i < scalingWords.size(); ++i) {
            if (value == scalingWords[i]) {
                s.scaling = static_cast<ScalingMode>(i);
                return;
            }
        }
        // Longer words such as "adaptive-wide" also select this mode; the next save writes them
        // back as plain "adaptive".
        if (value.size() > 7 && text::startsWith(value, "adaptive")) s.scaling = ScalingMode::adaptive;
    } else if (key == "hires") {
        applyBool(value, s.hires);
    } else if (key == "fullscreen") {
        applyBool(value, s.fullscreen);
    } else if (key == "debug") {
        applyBool(value, s.debug);
    } else if (key == "pause_background") {
        applyBool(value, s.pauseBackground);
    } else if (key == "console") {
        applyBool(value, s.console);
    } else if (key == "launcher") {
        applyBool(value, s.launcher);
    } else if (key == "upscale") {
        if (value == "xbr") s.upscale = UpscaleMode::xbr;
        else if (value == "off") s.upscale = UpscaleMode::off;
    } else if (key == "log") {
        if (value == "none") s.log = LogLevel::none;
        else if (value == "warn") s.log = LogLevel::warn;
        else if (value == "info") s.log = LogLevel::info;
    } else if (key == "fps_limit") {
        applyU32(value, s.fpsLimit);
    } else if (key == "fps_background") {
        applyU32(value, s.fpsBackground);
    } else if (key == "game_path") {
        s.gamePath.set(value);
    } else if (key == "package") {
        s.package.set(value);
    }
}

// The old one-line game_path file of the settings folder becomes the key.
void takeOverOldGamePath(Settings& settings, const SettingsPaths& paths, bool fileHoldsGamePath) {
    if (!paths.folder) return;
    std::string oldPath = *paths.folder + "/game_path";
    if (oldPath.size() > settingsFileLimit) return;
    // A path in the settings outranks the old file, which is deleted only when halvren.cfg itself
    // was seen to hold one.
    if (!settings.gamePath.empty()) {
        // Left by a run that ended between saving the settings and deleting it.
        if (fileHoldsGamePath && fs::exists(oldPath)) (void)fs::deleteFile(oldPath);
        return;
    }
    auto bytes = fs::readFile(oldPath, oldGamePathReadLimit);
    if (!bytes) return;
    // The path serves this run even if the write below fails; the old file then stays and is tried
    // again at the next start.
    settings.gamePath.set(text::trim(*bytes, " \t\n\r"));
    // The old file is the only copy of the path until the settings hold it.
    if (writeSettingsFile(settings, paths)) (void)fs::deleteFile(oldPath);
}

}  // namespace

std::string_view scalingModeWord(ScalingMode mode) { return scalingWords[static_cast<std::size_t>(mode)]; }
std::string_view upscaleModeWord(UpscaleMode mode) { return mode == UpscaleMode::xbr ? "xbr" : "off"; }
std::string_view logLevelWord(LogLevel level) {
    switch (level) {
        case LogLevel::none: return "none";
        case LogLevel::warn: return "warn";
        case LogLevel::info: return "info";
    }
    // Reached only by a value outside the enum; "warn" is also the default of Settings::log.
    return "warn";
}

std::optional<bool> parseBoolSetting(std::string_view value) {
    // Case is ignored for the words, so "On" is true; "yes" or "2" yields nothing, and applyBool
    // then keeps the field.
    if (value == "1" || text::equalsNoCase(value, "on") || text::equalsNoCase(value, "true")) return true;
    if (value == "0" || text::equalsNoCase(value, "off") || text::equalsNoCase(value, "false")) return false;
    return std::nullopt;
}

SettingsPaths settingsPathsFor(const std::optional<std::string>& appData) {
    SettingsPaths paths;
    if (!appData) return paths;
    std::string folder = *appData + "/Halvren";
    if (folder.size() > settingsFolderLimit) return paths;
    paths.folder = folder;
    std::string file = folder + "/halvren.cfg";
    // "/halvren.cfg" adds 12 bytes, so a folder at its limit gives 512 + 12 = 524, within 600; the
    // check matters once either limit changes.
    if (file.size() <= settingsFileLimit) paths.file = file;
    return paths;
}

Settings parseSettingsText(std::string_view text, bool* allKeysPresent) {
    Settings settings;
    std::array<bool, settingKeys.size()> seen{};
    text::LineReader reader(text);
    while (auto line = reader.nextLine()) {
        // The empty test has to come first, because the next one reads character 0.
        if (line->empty() || (*line)[0] == '#') continue;
        const auto pair = text::splitKeyValue(*line);
        if (!pair) continue;
        std::string_view key = pair->first;
        std::string_view value = text::trim(pair->second, " \t");
        for (std::size_t i = 0; i < settingKeys.size(); ++i) {
            if (key == settingKeys[i]) {
                // Marked even when the value is not understood: "hires = maybe" keeps the default
                // without causing a rewrite. Of repeated keys the last understood value wins.
                seen[i] = true;
                applySetting(key, value, settings);
                break;
            }
        }
    }
    if (allKeysPresent) {
        *allKeysPresent = true;
        // One absent key is enough for false; a caller passing null skips this.
        for (bool present : seen) *allKeysPresent = *allKeysPresent && present;
    }
    return settings;
}

// The text is built from the record alone, so rewriting a file drops unknown keys and comments
// added by hand. Each key of settingKeys has a line here, whatever its value.
std::string formatSettingsText(const Settings& s) {
    auto flag = [](bool b) { return b ? "1" : "0"; };
    std::string out;
    out.reserve(4096);
    auto line = [&out](std::string_view a, std::string_view b = {}) {
        out.append(a).append(b).push_back('\n');
    };
    line("# Halvren port settings (not in the original). Applied at startup;");
    line("# F10 and fullscreen toggles during play are saved here too.");
    line("");
    line("# Scaling of the 640×480 frame:");
    line("#   integer — integer scaling (crisp pixels, may leave borders)");
    line("#   sharp   — fill the window, sharp pixels");
    line("#   smooth  — fill the window, smoothed");
    line("#   stretch — stretch to the whole window/screen, no borders (4:3 distorted on 16:9)");
    line("#   adaptive — wide window: large locations show more at the sides, battles");
    line("#              and rooms zoomed in to fill the width (top and bottom scroll");
    line("#              with the mouse at the edges); the UI stays in the middle;");
    line("#              menu and inventory over a blurred copy");
    line("#   stretch-blur — 4:3 in the middle over a blurred stretched copy (no black borders)");
    line("scaling = ", scalingModeWord(s.scaling));
    line("");
    line("# Models, shadows and effects at window resolution: 1 — yes, 0 — 640×480 as the original");
    line("hires = ", flag(s.hires));
    line("");
    line("# UI, icons and portraits with hires: xbr — smoothed edges (xBR),");
    line("# off — original pixels, just larger");
    line("upscale = ", upscaleModeWord(s.upscale));
    line("");
    line("# Fullscreen: 1 — yes, 0 — window (in game: F11, Alt+Enter, Cmd+Enter, Ctrl+Cmd+F)");
    line("fullscreen = ", flag(s.fullscreen));
    line("");
    line("# Debug overlays: battle status line, health bars, F1 line");
    line("debug = ", flag(s.debug));
    line("");
    line("# Terminal messages: none, warn, info");
    line("log = ", logLevelWord(s.log));
    line("");
    line("# Frames per second in the active window: 0 — display rate; 60 or 30 save battery");
    line("# (the world still runs at 30 ticks per second, as the original)");
    // The temporary string from text::cat lives until the call ends, long enough for the view.
    line("fps_limit = ", text::cat(s.fpsLimit));
    line("");
    line("# Frames per second when the window is not focused: 0 — same as active.");
    line("# A minimized or fully covered window is not drawn at all");
    line("fps_background = ", text::cat(s.fpsBackground));
    line("");
    line("# Window unfocused or minimized: game and sound pause (1) or keep running (0)");
    line("pause_background = ", flag(s.pauseBackground));
    line("");
    line("# Developer console (` or F2): 0 — off, 1 — on (debug commands: heal,");
    line("# win the battle, give items, etc.)");
    line("console = ", flag(s.console));
    line("");
    line("# Launcher window at startup (game folder and these settings): 1 — show,");
    line("# 0 — start the game at once (hold Shift while starting to show it anyway)");
    line("launcher = ", flag(s.launcher));
    line("");
    line("# Game directory (with dat and avi), used when no path is given at startup");
    line("game_path = ", s.gamePath.view());
    line("");
    line("# Halvren package to play (a .hvp file in the game's or this folder's mods/):");
    line("# empty — the original game");
    line("package = ", s.package.view());
    return out;
}

Status writeSettingsFile(const Settings& settings, const SettingsPaths& paths) {
    if (!paths.folder || !paths.file) return Error::NotFound;
    if (paths.keepFile) return Error::AccessDenied;
    Status written = fs::createFolders(*paths.folder);
    // Runs only when the folder step succeeded; both steps share `written`, so either failure
    // gives the one warning below.
    if (written) written = fs::writeFileAtomic(*paths.file, formatSettingsText(settings));
    if (!written) logWarningf(*paths.file, ": not saved: ", errorName(written.error()));
    return written;
}

SettingsRead readSettings() {
    SettingsRead read;
    read.paths = settingsPathsFor(platform::appDataFolder());
    // Without a folder the defaults stand and nothing is read or written.
    if (!read.paths.folder) return read;
    bool fileHoldsGamePath = false;
    if (read.paths.file) {
        auto bytes = fs::readFile(*read.paths.file, settingsReadLimit);
        if (bytes) {
            bool complete = false;
            read.settings = parseSettingsText(*bytes, &complete);
            // Noted before takeOverOldGamePath can fill the field, because afterwards the record
            // no longer tells where the path came from.
            fileHoldsGamePath = !read.settings.gamePath.empty();
            // A failed write has logged its warning; the start goes on.
            if (!complete) (void)writeSettingsFile(read.settings, read.paths);
        } else if (bytes.error() == Error::FileNotFound) {
            (void)writeSettingsFile(read.settings, read.paths);
        } else {
            // Makes writeSettingsFile refuse these paths from now on, including the call from
            // takeOverOldGamePath, so the old game_path file is kept too.
            read.paths.keepFile = true;
            logWarningf(*read.paths.file, ": not read: ", errorName(bytes.error()),
                        "; the defaults apply and the file is left as it is");
        }
    }
    // Comes last so that a game_path in halvren.cfg wins over the old file.
    takeOverOldGamePath(read.settings, read.paths, fileHoldsGamePath);
    return read;
}

}  // namespace halvren::config
