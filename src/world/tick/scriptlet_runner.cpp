/*
 * Carries out one scriptlet command on a run and its World. runScriptletCommand finds the word,
 * wraps the arguments and offers the command to the actor words first, then to runFlowWord.
 * Commands that take time do not block: they store a wait in the run and return. Camera, sound,
 * video and level changes are likewise left in the World as requests or queue entries. Arguments
 * are read through ScriptletArgs, where a missing one becomes empty text or 0 rather than an
 * error.
 */
#include "world/tick/scriptlet_runner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/config/tuning.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/archive/safe_path.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/area_walk.h"
#include "world/objects/block_objects.h"
#include "world/interact/dialog_box.h"
#include "world/tick/scriptlet_requests.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_orders.h"
#include "world/tick/area_outline.h"
#include "world/objects/names.h"
#include "world/tick/placement.h"

namespace halvren::world {

namespace {

using W = ScriptletCommandWord;
using state::ScriptletWaitKind;

// The order must match the enum, because the index found is cast to a word. A word that begins
// with another must also stand before it: PLACEHEROES comes before PLACE, or the prefix search
// would take it for PLACE.
constexpr std::array<std::string_view, kScriptletCommandWords> kWords{
    "PLACEHEROES", "WALKTO", "PLACE", "NO_SKIP", "ACTOR_MORPH", "EARTHQUAKE", "MP3_PLAY", "MP3_FADE", "GUI_DISABLE",
    "GUI_CREDITS", "GUI_MENU", "GUI_ENABLE", "GUI_CUTSCENE", "GUI_ENDDEMO", "GUI_GAMEOVER", "GUI_NORMAL",
    "ACTORSETSTATE", "PLAYAVI", "WAITFORACTOR", "FX_WEAPON", "VOLTAGE", "ROCKET", "ATTACK", "USEANIMATION",
    "FAST_ANIMATION", "ANIMATION", "SYSTEMANIMATION", "GO_RUNFUN", "SIGNATURE_ON", "SIGNATURE_OFF", "IMPULSEOBJECT",
    "ABA_MOVE", "ABA_POS", "ABA_STATE", "WAITFORANIMATION", "DELAY", "LOADLEVEL", "PREVLEVEL", "DIALOG_INIT",
    "DIALOG_DISPLAY", "DIALOG_SHOW", "PANORAMA_OFF", "PANORAMA_ON", "AUTOCAMERA_ON", "AUTOCAMERA_OFF",
    "DISABLEOBJECT", "DELETEOBJECT", "IDLE_OFF", "ASSIGN_ITEM", "IDLE_ON", "IDLE_ANIMATION", "WALK_ANIMATION",
    "FADE_IN", "FADE_BLACK", "FADE_OUT", "WALK_ON_SCENERY_TRACK", "ACTOR_GOINDOWN", "ZOOM", "DOLLY", "WEAPON",
    "SOUND", "ALLOW_WALK_IN_AREA", "FORBID_WALK_IN_AREA", "ADDONSCRIPTLET", "SETHERO", "STOP_HEROES", "WALKAREA",
};
// Catches a word added or dropped on the enum side, but not two names swapped in the list.
static_assert(static_cast<std::size_t>(W::WALKAREA) + 1 == kScriptletCommandWords);

// Clears the whole wait before setting its kind, so no object, target or tick count from an
// earlier wait remains. Other fields must be filled in after this call.
void setWait(state::ScriptletRun& run, ScriptletWaitKind kind) {
    run.wait = {};
    run.wait.kind = kind;
}

void setTicksWait(state::ScriptletRun& run, std::uint32_t ticks) {
    setWait(run, ScriptletWaitKind::ticks);
    run.wait.ticks = ticks;
}

// 150 gives 1.5, while 50 is raised to 1.0 and 300 lowered to 2.0.
float zoomFactor(std::int64_t value) { return static_cast<float>(std::clamp<std::int64_t>(value, 100, 200)) / 100.0f; }

// Only the upper end is limited, so callers pass a value that is not negative. 4294967296 becomes
// 4294967295 instead of wrapping to 0.
std::uint32_t tickCount(std::int64_t value) {
    return static_cast<std::uint32_t>(std::min<std::int64_t>(value, 0xFFFFFFFF));
}

// Needs an earlier DIALOG_INIT in the same run. Without loaded lines, in a skipped scene or with a
// number past the last line, it shows nothing and sets no wait, so the scene goes on.
Status runDialogDisplay(state::ScriptletRun& run, state::World& world, const ScriptletArgs& args) {
    if (run.skip != 0 || run.dialog_present == 0 || run.dialog_lines == nullptr) return {};
    const std::int64_t n = args.positive(0);
    if (n >= static_cast<std::int64_t>(run.dialog_lines->size())) return {};
    // The lines are shared with the dialog cache, which outlives the command.
    const std::shared_ptr<const state::DialogLines> lines = run.dialog_lines;
    const data::DialogueLine& line = (*lines)[static_cast<std::size_t>(n)];
    world.dialog_line = {line.who, line.text, 1};
    // Only a run with exactly this name moves the camera to the speaker's point; any other run
    // clears a point left by an earlier line.
    if (run.name == "dialog")
        world.dialog_camera_point = {line.cam[0], line.cam[1], static_cast<std::uint8_t>(line.hasCam ? 1 : 0)};
    else
        world.dialog_camera_point = {};
    layoutDialogText(world.dialog_box, world.dialog_glyph_widths, line.text);
    world.dialog_text_shown = 1;
    const std::size_t length = line.text.size();
    // The time grows with the length in bytes but has a lower limit: 20 bytes give 60 / 30 = 2.0
    // and 100 bytes give 200 / 30, about 6.67.
    timeDialogPages(world.dialog_box, length, static_cast<double>(std::max<std::size_t>(60, 2 * length)) / 30.0);
    // A line of three dots has its voice left out. Its time is already 2.0 from the formula unless
    // blanks around the dots make it longer than 30 bytes, in which case this sets it back.
    if (text::trim(line.text) == "...") {
        timeDialogPages(world.dialog_box, length, 2.0);
    } else if (!line.voice.empty()) {
        world.voice_queue.push_back(line.voice);
    }
    setWait(run, ScriptletWaitKind::dialog_line);
    return {};
}

Status runDialogInit(state::ScriptletRun& run, state::World& world, const ScriptletArgs& args) {
    // A skipped scene shows no lines, so the dialog is not loaded either.
    if (run.skip != 0) return {};
    run.dialog_name = std::string(args.text(1));
    Result<std::shared_ptr<const state::DialogLines>> found = findDialog(world, run.dialog_name);
    // A dialog that cannot be loaded is logged and the command still succeeds. The old lines are
    // dropped, so later DIALOG_DISPLAY commands show nothing rather than lines of the previous
    // dialog.
    if (!found) {
        logDialogWarning(run.dialog_name, found.error());
        run.dialog_lines.reset();
        run.dialog_present = 0;
        return {};
    }
    run.dialog_lines = *found;
    run.dialog_present = 1;
    return {};
}

Status runLoadLevel(state::ScriptletRun& run, state::World& world, std::string_view level) {
    // The name becomes a path: a refused one is not kept, and no wait is set,
    // since a forever wait with no switch to follow would hang the run.
    if (!data::isSafePathComponent(level)) {
        logWarningf("scriptlet ", run.name, ": level ", level, " refused");
        return {};
    }
    world.music_requested = 0;
    world.level_to_load = std::string(level);
    setWait(run, ScriptletWaitKind::forever);
    return {};
}

Status runFlowWord(W word, state::ScriptletRun& run, state::World& world, const ScriptletArgs& args) {
    switch (word) {
    case W::DELAY:
        // A negative or missing delay becomes a wait of 0 ticks.
        setTicksWait(run, tickCount(args.positive(0)));
        return {};
    case W::NO_SKIP:
        // Makes skipRunningScene refuse from now on. It holds for this run only, since startRun
        // begins with a fresh one.
        run.no_skip = 1;
        return {};
    case W::ADDONSCRIPTLET:
        if (args.isText(0)) world.addon_scriptlet = std::string(args.text(0));
        return {};
    case W::LOADLEVEL:
        return runLoadLevel(run, world, args.text(0));
    case W::PREVLEVEL:
        world.music_requested = 0;
        world.back_level_requested = 1;
        // Keeps the remaining commands from running in the level that is being left. Skipping the
        // scene does not end this kind of wait.
        setWait(run, ScriptletWaitKind::forever);
        return {};
    case W::GO_RUNFUN: {
        script::runtime::ScriptObject* object = script::runtime::objectByName(*world.runtime, args.text(0));
        // An unknown object is passed over, but an error from the called function is returned to
        // the caller.
        if (object == nullptr) return {};
        const std::string function(args.text(1));
        HV_TRY(script::runtime::callObjectFunction(*world.runtime, *object, function, nullptr, 0));
        return {};
    }
    case W::GUI_DISABLE:
        world.panorama_on = 0;
        return {};
    case W::GUI_CREDITS:
        world.credits_requested = 1;
        return {};
    case W::GUI_MENU:
    case W::GUI_ENDDEMO:
        return {};
    case W::GUI_ENABLE:
    case W::GUI_NORMAL:
        world.gui_disabled = 0;
        world.camera_snap = 1;
        return {};
    case W::GUI_CUTSCENE:
        world.gui_disabled = 1;
        world.auto_camera = 1;
        return {};
    case W::GUI_GAMEOVER:
        // A game over already under way is left alone, so repeating the command does not start it
        // again from 0.
        if (world.game_over.on == 0) world.game_over = {0, 1};
        return {};
    case W::AUTOCAMERA_ON:
        world.auto_camera = 1;
        return {};
    case W::AUTOCAMERA_OFF:
        world.auto_camera = 0;
        return {};
    case W::PANORAMA_ON:
        world.panorama_on = 1;
        world.panorama_height = static_cast<float>(config::tunableInt("gui_panorama_height", 42));
        return {};
    case W::PANORAMA_OFF:
        if (world.panorama_on != 1) return {};
        // A skipped scene drops the panorama at once. Otherwise it stays on for now and the run
        // waits on it.
        if (run.skip != 0)
            world.panorama_on = 0;
        else
            setWait(run, ScriptletWaitKind::panorama);
        return {};
    case W::FADE_IN:
        // Only the target is set, and the run waits 10 ticks for the level to follow. FADE_BLACK
        // sets level and target together and so needs no wait.
        world.fade_target = 0.0f;
        setTicksWait(run, 10);
        return {};
    case W::FADE_OUT:
        world.fade_target = 1.0f;
        setTicksWait(run, 10);
        return {};
    case W::FADE_BLACK:
        world.fade_level = 1.0f;
        world.fade_target = 1.0f;
        return {};
    case W::ZOOM: {
        if (!args.isNumber(0)) return {};
        state::ZoomRequest request;
        request.factor = std::isfinite(args.number(0)) ? zoomFactor(args.integer(0)) : 1.0f;
        if (args.count() >= 2 && args.isNumber(1)) {
            request.time = static_cast<float>(args.integer(1));
            request.time_present = 1;
        }
        request.requested = 1;
        // The request is completed first and then replaces any earlier one as a whole, so a time
        // given with an older zoom does not carry over.
        world.zoom_request = request;
        return {};
    }
    case W::DOLLY: {
        if (run.scriptlet == nullptr) return {};
        const FoundNamedEntry point = findNamedEntry(run.scriptlet->points, args.text(0));
        if (!point.found) return {};
        state::DollyRequest request;
        request.x = point.entry.x;
        request.y = point.entry.y;
        request.time = args.number(1);
        if (args.count() >= 3) {
            const float zoom = args.number(2);
            // A value that is not finite is replaced before the clamp, because a clamp lets NaN
            // through. Fractions are kept here: 150.5 gives 1.505, where ZOOM cuts it to 1.5.
            request.zoom = std::clamp(std::isfinite(zoom) ? zoom : 100.0f, 100.0f, 200.0f) / 100.0f;
            request.zoom_present = 1;
        }
        request.requested = 1;
        world.dolly_request = request;
        return {};
    }
    case W::EARTHQUAKE:
        // The limit makes a huge count stay at the largest 32-bit value instead of turning
        // negative.
        world.earthquake_ticks = static_cast<std::int32_t>(std::min<std::int64_t>(args.positive(0), 0x7FFFFFFF));
        return {};
    case W::MP3_PLAY:
        world.music_queue.push_back({std::string(args.text(0)), 0});
        // LOADLEVEL and PREVLEVEL clear this mark again, so it tells whether music was asked for
        // since the last level change command.
        world.music_requested = 1;
        return {};
    case W::MP3_FADE:
        world.music_fade = 1;
        return {};
    case W::SOUND:
        world.sound_queue.push_back({std::string(args.text(0))});
        return {};
    case W::PLAYAVI:
        world.video_queue.push_back({std::string(args.text(0)), static_cast<std::int32_t>(args.integer(1)),
                                     static_cast<std::int32_t>(args.integer(2)),
                                     static_cast<std::uint8_t>(args.number(3) != 0.0f ? 1 : 0), 0});
        return {};
    case W::SIGNATURE_ON:
        // Keeps the starting tick beside the duration, so the end can be worked out from the
        // World's tick with no counter to run down.
        world.signature = {world.tick, tickCount(args.positive(0)), 1};
        return {};
    case W::SIGNATURE_OFF:
        world.signature = {};
        return {};
    case W::ALLOW_WALK_IN_AREA:
    case W::FORBID_WALK_IN_AREA:
        return setAreaWalkable(world, args.text(0), word == W::ALLOW_WALK_IN_AREA,
                               static_cast<std::int32_t>(args.integer(1)));
    case W::WALKAREA:
        // Does the work of both words above, with the choice in the third argument; when that is 0
        // or missing, walking is forbidden.
        return setAreaWalkable(world, args.text(0), args.number(2) != 0.0f, static_cast<std::int32_t>(args.integer(1)));
    case W::DIALOG_INIT:
        return runDialogInit(run, world, args);
    case W::DIALOG_DISPLAY:
        return runDialogDisplay(run, world, args);
    case W::DIALOG_SHOW:
        // Only 0 or a missing argument has an effect and takes the line away; other values do not
        // bring a line back.
        if (args.number(0) == 0.0f) world.dialog_line = {};
        return {};
    default:
        return {};
    }
}

}  // namespace

const std::array<std::string_view, kScriptletCommandWords>& scriptletCommandWords() { return kWords; }

// Matches the start of the text and ignores ASCII case, so walkto2 is still WALKTO. The first word
// in the list that fits wins, which is why the list order matters.
std::optional<ScriptletCommandWord> findScriptletWord(std::string_view text) {
    for (std::size_t i = 0; i < kWords.size(); ++i) {
        const std::string_view word = kWords[i];
        if (text.size() < word.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < word.size() && same; ++k) same = text::lowerAscii(text[k]) == text::lowerAscii(word[k]);
        if (same) return static_cast<ScriptletCommandWord>(i);
    }
    return std::nullopt;
}

// The hero names are filled in only for commands with at most 8 arguments; in longer ones they
// stay as written.
ScriptletArgs::ScriptletArgs(std::span<const data::ScriptletArgument> args, const state::World& world)
    : args_(args), world_(world), substitute_(args.size() <= 8) {}

std::string_view ScriptletArgs::text(std::size_t i) const {
    if (!isText(i)) return {};
    const std::string_view raw = args_[i].text;
    if (substitute_) {
        // The sizes are the lengths of the two names and spare the comparison for most texts. The
        // view returned here belongs to the World, so copy it before changing the selected hero.
        if (raw.size() == 14 && text::equalsNoCase(raw, "#hero_selected")) return world_.selected_hero;
        if (raw.size() == 17 && text::equalsNoCase(raw, "#last_action_hero")) return world_.last_action_hero;
    }
    return raw;
}

float ScriptletArgs::number(std::size_t i) const {
    if (i >= args_.size()) return 0.0f;
    if (args_[i].isNumber) return args_[i].number;
    // Text goes through text() first, so a hero name is replaced before any number is read from
    // it.
    return parseNumberPrefix(text(i));
}

std::int64_t ScriptletArgs::integer(std::size_t i) const {
    const float value = number(i);
    // The limit is 2 to the power of 63, where the conversion below would be undefined; such
    // values and non-finite ones give 0. Others are cut toward zero: 2.9 gives 2 and -2.9 gives
    // -2.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2233720368547758e18f) return 0;
    return static_cast<std::int64_t>(value);
}

std::int64_t ScriptletArgs::positive(std::size_t i) const {
    const std::int64_t value = integer(i);
    return value > 0 ? value : 0;
}

Status runScriptletCommand(state::ScriptletRun& run, state::World& world, const data::ScriptletCommand& command) {
    const std::optional<ScriptletCommandWord> word = findScriptletWord(command.word);
    // An unknown word is counted as a warning and its arguments are never looked at.
    if (!word) return countWorldWarning(world, "scr:", command.word);
    const ScriptletArgs args(command.args, world);
    // One boundary goes around both handlers, so the many string copies and queue entries in them
    // need no memory handling of their own.
    return withMemoryBoundary([&]() -> Status {
        // The actor words must be asked first: runFlowWord answers words it does not know with
        // success, so in the other order they would be dropped silently.
        HV_TRY_ASSIGN(const bool done, runScriptletActorWord(*word, run, world, args));
        if (done) return {};
        return runFlowWord(*word, run, world, args);
    });
}

}  // namespace halvren::world
