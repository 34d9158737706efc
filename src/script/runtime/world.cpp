// A World owns its script runtime, so it is made and freed on the runtime's floor.
#include "world/state/world.h"

#include <algorithm>
#include <atomic>

#include "battle/state/battle_state.h"
#include "script/runtime/runtime.h"

namespace halvren::world::state {

World::World() : runtime(std::make_unique<script::runtime::ScriptRuntime>()) {
    // The counter is shared by all worlds and raised before it is read, so the first World gets
    // serial 1 and the second 2. Being atomic, it gives different numbers to worlds made on
    // different threads at once.
    static std::atomic<std::uint64_t> made{0};
    serial = ++made;
}
// The battle's variables live in the runtime's allocator: the battle goes first.
World::~World() {
    freeWorldContents(*this);
    releaseDataSource(data_source);
}

// The lists are released while the battle still exists, and only when inBattle is set; a battle
// held without that flag is just destroyed. A second call finds battle null and changes nothing.
void World::release() {
    if (inBattle && battle != nullptr) battle::state::releaseBattleLists(*battle);
    battle.reset();
    inBattle = false;
}

void releaseDataSource(data::DataSource& source) {
    // Cleared before the call: a source is released once, whoever asks again.
    void (*release)(void*) = source.release;
    source.release = nullptr;
    if (release != nullptr) release(source.state);
}

// Leaves data_source alone: the destructor and destroyWorld release it right afterwards. Running
// this twice on one World is harmless, since each step clears, nulls or resets, but after the
// first run runtime is null.
void freeWorldContents(World& world) {
    world.deferred_natives.clear();
    world.release();
    world.combat_texts.clear();
    world.attack_effects.clear();
    world.morphs.clear();
    world.light_flashes.clear();
    world.projectiles.clear();
    world.trails.clear();
    world.effect_steps.clear();
    world.particle_emitters.clear();
    world.value_animations.clear();
    world.effects.clear();
    world.timed_stamps.clear();
    world.particle_groups.clear();
    world.effect_counters.clear();
    world.anchored_emitters.clear();
    world.battle_marks.clear();
    world.hit_targets.clear();
    world.scene_records.clear();
    world.requested_scriptlets.clear();
    world.pending_explosions.clear();
    world.sound_queue.clear();
    world.delayed_sounds.clear();
    world.voice_queue.clear();
    world.music_queue.clear();
    world.video_queue.clear();
    // Waits and queued orders name objects.
    world.scriptlet_run = {};
    world.queued_run = {};
    world.queued_run_present = 0;
    world.scriptlet_cache.clear();
    world.dialog_cache.clear();
    world.recordedAttackEffects.clear();
    world.pending_placements.clear();
    world.area_walk_rules.clear();
    world.path_objects.clear();
    world.actors.clear();
    world.unknown_name_counts.clear();
    world.warning_counts.clear();
    world.class_texts.clear();
    world.partyHeroBlocks.clear();
    // Nothing may name an object once the objects go.
    world.level_object = nullptr;
    world.game_object = nullptr;
    world.node_actor = nullptr;
    world.camera_focus = nullptr;
    world.safe_target = nullptr;
    world.ambient_class = nullptr;
    world.pending_interaction = {};
    world.acting_hero = nullptr;
    world.examine_screen = {};
    world.runtime.reset();
    world.engineRecords.clear();
    // The registry's records live in the arena: the registry goes first.
    world.registry = script::PackageRegistry{};
    world.arena.reset();
}

void destroyWorld(std::unique_ptr<World>& holder) {
    if (holder == nullptr) return;
    freeWorldContents(*holder);
    releaseDataSource(holder->data_source);
    // The destructor repeats both steps here, on lists already empty and a source whose release
    // pointer is already null.
    holder.reset();
}

// A null pointer does not count as gone, and neither does an object without an engine part.
bool objectGone(const script::runtime::ScriptObject* object) {
    return object != nullptr && object->engine != nullptr && object->engine->disabled != 0;
}

// Must run while disabled objects are still allocated, because objectGone reads through each
// pointer. Entries that mean nothing without their object are erased; the others stay with a null
// object.
void pruneLevelReferences(World& world) {
    auto& effects = world.attack_effects;
    effects.erase(std::remove_if(effects.begin(), effects.end(),
                                 [](const AttackEffect& e) { return objectGone(e.object) && e.mode() == 1; }),
                  effects.end());
    // Effects of mode 1 with a gone object were erased above, so those cleared here have another
    // mode and live on without one.
    for (AttackEffect& effect : effects)
        if (objectGone(effect.object)) effect.object = nullptr;
    auto& targets = world.hit_targets;
    targets.erase(std::remove_if(targets.begin(), targets.end(), [](const HitTarget& t) { return objectGone(t.object); }),
                  targets.end());
    for (SceneRecord& record : world.scene_records)
        if (objectGone(record.object)) record.object = nullptr;
    for (BattleMark& mark : world.battle_marks)
        if (objectGone(mark.object)) mark.object = nullptr;
    auto& morphs = world.morphs;
    morphs.erase(std::remove_if(morphs.begin(), morphs.end(), [](const MorphState& m) { return objectGone(m.object); }),
                 morphs.end());
}

void addLightFlash(std::vector<LightFlash>& flashes, const LightFlash& flash, bool projectMode) {
    // At the limit the new flash is dropped and the older ones stay.
    if (flashes.size() >= (projectMode ? kProjectLightFlashes : kLightFlashes)) return;
    if (flashes.size() == flashes.capacity()) {
        const std::size_t count = flashes.size();
        try {
            // Grows by half, rounded up, plus 5: a full list of 5 reserves 5 + 3 + 5 = 13, an
            // empty one 5. Reserving here keeps a failed allocation inside the try, so the
            // push_back below needs no new memory.
            flashes.reserve(count + (count + 1) / 2 + 5);
        } catch (const std::bad_alloc&) {
            return;  // a flash is dropped, never the frame
        }
    }
    flashes.push_back(flash);
}

}  // namespace halvren::world::state
