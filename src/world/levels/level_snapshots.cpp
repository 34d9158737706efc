/*
 * Copies levels, live or already saved, into a LevelSnapshot whose names and script values live in
 * that snapshot's own arena. snapshotLevel takes the current world first, then the kept and demand
 * worlds, and last the loaded records of levels not yet present. Every script value passes through
 * copySavedValue, which replaces object pointers with names, so a snapshot can outlive the worlds
 * it came from. cloneSnapshot copies a whole snapshot into a fresh arena and then has
 * gatherCarriedItems add the party's items from other levels to the current one. Each level is
 * built aside and appended only when complete.
 */
#include "world/levels/level_snapshots.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"

namespace halvren::world {

using script::Arena;
using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;
using state::SavedLevel;
using state::SavedObject;
using state::SavedVar;

namespace {

// A place with this value is enough by itself; carriedByParty then never looks at the owner.
constexpr std::int32_t kPartyPlace = 200;

// Null for an empty name or a world without a runtime; partyOrHero takes that null and answers
// false.
ScriptObject* objectNamed(state::World& world, std::string_view name) {
    if (name.empty() || !world.runtime) return nullptr;
    return script::runtime::objectByName(*world.runtime, name);
}

// Null and an object without an engine record both answer false, so callers need no check of their
// own.
bool partyOrHero(const ScriptObject* object) {
    return object != nullptr && object->engine != nullptr && (object->engine->in_party != 0 || object->engine->hero != 0);
}

// Whether the party carries the object: in the party, a hero, or an item it
// holds (place 200, or a place with an owner in the party).
bool carriedByParty(state::World& world, ScriptObject& target) {
    // A component is judged by its host, so a reference to a part of a carried item counts as
    // carried too.
    ScriptObject& object = target.host != nullptr ? *target.host : target;
    if (object.engine == nullptr) return false;
    if (partyOrHero(&object)) return true;
    const state::ObjectKind kind = object.engine->kind;
    if (kind != state::ObjectKind::item && kind != state::ObjectKind::weapon) return false;
    const script::runtime::VarSlot* place = script::runtime::placeSlot(object);
    if (place == nullptr) return false;
    const std::int32_t at = script::valueAsInt(place->value);
    if (at == kPartyPlace) return true;
    // Places below 1 are not held, whatever the owner says. The rest depend on the owner: place 3
    // with an owner in the party is carried, place 0 with the same owner is not.
    if (at < 1) return false;
    const script::runtime::VarSlot* owner = script::runtime::ownerSlot(object);
    if (owner == nullptr) return false;
    // The owner may be stored as a name or as an object reference; any other kind of value means
    // not carried.
    if (owner->value.kind == ValueKind::string) return partyOrHero(objectNamed(world, owner->value.payload.s));
    if (owner->value.kind == ValueKind::object) return partyOrHero(script::runtime::objectOfValue(owner->value));
    return false;
}

// Level "harbor" and name "chest" give "harbor::chest". The joined string dies on return, so the
// view handed back must point at the arena copy.
std::string_view joinQualified(Arena& arena, std::string_view level, std::string_view name) {
    const std::string joined = text::cat(level, "::", name);
    return arena.copyText(joined);
}

// Picks the text that stands for an object reference in a snapshot. The order of the tests
// matters: a null header gives an empty name, a context that is not live keeps the name as it
// stands, and only live references can gain a level prefix.
std::string_view savedReferenceName(Arena& arena, const SavedValueContext& context, const ScriptValue& value) {
    const script::ReferenceHeader* header = value.payload.object;
    if (header == nullptr) return {};
    if (!context.live) return arena.copyText(header->name);
    // A reference that already has a qualifier keeps it; the level being saved must not replace
    // it.
    if (!header->qualifier.empty()) return joinQualified(arena, header->qualifier, header->name);
    auto* target = static_cast<ScriptObject*>(header->object);
    // With no object behind the header there is nothing to ask about the party, so the name is
    // taken as one of this level's own.
    if (target == nullptr) return joinQualified(arena, context.level, header->name);
    const std::string_view bare = objectRefName(arena, *target);
    // What the party carries is saved without a level, because it moves between levels. In level
    // "harbor" a chest on the floor becomes "harbor::chest", while a sword at place 200 stays
    // "sword".
    if (context.world != nullptr && carriedByParty(*context.world, *target)) return bare;
    return joinQualified(arena, context.level, bare);
}

// Arena memory is raw, so each value is constructed in place before anyone assigns to it. A count
// of zero gives null, which callers pair with that same zero count.
ScriptValue* newValues(Arena& arena, std::uint32_t count) {
    if (count == 0) return nullptr;
    auto* items = static_cast<ScriptValue*>(arena.allocate(sizeof(ScriptValue) * count, alignof(ScriptValue)));
    for (std::uint32_t i = 0; i < count; ++i) new (items + i) ScriptValue();
    return items;
}

// Copies field by field and leaves vars and components empty for copyLevel to fill. A field added
// to SavedObject must be added here as well, or copied records lose it silently.
SavedObject copyObjectRecord(Arena& arena, const SavedObject& from) {
    SavedObject to;
    to.name = arena.copyText(from.name);
    to.class_name = arena.copyText(from.class_name);
    to.idle = arena.copyText(from.idle);
    to.anim = arena.copyText(from.anim);
    to.skills = from.skills;
    to.points = from.points;
    to.kind = from.kind;
    to.live = from.live;
    to.disabled = from.disabled;
    to.placed = from.placed;
    to.in_party = from.in_party;
    to.reserved = from.reserved;
    to.floor = from.floor;
    to.stance = from.stance;
    to.anim_flag = from.anim_flag;
    return to;
}

// Passes an empty context, as there is no live world to ask about these values. The first value
// that fails to copy ends the whole call with its error.
Result<std::vector<SavedVar>> copyVars(Arena& arena, const std::vector<SavedVar>& from) {
    std::vector<SavedVar> to;
    to.reserve(from.size());
    for (const SavedVar& var : from) {
        HV_TRY_ASSIGN(const ScriptValue value, copySavedValue(arena, {}, var.value));
        to.push_back({arena.copyText(var.name), value});
    }
    return to;
}

// Deep copy: the result shares no text or script value with the source, whose arena may be freed
// afterwards. Order is kept for objects, components and subscriptions, which matters because name
// lookups take the first match.
Result<SavedLevel> copyLevel(Arena& arena, const SavedLevel& from) {
    SavedLevel to;
    to.name = arena.copyText(from.name);
    to.objects.reserve(from.objects.size());
    for (const SavedObject& object : from.objects) {
        SavedObject copy = copyObjectRecord(arena, object);
        HV_TRY_ASSIGN(copy.vars, copyVars(arena, object.vars));
        copy.components.reserve(object.components.size());
        for (const state::SavedComponent& component : object.components) {
            state::SavedComponent c;
            c.name = arena.copyText(component.name);
            HV_TRY_ASSIGN(c.vars, copyVars(arena, component.vars));
            copy.components.push_back(std::move(c));
        }
        to.objects.push_back(std::move(copy));
    }
    to.walk_rules = from.walk_rules;
    to.subscriptions.reserve(from.subscriptions.size());
    for (const state::SavedSubscription& s : from.subscriptions)
        to.subscriptions.push_back({arena.copyText(s.listener), arena.copyText(s.event), arena.copyText(s.handler)});
    return to;
}

// Ignores case and returns the first match, or null. The pointer is good only while object.vars is
// not changed.
const SavedVar* varNamed(const SavedObject& object, std::string_view name) {
    for (const SavedVar& var : object.vars)
        if (text::equalsNoCase(var.name, name)) return &var;
    return nullptr;
}

bool isItemKind(state::ObjectKind kind) { return kind == state::ObjectKind::item || kind == state::ObjectKind::weapon; }

// A level's objects by lower-cased name, the first of each name.
using NameIndex = std::unordered_map<std::string, const SavedObject*>;

// The index points into level.objects, so that vector must not grow or be reordered while the
// index is in use.
NameIndex indexLevel(const SavedLevel& level) {
    NameIndex index;
    index.reserve(level.objects.size());
    // emplace leaves an existing key alone; that is what makes the first of two same-named objects
    // win.
    for (const SavedObject& object : level.objects) index.emplace(text::toLowerAscii(object.name), &object);
    return index;
}

// The name must already be lower-cased: "Sword" would miss an object indexed as "sword".
const SavedObject* findIn(const NameIndex& index, const std::string& lowered) {
    const auto found = index.find(lowered);
    return found != index.end() ? found->second : nullptr;
}

// Whether a saved place counts as held. Values that are neither int nor float answer false.
bool placeAboveZero(const ScriptValue& value) {
    if (value.kind == ValueKind::int_) return value.payload.i > 0;
    if (value.kind != ValueKind::float_) return false;
    const double f = value.payload.f;
    // Casting NaN or a value of 2^63 or more in size to int64 is undefined, so these are refused
    // first. The cast drops the fraction: 0.9 becomes 0 and fails, 1.2 becomes 1 and passes.
    if (std::isnan(f) || std::fabs(f) >= 9223372036854775808.0) return false;
    return static_cast<std::int64_t>(f) > 0;
}

// Whether the current level's party holds the record.
bool carriedIn(const SavedObject& record, const NameIndex& current) {
    // All the tests must hold: an enabled item or weapon, a non-empty text owner, a place above
    // zero, and a holder in the party. Place 3 with owner "Scout" passes if the current level's
    // "scout" has in_party set; place 0 fails.
    if (!isItemKind(record.kind) || record.disabled != 0) return false;
    const SavedVar* owner = varNamed(record, "owner");
    if (owner == nullptr || owner->value.kind != ValueKind::string || owner->value.payload.s.empty()) return false;
    const SavedVar* place = varNamed(record, "place");
    if (place == nullptr || !placeAboveZero(place->value)) return false;
    // The holder is sought in the current level, not in the record's own, because an older level
    // may still show a party that has since changed.
    const SavedObject* holder = findIn(current, text::toLowerAscii(owner->value.payload.s));
    return holder != nullptr && holder->in_party != 0;
}

// Reduces a flag byte to 0 or 1: 3 becomes 1 and 2 becomes 0.
std::uint8_t lowBit(std::uint8_t v) { return static_cast<std::uint8_t>(v & 1u); }

// Prefers the cached class name and falls back to the source path; empty without a class. The view
// belongs to the class, so the caller copies it into the arena.
std::string_view classNameOf(const ScriptObject& object) {
    const script::runtime::ScriptClass* cls = object.cls;
    if (cls == nullptr) return {};
    if (cls->classNameCached && !cls->cachedClassName.empty()) return cls->cachedClassName;
    return cls->sourcePath;
}

// Builds the level in a local and appends it as the last step, so an error leaves no half-filled
// level in the snapshot. A world without a runtime still yields a level, with just its name and
// walk rules.
Status snapshotWorldInner(state::LevelSnapshot& snapshot, state::World& world) {
    Arena& arena = *snapshot.arena;
    SavedLevel level;
    // Marks the values as live, so references get this level's prefix unless they are already
    // qualified or carried by the party.
    const SavedValueContext context{world.level_name, &world, true};
    if (world.runtime) {
        for (const auto& owned : world.runtime->objects) {
            ScriptObject& object = *owned;
            const state::WorldObject* engine = object.engine;
            const state::ObjectKind kind = engine != nullptr ? engine->kind : state::ObjectKind::other;
            // Ambient objects leave no record at all.
            if (kind == state::ObjectKind::ambient) continue;
            SavedObject saved;
            HV_TRY_ASSIGN(saved.vars, snapshotObjectVars(arena, context, object));
            saved.name = arena.copyText(object.name);
            saved.class_name = arena.copyText(classNameOf(object));
            // Keeps the low four bits of the kind, so a kind above 15 would be stored as a
            // different one.
            saved.kind = static_cast<state::ObjectKind>(static_cast<std::uint8_t>(kind) & 0x0Fu);
            saved.live = lowBit(object.active);
            // An object without an engine record is still saved, with its variables and
            // components; the fields below keep their defaults.
            if (engine != nullptr) {
                saved.idle = arena.copyText(engine->idle_override);
                // The running animation is recorded for items and weapons only; for other kinds
                // anim stays unset.
                if (isItemKind(kind)) saved.anim = arena.copyText(engine->current_animation);
                saved.skills.reserve(engine->weaponSkills.size());
                for (const state::WeaponSkill& skill : engine->weaponSkills)
                    saved.skills.push_back({static_cast<std::int32_t>(skill.weaponClass), skill.level, skill.points});
                saved.points = engine->level_up_points;
                saved.disabled = lowBit(engine->disabled);
                saved.placed = lowBit(engine->placed);
                saved.in_party = lowBit(engine->in_party);
                saved.reserved = lowBit(engine->reserved);
                saved.floor = lowBit(engine->second_walk_grid);
                saved.stance = engine->stance;
                saved.anim_flag = lowBit(engine->hold);
            }
            HV_TRY_ASSIGN(saved.components, snapshotComponents(arena, context, object.components));
            level.objects.push_back(std::move(saved));
        }
        for (const script::runtime::EventSubscription& subscription : world.runtime->subscriptions) {
            HV_TRY_ASSIGN(SubscriptionSnapshot taken, snapshotSubscription(arena, subscription));
            // Subscriptions that snapshotSubscription did not mark to keep are dropped without an
            // error.
            if (taken.keep) level.subscriptions.push_back(taken.saved);
        }
    }
    level.walk_rules = world.area_walk_rules;
    level.name = arena.copyText(world.level_name);
    snapshot.levels.push_back(std::move(level));
    return {};
}

}  // namespace

// A component is named through its host, as in "door#lock", since its own name does not say which
// object it sits on. An object without a host gives its plain name.
std::string_view objectRefName(Arena& arena, const ScriptObject& object) {
    if (object.host == nullptr) return arena.copyText(object.name);
    const std::string joined = text::cat(object.host->name, "#", object.name);
    return arena.copyText(joined);
}

// Deep copy into the arena. Each job pairs a source value with the slot its copy goes to. A
// container's slots are allocated before its children are queued and never move, so the container
// can be finished first and its elements filled by later jobs.
Result<ScriptValue> copySavedValue(Arena& arena, const SavedValueContext& context, const ScriptValue& value) {
    return withMemoryBoundary([&]() -> Result<ScriptValue> {
        // An explicit stack: a deep value costs heap, never the call stack.
        struct Job {
            const ScriptValue* from;
            ScriptValue* to;
            std::uint32_t depth;
        };
        ScriptValue root;
        std::vector<Job> jobs;
        jobs.push_back({&value, &root, 0});
        while (!jobs.empty()) {
            const Job job = jobs.back();
            jobs.pop_back();
            const ScriptValue& from = *job.from;
            ScriptValue& to = *job.to;
            switch (from.kind) {
            case ValueKind::object: {
                const std::string_view name = savedReferenceName(arena, context, from);
                // The new header has a name but no qualifier and no object pointer, so the copy
                // cannot reach back into a live world.
                to = ScriptValue::ofObject(arena.make<script::ReferenceHeader>(name, std::string_view(), nullptr));
                break;
            }
            case ValueKind::list: {
                // The top value has depth 0 and its elements depth 1. A list found at the limit is
                // refused even when empty, while a plain value there passes. The limit also ends
                // the walk over a list that contains itself.
                if (job.depth >= kSavedValueDepth) return Error::BadSave;
                const std::uint32_t count = from.payload.list.count;
                ScriptValue* items = newValues(arena, count);
                for (std::uint32_t i = 0; i < count; ++i)
                    jobs.push_back({&from.payload.list.items[i], &items[i], job.depth + 1});
                to = ScriptValue::ofList(items, count);
                break;
            }
            case ValueKind::map: {
                // Maps count toward the same depth as lists, so mixed nesting meets the same
                // limit.
                if (job.depth >= kSavedValueDepth) return Error::BadSave;
                const script::ScriptMap* map = from.payload.map;
                // A null map is copied as an empty one. If the counts differ, the shorter wins: 3
                // keys and 2 values give 2 pairs, so neither array is read past its end.
                const std::uint32_t count = map != nullptr ? std::min(map->keyCount, map->valueCount) : 0;
                ScriptValue* keys = newValues(arena, count);
                ScriptValue* values = newValues(arena, count);
                for (std::uint32_t i = 0; i < count; ++i) {
                    // Keys go through the same copy as values, so a text or reference used as a
                    // key is also moved to the arena.
                    jobs.push_back({&map->keys[i], &keys[i], job.depth + 1});
                    jobs.push_back({&map->values[i], &values[i], job.depth + 1});
                }
                to = ScriptValue::ofMap(arena.make<script::ScriptMap>(keys, count, values, count));
                break;
            }
            case ValueKind::string:
                to = ScriptValue::ofString(arena.copyText(from.payload.s));
                break;
            default:
                to = from;
                break;
            }
        }
        return root;
    });
}

// Walks the variables in slot order and leaves out the excluded names, compared without case. A
// single value that cannot be copied fails the whole object, so no partial list is returned.
Result<std::vector<SavedVar>> snapshotObjectVars(Arena& arena, const SavedValueContext& context, ScriptObject& object,
                                                 std::span<const std::string_view> excluded) {
    return withMemoryBoundary([&]() -> Result<std::vector<SavedVar>> {
        std::vector<SavedVar> out;
        const std::uint32_t count = object.vars.count();
        out.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string_view name = script::symbolName(object.vars.keyAt(i));
            if (std::any_of(excluded.begin(), excluded.end(),
                            [&](std::string_view e) { return text::equalsNoCase(e, name); }))
                continue;
            HV_TRY_ASSIGN(const ScriptValue value, copySavedValue(arena, context, object.vars.slotAt(i).value));
            out.push_back({arena.copyText(name), value});
        }
        return out;
    });
}

Result<std::vector<state::SavedComponent>> snapshotComponents(Arena& arena, const SavedValueContext& context,
                                                              const std::vector<ScriptObject*>& components) {
    return withMemoryBoundary([&]() -> Result<std::vector<state::SavedComponent>> {
        std::vector<state::SavedComponent> out;
        for (ScriptObject* component : components) {
            // Rule-attached components and those without variables get no record; a missing
            // component in the result is therefore normal and not an error.
            if (component == nullptr || component->attached_by_rules != 0 || component->vars.count() == 0) continue;
            state::SavedComponent saved;
            HV_TRY_ASSIGN(saved.vars, snapshotObjectVars(arena, context, *component));
            saved.name = arena.copyText(component->name);
            out.push_back(std::move(saved));
        }
        return out;
    });
}

// Only a subscription that passes every test below gets keep set; the others return early with
// success.
Result<SubscriptionSnapshot> snapshotSubscription(Arena& arena,
                                                  const script::runtime::EventSubscription& subscription) {
    SubscriptionSnapshot out;
    const ScriptObject* component = subscription.listener;
    if (component == nullptr) return out;
    const ScriptObject* host = component->host;
    // The listener must be a component, on a host with an engine record, and not attached by
    // rules.
    if (host == nullptr || host->engine == nullptr || component->attached_by_rules != 0) return out;
    // The component's host pointer alone does not count: the host must also list the component
    // among its own.
    if (std::find(host->components.begin(), host->components.end(), component) == host->components.end()) return out;
    bool found = false;
    // Searches the component's class and then its parents, so an inherited handler counts. A
    // handler no class defines is dropped, as the saved name would lead to nothing.
    for (const script::runtime::ScriptClass* cls = component->cls; cls != nullptr && !found; cls = cls->parent)
        found = cls->functions.find(subscription.handler) != nullptr;
    if (!found) return out;
    return withMemoryBoundary([&]() -> Result<SubscriptionSnapshot> {
        out.saved = {objectRefName(arena, *component), arena.copyText(subscription.event),
                     arena.copyText(script::symbolName(subscription.handler))};
        out.keep = true;
        return out;
    });
}

Status snapshotWorld(state::LevelSnapshot& snapshot, state::World& world) {
    return withMemoryBoundary([&]() -> Status { return snapshotWorldInner(snapshot, world); });
}

// Without a current world this fails before the snapshot is touched. A later error can leave the
// levels already appended, so the caller should discard the snapshot on failure.
Status snapshotLevel(GameView& view, state::LevelSnapshot& snapshot) {
    if (!view.world) return Error::NoWorld;
    state::World& current = *view.world;
    snapshot.current = current.level_name;
    snapshot.hero = current.selected_hero;
    // The snapshot's array sets the bound, so revealed_immunities must have at least as many
    // entries.
    for (std::size_t i = 0; i < snapshot.immunities.size(); ++i)
        snapshot.immunities[i] = static_cast<std::uint16_t>(view.row_cache.revealed_immunities[i]);
    HV_TRY(snapshotWorld(snapshot, current));
    for (auto* worlds : {&view.kept_worlds, &view.demand_worlds})
        for (auto& [name, world] : *worlds)
            if (world) HV_TRY(snapshotWorld(snapshot, *world));
    // Loaded records fill in the levels that no world stands for, so saving again does not lose
    // them.
    if (!view.loaded.present) return {};
    for (const SavedLevel& level : view.loaded.snapshot.levels) {
        if (level.name.empty()) continue;
        // A level taken from a world wins over its loaded record, which is older: with "Harbor"
        // present, a loaded "harbor" is skipped. Levels added by this loop count too, so of two
        // loaded records with one name the first is kept.
        const bool taken = std::any_of(snapshot.levels.begin(), snapshot.levels.end(),
                                       [&](const SavedLevel& have) { return text::equalsNoCase(have.name, level.name); });
        if (!taken) HV_TRY(copyLevelRecord(snapshot, level));
    }
    return {};
}

// Appends only after the whole level has been copied, so a failed copy adds nothing to
// snapshot.levels.
Status copyLevelRecord(state::LevelSnapshot& snapshot, const SavedLevel& level) {
    return withMemoryBoundary([&]() -> Status {
        HV_TRY_ASSIGN(SavedLevel copy, copyLevel(*snapshot.arena, level));
        snapshot.levels.push_back(std::move(copy));
        return {};
    });
}

// The clone has its own arena and does not depend on the source, which stays unchanged. It is not
// an exact copy: the current level may gain the party's items from other levels.
Result<state::LevelSnapshot> cloneSnapshot(const state::LevelSnapshot& source) {
    return withMemoryBoundary([&]() -> Result<state::LevelSnapshot> {
        // Freed whole with `copy` when any step fails.
        state::LevelSnapshot copy;
        copy.current = copy.arena->copyText(source.current);
        copy.hero = copy.arena->copyText(source.hero);
        copy.name = copy.arena->copyText(source.name);
        copy.immunities = source.immunities;
        copy.levels.reserve(source.levels.size());
        for (const SavedLevel& level : source.levels) HV_TRY(copyLevelRecord(copy, level));
        // Must come after the levels are copied, since it searches copy.levels for the one named
        // by copy.current.
        HV_TRY(gatherCarriedItems(copy));
        return copy;
    });
}

// An item the party holds may be recorded only in another level. This adds such records to the
// current level, and leaves the originals where they are. The added records share texts with the
// originals, which is sound because both belong to one snapshot and its arena.
Status gatherCarriedItems(state::LevelSnapshot& snapshot) {
    return withMemoryBoundary([&]() -> Status {
        SavedLevel* current = nullptr;
        for (SavedLevel& level : snapshot.levels)
            if (text::equalsNoCase(level.name, snapshot.current)) {
                current = &level;
                break;
            }
        // With no record of the current level there is no party to compare against, so nothing is
        // gathered and the call succeeds.
        if (current == nullptr) return {};
        std::vector<NameIndex> indexes;
        indexes.reserve(snapshot.levels.size());
        std::size_t currentAt = 0;
        for (std::size_t i = 0; i < snapshot.levels.size(); ++i) {
            if (&snapshot.levels[i] == current) currentAt = i;
            // indexes runs parallel to snapshot.levels: entry i describes level i, which lets
            // currentAt serve for both.
            indexes.push_back(indexLevel(snapshot.levels[i]));
        }
        const NameIndex& own = indexes[currentAt];
        std::unordered_set<std::string> gatheredNames;
        std::vector<SavedObject> gathered;
        for (std::size_t m = 0; m < snapshot.levels.size(); ++m) {
            if (m == currentAt) continue;
            for (const SavedObject& record : snapshot.levels[m].objects) {
                if (!isItemKind(record.kind)) continue;
                std::string lowered = text::toLowerAscii(record.name);
                // The current level's own record of a name takes precedence, and a name gathered
                // from an earlier level is not added twice.
                if (findIn(own, lowered) != nullptr || gatheredNames.count(lowered) != 0) continue;
                if (!carriedIn(record, own)) continue;
                // Every level's first record of the name must agree that the party holds it.
                const bool agreed = std::all_of(indexes.begin(), indexes.end(), [&](const NameIndex& index) {
                    const SavedObject* first = findIn(index, lowered);
                    return first == nullptr || carriedIn(*first, own);
                });
                if (!agreed) continue;
                gathered.push_back(record);
                gatheredNames.insert(std::move(lowered));
            }
        }
        // Appending waits until the search is over, because growing current->objects could move
        // the records that the current level's index points to.
        for (SavedObject& record : gathered) current->objects.push_back(std::move(record));
        return {};
    });
}

}  // namespace halvren::world
