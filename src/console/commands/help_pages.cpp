/*
 * Builds the console's help text from two fixed tables of usage and description pairs. Both
 * printers pass their rows through appendLine, which aligns the descriptions, and differ in where
 * they put newlines, so that page two can follow directly on page one. Running out of memory is
 * caught and returned as a result, with the text appended so far left in place.
 */
#include "console/commands/help_pages.h"

#include <new>
#include <string_view>

namespace halvren::console {

namespace {

// Width of the usage column, counted in characters from the start of the line.
constexpr std::size_t kUsageColumn = 30;

// A usage and its description; a usage of 30 characters or more is followed
// by `gap` blanks instead of the padding.
struct HelpLine {
    std::string_view usage;
    std::string_view description;
    // Matters only for a usage that fills the column; shorter ones ignore it. Left at 0, a long
    // usage would run straight into its description.
    std::size_t gap = 0;
};

// Rows are printed in this order. An empty usage continues the description of the row before it,
// since it is padded with 30 blanks. The syntax is plain text that nothing here compares with the
// command map, so a changed command needs its row changed by hand.
constexpr HelpLine kPageOne[] = {
    {"help", "this list"},
    {"give <class.s> [count] [hero]", "new item from common\\classes (cw_* = weapon)"},
    {"godmode", "heroes take no damage (toggle)"},
    {"levelup [hero] [n]", "raise level by n (+5 points per level)"},
    {"exp [hero] [n]", "set experience (default: level threshold, next hit levels up)"},
    {"popups", "battle popups: text, delay, phase, alpha"},
    {"heal [hero]", "full health (all heroes by default)"},
    {"ammo [n] [min]", "+n (30) rounds to every hero ammo stack; `min`: at least n"},
    {"win / lose", "end the battle"},
    {"level <name>", "go to a location"},
    {"auto", "battle: heroes play by AI (toggle)"},
    {"skip", "skip the current scene line (Space)"},
    {"skipscene", "skip the whole scene (Esc), unless NO_SKIP"},
    {"tile x y", "battle: click a tile (select, walk; attack with `aim`)"},
    {"targets", "battle: aim tiles of the selected hero"},
    {"explode <barrel>", "battle: blow up a barrel (chain, 8 neighbours)"},
    {"push x y", "battle: selected hero pushes the obstacle at a tile"},
    {"wait <ticks>", "run world ticks (console scripts in --shot)"},
    {"launch <weaponID> x y", "battle: projectile from the selected hero to a tile"},
    {"hitfx <weaponID> x y", "battle: hit effects of a weapon at a tile (no damage)"},
    {"skills [hero]", "weapon skills: weapon classic_id, level, uses"},
    {"call <obj> <func> [args...]", "call a script function (args: numbers or strings)"},
    {"scene <name>", "play a cutscene (common\\scriptlets\\<name>.scr)"},
    {"playscene <name>", "the level's own start scene dropped, then <name> (debugging a scene)"},
    {"hero <name>", "select a hero"},
    {"click <x> <y>", "click the background point like the player (walk, areas)"},
    {"get <object> <var>", "script variable"},
    {"set <object> <var> <value>", "set a script variable"},
    {"items [hero]", "hero's items"},
    {"equip <item>", "put on / take in hand (also in battle)"},
    {"fire <x> <y> [turns]", "set fire on a battle tile (3)"},
    {"gas <x> <y> [turns]", "set gas on a battle tile (1)"},
    {"where <object>", "tile, background position, state, animation, pickable"},
    {"immunities", "reveal all monster immunities"},
    {"fighters", "battle fighters: tile, bg, classic_id, hp"},
    {"medicine <item> <hero>", "selected hero gives a medicine (battle: moved next to it)"},
    {"put <fighter> x y", "battle: move a fighter to a free tile"},
    {"spawn <file.ftr> x y", "battle: place an own fighter (mods)"},
    {"plan <fighter>", "battle: what the AI would do (weapon, aim, score, path)"},
    {"map / whereami", "current location, battle, scene, hero position"},
    {"endturn", "battle: end the turn (as E)"},
    {"aim", "battle: aim mode (right button, toggle)"},
    {"defend [hero]", "battle: defend (X)"},
    {"pick <item>", "in hand and Use/Heal mode, as the quick list"},
    {"state <fighter> sleep|freeze|gas|burn", "battle: apply a state as a hit", 3},
    {"attack <hero> <weapon> [target]", "battle: attack as in a turn (weapon: object or class.s,", 2},
    {"", "given if missing; hero moved to a tile in range)"},
    {"morph <obj> <class> <mesh>", "actor morph (ACTOR_MORPH)"},
    {"fxstate <obj> shock|appear|vanish|alpha N", "actor effect state", 3},
    {"clear / close", "clear / close the console (PgUp/PgDn, wheel - scroll)"},
};

// Same row format as page one, including the continuation row with an empty usage.
constexpr HelpLine kPageTwo[] = {
    {"show [layer] / hide <layer>", "debug layers (no arg - list): walk walk2 cells"},
    {"", "areas objects hud depth shadows"},
    {"impulse", "ABA_Impulse to all doors and active animations"},
    {"placeheroes", "put the party at the camera centre"},
    {"fast [n]", "world speed x n (toggle 1/8)"},
    {"scale <percent>", "model scale tweak (100)"},
    {"back", "go back to the previous location"},
    {"mute / pause", "sound on/off, world pause"},
    {"shadowstat", "shadow pixels of the last frame, cut by background depth"},
};

// Goes out as it stands, without column padding, because it has no usage part.
constexpr std::string_view kPageTwoKeys = "keys: Up/Down history, Shift+Up/Down, PgUp/PgDn, wheel - scroll, Home/End";

// Pads a short usage to the column: `help` has 4 characters and gets 26 blanks. The `state` usage
// has 37, so its gap of 3 puts the description after 40 characters. The newline is left to the
// caller.
void appendLine(std::string& out, const HelpLine& line) {
    out.append(line.usage);
    if (line.usage.size() < kUsageColumn) out.append(kUsageColumn - line.usage.size(), ' ');
    else out.append(line.gap, ' ');
    out.append(line.description);
}

}  // namespace

ConsoleResult printConsoleHelp(std::string& out) {
    try {
        bool first = true;
        for (const HelpLine& line : kPageOne) {
            // Written before each row but the first, which leaves the page without a newline at
            // its end.
            if (!first) out.push_back('\n');
            first = false;
            appendLine(out, line);
        }
    } catch (const std::bad_alloc&) {
        // Rows already appended stay in the text; only the error tells the caller that the page is
        // incomplete.
        return {Error::OutOfMemory, ConsoleAction::none};
    }
    return {};
}

ConsoleResult printConsoleHelpMore(std::string& out) {
    try {
        // Ends the last row of page one, which has no newline of its own.
        out.push_back('\n');
        for (const HelpLine& line : kPageTwo) {
            appendLine(out, line);
            out.push_back('\n');
        }
        out.append(kPageTwoKeys);
        out.push_back('\n');
    } catch (const std::bad_alloc&) {
        return {Error::OutOfMemory, ConsoleAction::none};
    }
    return {};
}

}  // namespace halvren::console
