// Morphs and the World's effect lists: "morph OBJECT NAME [MESH [EXTRA]]"
// starts a morph as the scriptlets' ACTOR_MORPH does; "explode X Y Z" an
// explosion as a pending one does; "blood STRUCK ATTACKER" and "flare STRUCK
// ATTACKER" a hit's burst as a strike does; "fire C R TURNS" sets a battle
// tile burning; "cloud ..." places a cloud; "fx ID SHOOTER X Y Z" runs a
// weapon effect's steps as the scriptlets' FX_WEAPON does, and with a last
// word pre, shot, flash or hit only that list of the shooter's row. The dump shows
// the morphs, the attack visuals' records (attachments, beams, ribbons,
// meshes, clouds, flame jets),
// flights and trails, the particle bursts, the screen shake and each
// object's pending change and area inside set (a box opening that waits is
// a click line).
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "battle/state/battle_state.h"
#include "classic/fx_row_lookup.h"
#include "world/tick/effect_list.h"
#include "world/tick/hit_visuals.h"
#include "world/tick/morph.h"
#include "world/tick/weapon_effects.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {

namespace {

// Starts visual effects in the World from step text and writes the effect state out as dump lines.
// runEffectFamily is the registered entry: it offers each word to runHitFamily first and then
// handles morph itself. An accepted word passes a lambda to printingChanges, which supplies the
// World; the lambda parses the arguments and then either calls a World function or, for fire and
// cloud, writes the records directly. effectLines and objectEffectLines read those records back,
// the first for the World's lists and the second for one object.
std::optional<Status> runHitFamily(Tool& tool, std::string_view word, std::string_view rest) {
    if (word == "explode") {
        return printingChanges(tool, [&](world::state::World& w) -> Status {
            // Parsing happens inside the lambda, so a bad number comes back as the step's own
            // error before anything is spawned.
            HV_TRY_ASSIGN(const std::vector<float> at, floatArguments(rest, 3));
            world::spawnExplosion(w, {at[0], at[1], at[2]});
            return {};
        });
    }
    if (word == "fire") {
        return printingChanges(tool, [&](world::state::World& w) -> Status {
            if (!w.battle) return Error::NotFound;
            const std::vector<std::string_view> parts = words(rest);
            if (parts.size() != 3) return Error::BadArgs;
            HV_TRY_ASSIGN(const std::int32_t column, intArgument(parts[0]));
            HV_TRY_ASSIGN(const std::int32_t row, intArgument(parts[1]));
            HV_TRY_ASSIGN(const std::int32_t turns, intArgument(parts[2]));
            battle::state::BattleState& b = *w.battle;
            // Columns and rows count from 0, so a grid 20 wide takes 0 to 19. Turns must fit the
            // byte they are stored in, where 256 would become 0.
            if (column < 0 || row < 0 || std::uint32_t(column) >= b.grid.width || std::uint32_t(row) >= b.grid.height ||
                turns < 0 || turns > 255)
                return Error::BadArgs;
            // The list may still be shorter than the grid, and the write below needs an entry for
            // the tile. Growing it fills only the new entries with 0 and keeps tiles that already
            // burn; at full size it changes nothing. It comes after the checks so that a refused
            // step leaves the list alone.
            b.fireTurns.resize(std::size_t(b.grid.width) * b.grid.height, 0);
            // Tiles are stored row by row: on a grid 20 wide, column 3 of row 2 is entry 2 * 20 +
            // 3 = 43. A step with 0 turns gives the tile the same value as one that was never lit.
            b.fireTurns[std::size_t(row) * b.grid.width + std::size_t(column)] = static_cast<std::uint8_t>(turns);
            return {};
        });
    }
    if (word == "cloud") {
        return printingChanges(tool, [&](world::state::World& w) -> Status {
            const std::vector<std::string_view> parts = words(rest);
            // Ten words in fixed places: texture and material at 0 and 1, the position and size at
            // 2 to 5, the four counts at 6 to 9.
            if (parts.size() != 10) return Error::BadArgs;
            world::state::EffectCounter cloud;
            cloud.texture = std::string(parts[0]);
            // A dash holds the place of a missing material, so the later words keep their
            // positions.
            cloud.material = parts[1] == "-" ? std::string() : std::string(parts[1]);
            // The four words are joined again because floatArguments takes a single text; the
            // fourth value is the size.
            HV_TRY_ASSIGN(const std::vector<float> at,
                          floatArguments(text::cat(parts[2], " ", parts[3], " ", parts[4], " ", parts[5]), 4));
            cloud.position = {at[0], at[1], at[2]};
            cloud.size = at[3];
            // The order of these pointers is the order of the step's last four words, with
            // countdown taking REMAINING. Changing one without the other would swap counts without
            // an error.
            std::uint32_t* counts[] = {&cloud.grow, &cloud.shrink, &cloud.age, &cloud.countdown};
            for (std::size_t i = 0; i < 4; ++i) {
                HV_TRY_ASSIGN(*counts[i], text::parseU32(parts[6 + i]));
            }
            // The cloud joins the World only once all its words have parsed, so a half-filled one
            // never reaches the list.
            w.effect_counters.push_back(std::move(cloud));
            return {};
        });
    }
    if (word == "fx") {
        return printingChanges(tool, [&](world::state::World& w) -> Status {
            const std::vector<std::string_view> parts = words(rest);
            if (parts.size() != 5 && parts.size() != 6) return Error::BadArgs;
            HV_TRY_ASSIGN(const std::int32_t id, intArgument(parts[0]));
            HV_TRY_ASSIGN(ScriptObject * shooter, namedObject(w, parts[1]));
            HV_TRY_ASSIGN(const std::vector<float> at,
                          floatArguments(text::cat(parts[2], " ", parts[3], " ", parts[4]), 3));
            const world::state::EffectVec3 target{at[0], at[1], at[2]};
            // Without a sixth word the whole effect is fired by its id; with one, the row is
            // looked up here and a single list of it is spawned.
            if (parts.size() == 5) {
                world::fireWeaponEffect(w, *shooter, id, target);
                return {};
            }
            // The row depends on the shooter as well as the effect id, so the same id can be found
            // for one shooter and give NotFound for another.
            const rules::WeaponFxRow* row = classic::findWeaponFxRow(id, script::runtime::classicIdValue(*shooter));
            if (row == nullptr) return Error::NotFound;
            const std::string_view list = parts[5];
            // The name has to be checked first, because the choice below takes anything that is
            // not pre, shot or flash as hit.
            if (list != "pre" && list != "shot" && list != "flash" && list != "hit") return Error::BadArgs;
            const rules::FxStepList steps = list == "pre" ? row->pre : list == "shot" ? row->shot : list == "flash" ? row->flash : row->hit;
            world::spawnAttackEffect(w, *shooter, steps, target, nullptr);
            return {};
        });
    }
    // Every other word of this function has returned by now. The empty answer lets runEffectFamily
    // go on to test for morph.
    if (word != "blood" && word != "flare") return std::nullopt;
    return printingChanges(tool, [&](world::state::World& w) -> Status {
        // The struck object comes first and the attacker second. Names given the wrong way round
        // parse just as well, so the order has to be kept.
        HV_TRY_ASSIGN(const std::vector<ScriptObject*> pair, namedObjects(w, rest, 2));
        if (word == "blood") world::spawnBloodBurst(w, *pair[0], *pair[1]);
        else world::spawnFlareBurst(w, *pair[0], *pair[1]);
        return {};
    });
}

std::optional<Status> runEffectFamily(Tool& tool, std::string_view word, std::string_view rest) {
    // This tests whether the word was taken, not whether it succeeded: an explode with bad numbers
    // holds an error status and is returned here, not passed on.
    if (std::optional<Status> hit = runHitFamily(tool, word, rest)) return hit;
    // A bare morph is left unclaimed, while morph with only an object is claimed and refused as
    // BadArgs below.
    if (word != "morph" || rest.empty()) return std::nullopt;
    return printingChanges(tool, [&](world::state::World& w) -> Status {
        const std::vector<std::string_view> parts = words(rest);
        if (parts.size() < 2 || parts.size() > 4) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject * object, namedObject(w, parts[0]));
        // Missing words become empty views, so "morph DOOR Open" starts the morph with both mesh
        // and extra empty.
        const std::string_view mesh = parts.size() > 2 ? parts[2] : std::string_view();
        const std::string_view extra = parts.size() > 3 ? parts[3] : std::string_view();
        return world::startMorph(w, *object, parts[1], mesh, extra);
    });
}

// Each list adds one line per entry in the list's own order, and an empty list adds none. Many
// labels differ from the field names behind them, so a label is no sure guide to the field to
// change.
void effectLines(Lines& out, world::state::World& w) {
    for (const world::state::MorphState& m : w.morphs)
        out.push_back(text::cat("morph_state ", objectPart(m.object), " ", quoted(m.mesh), " ", quoted(m.extra), " delay ",
                                m.delay, " life ", m.life, " level ", m.level, " growth ", number(m.growth)));
    // The four flags are printed without blanks between them, in the order chaingun, rocket,
    // nozzle_flame, tumble: with flags of 0 or 1, a rocket alone reads "flags 0100".
    for (const world::state::Projectile& p : w.projectiles)
        out.push_back(text::cat("flight ", p.id, " at ", number(p.position.x), " ", number(p.position.y), " ",
                                number(p.position.z), " arrived ", int(p.arrived), " resting ", int(p.resting), " mesh ",
                                quoted(p.mesh), " texture ", quoted(p.effect), " flags ", int(p.chaingun), int(p.rocket),
                                int(p.nozzle_flame), int(p.tumble), " frame ", p.frame_counter, " sprite ",
                                number(p.sprite_size), " scale ", number(p.scale), " size ", number(p.size_factor)));
    for (const world::state::Trail& t : w.trails)
        out.push_back(text::cat("trail ", t.projectile, " ", int(t.fill), " ", quoted(t.texture), " rgb ", number(t.rgb[0]), " ",
                                number(t.rgb[1]), " ", number(t.rgb[2]), " size ", number(t.size), " fade ",
                                number(t.size_fade), " ", number(t.fade)));
    // The record's two counters are printed in reverse: life comes from second and delay from
    // first.
    for (const world::state::TimedStamp& a : w.timed_stamps)
        out.push_back(text::cat("attachment ", objectPart(a.object), " ", quoted(a.clip), " ", quoted(a.model), " ",
                                quoted(a.link), " offset ", number(a.offset.x), " ", number(a.offset.y), " ",
                                number(a.offset.z), " scale ", number(a.scale), " life ", a.second, " delay ", a.first));
    for (const world::state::DelayedEffectStep& b : w.effect_steps)
        out.push_back(text::cat("beam ", int(b.kind), " ", quoted(b.texture), " ", objectPart(b.holder), " ", number(b.from.x),
                                " ", number(b.from.y), " ", number(b.from.z), " ", number(b.to.x), " ", number(b.to.y), " ",
                                number(b.to.z), " size ", number(b.size), " life ", b.limit, " age ", b.counter, " delay ",
                                b.delay));
    for (const world::state::ParticleEmitter& r : w.particle_emitters)
        out.push_back(text::cat("ribbon ", quoted(r.texture), " ", number(r.base.x), " ", number(r.base.y), " ",
                                number(r.base.z), " dir ", number(r.direction.x), " ", number(r.direction.y), " ",
                                number(r.direction.z), " length ", number(r.length), " points ", r.placed, " life ",
                                r.countdown, " delay ", r.delay));
    // The angle and the alpha are not fields of their own but the values of channels 0 and 1.
    for (const world::state::ValueAnimation& m : w.value_animations)
        out.push_back(text::cat("mesh ", quoted(m.mesh), " ", number(m.position.x), " ", number(m.position.y), " ",
                                number(m.position.z), " scale ", number(m.scale), " angle ", number(m.channels[0].value),
                                " alpha ", number(m.channels[1].value), " delay ", m.delay, " age ", m.age));
    // Two lifetimes are shown: timer is the jet's own life, while the life label is particle_life.
    // Spread is read from maximum.
    for (const world::state::AnchoredEmitter& j : w.anchored_emitters)
        out.push_back(text::cat("flame_jet ", number(j.origin.x), " ", number(j.origin.y), " ", number(j.origin.z),
                                " velocity ", number(j.velocity.x), " ", number(j.velocity.y), " ", number(j.velocity.z),
                                " timer ", j.life, " spread ", j.maximum, " life ", j.particle_life, " delay ", j.delay,
                                " particles ", j.particles.size()));
    // The four counts follow the order of the cloud step, so one placed with "10 5 0 60" at the
    // end is listed as grow 10, shrink 5, age 0, remaining 60 until something changes it.
    for (const world::state::EffectCounter& c : w.effect_counters)
        out.push_back(text::cat("cloud ", quoted(c.texture), " ", quoted(c.material), " ", number(c.position.x), " ",
                                number(c.position.y), " ", number(c.position.z), " size ", number(c.size), " grow ", c.grow,
                                " shrink ", c.shrink, " age ", c.age, " remaining ", c.countdown));
    // A group is named by its index, which its particle lines repeat as their first number to tie
    // them to it.
    for (std::size_t i = 0; i < w.particle_groups.size(); ++i) {
        const world::state::ParticleGroup& g = w.particle_groups[i];
        out.push_back(text::cat("burst ", i, " ", number(g.origin.x), " ", number(g.origin.y), " ", number(g.origin.z),
                                " count ", g.count, " fading ", int(g.fading), " step ", g.rate));
        // Both limits are needed: count says how many particles are in use, and the size keeps the
        // read inside the array. A count of 5 over 32 stored entries prints 5 lines, a count of 40
        // over the same prints 32.
        for (std::uint32_t j = 0; j < g.count && j < g.particles.size(); ++j) {
            const world::state::GroupParticle& p = g.particles[j];
            out.push_back(text::cat("particle ", i, " ", j, " ", number(p.vx), " ", number(p.vy), " ", number(p.vz), " ",
                                    number(p.height), " ", number(p.decay), " ", p.second));
        }
    }
    if (w.shake_x != 0.0f || w.shake_y != 0.0f) out.push_back(text::cat("shake ", number(w.shake_x), " ", number(w.shake_y)));
}

// An object without an engine record has none of this state and adds no lines. The World parameter
// is unnamed because everything shown hangs on the object itself.
void objectEffectLines(Lines& out, world::state::World&, const ScriptObject& object) {
    if (object.engine == nullptr) return;
    const world::state::WorldObject& r = *object.engine;
    const world::state::PendingArchetype& a = r.pending_archetype;
    if (a.present != 0)
        out.push_back(text::cat(object.name, " archetype ", quoted(a.archetype), " ", quoted(a.meshmorph), " ",
                                quoted(a.animation), " keep_hp ", int(a.keep_hp), " set ", int(a.set)));
    // The number printed is second_stage_life; the pending flag only decides whether the line
    // appears.
    if (r.morph_pending != 0) out.push_back(text::cat(object.name, " morph_pending ", r.second_stage_life));
    // Entries of inside can be null, so each is tested before its line is written.
    for (const ScriptObject* inside : r.inside)
        if (inside != nullptr) out.push_back(text::cat(object.name, " inside ", objectPart(inside)));
}

// The usage text is a separate copy of the words the two run functions test for, so a word added
// there has to be added here by hand.
const StepFamily kEffects{"effects",
                          "\"morph OBJECT NAME [MESH [EXTRA]]\" \"explode X Y Z\" \"blood STRUCK ATTACKER\" "
                          "\"flare STRUCK ATTACKER\" \"fire C R TURNS\" "
                          "\"cloud TEXTURE MATERIAL|- X Y Z SIZE GROW SHRINK AGE REMAINING\" "
                          "\"fx ID SHOOTER X Y Z [pre|shot|flash|hit]\"",
                          runEffectFamily, effectLines,
                          objectEffectLines};
// kEffects must stay above this line, since the objects of one file are initialised from top to
// bottom.
[[maybe_unused]] const bool registered = addStepFamily(kEffects);

}  // namespace

}  // namespace halvren::world_tool
