/*
 * Replays a text script as input, a frame's worth of commands per call. feedInputScript first lets
 * waitPending serve the waits that earlier commands left, then cuts the text at the separator,
 * parses each piece and hands it to runCommand until one ends the frame or the text runs out. The
 * read position and the waits live in InputScript between calls. Key, pointer and wheel commands
 * go to SDL's event queue and take effect when it is read, while console lines run at once.
 */
#include "app/input/input_script.h"

#include <SDL3/SDL.h>

#include "app/app.h"
#include "base/fs.h"
#include "base/log.h"
#include "base/text.h"
#include "app/hosts/console_host.h"
#include "world/interact/click_support.h"

namespace halvren::app {

namespace {

constexpr std::size_t scriptFileLimit = 1024 * 1024;
constexpr std::size_t keyNameLimit = 31;
constexpr std::uint32_t scriptletWaitFrames = 1800;

float parseNumberOrZero(std::string_view text) {
    auto value = text::parseF32(text::trim(text, " "));
    return value ? *value : 0.0f;
}

SDL_WindowID windowId(const App& app) { return app.window ? SDL_GetWindowID(app.window) : 0; }

// Queues the press and the release together, so the key is not held across frames. A name SDL does
// not know becomes SDLK_UNKNOWN and is still pushed; scancode and modifiers stay zero.
void pushKey(const App& app, std::string_view name) {
    std::string keyName = name.size() > keyNameLimit ? std::string() : std::string(name);
    const SDL_Keycode key = SDL_GetKeyFromName(keyName.c_str());
    for (bool down : {true, false}) {
        SDL_Event event{};
        event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        event.key.windowID = windowId(app);
        event.key.key = key;
        event.key.down = down;
        SDL_PushEvent(&event);
    }
}

// The window point of a logical point of the UI area.
SDL_FPoint windowPoint(const App& app, ScriptPoint point) {
    // Adds the margins that routePointer takes off again: with marginX 10 and marginY 5, the point
    // 100,50 becomes 110,60 here and 100,50 there. Without a renderer the sum is used as it is.
    const float lx = point.x + app.frame.marginX;
    const float ly = point.y + 2.0f * app.frame.marginY;
    SDL_FPoint out{lx, ly};
    if (app.renderer) SDL_RenderCoordinatesToWindow(app.renderer, lx, ly, &out.x, &out.y);
    return out;
}

enum class Step : std::uint8_t { move, down, up };

// Motion, then each button step with the running count of down steps.
void pushPointer(const App& app, std::string_view argument, std::uint8_t button, std::initializer_list<Step> steps) {
    const SDL_FPoint at = windowPoint(app, parseScriptPoint(argument));
    SDL_Event motion{};
    motion.type = SDL_EVENT_MOUSE_MOTION;
    motion.motion.windowID = windowId(app);
    motion.motion.x = at.x;
    motion.motion.y = at.y;
    SDL_PushEvent(&motion);
    // SDL counts clicks on both halves of a click, so down, up, down, up carries 1, 1, 2, 2;
    // pressHudStrip needs the 2 to see a double click.
    std::uint8_t clicks = 0;
    for (Step step : steps) {
        if (step == Step::move) continue;
        SDL_Event event{};
        const bool down = step == Step::down;
        if (down) ++clicks;
        event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
        event.button.windowID = windowId(app);
        event.button.button = button;
        event.button.down = down;
        event.button.clicks = clicks;
        event.button.x = at.x;
        event.button.y = at.y;
        SDL_PushEvent(&event);
    }
}

void pushWheel(const App& app, std::string_view argument) {
    auto dy = text::parseF32(argument);
    SDL_Event event{};
    event.type = SDL_EVENT_MOUSE_WHEEL;
    event.wheel.windowID = windowId(app);
    // A missing or unreadable amount scrolls by -1. The wheel event takes the pointer position
    // that the last motion stored.
    event.wheel.y = dy ? *dy : -1.0f;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouse_x = app.gameView.camera.pointer_x;
    event.wheel.mouse_y = app.gameView.camera.pointer_y;
    SDL_PushEvent(&event);
}

// Pending waits in their order; true while one still holds the script.
bool waitPending(App& app, InputScript& script) {
    // The waits are tested in turn, scriptlet, hero card, then frames, and one that finishes falls
    // through to the next within the same call.
    auto& wait = script.scriptletWait;
    if (wait.active) {
        const bool scriptletRuns = app.gameView.world && app.gameView.world->scriptlet_run.running != 0;
        if (app.gameView.view_loaded && scriptletRuns) {
            wait.seen = true;
            return true;
        }
        // Once a scriptlet was seen running, the wait ends at the first call that finds none. If
        // none has started, 1800 calls are held before the script goes on; the count does not fall
        // while one runs.
        if (wait.seen || wait.timeout == 0) {
            wait.active = false;
        } else {
            --wait.timeout;
            return true;
        }
    }
    if (script.heroCardWait) {
        // Held until the post-battle hero card shows; then closed as its Close button does.
        world::state::HeroCard& card = app.playView.game_ui.hero_card;
        if (card.open == 0) return true;
        card.open = 0;
        card.closed = 1;
        if (app.gameView.view_loaded && app.gameView.world) world::queueUiSound(*app.gameView.world, world::UiSound::give);
        script.heroCardWait = false;
    }
    if (script.waitFrames > 0) {
        // The command that sets the count also ends its own frame, so "w 3" is followed by three
        // held calls and the next command is read on the fourth.
        --script.waitFrames;
        return true;
    }
    return false;
}

// Runs one command; true when it ends the frame's reading.
bool runCommand(App& app, InputScript& script, const InputCommand& command, bool& quit) {
    std::string_view arg = command.argument;
    switch (command.letter) {
    case 'q': quit = true; return true;
    case 'w': {
        auto frames = text::parseU32(arg);
        script.waitFrames = frames ? *frames : 1;
        return true;
    }
    case 'W':
        script.scriptletWait.active = true;
        script.scriptletWait.seen = false;
        script.scriptletWait.timeout = scriptletWaitFrames;
        return true;
    case 'R': script.heroCardWait = true; return true;
    case 'p': pushKey(app, arg); script.waitFrames = 1; return true;
    case 'k':
    case 'x': runConsoleLine(app, arg); script.waitFrames = 1; return true;
    // Returning false lets the next command run in the same frame, so a move can be followed at
    // once by a press.
    case 'm': pushPointer(app, arg, SDL_BUTTON_LEFT, {Step::move}); return false;
    case 'c': pushPointer(app, arg, SDL_BUTTON_LEFT, {Step::down, Step::up}); script.waitFrames = 1; return true;
    case 'r': pushPointer(app, arg, SDL_BUTTON_RIGHT, {Step::down, Step::up}); script.waitFrames = 1; return true;
    case 'b':
        pushPointer(app, arg, SDL_BUTTON_LEFT, {Step::down, Step::up, Step::down, Step::up});
        script.waitFrames = 1;
        return true;
    case 'd': pushPointer(app, arg, SDL_BUTTON_LEFT, {Step::down}); script.waitFrames = 1; return true;
    // An up step alone carries the click count 0.
    case 'u': pushPointer(app, arg, SDL_BUTTON_LEFT, {Step::up}); return false;
    case 'v': pushWheel(app, arg); script.waitFrames = 6; return true;
    case 's': script.shotPath = std::string(arg); return true;
    case 'S': app.windowShotPath = std::string(arg); return true;
    case 'o': {
        std::string folder(arg);
        if (Status made = fs::createFolders(folder); !made) {
            logWarningf("record ", folder, ": ", errorName(made.error()));
        }
        app.recordFolder = folder;
        // Numbering starts again at 0 for each "o", even if the same folder is named twice.
        app.recordFrameNumber = 0;
        return false;
    }
    case 'O': app.recordFolder.reset(); return false;
    default: return false;
    }
}

}  // namespace

Result<std::string> readInputScriptText(std::string_view value) {
    if (value.empty() || value.front() != '@') return std::string(value);
    auto bytes = fs::readFile(std::string(value.substr(1)), scriptFileLimit);
    if (!bytes) return bytes.error() == Error::FileTooBig ? Error::StreamTooLong : bytes.error();
    return std::string(text::trim(*bytes, " \r\n"));
}

std::optional<InputCommand> parseInputCommand(std::string_view raw) {
    std::string_view command = text::trim(raw, " ");
    // Both the first character and the rest are taken below, which needs at least one character. "
    // p  Return " gives the letter p and the argument "Return", a view into the caller's text.
    if (command.empty()) return std::nullopt;
    return InputCommand{command.front(), text::trim(command.substr(1), " ")};
}

ScriptPoint parseScriptPoint(std::string_view argument) {
    const std::size_t comma = argument.find(',');
    if (comma == std::string_view::npos) return {parseNumberOrZero(argument), 0.0f};
    return {parseNumberOrZero(argument.substr(0, comma)), parseNumberOrZero(argument.substr(comma + 1))};
}

ScriptProgress feedInputScript(App& app, InputScript& script) {
    // Waits left by the last command are still served, because the end of the text is tested after
    // them.
    if (waitPending(app, script)) return ScriptProgress::running;
    for (;;) {
        if (script.position >= script.text.size()) return ScriptProgress::ended;
        std::size_t end = script.text.find(script.separator, script.position);
        if (end == std::string::npos) end = script.text.size();
        std::string_view raw = std::string_view(script.text).substr(script.position, end - script.position);
        // Steps over the separator. After the last piece the position is one past the size, which
        // the test at the loop's top catches before substr could be given it.
        script.position = end + 1;
        auto command = parseInputCommand(raw);
        // An empty piece, as between two separators in a row, costs no frame.
        if (!command) continue;
        bool quit = false;
        const bool frameEnds = runCommand(app, script, *command, quit);
        if (quit) return ScriptProgress::ended;
        if (frameEnds) return ScriptProgress::running;
    }
}

}  // namespace halvren::app
