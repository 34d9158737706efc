/*
 * Keeps a runtime's list of event subscriptions, runs the subscribed handlers when an event is
 * emitted, stores battle variables while telling fighters and the level object about each change,
 * and answers script questions about a fighter. The native functions at the end unpack script
 * arguments and hand the work to the functions above them. The list, its change counter and the
 * snapshots live in the ScriptRuntime, so a handler that subscribes, unsubscribes or emits changes
 * the same state its own emit is using. Code that edits the list must also raise the counter,
 * since a running emit skips its liveness scan while the count stands still.
 */
#include <new>
#include <string>

#include "battle/state/battle_state.h"
#include "script/runtime/script_call_boundary.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::script::runtime {

namespace {

// Shared by the whole process, not held per world or runtime. While it is null, fighterSideValue
// leaves the "tile" key unanswered.
TileValueHook gTileValue = nullptr;

// A missing argument and one that is not a string both come back as an empty view, so callers
// cannot tell the two apart.
std::string_view argText(const ScriptValue* args, std::uint32_t count, std::uint32_t i) {
    return i < count && args[i].kind == ValueKind::string ? args[i].payload.s : std::string_view();
}

// Compares the event by address, not by letters: a snapshot entry is a copy of a list entry and
// points at the same text, so this finds that very entry without reading characters.
bool sameSubscription(const EventSubscription& a, const EventSubscription& b) {
    return a.listener == b.listener && a.handler == b.handler && a.event.data() == b.event.data() &&
           a.event.size() == b.event.size();
}

// Components seldom move: the listener's last place is asked first.
bool attached(EventSubscription& s) {
    ScriptObject* host = s.listener->host;
    if (host == nullptr) return false;
    const auto& components = host->components;
    if (s.place < components.size() && components[s.place] == s.listener) return true;
    for (std::size_t i = 0; i < components.size(); ++i)
        if (components[i] == s.listener) {
            // Remember the new position, so the next emit finds the component on the first probe
            // again.
            s.place = static_cast<std::uint32_t>(i);
            return true;
        }
    return false;
}

// The name for warnings comes from the compiled function, then the declaration, and from the
// symbol table only when the slot has neither.
std::string_view slotName(const FunctionSlot& slot, SymbolId id) {
    if (slot.compiled != nullptr) return slot.compiled->name;
    if (slot.declaration != nullptr) return slot.declaration->name;
    return symbolName(id);
}

// Event names are short: a loop beats a call to memcmp.
bool sameEvent(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.data() == b.data()) return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Returns null unless the world exists, is flagged as in battle and holds a battle state, so
// callers need a single null test.
battle::state::BattleState* runningBattle(world::state::World* world) {
    if (world == nullptr || !world->inBattle || world->battle == nullptr) return nullptr;
    return world->battle.get();
}

}  // namespace

void setTileValueHook(TileValueHook hook) { gTileValue = hook; }

TileValueHook tileValueHook() { return gTileValue; }

// Returns 1 when a subscription was added and 0 when the same component, handler and event were
// already listed. The handler must resolve in the component's class chain now; a bad name fails
// here and not at the first emit.
Result<std::int32_t> subscribeHandler(ScriptRuntime& runtime, ScriptObject* component, std::string_view event,
                                      std::string_view handler) {
    if (component == nullptr || component->host == nullptr) return Error::NotInComponent;
    std::optional<SymbolId> id = lookupSymbol(handler);
    if (!id) return Error::NoSuchMethod;
    FunctionSlot* slot = findFunctionInChain(component->cls, *id);
    if (slot == nullptr || !functionSlotNameMatches(*slot, handler)) return Error::NoSuchMethod;
    for (const EventSubscription& s : runtime.subscriptions)
        if (s.listener == component && s.handler == *id && s.event == event) return 0;
    // The entry outlives this call, so it keeps the arena's copy of the event text and not the
    // caller's view.
    runtime.subscriptions.push_back({component, runtime.arena.copyText(event), *id});
    ++runtime.subscriptionChanges;
    return 1;
}

// Without a handler, every subscription of the component to this event goes. A host is not
// required, so a detached component can still unsubscribe. Returns how many entries were removed.
Result<std::int32_t> unsubscribeHandler(ScriptRuntime& runtime, ScriptObject* component, std::string_view event,
                                        std::optional<std::string_view> handler) {
    if (component == nullptr) return Error::NotInComponent;
    std::optional<SymbolId> id;
    if (handler) {
        id = lookupSymbol(*handler);
        // A name with no symbol cannot be in the list, because subscribing needs one. Returning
        // here also keeps an empty id from being read below as "any handler".
        if (!id) return 0;
    }
    std::int32_t removed = 0;
    auto& list = runtime.subscriptions;
    for (std::size_t i = 0; i < list.size();) {
        const EventSubscription& s = list[i];
        if (s.listener == component && s.event == event && (!id || s.handler == *id)) {
            // The next entry slides into position i, so i must not advance after an erase.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            ++runtime.subscriptionChanges;
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

Result<std::int32_t> emitEvent(ScriptRuntime& runtime, world::state::World* world, std::string_view event,
                               const ScriptValue* args, std::uint32_t count) {
    // Tested before the depth is raised, so a refused emit leaves the depth alone. With 4 snapshot
    // buffers, depths 1 to 4 run and a fifth nested emit gets EmitTooDeep.
    if (runtime.emitDepth >= runtime.emitSnapshots.size()) return Error::EmitTooDeep;
    struct DepthGuard {
        std::uint32_t& depth;
        // Runs on every way out, errors included; a depth left too high would use up the nesting
        // limit for later emits.
        ~DepthGuard() { --depth; }
    } guard{++runtime.emitDepth};
    return atScriptCallBoundary(runtime, [&]() -> Result<std::int32_t> {
        // Drop entries whose listener has left its host. This covers all events, not just the one
        // emitted.
        auto& list = runtime.subscriptions;
        for (std::size_t i = 0; i < list.size();) {
            if (attached(list[i])) {
                ++i;
            } else {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                ++runtime.subscriptionChanges;
            }
        }
        // Handlers may subscribe and unsubscribe: the emit walks a snapshot
        // and asks the live list before each run.
        std::vector<EventSubscription>& snapshot = runtime.emitSnapshots[runtime.emitDepth - 1];
        // Each nesting depth has its own buffer, so an emit made by a handler does not overwrite
        // the snapshot the outer loop is still walking.
        snapshot.clear();
        for (const EventSubscription& s : list)
            if (sameEvent(s.event, event)) snapshot.push_back(s);
        // Read after the pruning above, whose own changes would otherwise force the slow scan for
        // each entry.
        const std::uint64_t changesAtSnapshot = runtime.subscriptionChanges;
        std::int32_t ran = 0;
        for (std::size_t i = 0; i < snapshot.size(); ++i) {
            const EventSubscription entry = snapshot[i];
            // An unchanged list still holds every entry of the snapshot.
            bool live = runtime.subscriptionChanges == changesAtSnapshot;
            for (std::size_t k = 0; !live && k < runtime.subscriptions.size(); ++k)
                if (sameSubscription(runtime.subscriptions[k], entry)) live = true;
            // Skips a handler that was unsubscribed earlier in this emit, and a listener whose
            // host is gone or inactive. Handlers added during the emit are not in the snapshot and
            // wait for the next one.
            if (!live || entry.listener->host == nullptr || entry.listener->host->active == 0) continue;
            // Handler keys are odd, apart from the trait methods' addresses.
            const HandlerLookup found = findHandler(entry.listener->cls, (std::uintptr_t{entry.handler} << 1) | 1u,
                                                    entry.handler, {}, false);
            // The key above is the symbol doubled plus one: symbol 5 gives 11. An entry with no
            // slot is passed over and not counted.
            FunctionSlot* slot = found.slot;
            if (slot == nullptr) continue;
            CallResult answer;
            Error error;
            const bool ok = found.function != nullptr
                                ? runHandlerInto(runtime, entry.listener, *slot, *found.function, args, count, answer, error)
                                : runFunctionInto(runtime, entry.listener, *slot, args, count, answer, error);
            // Counts handlers that were started, so one that fails is included in the result.
            ++ran;
            if (!ok) {
                // Running out of memory ends the emit at once, without the log line. Other errors
                // are only warned about, so one broken handler does not stop the rest.
                if (error == Error::OutOfMemory) return Error::OutOfMemory;
                if (error == Error::ScriptFault)
                    warnScriptFault(runtime.fault, entry.listener->name, slotName(*slot, entry.handler));
                else
                    warnHandlerError(entry.listener->name, slotName(*slot, entry.handler), error);
            }
        }
        if (battle::state::BattleState* battle = runningBattle(world); battle != nullptr && battle->log)
            battle->log->line("  emit ", event, " n=", std::to_string(ran));
        return ran;
    });
}

// Stores the value first and then calls the OnVar hooks, so a hook that reads the variable sees
// the new value. A failing hook stops the later ones, but the variable stays changed. The world
// must have a runtime.
Status setBattleVar(battle::state::BattleState& battle, world::state::World& world, std::string_view name, const ScriptValue& value) {
    static TraitHookCache fighterOnVar;
    static TraitHookCache battleOnVar;
    static TraitHookCache onVarBit;
    ScriptRuntime& runtime = *world.runtime;
    return atScriptCallBoundary(runtime, [&]() -> Status {
        // Cloned into the runtime's arena before anything is changed, so a failed clone leaves the
        // old value in place.
        HV_TRY_ASSIGN(ScriptValue copy, cloneScriptValue(value, runtime.arena));
        // The handlers may add variables: the name they receive is a copy of its own.
        const std::string_view kept = runtime.arena.copyText(name);
        if (battle::state::BattleVar* var = battle.findVar(name)) var->value = copy;
        else battle.vars.push_back({std::string(name), copy});
        if (battle.log) {
            std::string written;
            writeValue(written, value);
            battle.log->line("  var ", name, " = ", written);
        }
        const std::uint32_t bit = hookBit(onVarBit, "OnVar");
        const TraitMethod& onVar = hookMethod(fighterOnVar, "Fighter.OnVar");
        const std::size_t fighterCount = battle.fighters.size();
        // The count is taken before the first hook, so fighters added by hooks are not called; the
        // second test covers a list that has shrunk.
        for (std::size_t i = 0; i < fighterCount && i < battle.fighters.size(); ++i) {
            // A copy, because a hook may change the fighter list and leave a reference dangling.
            const battle::state::FighterSlot fighter = battle.fighters[i];
            if (fighter.side == battle::state::kNeutralSide || fighter.dead || fighter.object == nullptr) continue;
            // The method set is an array of 64-bit words: bit 70 is bit 6 of word 1. Objects
            // without the bit are skipped before any call is set up.
            if (((fighter.object->methodSet[bit / 64] >> (bit % 64)) & 1u) == 0) continue;
            ScriptValue args[] = {ScriptValue::ofString(kept), value};
            ScriptObject* hosts[] = {fighter.object};
            HV_TRY(callTraitMethod(runtime, hosts, 1, onVar, args, 2));
        }
        // The level object comes after the fighters and gets the call without a method set test.
        if (world.level_object != nullptr) {
            ScriptValue args[] = {ScriptValue::ofString(kept), value};
            ScriptObject* hosts[] = {world.level_object};
            HV_TRY(callTraitMethod(runtime, hosts, 1, hookMethod(battleOnVar, "Battle.OnVar"), args, 2));
        }
        return {};
    });
}

// The first slot holding this object decides. An empty result means the key was not answered,
// which differs from an answered nil.
AnsweredValue fighterSideValue(world::state::World& world, ScriptObject& object, std::string_view key) {
    battle::state::BattleState* battle = runningBattle(&world);
    if (battle == nullptr) return {};
    for (const battle::state::FighterSlot& fighter : battle->fighters) {
        if (fighter.object != &object) continue;
        if (key == "side") {
            static constexpr std::string_view kSides[] = {"hero", "enemy", "neutral", "civilian"};
            // The mask keeps the index within the four names: side 5 reads entry 1, "enemy".
            return {ScriptValue::ofString(kSides[fighter.side & 3]), true};
        }
        if (key == "alive") return {ScriptValue::ofBool(!fighter.dead), true};
        if (key == "tile") {
            if (gTileValue == nullptr) return {};
            auto tile = gTileValue(world, fighter.tileX, fighter.tileY);
            if (!tile) return {};
            return {*tile, true};
        }
        if (key == "asleep") return {ScriptValue::ofBool(fighter.sleepTurns > 0), true};
        if (key == "second_turn") return {ScriptValue::ofBool(fighter.secondTurn), true};
        if (key == "avenging") {
            // The avenged fighter is stored as an index into the fighter list, so it is checked
            // against the size before use. If it names no object, the answer is nil and still
            // counts as answered.
            if (fighter.avenging && fighter.avenges < battle->fighters.size() &&
                battle->fighters[fighter.avenges].object != nullptr)
                return {referenceTo(*battle->fighters[fighter.avenges].object), true};
            return {ScriptValue::nil(), true};
        }
        return {};
    }
    return {};
}

// The listener is the runtime's acting object; the object parameter is ignored.
Result<ScriptValue> nativeSubscribe(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                    std::uint32_t count) {
    HV_TRY_ASSIGN(std::int32_t added,
                  subscribeHandler(runtime, runtime.actingObject, argText(args, count, 0), argText(args, count, 1)));
    return ScriptValue::ofInt(added);
}

Result<ScriptValue> nativeUnsubscribe(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                      std::uint32_t count) {
    std::optional<std::string_view> handler;
    // A missing or nil second argument means all handlers. Any other non-string becomes an empty
    // name, not a request to remove all.
    if (count >= 2 && args[1].kind != ValueKind::nil) handler = argText(args, count, 1);
    HV_TRY_ASSIGN(std::int32_t removed, unsubscribeHandler(runtime, runtime.actingObject, argText(args, count, 0), handler));
    return ScriptValue::ofInt(removed);
}

Result<ScriptValue> nativeEmit(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                               std::uint32_t count) {
    // The event name is stripped off: three arguments pass two on to the handlers. With none or
    // one, the count is 0 and cannot wrap below zero.
    HV_TRY_ASSIGN(std::int32_t ran, emitEvent(runtime, static_cast<world::state::World*>(context), argText(args, count, 0),
                                              count > 1 ? args + 1 : nullptr, count > 1 ? count - 1 : 0));
    return ScriptValue::ofInt(ran);
}

Result<ScriptValue> nativeBattleSetVar(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    auto* world = static_cast<world::state::World*>(context);
    battle::state::BattleState* battle = runningBattle(world);
    // Without a running battle or a value, nothing is stored, no hook runs and the script gets 0.
    if (battle == nullptr || count < 2) return ScriptValue::ofInt(0);
    HV_TRY(setBattleVar(*battle, *world, argText(args, count, 0), args[1]));
    return args[1];
}

Result<ScriptValue> nativeBattleAddVar(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    auto* world = static_cast<world::state::World*>(context);
    battle::state::BattleState* battle = runningBattle(world);
    if (battle == nullptr || count < 2) return ScriptValue::ofInt(0);
    // An unset or nil variable counts as 0, so adding 5 and then 3 gives 5 and then 8.
    ScriptValue current = ScriptValue::ofInt(0);
    if (battle::state::BattleVar* var = battle->findVar(argText(args, count, 0)); var != nullptr && var->value.kind != ValueKind::nil)
        current = var->value;
    ScriptValue sum = applyClassicOp(ClassicOp::add, current, args[1]);
    // Goes through setBattleVar, so hooks receive the new total and not the amount added. The sum
    // is returned even if a hook has since set the variable to something else.
    HV_TRY(setBattleVar(*battle, *world, argText(args, count, 0), sum));
    return sum;
}

// Without a running battle or a variable of that name the answer is nil, where the set and add
// functions give 0 when they cannot act.
Result<ScriptValue> nativeBattleGetVar(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    battle::state::BattleState* battle = runningBattle(static_cast<world::state::World*>(context));
    if (battle == nullptr) return ScriptValue::nil();
    battle::state::BattleVar* var = battle->findVar(argText(args, count, 0));
    return var != nullptr ? var->value : ScriptValue::nil();
}

}  // namespace halvren::script::runtime
