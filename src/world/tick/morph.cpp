/*
 * Starts the visual change of an object into another form and notes on its engine record what it
 * is to become. transformObject is the fuller path: it clears the locks, calls startMorph, then
 * sets the flags and queues the sound. startMorph copies the names into the world's arena, reads
 * the tunables, appends a morph and gives its parts random motion. A failure in startMorph ends
 * the transformation before flags, sound or log line.
 */
#include "world/tick/morph.h"

#include <algorithm>
#include <array>
#include <numbers>

#include "app/config/tuning.h"
#include "base/memory_boundary.h"
#include "base/program_random.h"
#include "core/blocks/block_lookup.h"
#include "script/runtime/runtime.h"
#include "world/view/model_services.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;

constexpr std::array<std::string_view, 2> kFighterPrefixes = {"fighter characters::", "fighter "};

// Gives an empty view when there is no block hook, no matching block or no usable mesh field. The
// text still belongs to the registry's expression, which is why startMorph copies it before
// storing it.
std::string_view blockMesh(const state::World& world, std::string_view name) {
    if (world.block_hook == nullptr) return {};
    const auto found = core::resolveBlockPath(world.registry, name, kFighterPrefixes);
    if (!found) return {};
    const auto field = core::findFieldInScopes(world.registry, found->module, *found->block, "mesh");
    // The field is not evaluated: a mesh written as anything but a string literal counts as
    // absent.
    if (!field || field->value == nullptr || field->value->kind != script::ExprKind::literal ||
        field->value->ops.literal.kind != script::ValueKind::string)
        return {};
    return field->value->ops.literal.payload.s;
}

std::int32_t atLeastZero(std::int32_t value) { return value < 1 ? 0 : value; }

void clearLock(ScriptObject& object, std::string_view name) {
    // There is one lookup cache per variable name. Any name other than move_locked goes to the
    // second cache, so another lock would need a cache of its own.
    static script::runtime::VarNameCache moveLocked, attackLocked;
    script::runtime::VarSlot* slot =
        script::runtime::cachedObjectVariable(object, name == "move_locked" ? moveLocked : attackLocked, name);
    if (slot == nullptr) return;
    // The zero is written in the slot's own kind, so an int stays an int; slots of other kinds are
    // left alone.
    if (slot->kind == script::VarKind::int_) slot->value = script::ScriptValue::ofInt(0);
    else if (slot->kind == script::VarKind::float_) slot->value = script::ScriptValue::ofFloat(0.0f);
}

}  // namespace

Status startMorph(state::World& world, ScriptObject& object, std::string_view name, std::string_view mesh,
                  std::string_view extra) {
    if (mesh.empty()) mesh = blockMesh(world, name);
    // May be null. The morph is then still added, but without a pending form, and its position
    // takes no model offsets.
    state::WorldObject* record = object.engine;
    state::MorphState morph;
    HV_TRY(withMemoryBoundary([&]() -> Status {
        if (record != nullptr) record->morph_pending = 1;
        // The records hold views, so the text is copied into the arena to outlive the caller's
        // strings.
        const std::string_view ownName = world.arena->copyText(name);
        const std::string_view ownMesh = world.arena->copyText(mesh);
        const std::string_view ownExtra = world.arena->copyText(extra);
        morph.mesh = ownMesh;
        morph.extra = ownExtra;
        if (record != nullptr) record->pending_archetype = {ownName, ownMesh, ownExtra, 0, 1, 0};
        return {};
    }));
    if (record != nullptr) {
        // Reset here, so a caller that wants the flag set must write it after this function
        // returns.
        record->transform_flag = 0;
        record->second_stage_life = atLeastZero(config::tunableInt("morf_life2", 50));
        record->morph_finished = 0;
    }
    const script::runtime::Point3 at = script::runtime::positionOf(object);
    const script::runtime::VarSlot* angle = script::runtime::angleSlot(object);
    // Subtracts a quarter turn from the object's angle: pi/2 becomes 0, and an object without an
    // angle gives -pi/2.
    const float facing = (angle != nullptr ? script::runtime::valueAsFloat(angle->value) : 0.0f) - std::numbers::pi_v<float> / 2.0f;
    const std::array<float, 4> offset =
        record != nullptr ? std::array<float, 4>{record->model_offsets[0], record->model_offsets[1], record->model_offsets[2],
                                                 record->angle}
                          : std::array<float, 4>{};
    morph.position = {at.x + offset[0], at.y + offset[1], at.z + offset[2], facing + offset[3]};
    morph.scale = levelActorScale(world);
    morph.growth = config::tunableFloat("morf_gr", 0.6f);
    morph.growth_step = config::tunableFloat("morf_dr", 0.03f);
    morph.life = config::tunableInt("morf_life", 30);
    morph.delay = atLeastZero(config::tunableInt("morf_delay", 30));
    morph.level = std::clamp(config::tunableInt("morf_sint", 50), 0, 255);
    HV_TRY(withMemoryBoundary([&]() -> Status {
        std::vector<state::MorphState>& list = world.morphs;
        // Grows by about half plus two, so capacity is asked for in steps such as 2, 5 and 10
        // rather than at each append.
        if (list.size() == list.capacity()) list.reserve(list.size() + (list.size() + 1) / 2 + 2);
        list.push_back(morph);
        return {};
    }));
    state::MorphState& added = world.morphs.back();
    for (state::MorphPart& part : added.parts) {
        // Masking with 31 gives 0 to 31. The phase thus covers a full turn in steps of pi/16, with
        // 16 giving pi, and the speed runs from 0.2 to about 0.307. Phase is drawn before speed;
        // swapping them changes the results for a given generator state.
        const std::uint32_t phase = static_cast<std::uint32_t>(programRandomDraw()) & 31u;
        const std::uint32_t speed = static_cast<std::uint32_t>(programRandomDraw()) & 31u;
        part.phase = static_cast<float>(phase) * std::numbers::pi_v<float> / 16.0f;
        part.speed = static_cast<float>(speed) / 290.0f + 0.2f;
        part.radius = 4.0f * added.scale;
    }
    added.object = &object;
    return {};
}

Status transformObject(battle::state::BattleState* battle, state::World& world, ScriptObject& object, std::string_view name,
                       std::string_view mesh, std::string_view extra, std::string_view sound, std::int32_t flag) {
    clearLock(object, "move_locked");
    clearLock(object, "attack_locked");
    HV_TRY(startMorph(world, object, name, mesh, extra));
    // Must follow startMorph, which clears transform_flag and overwrites the whole pending
    // archetype.
    if (object.engine != nullptr) {
        object.engine->transform_flag = static_cast<std::uint8_t>(flag);
        object.engine->pending_archetype.keep_hp = flag != 0 ? 1 : 0;
    }
    if (!sound.empty()) {
        // Sound requests are best effort.
        (void)withMemoryBoundary([&]() -> Status {
            world.sound_queue.push_back({std::string(sound), 0, 0, 0, 0});
            return {};
        });
    }
    if (battle != nullptr && battle->log) battle->log->line("  ", object.name, ": transform");
    return {};
}

}  // namespace halvren::world
