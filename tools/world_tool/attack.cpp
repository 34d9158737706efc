// Attacks in a battle: "attack A W X Y [V P]" starts one (the ticks after
// it play it to its aftermath), "perform A W X Y V P [D C hit|miss]" carries
// one out at once with its own roll or with the roll handed (then prints
// "roll after damage D"), "recharge W N" sets a weapon's recharge counter,
// "counter" starts a pending counterattack (prints "counter yes|no"). The
// actors' screen boxes that the close-up frames come from the drawing (the
// scene step).
// The dump shows the attack action and its first struck fighter, the
// close-up, the armed transform, the tiles on fire or gas, placed devices
// and balls, and each object's recharge, lift and spinning model links.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "battle/attack/attack_sequence.h"
#include "battle/attack/attack_start.h"
#include "battle/attack/counterattack.h"
#include "battle/state/battle_state.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {
namespace {

using battle::state::BattleState;

// Drives attacks from text steps and prints the state they leave behind. runAttackFamily claims
// the step and splits its words, and runAttackStep, run inside printingChanges, needs a battle in
// progress before it resolves names to a fighter index and a weapon object. An attack is handed to
// startAttack, which keeps its progress in the battle's action, while perform calls performAttack
// directly, with or without a given roll. The two dump functions read that state back:
// attackWorldLines from the battle and the camera, attackObjectLines from one object's record.
Result<std::uint8_t> byteArgument(std::string_view text) {
    HV_TRY_ASSIGN(const std::int32_t value, intArgument(text));
    // The value is parsed as signed, so both ends need a check: -1 and 256 are refused, where the
    // cast would give 255 and 0.
    if (value < 0 || value > 255) return Error::BadArgs;
    return static_cast<std::uint8_t>(value);
}

// "X Y [V P]" from parts[2] on.
Result<battle::state::AimTile> aimArgument(const std::vector<std::string_view>& parts, bool needsZone) {
    // Reads parts[2] and parts[3] unchecked; runAttackStep has already made sure of four words.
    battle::state::AimTile aim;
    HV_TRY_ASSIGN(aim.x, intArgument(parts[2]));
    HV_TRY_ASSIGN(aim.y, intArgument(parts[3]));
    // Variant and percent come as a pair. Without them the aim keeps the defaults of AimTile,
    // unless the caller needs the zone.
    if (parts.size() >= 6) {
        HV_TRY_ASSIGN(aim.variant, byteArgument(parts[4]));
        HV_TRY_ASSIGN(aim.percent, byteArgument(parts[5]));
    } else if (needsZone) {
        return Error::BadArgs;
    }
    return aim;
}

Status runAttackStep(Tool& tool, world::state::World& w, std::string_view word, const std::vector<std::string_view>& parts) {
    // Applies to all four steps, so even a recharge, which changes just the weapon's record, fails
    // with NotFound outside a battle.
    if (!w.inBattle || w.battle == nullptr) return Error::NotFound;
    BattleState& b = *w.battle;
    if (word == "counter") {
        if (!parts.empty()) return Error::BadArgs;
        // Both answers count as success; the step reports which one it was in the tool's output
        // instead of through the status.
        tool.out += battle::resolveCounterAttacks(b, w) ? "counter yes\n" : "counter no\n";
        return {};
    }
    if (word == "recharge") {
        if (parts.size() != 2) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject * weapon, namedObject(w, parts[0]));
        // The number is signed and not limited further here, so a negative counter can be set.
        HV_TRY_ASSIGN(weapon->engine->recharge_counter, intArgument(parts[1]));
        return {};
    }
    // Both remaining steps read attacker, weapon, X and Y, so four words are the least that may
    // pass before parts[0] and parts[1] are used.
    if (parts.size() < 4) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::uint16_t attacker, fighterIndex(w, parts[0]));
    HV_TRY_ASSIGN(ScriptObject * weapon, namedObject(w, parts[1]));
    if (word == "attack") {
        // Five words would be a variant without its percent, so the count is 4 or 6.
        if (parts.size() != 4 && parts.size() != 6) return Error::BadArgs;
        HV_TRY_ASSIGN(const battle::state::AimTile aim, aimArgument(parts, false));
        return battle::startAttack(b, w, attacker, weapon, aim);
    }
    // perform
    if (parts.size() != 6 && parts.size() != 9) return Error::BadArgs;
    HV_TRY_ASSIGN(const battle::state::AimTile aim, aimArgument(parts, true));
    // Six words carry no roll, and the null pointer tells performAttack so.
    if (parts.size() == 6) return battle::performAttack(b, w, attacker, weapon, aim, nullptr, false);
    // parts[8] exists because the count is 9 by now. The word is checked before the attack runs,
    // so a typing error changes nothing in the battle.
    if (parts[8] != "hit" && parts[8] != "miss") return Error::BadArgs;
    battle::state::StrikeRoll roll;
    HV_TRY_ASSIGN(roll.damage, intArgument(parts[6]));
    HV_TRY_ASSIGN(roll.chance, intArgument(parts[7]));
    roll.missed = parts[8] == "miss";
    // The roll goes in by address and can be altered during the attack. The line below therefore
    // prints the damage as it stands afterwards, which may differ from the D that was typed.
    HV_TRY(battle::performAttack(b, w, attacker, weapon, aim, &roll, false));
    tool.out += text::cat("roll after damage ", roll.damage, "\n");
    return {};
}

std::optional<Status> runAttackFamily(Tool& tool, std::string_view word, std::string_view rest) {
    if (word != "attack" && word != "perform" && word != "recharge" && word != "counter")
        return std::nullopt;
    // "counter" takes no arguments, so an empty rest is its normal form; the other three words are
    // declined without one.
    if (word != "counter" && rest.empty()) return std::nullopt;
    const std::vector<std::string_view> parts = words(rest);
    return printingChanges(tool, [&](world::state::World& w) { return runAttackStep(tool, w, word, parts); });
}

std::string_view kindWord(battle::state::BattleActionKind kind) {
    constexpr std::string_view kWords[] = {"none", "walk", "attack", "aftermath", "push"};
    // The enum's number is the index into the words, so their order must follow the enum. A number
    // past the last word, such as 5, prints "?" instead of reading beyond the array.
    const auto at = static_cast<std::size_t>(kind);
    return at < std::size(kWords) ? kWords[at] : std::string_view("?");
}

void attackWorldLines(Lines& out, world::state::World& w) {
    const world::state::AttackCamera& camera = w.attack_camera;
    // Printed before the battle check below, so a close-up that is on or held shows up without a
    // battle as well.
    if (camera.on != 0 || camera.hold != 0)
        out.push_back(text::cat("close_up ", int(camera.on), " ", number(camera.x), " ", number(camera.y), " hold ",
                                int(camera.hold), " ", camera.countdown));
    if (!w.inBattle || w.battle == nullptr) return;
    const BattleState& b = *w.battle;
    // The aftermath counts as attacking here, which keeps the action line and the first struck
    // fighter in the dump after the attack proper has ended.
    const bool attacking = b.action.kind == battle::state::BattleActionKind::attack ||
                           b.action.kind == battle::state::BattleActionKind::aftermath;
    if (attacking) {
        const battle::state::AttackPayload& a = b.action.attack;
        std::string line = text::cat("action ", kindWord(b.action.kind));
        // The payload's details are printed for a running attack alone; an aftermath gives just
        // "action aftermath". In the counts, a "*" marks an armed counter: "counts 5* 0 3 0" has
        // the second launch armed at 5 and the other three unarmed.
        if (b.action.kind == battle::state::BattleActionKind::attack)
            line += text::cat(" ", a.attacker, " ", objectPart(a.weapon), " at ", a.aim.x, ",", a.aim.y, " ", int(a.aim.direction),
                              " ", int(a.aim.percent), " tick ", a.tick, " hit ", a.hit_delay, " after ", a.after_delay,
                              " second ", a.second_delay, " react ", a.react_delay, " vanish ", a.vanish_delay, " flash ",
                              a.flash_tick, a.flash_pending ? " pending" : "", " follow ", quoted(a.follow_anim), " lift ",
                              a.lift.active ? text::cat(quoted(a.lift.point), " ", number(a.lift.height), " ", a.lift.tick, " ",
                                                        a.lift.drop_delay)
                                            : std::string("-"),
                              " target ", a.lift_target_set ? text::cat(a.lift_target) : std::string("-"), " roll ",
                              a.roll.damage, " ", a.roll.chance, a.roll.missed ? " miss" : " hit", a.roll.lucky ? " lucky" : "",
                              a.roll.enraged ? " enraged" : "", " keys ", a.projectile_key, " ", a.second_projectile_key,
                              " counts ", a.second_launch, a.second_launch_armed ? "*" : "", " ", a.second_strike,
                              a.second_strike_armed ? "*" : "", " ", a.react_countdown, a.react_armed ? "*" : "", " ",
                              a.vanish_countdown, a.vanish_armed ? "*" : "", " flags", a.opening_pending ? " opening" : "",
                              a.hold ? " hold" : "", a.launched ? " launched" : "", a.struck ? " struck" : "");
        out.push_back(std::move(line));
    }
    // Tied to the action, so a mark that is still set once the action has moved on is not printed.
    if (attacking && b.first_struck.set) out.push_back(text::cat("first_struck ", b.first_struck.fighter));
    // Two values stay silent, 0 and -10; other values, negative ones included, are printed.
    if (b.transformCountdown != 0 && b.transformCountdown != -10) out.push_back(text::cat("transform_countdown ", b.transformCountdown));
    if (b.device_counter != 0) out.push_back(text::cat("device_counter ", b.device_counter));
    // Tiles are stored row by row, so the index splits into X by remainder and Y by division: on a
    // grid 8 wide, index 19 is tile 3 2. The same holds for the gas below.
    for (std::size_t i = 0; i < b.fireTurns.size(); ++i)
        if (b.fireTurns[i] != 0) out.push_back(text::cat("fire ", i % b.grid.width, " ", i / b.grid.width, " ", int(b.fireTurns[i])));
    for (std::size_t i = 0; i < b.gasTurns.size(); ++i)
        if (b.gasTurns[i] != 0) out.push_back(text::cat("gas ", i % b.grid.width, " ", i / b.grid.width, " ", int(b.gasTurns[i])));
    for (const battle::state::PlacedDevice& d : b.placed_devices)
        out.push_back(text::cat("placed_device ", objectPart(d.device), " ", d.x, ",", d.y, " key ", d.order_key, " fighter ",
                                d.fighter));
    // Decoys use the same type as placed devices, but their order key is left out of the line.
    for (const battle::state::PlacedDevice& d : b.decoys)
        out.push_back(text::cat("decoy ", objectPart(d.device), " ", d.x, ",", d.y, " fighter ", d.fighter));
    for (const battle::state::PendingBall& ball : b.pending_balls)
        out.push_back(text::cat("pending_ball ", objectPart(ball.weapon), " key ", ball.key, " ", ball.x, ",", ball.y, " ",
                                int(ball.variant), " ", int(ball.percent), " roll ", ball.roll.damage, " ", ball.roll.chance,
                                ball.roll.missed ? " miss" : " hit", " countdown ", ball.countdown, " sequence ", ball.sequence,
                                " thrower ", ball.thrower));
}

void attackObjectLines(Lines& out, world::state::World&, const ScriptObject& object) {
    const world::state::WorldObject* r = object.engine;
    if (r == nullptr) return;
    if (r->recharge_counter != 0) out.push_back(text::cat(object.name, " recharge ", r->recharge_counter));
    // Either flag is enough, so an object that is no longer lifting but has its drop set still
    // gets its line.
    if (r->lift.lifting != 0 || r->lift.drop != 0)
        out.push_back(text::cat(object.name, " lift ", objectPart(r->lift.held), " ", quoted(r->lift.point), " ",
                                number(r->lift.height), " drop ", r->lift.drop_clock, " ", int(r->lift.drop)));
    // Links with an empty text are skipped, so a record with links may still add no link_model
    // line.
    for (const world::state::ActorLink& link : r->links)
        if (!link.text.empty())
            out.push_back(text::cat(object.name, " link_model ", quoted(link.link), " ", quoted(link.text), " ",
                                    number(link.values[0]), " ", number(link.values[1])));
}

// Both dump functions are given: one runs for the world as a whole, the other takes one object at
// a time.
const StepFamily kAttacks{"attacks",
                          "\"attack A W X Y [V P]\" \"perform A W X Y V P [D C hit|miss]\" \"recharge W N\" \"counter\"",
                          runAttackFamily, attackWorldLines, attackObjectLines};
// The initialiser does the registering; the variable itself is not read, hence maybe_unused.
[[maybe_unused]] const bool registered = addStepFamily(kAttacks);

}  // namespace
}  // namespace halvren::world_tool
