#pragma once

// The scriptlet command runner: the 67 command words, their arguments and the waits they leave.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "data/level/scriptlet_file.h"
#include "world/state/world.h"

namespace halvren::world {

enum class ScriptletCommandWord : std::uint8_t {
    PLACEHEROES, WALKTO, PLACE, NO_SKIP, ACTOR_MORPH, EARTHQUAKE, MP3_PLAY, MP3_FADE, GUI_DISABLE, GUI_CREDITS,
    GUI_MENU, GUI_ENABLE, GUI_CUTSCENE, GUI_ENDDEMO, GUI_GAMEOVER, GUI_NORMAL, ACTORSETSTATE, PLAYAVI, WAITFORACTOR,
    FX_WEAPON, VOLTAGE, ROCKET, ATTACK, USEANIMATION, FAST_ANIMATION, ANIMATION, SYSTEMANIMATION, GO_RUNFUN,
    SIGNATURE_ON, SIGNATURE_OFF, IMPULSEOBJECT, ABA_MOVE, ABA_POS, ABA_STATE, WAITFORANIMATION, DELAY, LOADLEVEL,
    PREVLEVEL, DIALOG_INIT, DIALOG_DISPLAY, DIALOG_SHOW, PANORAMA_OFF, PANORAMA_ON, AUTOCAMERA_ON, AUTOCAMERA_OFF,
    DISABLEOBJECT, DELETEOBJECT, IDLE_OFF, ASSIGN_ITEM, IDLE_ON, IDLE_ANIMATION, WALK_ANIMATION, FADE_IN, FADE_BLACK,
    FADE_OUT, WALK_ON_SCENERY_TRACK, ACTOR_GOINDOWN, ZOOM, DOLLY, WEAPON, SOUND, ALLOW_WALK_IN_AREA,
    FORBID_WALK_IN_AREA, ADDONSCRIPTLET, SETHERO, STOP_HEROES, WALKAREA,
};

inline constexpr std::size_t kScriptletCommandWords = 67;
// The words' texts in table order; the order decides which word a text takes.
const std::array<std::string_view, kScriptletCommandWords>& scriptletCommandWords();

// The first table word that is an ASCII case-insensitive prefix of the text.
std::optional<ScriptletCommandWord> findScriptletWord(std::string_view text);

// A command's arguments as the words read them; in a command of at most 8
// arguments "#hero_selected" and "#last_action_hero" (any case) read as the
// World's selected and last acting hero.
class ScriptletArgs {
public:
    ScriptletArgs(std::span<const data::ScriptletArgument> args, const state::World& world);
    std::size_t count() const { return args_.size(); }
    bool isText(std::size_t i) const { return i < args_.size() && !args_[i].isNumber; }
    bool isNumber(std::size_t i) const { return i < args_.size() && args_[i].isNumber; }
    // The empty text past the end or for a number.
    std::string_view text(std::size_t i) const;
    // A text reads its number prefix; 0 past the end.
    float number(std::size_t i) const;
    // Truncated toward zero; not finite or 2^63 and beyond: 0.
    std::int64_t integer(std::size_t i) const;
    // The integer when above 0, else 0.
    std::int64_t positive(std::size_t i) const;

private:
    std::span<const data::ScriptletArgument> args_;
    const state::World& world_;
    bool substitute_;
};

// Carries out one command on the World's running scriptlet; the caller has
// moved the run's next index past it.
Status runScriptletCommand(state::ScriptletRun& run, state::World& world, const data::ScriptletCommand& command);

// The actor and object words; false when the word is none of them.
Result<bool> runScriptletActorWord(ScriptletCommandWord word, state::ScriptletRun& run, state::World& world,
                                   const ScriptletArgs& args);

}  // namespace halvren::world
