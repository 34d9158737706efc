/*
 * Registers the console's built-in words and answers lookups of them. buildCommandTable makes a
 * table over the targets, and addBuiltinWords gives the words handlers that hold copies of those
 * targets. The copies still refer to the same clock, view, mixer and flags, so what one word
 * changes the others see. A handler takes its arguments in order, reads or changes that state and
 * appends its reply to the output text. find looks only in the tier it is asked for, so its caller
 * decides when the level words get their turn.
 */
#include "console/builtin_words.h"

#include <algorithm>

#include "base/text.h"
#include "battle/controls/tile_placement.h"
#include "console/commands/status_lines.h"
#include "world/tick/placement.h"
#include "world/state/view/camera_projection.h"

namespace halvren::console {

namespace {

constexpr float kSmallestModelScale = 0.2f;
constexpr float kLargestModelScale = 4.0f;
constexpr std::uint32_t kFastestWorld = 64;
constexpr std::uint32_t kFastToggle = 8;

// A missing line adds nothing, not even the line end.
void say(std::string& out, const std::optional<std::string>& line) {
    if (!line) return;
    out += *line;
    out.push_back('\n');
}

std::string_view menuScreenName(world::state::MenuScreen screen) {
    using world::state::MenuScreen;
    switch (screen) {
    case MenuScreen::main: return "main";
    case MenuScreen::ingame: return "ingame";
    case MenuScreen::load: return "load";
    case MenuScreen::save: return "save";
    case MenuScreen::credits: return "credits";
    case MenuScreen::options: return "options";
    case MenuScreen::sound: return "sound";
    case MenuScreen::graphics: return "graphics";
    }
    // The switch has no default, so a value outside the listed screens ends here.
    return "none";
}

std::string uiLine(const WordTargets& t) {
    const bool menu = t.screenState && t.screenState->menu_open != 0;
    const std::string_view screen = t.screenState ? menuScreenName(t.screenState->menu_screen) : "none";
    const bool level = levelViewLoaded(t);
    // The name may be read because levelViewLoaded answers true only with a World present.
    const std::string_view name = level ? std::string_view(t.gameView.world->level_name) : "none";
    // The step is shown as 0 while no transition runs, whatever number the counter still holds.
    const std::uint32_t step = t.transitionActive ? t.transitionStep : 0;
    const bool modal = t.gameUiPresent && t.playView.game_ui.hero_panel.level_up != 0;
    return text::cat("ui menu ", menu, " screen ", screen, " level ", name, " transition ", t.transitionActive, " (", step,
                     ") modal ", modal);
}

// Serves both words, with the flag telling them apart. Without a layer name it changes nothing and
// prints the current list.
ConsoleResult showOrHide(const WordTargets& t, bool show, ConsoleArgs& args, std::string& out) {
    const std::optional<std::string_view> name = args.next();
    if (!name) {
        say(out, writeDebugLayerList(t));
        return {};
    }
    const std::optional<DebugLayer> layer = debugLayerNamed(*name);
    if (!layer) {
        out += "layers: walk walk2 cells areas objects hud depth shadows\n";
        return {};
    }
    // Tested before the change, so a refused layer keeps its setting. Layers that need no level
    // can be switched at any time.
    if (layerNeedsLevel(*layer) && !levelViewLoaded(t)) {
        out += "no level loaded\n";
        return {};
    }
    setDebugLayer(t, *layer, show);
    say(out, writeDebugLayerList(t));
    return {};
}

ConsoleResult tilePos(const WordTargets& t, ConsoleArgs& args, std::string& out) {
    // This word is registered in the anyView tier, so it tests for a level itself and stays silent
    // without one.
    if (!levelViewLoaded(t)) return {};
    const world::state::World& world = *t.gameView.world;
    if (!world.gridReady) {
        out += "no combat map\n";
        return {};
    }
    // Each call takes the next word, so x must be read before y. A missing or unreadable word
    // counts as 0.
    const auto coordinate = [&args] {
        const std::optional<std::string_view> word = args.next();
        return word ? parseConsoleFloat(*word).value_or(0.0f) : 0.0f;
    };
    const float x = coordinate();
    const float y = coordinate();
    // The half added to each coordinate aims at the middle of the tile: 3 and 4 become 3.5 and
    // 4.5.
    const std::optional<world::state::Vec3> centre = battle::tilePoint(world, x + 0.5f, y + 0.5f);
    if (!centre) {
        out += "no combat map\n";
        return {};
    }
    const world::state::Vec2 p = world::state::projectToBackground(world.projection, *centre);
    const world::state::ViewCamera& camera = t.gameView.camera;
    // Zooms about the point (320, 240), which stays in place. With zoom 2, a point 400 to the
    // right of the scroll position lands at (400 - 320) * 2 + 320 = 480.
    const float sx = (p.x - camera.scroll_x - 320.0f) * camera.zoom + 320.0f;
    const float sy = (p.y - camera.scroll_y - 240.0f) * camera.zoom + 240.0f;
    say(out, writeTilePosLine(x, y, sx, sy));
    return {};
}

// A readable number sets the speed within 1 to 64; a missing or unreadable one toggles it.
ConsoleResult fast(const WordTargets& t, ConsoleArgs& args, std::string& out) {
    std::uint32_t& speed = t.worldClock.speed;
    const std::optional<std::string_view> word = args.next();
    // A missing word gets the error of unreadable text, so both take the same branch below.
    const Result<std::uint64_t> n = word ? text::parseU64(*word) : Result<std::uint64_t>(Error::InvalidCharacter);
    if (n) {
        speed = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*n, 1, kFastestWorld));
    } else if (n.error() == Error::Overflow && word->front() != '-') {
        speed = kFastestWorld;  // digits beyond 64 bits are still more than 64
    } else {
        // Speeds of 2 and more drop to 1, and 1 goes to 8, so from a speed of 20 two toggles end
        // at 8, not 20.
        speed = speed >= 2 ? 1 : kFastToggle;
    }
    say(out, writeWorldSpeedLine(speed));
    return {};
}

ConsoleResult scale(const WordTargets& t, ConsoleArgs& args, std::string& out) {
    const std::optional<std::string_view> word = args.next();
    const std::optional<float> percent = parseConsoleFloat(word.value_or("100"));
    float& modelScale = t.scene.modelScale;
    // A missing argument was read as 100 and an unreadable one gives 1, so both reset the scale.
    // Numbers are held to 0.2 to 4: 500 gives 4, 10 gives 0.2.
    modelScale = percent ? std::max(std::min(*percent / 100.0f, kLargestModelScale), kSmallestModelScale) : 1.0f;
    say(out, writeModelScaleLine(modelScale * 100.0f));
    return {};
}

ConsoleResult back(const WordTargets& t, std::string& out) {
    const std::string& previous = t.gameView.previous_level;
    if (previous.empty()) {
        out += "no previous location\n";
        return {};
    }
    // Loads nothing itself; it only leaves the level's name in level_to_load.
    if (t.gameView.world) t.gameView.world->level_to_load = previous;
    say(out, writeBackLine(previous));
    return {};
}

ConsoleResult shadowStat(const WordTargets& t, std::string& out) {
    const world::state::LightLayers& layers = t.gameView.view.light_layers;
    // Without light layers there are no figures to show, so the word prints nothing.
    if (layers.present == 0) return {};
    say(out, writeShadowStatLine(layers.shadow_lit, layers.shadow_cut_bg));
    return {};
}

void addBuiltinWords(CommandTable& table) {
    const WordTargets t = table.targets();  // copied into each word: the table is moved
    using T = WordTier;
    table.add("ui", T::anyView, [t](ConsoleArgs&, std::string& out) {
        say(out, fittedStatusLine(uiLine(t)));
        return ConsoleResult{};
    });
    table.add("show", T::anyView, [t](ConsoleArgs& args, std::string& out) { return showOrHide(t, true, args, out); });
    table.add("hide", T::anyView, [t](ConsoleArgs& args, std::string& out) { return showOrHide(t, false, args, out); });
    table.add("perf", T::anyView, [t](ConsoleArgs&, std::string& out) {
        // The captured copy is const inside the lambda, but its flags are references, so the
        // change still reaches the flag outside the table.
        t.perfOverlay = !t.perfOverlay;
        out += t.perfOverlay ? "perf on (fps and ms per part)\n" : "perf off\n";
        return ConsoleResult{};
    });
    table.add("mute", T::anyView, [t](ConsoleArgs&, std::string& out) {
        // With audio off the volume stays untouched, so a mute typed then has no later effect.
        if (!t.audioOn) {
            out += "no sound\n";
            return ConsoleResult{};
        }
        // Unmuting always gives full volume, whatever was set before.
        t.mixer.masterVolume = t.mixer.masterVolume > 0.0f ? 0.0f : 1.0f;
        out += t.mixer.masterVolume > 0.0f ? "sound on\n" : "sound off\n";
        return ConsoleResult{};
    });
    table.add("scroll", T::anyView, [t](ConsoleArgs&, std::string& out) {
        const world::state::ViewCamera& camera = t.gameView.camera;
        say(out, fittedStatusLine(text::cat("scroll ", shortestFloat(camera.scroll_x), ",", shortestFloat(camera.scroll_y))));
        return ConsoleResult{};
    });
    table.add("tilepos", T::anyView, [t](ConsoleArgs& args, std::string& out) { return tilePos(t, args, out); });

    table.add("impulse", T::levelView, [t](ConsoleArgs&, std::string& out) {
        // Uses the World without testing it, as the levelView words count on the level check
        // having passed before they run.
        world::resetActiveAnimStates(*t.gameView.world);
        out += "impulse: all active animations\n";
        return ConsoleResult{};
    });
    table.add("placeheroes", T::levelView, [t](ConsoleArgs&, std::string& out) {
        world::placePartyInView(*t.gameView.world, t.gameView.camera.scroll_x, t.gameView.camera.scroll_y);
        out += "heroes placed\n";
        return ConsoleResult{};
    });
    table.add("fast", T::levelView, [t](ConsoleArgs& args, std::string& out) { return fast(t, args, out); });
    table.add("scale", T::levelView, [t](ConsoleArgs& args, std::string& out) { return scale(t, args, out); });
    table.add("back", T::levelView, [t](ConsoleArgs&, std::string& out) { return back(t, out); });
    table.add("shadowstat", T::levelView, [t](ConsoleArgs&, std::string& out) { return shadowStat(t, out); });
    table.add("pause", T::levelView, [t](ConsoleArgs&, std::string& out) {
        // Leaves the speed alone, so one set with "fast" still holds after the pause ends.
        t.worldClock.paused = !t.worldClock.paused;
        out += t.worldClock.paused ? "paused\n" : "running\n";
        return ConsoleResult{};
    });
}

}  // namespace

// A World is required in either case; anyWorldIsLevel stands in for the view_loaded flag only.
bool levelViewLoaded(const WordTargets& targets) {
    if (!targets.gameView.world) return false;
    return targets.anyWorldIsLevel || targets.gameView.view_loaded;
}

void CommandTable::add(std::string_view word, WordTier tier, WordHandler handler) {
    // Duplicates are not refused. find takes the first entry, so a second one of the same word and
    // tier would never be reached.
    entries_.push_back(Entry{std::string(word), tier, std::move(handler)});
}

const WordHandler* CommandTable::find(WordTier tier, std::string_view word) const {
    for (const Entry& entry : entries_) {
        // The pointer leads into entries_, and a later add may move the entries, so it holds only
        // until the table next grows.
        if (entry.tier == tier && text::equalsNoCase(entry.word, word)) return &entry.handler;
    }
    return nullptr;
}

CommandTable buildCommandTable(const WordTargets& targets) {
    // The table keeps its own WordTargets, but the references in it lead to the caller's records.
    CommandTable table(targets);
    addBuiltinWords(table);
    return table;
}

}  // namespace halvren::console
