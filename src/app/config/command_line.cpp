/*
 * Turns the program's arguments into one CommandLineOptions record and prints the messages for
 * missing or unusable ones. parseCommandLine walks the list once and offers each argument first to
 * the options whose value may be absent, then to the plain flags, then to the options that demand
 * a value; what none of them claims is a folder or archive. The helpers write straight into the
 * record, so a repeated option usually overwrites its earlier value. Rules that join several
 * options are checked after the walk, which keeps them independent of argument order.
 */
#include "app/config/command_line.h"

#include "base/log.h"
#include "base/text.h"

namespace halvren::config {

namespace {

using text::parseF32;
using text::parseI32;
using text::parseU32;
using text::parseU64;

// Splits "A[,B[,…]]" into its first two pieces; text after a second comma is ignored.
void splitPair(std::string_view value, std::string_view& first, std::optional<std::string_view>& second) {
    // "10,20,30" gives "10" and "20", while "10" leaves the second piece unset. "10," yields a
    // second piece that is present but empty, so callers parse it instead of using their default.
    // Both views point into `value`.
    std::size_t comma = value.find(',');
    if (comma == std::string_view::npos) {
        first = value;
        second.reset();
        return;
    }
    first = value.substr(0, comma);
    std::string_view rest = value.substr(comma + 1);
    std::size_t next = rest.find(',');
    second = next == std::string_view::npos ? rest : rest.substr(0, next);
}

Result<std::uint8_t> parseWalkLayer(std::string_view value) {
    HV_TRY_ASSIGN(std::uint64_t n, parseU64(value));
    // The range check comes before the narrowing cast; otherwise 259 would wrap to layer 3.
    if (n > 3) return Error::Overflow;
    return static_cast<std::uint8_t>(n);
}

// Options that take a value only when one follows; alone they are plain arguments.
Result<bool> applyFirstGroup(std::string_view name, std::string_view value, CommandLineOptions& o) {
    // True means the value was used and the caller must step over it; false means the name belongs
    // to another group and nothing was stored.
    if (name == "--time") {
        HV_TRY_ASSIGN(o.timeMs, parseU64(value));
    } else if (name == "--scroll") {
        std::string_view x;
        std::optional<std::string_view> y;
        splitPair(value, x, y);
        HV_TRY_ASSIGN(o.scrollX, parseF32(x));
        // Reset first, so "--scroll 1,2 --scroll 5" ends at 5,0 instead of keeping the earlier 2.
        o.scrollY = 0.0f;
        if (y) {
            HV_TRY_ASSIGN(o.scrollY, parseF32(*y));
        }
    } else if (name == "--walk") {
        HV_TRY_ASSIGN(std::uint8_t layer, parseWalkLayer(value));
        if (layer == 3) return Error::BadArgs;
        o.walkLayer = layer;
    } else if (name == "--console") {
        // The count before this command is its index. Past 24 the text is dropped but the count
        // still rises, so consoleCommandsToRun has to cap it.
        if (o.consoleCount < CommandLineOptions::maxConsoleCommands) {
            o.consoleCommands[static_cast<std::size_t>(o.consoleCount)] = std::string(value);
        }
        // Stops at the maximum instead of wrapping to 0; --n-console can set the count that high
        // directly.
        if (o.consoleCount != UINT64_MAX) ++o.consoleCount;
    } else if (name == "--model-scale") {
        HV_TRY_ASSIGN(o.modelScale, parseF32(value));
    } else if (name == "--window") {
        std::string_view w;
        std::optional<std::string_view> h;
        splitPair(value, w, h);
        HV_TRY_ASSIGN(o.windowWidth, parseI32(w));
        // "--window 1600" means 1600 by 960, even after an earlier --window gave another height.
        // The literal matches the default of windowHeight.
        HV_TRY_ASSIGN(o.windowHeight, parseI32(h.value_or("960")));
    } else {
        return false;
    }
    return true;
}

bool applyFlag(std::string_view name, CommandLineOptions& o) {
    // Each row names the field by member pointer and the value to store, because --no-layer-cache
    // has to clear a field that starts true.
    struct Flag {
        std::string_view name;
        bool CommandLineOptions::*field;
        bool value;
    };
    static const Flag flags[] = {
        {"--shadow-debug", &CommandLineOptions::shadowDebug, true},
        {"--no-depth", &CommandLineOptions::noDepth, true},
        {"--no-layer-cache", &CommandLineOptions::layerCache, false},
        {"--level", &CommandLineOptions::level, true},
        {"--hide-objects", &CommandLineOptions::hideObjects, true},
        {"--areas", &CommandLineOptions::areas, true},
        {"--play", &CommandLineOptions::play, true},
        {"--no-sfx", &CommandLineOptions::noSfx, true},
        {"--mute", &CommandLineOptions::mute, true},
        {"--perf", &CommandLineOptions::perf, true},
        {"--active", &CommandLineOptions::active, true},
        {"--auto-detail", &CommandLineOptions::autoDetail, true},
        {"--heroes", &CommandLineOptions::heroes, true},
        {"--dev", &CommandLineOptions::dev, true},
    };
    for (const Flag& flag : flags) {
        if (name == flag.name) {
            o.*(flag.field) = flag.value;
            return true;
        }
    }
    return false;
}

// Options that always take a value, each with how it stores the value.
struct ValueOption {
    std::string_view name;
    Status (*apply)(std::string_view value, CommandLineOptions& o);
};

// Field may be a plain number or an optional one: `image` keeps its default of 0, while `loadSlot`
// stays unset until the option is given, which tells "absent" from "0".
template <class Field>
Status storeU64(Field& field, std::string_view value) {
    HV_TRY_ASSIGN(field, parseU64(value));
    return {};
}

template <class Field>
Status storeU32(Field& field, std::string_view value) {
    HV_TRY_ASSIGN(field, parseU32(value));
    return {};
}

// Names are matched whole, so the order of rows has no effect. Some rows share a field with the
// first group, such as --time-ms and --time; whichever comes later on the command line wins.
const ValueOption valueOptions[] = {
    {"--game-dir", [](std::string_view v, CommandLineOptions& o) -> Status { o.gameFolder = std::string(v); return {}; }},
    {"--archive", [](std::string_view v, CommandLineOptions& o) -> Status { o.archive = std::string(v); return {}; }},
    {"--image", [](std::string_view v, CommandLineOptions& o) { return storeU64(o.image, v); }},
    {"--walk-layer", [](std::string_view v, CommandLineOptions& o) -> Status {
         HV_TRY_ASSIGN(o.walkLayer, parseWalkLayer(v));
         return {};
     }},
    {"--hires", [](std::string_view v, CommandLineOptions& o) { return storeU32(o.hires, v); }},
    {"--upscale", [](std::string_view v, CommandLineOptions& o) -> Status {
         // Exact, case-sensitive words; "XBR" is BadArgs. An unset `upscale` means the option was
         // not given.
         if (v == "xbr") o.upscale = UpscaleMode::xbr;
         else if (v == "off") o.upscale = UpscaleMode::off;
         else return Error::BadArgs;
         return {};
     }},
    {"--fps", [](std::string_view v, CommandLineOptions& o) { return storeU32(o.fps, v); }},
    {"--quit-after", [](std::string_view v, CommandLineOptions& o) { return storeU64(o.quitAfterSeconds, v); }},
    {"--load-slot", [](std::string_view v, CommandLineOptions& o) { return storeU64(o.loadSlot, v); }},
    {"--input", [](std::string_view v, CommandLineOptions& o) -> Status { o.inputScript = std::string(v); return {}; }},
    {"--start", [](std::string_view v, CommandLineOptions& o) -> Status { o.start = std::string(v); return {}; }},
    {"--n-console", [](std::string_view v, CommandLineOptions& o) { return storeU64(o.consoleCount, v); }},
    {"--video", [](std::string_view v, CommandLineOptions& o) -> Status { o.videoName = std::string(v); return {}; }},
    {"--frames", [](std::string_view v, CommandLineOptions& o) { return storeU32(o.frames, v); }},
    {"--frames-dir", [](std::string_view v, CommandLineOptions& o) -> Status { o.framesFolder = std::string(v); return {}; }},
    {"--mix-dump", [](std::string_view v, CommandLineOptions& o) -> Status { o.mixDumpPath = std::string(v); return {}; }},
    {"--shot", [](std::string_view v, CommandLineOptions& o) -> Status { o.shotPath = std::string(v); return {}; }},
    {"--launcher-shot", [](std::string_view v, CommandLineOptions& o) -> Status {
         o.launcherShotPath = std::string(v);
         return {};
     }},
    {"--launcher-tab", [](std::string_view v, CommandLineOptions& o) -> Status {
         if (v == "play") o.launcherTab = LauncherTab::play;
         else if (v == "display") o.launcherTab = LauncherTab::display;
         else if (v == "game") o.launcherTab = LauncherTab::game;
         else if (v == "advanced") o.launcherTab = LauncherTab::advanced;
         else return Error::BadArgs;
         return {};
     }},
    {"--time-ms", [](std::string_view v, CommandLineOptions& o) { return storeU64(o.timeMs, v); }},
};

const ValueOption* findValueOption(std::string_view name) {
    for (const ValueOption& option : valueOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

}  // namespace

Result<CommandLineOptions> parseCommandLine(const std::vector<std::string>& args) {
    CommandLineOptions o;
    bool havePlain = false;
    std::string firstPlain;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view name = args[i];
        bool hasValue = i + 1 < args.size();
        std::string_view value = hasValue ? std::string_view(args[i + 1]) : std::string_view();

        if (hasValue) {
            // The next argument is taken as the value whatever it looks like: "--console --mute"
            // stores the text "--mute" and does not mute.
            HV_TRY_ASSIGN(bool used, applyFirstGroup(name, value, o));
            if (used) {
                ++i;
                continue;
            }
        }
        if (applyFlag(name, o)) continue;
        if (const ValueOption* option = findValueOption(name)) {
            // Unlike the first group, a missing value here is an error, not a plain argument.
            if (!hasValue) return Error::BadArgs;
            HV_TRY(option->apply(value, o));
            ++i;
            continue;
        }
        // A plain argument: the game folder first, then the archive.
        if (!havePlain) {
            // Unknown options land here too, since names are not checked for dashes. The first one
            // is held aside so that a later --game-dir cannot replace it.
            havePlain = true;
            firstPlain = std::string(name);
        } else {
            // A third plain argument replaces the second, and an --archive given earlier is
            // replaced as well.
            o.archive = std::string(name);
        }
    }
    if (o.loadSlot && *o.loadSlot == 0) return Error::BadArgs;
    // "--frames 0" needs no folder. Testing here lets --frames-dir stand before or after --frames.
    if (o.frames > 0 && o.framesFolder.empty()) {
        reportFramesNeedDir();
        return Error::BadArgs;
    }
    if (havePlain) o.gameFolder = firstPlain;  // else the --game-dir value, if any
    if (args.size() <= 1) o.play = true;
    return o;
}

void printViewerUsage() {
    // Adjacent literals join into one message, so each piece but the last ends in a space.
    logError(
        "usage: halvren-viewer <game-dir> [archive, e.g. 01_port/sprite.dat] [--image N] [--level] "
        "[--hide-objects] [--walk 1|2] [--areas] [--heroes] [--play] "
        "[--start location:L[@area]|battle:B|test-room:C[@B]] [--load-slot N] [--console CMD] "
        "[--scroll X,Y] [--time MS] [--shot out.png] [--frames N --frames-dir DIR] [--input SCRIPT] "
        "[--mix-dump OUT]");
}

void reportGameDirNotSet(const std::optional<std::string>& settingsFilePath) {
    logErrorf("game directory not set: pass it as the first argument or set game_path in ",
              settingsFilePath ? std::string_view(*settingsFilePath) : std::string_view("halvren.cfg"));
}

void reportFramesNeedDir() { logError("--frames N needs --frames-dir DIR"); }

}  // namespace halvren::config
