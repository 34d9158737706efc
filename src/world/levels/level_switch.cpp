/*
 * Moves the party from the running World into the next level. performLevelSwitch drives it:
 * loadLevelWorld packs the party into a PartyCarry, puts the World away and gets the next one,
 * then the view is swapped, deferred calls are replayed and a waiting scriptlet goes on. The next
 * World is a kept one, one made on demand, a saved level or a fresh start, tried in that order. A
 * battle World is freed when left, while others stay in kept_worlds under their lower-case names.
 * Once the old World is put away, an error no longer brings it back.
 */
#include "world/levels/level_switch.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/program_random.h"
#include "base/text.h"
#include "classic/entity_table.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "world/tick/actor_anim.h"
#include "world/interact/dialog_box.h"
#include "world/levels/level_names.h"
#include "world/levels/level_restore.h"
#include "world/levels/level_snapshots.h"
#include "world/levels/level_start.h"
#include "world/tick/scriptlet_requests.h"
#include "world/tick/world_tick.h"

namespace halvren::world {

namespace {

using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;

constexpr std::int32_t kSwitchPartyPlace = 200;
// The selected hero's name is cut to this many bytes before it is looked up in the next World.
constexpr std::size_t kKeptHeroBytes = 64;
// Skipped only on the way from a World without battle to a battle name. Another count would shift
// every number the program's generator gives afterwards.
constexpr std::uint64_t kBattleEntryDraws = 1440;

// False for null and for objects without an engine record, so callers can pass a lookup's result
// straight in.
bool switchPartyOrHero(const ScriptObject* object) {
    return object != nullptr && object->engine != nullptr && (object->engine->in_party != 0 || object->engine->hero != 0);
}

bool switchIsItemKind(state::ObjectKind kind) { return kind == state::ObjectKind::item || kind == state::ObjectKind::weapon; }

// An item or weapon the party holds: place 200, or a place with an owner in the party or a hero.
bool heldByParty(state::World& world, ScriptObject& object) {
    const script::runtime::VarSlot* place = script::runtime::placeSlot(object);
    if (place == nullptr) return false;
    const std::int32_t at = script::valueAsInt(place->value);
    if (at == kSwitchPartyPlace) return true;
    // Any place from 1 up counts only through its owner: place 3 with the owner "mira" is held
    // while Mira is in the party or a hero, and place 0 never is.
    if (at < 1) return false;
    const script::runtime::VarSlot* owner = script::runtime::ownerSlot(object);
    if (owner == nullptr) return false;
    // An owner may be stored as a name or as an object reference. The name is looked up in this
    // World, and one that finds nothing means not held.
    if (owner->value.kind == ValueKind::string)
        return !owner->value.payload.s.empty() &&
               switchPartyOrHero(script::runtime::objectByName(*world.runtime, owner->value.payload.s));
    if (owner->value.kind == ValueKind::object) return switchPartyOrHero(script::runtime::objectOfValue(owner->value));
    return false;
}

// Falls back to the source path for a class without a name. The view points into the class and
// lives no longer than it does.
std::string_view className(const ScriptObject& object) {
    if (object.cls == nullptr) return {};
    return !object.cls->className.empty() ? object.cls->className : object.cls->sourcePath;
}

// The class text the next level loads the carried object from.
Result<std::string> classSource(state::World& world, std::string_view classPath) {
    if (classPath.empty()) return std::string();
    // A text the World already has comes before the file. The file is read only when the data
    // source lists the path among its sprites, and in the other cases an empty text is returned,
    // which is no error.
    if (auto found = world.class_texts.find(std::string(classPath)); found != world.class_texts.end()) return found->second;
    const data::DataSource& source = world.data_source;
    if (source.readDataFile == nullptr) return std::string();
    const bool listed = std::any_of(source.spriteNames.begin(), source.spriteNames.end(),
                                    [&](const std::string& name) { return text::equalsNoCase(name, classPath); });
    if (!listed) return std::string();
    HV_TRY_ASSIGN(std::optional<std::string> read, source.readDataFile(source.state, classPath));
    return read ? std::move(*read) : std::string();
}

using CarriedVars = std::vector<std::pair<std::string, ScriptValue>>;

// The names become strings of their own, but the values are taken as they are; their texts and
// lists lie in the carry's arena, so they must not outlive it.
CarriedVars carriedVars(std::vector<state::SavedVar>&& saved) {
    CarriedVars out;
    out.reserve(saved.size());
    for (state::SavedVar& var : saved) out.emplace_back(std::string(var.name), var.value);
    return out;
}

// Copies one object's variables, components and engine fields into the carry. Without
// positionStays the five names below are left out, so a party member brings no old position into
// the next level.
Status carryObject(PartyCarry& carry, state::World& world, ScriptObject& object, bool positionStays) {
    static constexpr std::string_view kPosition[] = {"x", "y", "z", "angle", "initok"};
    const state::WorldObject& engine = *object.engine;
    script::Arena& arena = *carry.arena;
    const SavedValueContext context{world.level_name, &world, true};
    CarriedObject entry;
    entry.name = std::string(object.name);
    entry.class_path = object.cls != nullptr ? std::string(object.cls->sourcePath) : std::string();
    entry.class_name = std::string(className(object));
    HV_TRY_ASSIGN(std::vector<state::SavedVar> vars,
                  snapshotObjectVars(arena, context, object,
                                     positionStays ? std::span<const std::string_view>() : std::span(kPosition)));
    entry.variables = carriedVars(std::move(vars));
    HV_TRY_ASSIGN(std::vector<state::SavedComponent> components, snapshotComponents(arena, context, object.components));
    for (state::SavedComponent& component : components)
        entry.components.emplace_back(std::string(component.name), carriedVars(std::move(component.vars)));
    entry.skills = engine.weaponSkills;
    entry.points = engine.level_up_points;
    entry.kind = engine.kind;
    entry.in_party = engine.in_party != 0;
    entry.hero = engine.hero != 0;
    HV_TRY_ASSIGN(entry.class_source, classSource(world, entry.class_path));
    // Added only when complete: an error on the way leaves no half-filled entry in the carry.
    carry.objects.push_back(std::move(entry));
    return {};
}

// A number of the level object's variable: int as is, float truncated, text parsed, bool; else 0.
std::int32_t levelInt(ScriptObject* level, std::string_view name) {
    if (level == nullptr) return 0;
    const std::optional<script::SymbolId> id = script::lookupSymbol(name);
    if (!id) return 0;
    const script::runtime::VarSlot* slot = script::runtime::findObjectVariable(*level, *id);
    if (slot == nullptr) return 0;
    switch (slot->value.kind) {
    case ValueKind::int_:
    case ValueKind::bool_:
    case ValueKind::float_:
    case ValueKind::string:
        return script::valueAsInt(slot->value);
    default:
        return 0;
    }
}

// A missing variable counts as 0.
float floatOf(script::runtime::VarSlot* slot) {
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

// An actor walking an area outline is set at the end of the outline's run at once.
void finishPathWalk(state::World& world, ScriptObject& actor) {
    state::WalkRoute& route = actor.engine->walk_route;
    const std::uint64_t at = route.nextPoint;
    // The tag list may be shorter than the point list; points past its end count as unmarked.
    const auto marked = [&](std::uint64_t i) { return i < route.linkTags.size() && route.linkTags[i].present != 0; };
    // The actor must be between two marked points, so both the next one and the one before are
    // checked. The test for 0 has to come first, as at - 1 would wrap around in an unsigned type.
    if (at == 0 || at >= route.points.size() || !marked(at) || !marked(at - 1)) return;
    // Goes on to the last point of the unbroken run: with points 2 to 5 marked and 3 next, the
    // actor ends at 5.
    std::uint64_t last = at;
    while (last + 1 < route.points.size() && marked(last + 1)) ++last;
    const state::WalkPoint point = route.points[last];
    if (auto* x = script::runtime::xSlot(actor)) script::runtime::setFloatByKind(*x, point.x);
    if (auto* y = script::runtime::ySlot(actor)) script::runtime::setFloatByKind(*y, point.y);
    // A height that is missing or not a number leaves z as it is.
    if (last < route.heights.size() && !std::isnan(route.heights[last]))
        if (auto* z = script::runtime::zSlot(actor)) script::runtime::setFloatByKind(*z, route.heights[last]);
    // The reset comes after the last read of the route, which is only a reference into the actor.
    resetActorRoute(world, actor);
    actor.engine->walking = 0;
}

// Leaves the fighter standing: route and motion flags are cleared first, then the idle animation
// starts. A World that is kept thus does not come back with someone in mid-step.
void stopFighter(state::World& world, ScriptObject& actor) {
    state::WorldObject& engine = *actor.engine;
    resetActorRoute(world, actor);
    engine.walking = 0;
    engine.turning = 0;
    engine.walk_ready = 1;
    startIdleAnim(world, actor);
}

// An actor of the party who is enabled, active and not set outside it. In a battle that is enough;
// elsewhere heroCanSelect must agree too.
bool eligibleHero(state::World& world, ScriptObject& object) {
    const state::WorldObject* engine = object.engine;
    if (engine == nullptr || object.host != nullptr || engine->in_party == 0 || engine->kind != state::ObjectKind::actor ||
        engine->disabled != 0 || object.active == 0 || script::runtime::outsidePartyValue(object) != 0)
        return false;
    return world.inBattle || script::runtime::heroCanSelect(*world.runtime, object);
}

// The eligible hero of lowest rank by the game's party order (class names in
// project mode), past it by classic id; the current one stays when eligible.
void selectNextHero(state::World& world) {
    if (!world.runtime) return;
    const std::vector<std::string_view>& order = classic::currentEntityTable().partyOrder;
    ScriptObject* best = nullptr;
    std::uint64_t bestRank = 0;
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        if (!eligibleHero(world, object)) continue;
        // Ends the search at once, so a current hero who is eligible is never replaced, whatever
        // the ranks of those seen before.
        if (text::equalsNoCase(object.name, world.selected_hero)) return;
        const script::runtime::ObjectIdentity identity = script::runtime::objectIdentity(*world.runtime, object);
        const std::string_view name = rules::projectMode() ? identity.className : std::string_view();
        // Starts past the end of the party order, so any listed hero comes before the unlisted
        // ones: with 4 names in the order, classic id 7 ranks 11, while the third listed name
        // ranks 2. Outside project mode the name is empty and the id alone decides.
        std::uint64_t rank = order.size() + identity.classicId;
        for (std::size_t i = 0; i < order.size(); ++i)
            if (!name.empty() && text::equalsNoCase(order[i], name)) {
                rank = i;
                break;
            }
        // Strictly lower, so of two equal ranks the object that comes first in the list wins.
        if (best == nullptr || rank < bestRank) {
            best = &object;
            bestRank = rank;
        }
    }
    // With no eligible hero the old selection stays.
    if (best != nullptr) world.selected_hero = std::string(best->name);
}

// A hero who does not exist in this World leaves its own selection as it was.
void takeKeptHero(state::World& world, std::string_view hero) {
    if (hero.empty() || !world.runtime) return;
    if (ScriptObject* found = script::runtime::objectByName(*world.runtime, hero)) world.selected_hero = std::string(found->name);
}

// A kept World taken back: it takes up the carry, its restore sequence and its entry hooks.
Status takeBack(GameView& view, std::unique_ptr<state::World> kept, const PartyCarry& carry, std::string_view hero) {
    // The World goes into the view before any of its hooks run, so it stays there even when one of
    // the steps below fails.
    view.world = std::move(kept);
    state::World& world = *view.world;
    takeKeptHero(world, hero);
    HV_TRY(setupLevelWorld(carry, world));
    HV_TRY(runLevelRestore(world));
    return announceLevelEnter(world);
}

// The saved level of the loaded game named `name`, none when there is none.
state::SavedLevel* loadedLevel(GameView& view, std::string_view name) {
    // The result points into the loaded snapshot and holds only while its list of levels is
    // unchanged. Unnamed levels never match.
    if (!view.loaded.present) return nullptr;
    for (state::SavedLevel& level : view.loaded.snapshot.levels)
        if (!level.name.empty() && text::equalsNoCase(level.name, name)) return &level;
    return nullptr;
}

// Steps 1 to 11 leave the World running; on a failure their changes go back.
struct LeaveGuard {
    state::World& world;
    LevelSwitchResult& result;
    bool armed = true;
    // The guard is declared after the result it refers to, so it is destroyed first and can still
    // move the deferred calls back to the World.
    ~LeaveGuard() {
        if (!armed) return;
        world.deferred_natives = std::move(result.deferred_calls);
    }
};

}  // namespace

// Looks only at the length and at the third and fourth characters: "ab__cd" passes, while "ab__c"
// is one character too short.
bool hasVardunBattleShape(std::string_view name) {
    return name.size() >= 6 && name[2] == '_' && name[3] == '_';
}

// Either sign is enough: a battle that is running, or a level object whose class is a combat
// level.
bool isBattleWorld(const state::World& world) {
    return world.inBattle || (world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls));
}

Result<std::shared_ptr<PartyCarry>> buildPartyCarry(state::World& world) {
    return withMemoryBoundary([&]() -> Result<std::shared_ptr<PartyCarry>> {
        auto carry = std::make_shared<PartyCarry>();
        // A World without a runtime gives an empty carry, not a null one, so callers need no extra
        // check.
        if (!world.runtime) return carry;
        for (const auto& owned : world.runtime->objects) {
            ScriptObject& object = *owned;
            const state::WorldObject* engine = object.engine;
            // Passes over components and objects without an engine record; components travel with
            // their host in carryObject.
            if (engine == nullptr || object.host != nullptr) continue;
            const bool member = engine->in_party != 0;
            const bool hero = engine->hero != 0;
            // A disabled actor of the party is recorded as dropped, by name, class path and kind
            // but without variables, so the next level can learn of the loss. Other disabled
            // objects are not recorded.
            if (engine->disabled != 0) {
                if (engine->kind != state::ObjectKind::actor || !(member || hero)) continue;
                CarriedObject dropped;
                dropped.name = std::string(object.name);
                dropped.class_path = object.cls != nullptr ? std::string(object.cls->sourcePath) : std::string();
                dropped.kind = engine->kind;
                dropped.hero = true;
                dropped.dropped = true;
                carry->objects.push_back(std::move(dropped));
                continue;
            }
            // Members leave their position behind, while heroes outside the party and held items
            // keep theirs.
            if (member) HV_TRY(carryObject(*carry, world, object, false));
            else if (hero || (switchIsItemKind(engine->kind) && heldByParty(world, object)))
                HV_TRY(carryObject(*carry, world, object, true));
        }
        // The listeners of what is carried; the game object's components are not.
        for (const script::runtime::EventSubscription& subscription : world.runtime->subscriptions) {
            const ScriptObject* component = subscription.listener;
            if (component == nullptr || component->host == nullptr || component->host->engine == nullptr) continue;
            const std::string_view host = component->host->name;
            // Needs the finished object list, which is why the subscriptions come second. Dropped
            // entries do not count, so their listeners are left behind.
            const bool carried = std::any_of(carry->objects.begin(), carry->objects.end(), [&](const CarriedObject& o) {
                return !o.dropped && o.name == host;
            });
            if (!carried) continue;
            HV_TRY_ASSIGN(SubscriptionSnapshot taken, snapshotSubscription(*carry->arena, subscription));
            if (taken.keep)
                carry->listeners.push_back({std::string(taken.saved.listener), std::string(taken.saved.event),
                                            std::string(taken.saved.handler)});
        }
        return carry;
    });
}

Result<LevelSwitchResult> loadLevelWorld(GameView& view, std::string_view next) {
    if (!view.world) return Error::NoWorld;
    state::World& left = *view.world;
    LevelSwitchResult result;
    // A copy, since the name passed in could be a view of text in the World left, which is changed
    // and perhaps freed below.
    const std::string nextName(next);
    result.left_level = left.level_name;
    result.left_battle = isBattleWorld(left);

    // The location frozen before a battle, for saves and the battle's retry.
    if (hasVardunBattleShape(nextName) && !result.left_battle) {
        state::LevelSnapshot taken;
        HV_TRY(snapshotLevel(view, taken));
        // Cloned into an arena of its own, so the frozen location does not depend on the running
        // World. battle_return is replaced only after both steps succeed, and an error before that
        // keeps the old one.
        HV_TRY_ASSIGN(state::LevelSnapshot kept, cloneSnapshot(taken));
        view.battle_return.snapshot = std::move(kept);
        view.battle_return.battle = nextName;
        view.battle_return.present = true;
    }

    // Read before it is cleared below, as it still decides about after_battle at the end.
    const bool hint = left.after_battle_hint != 0;
    result.deferred_calls = std::move(left.deferred_natives);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    left.deferred_natives.clear();
    LeaveGuard guard{left, result};
    left.after_battle_hint = 0;

    // Taken before walks are finished and fighters stopped, so the carry holds the objects as the
    // switch found them.
    HV_TRY_ASSIGN(std::shared_ptr<PartyCarry> carry, buildPartyCarry(left));

    // A scriptlet waiting on the switch goes on in the next level.
    state::ScriptletRun& run = left.scriptlet_run;
    if (run.running != 0 && run.wait.kind == state::ScriptletWaitKind::forever) {
        result.carried_scriptlet = {run.name, run.next, run.dialog_name, true};
        // The World left must not go on with the scriptlet that moves on, so its queued run takes
        // over, and the GUI is enabled again.
        left.scriptlet_run = std::move(left.queued_run);
        left.queued_run = state::ScriptletRun{};
        left.queued_run_present = 0;
        left.gui_disabled = 0;
    }

    const std::string keptHero = left.selected_hero.substr(0, std::min(left.selected_hero.size(), kKeptHeroBytes));
    // Requests still open are cleared, or a World that is kept would repeat the switch or the
    // camera move when taken back.
    left.level_to_load.clear();
    left.zoom_reset = 0;
    left.dolly_request = {};
    left.zoom_request = {};

    if (!result.left_battle && isBattleName(nextName)) programRandomSkip(kBattleEntryDraws);

    scanNewActors(left);
    for (ScriptObject* actor : left.actors) {
        if (actor == nullptr || actor->engine == nullptr) continue;
        // Must come before stopFighter, which resets the route that this reads. Walks in a battle
        // are not finished, as that World is freed.
        if (!result.left_battle) finishPathWalk(left, *actor);
        if (actor->engine->fighter != 0) stopFighter(left, *actor);
    }

    // Refilled only on leaving a level without battle whose "shadows" variable is not 0. It notes
    // where each enabled, active and placed fighter stands, after the path walks above have set
    // the final positions.
    left.pending_placements.clear();
    if (!result.left_battle && levelInt(left.level_object, "shadows") != 0) {
        for (ScriptObject* actor : left.actors) {
            if (actor == nullptr || actor->engine == nullptr) continue;
            const state::WorldObject& engine = *actor->engine;
            if (engine.fighter == 0 || engine.disabled != 0 || actor->active == 0 || engine.placed == 0) continue;
            state::PendingPlacement placement;
            placement.fighter = std::string(actor->name);
            placement.x = floatOf(script::runtime::xSlot(*actor));
            placement.y = floatOf(script::runtime::ySlot(*actor));
            placement.z = floatOf(script::runtime::zSlot(*actor));
            placement.angle = floatOf(script::runtime::angleSlot(*actor));
            placement.floor = engine.second_walk_grid;
            left.pending_placements.push_back(std::move(placement));
        }
    }

    // From here the World left is let go.
    guard.armed = false;
    pruneLevelReferences(left);
    // Moves only the pointer, so left still refers to the same World. Do not use left or run
    // further down, as a battle World is freed here.
    std::unique_ptr<state::World> leaving = std::move(view.world);
    ++view.world_changes;
    if (result.left_battle) {
        freeWorld(leaving);
    } else {
        // Not set when a battle is left, so it goes on naming the location from before the battle.
        view.previous_level = leaving->level_name;
        // The key can still be read from leaving, since std::move is only a cast and the pointer
        // changes hands in the assignment itself.
        view.kept_worlds[text::toLowerAscii(leaving->level_name)] = std::move(leaving);
    }

    const std::string key = text::toLowerAscii(nextName);
    // A level that leads to itself outside battle finds the World that was put away just above and
    // takes it back.
    if (auto kept = view.kept_worlds.find(key); kept != view.kept_worlds.end()) {
        std::unique_ptr<state::World> world = std::move(kept->second);
        view.kept_worlds.erase(kept);
        world->zoom_reset = 0;
        world->dolly_request = {};
        world->zoom_request = {};
        HV_TRY(takeBack(view, std::move(world), *carry, keptHero));
        // Set for kept Worlds only. One made on demand goes through the same takeBack but is not
        // reported, so enterLevelView treats it as a first entry.
        result.taken_back = true;
    } else if (auto made = view.demand_worlds.find(key); made != view.demand_worlds.end()) {
        std::unique_ptr<state::World> world = std::move(made->second);
        view.demand_worlds.erase(made);
        HV_TRY(takeBack(view, std::move(world), *carry, keptHero));
    } else if (state::SavedLevel* saved = loadedLevel(view, nextName)) {
        LevelStartRequest request;
        request.requestedHero = keptHero;
        request.startFlag = 1;
        const std::string folder = view.level_folder;
        // The saved level is restored first and the party arrives afterwards, so the request has
        // no carry and setupLevelWorld is called here by hand.
        HV_TRY_ASSIGN(state::World * world, switchLevel(view, folder, nextName, std::move(request), saved));
        takeKeptHero(*world, keptHero);
        HV_TRY(setupLevelWorld(*carry, *world));
        HV_TRY(runLevelRestore(*world));
    } else {
        LevelStartRequest request;
        // A fresh start gets the carry through its request and applies it among its own steps, so
        // nothing is called here afterwards.
        request.carried = carry.get();
        request.requestedHero = keptHero;
        request.startFlag = 1;
        const std::string folder = view.level_folder;
        HV_TRY(switchLevel(view, folder, nextName, std::move(request)));
    }

    // Runs for all four sources, as the kept hero may be missing or not selectable in the new
    // World.
    selectNextHero(*view.world);
    // Only a battle keeps the carry beyond this call; otherwise it is released here together with
    // its arena.
    if (isBattleWorld(*view.world)) view.party_carry = std::move(carry);
    result.after_battle = result.left_battle || hint;
    return result;
}

// Writes the line and nothing else; it does not stop the game itself.
void logLevelSwitchFailure(Error error) { logErrorf("level switch failed, game stopped: ", errorName(error)); }

void removeEntriesInSet(state::LevelSound& sound) {
    const auto remove = [&](std::uint32_t id) {
        if (sound.mixer == nullptr) return;
        std::vector<data::PlayingSound>& playing = sound.mixer->playing;
        for (std::size_t i = 0; i < playing.size(); ++i) {
            if (playing[i].id != id) continue;
            // The last entry fills the gap, so nothing is shifted but the order changes: taking a
            // from a, b, c leaves c, b.
            playing[i] = playing.back();
            playing.pop_back();
            return;
        }
    };
    for (const std::uint32_t id : sound.running) remove(id);
    // Swapping with an empty set gives its memory back too, which clear need not do.
    std::unordered_set<std::uint32_t>().swap(sound.running);
    if (sound.playing == 1) remove(sound.music_id);
}

namespace {

// The native a deferred call names, called again on the new level with its level object as self.
Status replayCall(state::World& world, const state::DeferredLevelCall& call) {
    // The order must match the values of the call's kind, which is used as the index. A kind past
    // the end is ignored without an error.
    static constexpr std::string_view kNames[] = {"LEVEL_Load", "PlaceHeroes", "PlaceActor", "FadeIn", "DisableHeroes"};
    const auto at = static_cast<std::size_t>(call.kind);
    if (at >= std::size(kNames)) return {};
    HV_TRY_ASSIGN(const script::SymbolId id, script::internName(kNames[at]));
    script::ScriptFunction classicFunction;
    classicFunction.script = 0;
    script::runtime::CallFrame caller;
    caller.self = world.level_object;
    caller.function = &classicFunction;
    HV_TRY(script::runtime::callByName(*world.runtime, world.level_object, id, kNames[at], call.args.data(),
                                       static_cast<std::uint32_t>(call.args.size()), &caller));
    return {};
}

// The caller must have checked that there is a level object. Both the function and the hook get
// the name of the level just left.
Status runAfterBattle(state::World& world, std::string_view leftLevel) {
    ScriptObject& level = *world.level_object;
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    // Copied into the runtime's arena, so a script may keep the text after the switch result is
    // gone.
    ScriptValue argument = ScriptValue::ofString(runtime.arena.copyText(leftLevel));
    HV_TRY(script::runtime::callObjectFunction(runtime, level, "AfterBattle", &argument, 1));
    static script::runtime::TraitHookCache onAfterBattle;
    ScriptObject* hosts[] = {&level};
    HV_TRY(script::runtime::callTraitMethod(runtime, hosts, 1, script::runtime::hookMethod(onAfterBattle, "Level.OnAfterBattle"),
                                            &argument, 1));
    return {};
}

Status resumeScriptlet(state::World& world, const CarriedScriptlet& carried) {
    // A scriptlet the new level has already started is queued, and the carried one goes first.
    if (world.scriptlet_run.running != 0) {
        world.queued_run = std::move(world.scriptlet_run);
        world.queued_run_present = 1;
        world.scriptlet_run = state::ScriptletRun{};
    }
    HV_TRY(requestScriptlet(world, carried.name));
    state::ScriptletRun& run = world.scriptlet_run;
    if (run.running == 0) return {};
    // The request starts the scriptlet anew by name, so its place is set back to where it waited.
    // When the request started nothing, this point is not reached.
    run.next = carried.next;
    if (carried.dialog_name.empty()) return {};
    run.dialog_name = carried.dialog_name;
    // Only the dialog's name was carried, so its lines are looked up again in the new World. A
    // dialog that is not found there costs a warning and its lines, but the scriptlet goes on.
    auto found = findDialog(world, carried.dialog_name);
    if (found) {
        run.dialog_lines = std::move(found).value();
        return {};
    }
    if (found.error() == Error::OutOfMemory) return Error::OutOfMemory;
    logDialogWarning(carried.dialog_name, found.error());
    run.dialog_lines.reset();
    return {};
}

}  // namespace

Status performLevelSwitch(GameView& view, const LevelViewEntry& entry, std::string_view next) {
    // Logged before anything can fail, so a refused switch shows in the log too; without a view
    // the tick is given as 0.
    const std::uint64_t tick = view.view_loaded && view.view.world != nullptr ? view.view.world->tick : 0;
    logInfof("level -> ", next, " (tick ", tick, ")");
    if (!view.view_loaded) return Error::NoLevel;
    HV_TRY_ASSIGN(LevelSwitchResult result, loadLevelWorld(view, next));

    // The old view is taken out and replaced by a blank one, so an error from enterLevelView does
    // not leave it in place with its World gone.
    state::LevelView leaving = std::move(view.view);
    view.view = state::LevelView{};
    view.view_loaded = false;
    if (result.left_battle) {
        teardownLevelView(leaving);
    } else {
        // The sounds must leave the mixer before the record is reset, since only the record knows
        // their ids.
        if (leaving.sound.active != 0) removeEntriesInSet(leaving.sound);
        leaving.sound = state::LevelSound{};
        // The World it shows is the one just kept.
        if (auto kept = view.kept_worlds.find(text::toLowerAscii(result.left_level)); kept != view.kept_worlds.end())
            kept->second->music_queue.clear();
        leaving.pending_scroll = 1;
        // Read now, while the camera still shows the level being left; the cached view holds the
        // scroll for its return.
        leaving.pending_scroll_x = view.camera.scroll_x;
        leaving.pending_scroll_y = view.camera.scroll_y;
        // The World belongs to kept_worlds and can be taken out or replaced there, so the cached
        // view must not hold a pointer to it.
        leaving.world = nullptr;
        // A view replaced under its name is torn down first, so nothing of it leaks.
        if (auto old = view.view_cache.find(result.left_level); old != view.view_cache.end()) {
            teardownLevelView(old->second);
            old->second = std::move(leaving);
        } else {
            view.view_cache.emplace(result.left_level, std::move(leaving));
        }
    }
    HV_TRY(enterLevelView(view, entry, result.taken_back));

    state::World& world = *view.world;
    Status outcome;
    if (world.level_object != nullptr) {
        world.replaying_natives = 1;
        for (const state::DeferredLevelCall& call : result.deferred_calls) {
            if (Status replayed = replayCall(world, call); !replayed) {
                outcome = replayed;
                // Breaks instead of returning, so the replay flag is cleared and the calls are
                // freed on an error as well.
                break;
            }
        }
        world.replaying_natives = 0;
    }
    freeDeferredCalls(result.deferred_calls);
    result.deferred_calls.clear();

    // Runs even when a replayed call failed, but the first error is the one returned; the
    // scriptlet below follows the same rule.
    if (result.after_battle && world.level_object != nullptr)
        if (Status hooked = runAfterBattle(world, result.left_level); !hooked && outcome) outcome = hooked;

    // Comes last, so a scriptlet started by the after-battle hooks is queued behind the carried
    // one.
    if (result.carried_scriptlet.present)
        if (Status resumed = resumeScriptlet(world, result.carried_scriptlet); !resumed && outcome) outcome = resumed;
    return outcome;
}

}  // namespace halvren::world
