// Strikes, walks and facing in a battle: "roll A W X Y [V P]" (the roll's
// damage, chance and outcome), "damage A W VICTIM D hit|miss" (the damage
// chain, then the attacker's experience), "walk F X,Y X,Y…", "face F X Y"
// (the fighter turns toward the tile) and "reach F" (F selected: a line per
// reached tile with the budget left, then one per aim candidate).
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "battle/controls/battle_walk.h"
#include "battle/attack/facing.h"
#include "battle/controls/reach_aim.h"
#include "battle/strike/damage_chain.h"
#include "battle/strike/experience.h"
#include "battle/strike/strike_roll.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {
namespace {

// Drives single pieces of a battle from text commands, so that their effect shows as changed dump
// lines. The static initializer at the end registers the family; runStrikeFamily then claims a
// word, splits its arguments and hands runStrikeStep to printingChanges, which dumps the World
// before and after. strikeObjectLines feeds both of those dumps, so shock, turn and route changes
// appear in the difference. Results that are no World state, such as a roll's outcome or the
// reached tiles, go straight to tool.out during the step, ahead of the changed lines.
Result<battle::PathTile> tileArgument(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::int32_t x, intArgument(text.substr(0, comma)));
    HV_TRY_ASSIGN(const std::int32_t y, intArgument(text.substr(comma + 1)));
    return battle::PathTile{x, y};
}

// Relies on runStrikeFamily for a battle that exists and at least one argument: both are used here
// without a check. An error leaves printingChanges before its second dump, so no changed lines are
// printed for a failed step.
Status runStrikeStep(Tool& tool, world::state::World& w, std::string_view word, const std::vector<std::string_view>& parts) {
    battle::state::BattleState& b = *w.battle;
    HV_TRY_ASSIGN(const std::uint16_t fighter, fighterIndex(w, parts[0]));
    if (word == "roll") {
        // V and P come together or not at all; without them the AimTile keeps its default variant
        // and percent.
        if (parts.size() != 4 && parts.size() != 6) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject * weapon, namedObject(w, parts[1]));
        battle::state::AimTile aim;
        HV_TRY_ASSIGN(aim.x, intArgument(parts[2]));
        HV_TRY_ASSIGN(aim.y, intArgument(parts[3]));
        if (parts.size() == 6) {
            HV_TRY_ASSIGN(const std::int32_t variant, intArgument(parts[4]));
            HV_TRY_ASSIGN(const std::int32_t percent, intArgument(parts[5]));
            // Checked before the narrowing casts, since 256 would otherwise wrap to 0 and pass as
            // a valid value.
            if (variant < 0 || variant > 255 || percent < 0 || percent > 255) return Error::BadArgs;
            aim.variant = static_cast<std::uint8_t>(variant);
            aim.percent = static_cast<std::uint8_t>(percent);
        }
        HV_TRY_ASSIGN(const battle::state::StrikeRoll roll, battle::rollStrike(b, w, fighter, *weapon, aim));
        tool.out += text::cat("roll damage ", roll.damage, " chance ", roll.chance, roll.missed ? " miss" : " hit",
                              roll.lucky ? " lucky" : "", roll.enraged ? " enraged" : "", "\n");
        return {};
    }
    if (word == "damage") {
        if (parts.size() != 5 || (parts[4] != "hit" && parts[4] != "miss")) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject * weapon, namedObject(w, parts[1]));
        HV_TRY_ASSIGN(const std::uint16_t victim, fighterIndex(w, parts[2]));
        HV_TRY_ASSIGN(const std::int32_t amount, intArgument(parts[3]));
        const bool missed = parts[4] == "miss";
        // The amount comes from the command, not from a roll, and the same miss flag goes to both
        // calls. Experience follows the damage, so it sees the battle as the damage chain left it.
        HV_TRY(battle::dealDamage(b, w, fighter, *weapon, victim, amount, missed));
        HV_TRY(battle::applyExperience(b, w, fighter, weapon, missed));
        return {};
    }
    if (word == "walk") {
        std::vector<battle::PathTile> path;
        // The whole route is parsed before the walk starts, so a malformed tile fails the step
        // with no walk begun.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            HV_TRY_ASSIGN(const battle::PathTile tile, tileArgument(parts[i]));
            path.push_back(tile);
        }
        return battle::startBattleWalk(b, w, fighter, path.data(), path.size());
    }
    if (word == "face") {
        if (parts.size() != 3) return Error::BadArgs;
        HV_TRY_ASSIGN(const std::int32_t x, intArgument(parts[1]));
        HV_TRY_ASSIGN(const std::int32_t y, intArgument(parts[2]));
        battle::faceTile(w, b.fighters[fighter], x, y);
        return {};
    }
    // Only "reach" gets this far, because runStrikeFamily admits just the five words. A word added
    // there without a branch above would run as "reach".
    if (parts.size() != 1) return Error::BadArgs;
    battle::state::selectFighter(b.selection, fighter);
    battle::buildReachAndAim(b, w);
    // The map is stored row by row: with a grid width of 10, index 23 prints as tile 3 2. Negative
    // entries are skipped, while a budget of exactly 0 still counts as reached.
    for (std::size_t i = 0; i < b.reachMap.size(); ++i)
        if (b.reachMap[i] >= 0)
            tool.out += text::cat("reach ", i % b.grid.width, " ", i / b.grid.width, " ", twoDecimals(b.reachMap[i]), "\n");
    for (const battle::state::AimTile& aim : b.aim_candidates)
        tool.out += text::cat("aim ", aim.x, " ", aim.y, " ", int(aim.variant), " ", int(aim.percent), "\n");
    return {};
}

// Returns nullopt for a foreign word, which differs from an error: BadArgs means the word is ours
// but came without arguments.
std::optional<Status> runStrikeFamily(Tool& tool, std::string_view word, std::string_view rest) {
    if (word != "roll" && word != "damage" && word != "walk" && word != "face" && word != "reach") return std::nullopt;
    const std::vector<std::string_view> parts = words(rest);
    if (parts.empty()) return Error::BadArgs;
    return printingChanges(tool, [&](world::state::World& w) -> Status {
        if (w.battle == nullptr) return Error::NotFound;
        return runStrikeStep(tool, w, word, parts);
    });
}

// The strike's marks on an object: its shock, reaction and turn state.
void strikeObjectLines(Lines& out, world::state::World&, const ScriptObject& object) {
    const world::state::WorldObject* r = object.engine;
    if (r == nullptr) return;
    if (r->shock_state != 0)
        out.push_back(text::cat(object.name, " shock ", int(r->shock_state), " ", r->shock_timeout, " ",
                                number(r->shock_light_range), " ", number(r->shock_light_level)));
    if (r->reacting != 0) out.push_back(text::cat(object.name, " reacting"));
    // Either flag brings out the line and both are printed, so an object that has stopped turning
    // but still has idle_after_turn set stays visible.
    if (r->turning != 0 || r->idle_after_turn != 0)
        out.push_back(text::cat(object.name, " turn ", number(r->turn_target), " ", int(r->turning), " ", int(r->idle_after_turn)));
    // Ends the function for objects without a battle route, so lines meant for every object belong
    // above it.
    if (r->turn_first == 0) return;
    // A battle walk's route.
    out.push_back(text::cat(object.name, " turn_first ", number(r->anchor_x), " ", number(r->anchor_y), " ",
                            quoted(r->walk_route.walkAnim), " speed ", number(r->walk_route.walkSpeed)));
    for (std::size_t i = 0; i < r->walk_route.points.size(); ++i)
        out.push_back(text::cat(object.name, " route ", i, " ", number(r->walk_route.points[i].x), " ",
                                number(r->walk_route.points[i].y)));
}


// Stays at namespace scope because the registry keeps pointers to families. The null is the
// worldLines slot, and afterTick keeps its null default.
const StepFamily kStrikes{"strikes",
                          "\"roll A W X Y [V P]\" \"damage A W VICTIM D hit|miss\" \"walk F X,Y X,Y...\" \"face F X Y\" "
                          "\"reach F\"",
                          runStrikeFamily, nullptr, strikeObjectLines};
// Must follow kStrikes, as initializers within one source file run in order of definition.
[[maybe_unused]] const bool registered = addStepFamily(kStrikes);

}  // namespace
}  // namespace halvren::world_tool
