#pragma once

// Level snapshots taken from running Worlds, deep copies of them, storable
// object references, and the party's items gathered into the current level.

#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/arena.h"
#include "script/runtime/runtime_types.h"
#include "script/value.h"
#include "world/levels/game_view.h"
#include "world/state/level_snapshot.h"

namespace halvren::world {

// Nesting deeper than this is refused (BadSave) when values are copied for a save.
inline constexpr std::uint32_t kSavedValueDepth = 256;

// Where a value being saved comes from: with a World, references to what the
// party carries keep their bare names; `live` clear copies names as they are.
struct SavedValueContext {
    std::string_view level;
    state::World* world = nullptr;
    bool live = false;
};

// The current World, the kept Worlds of both maps, then the loaded game's
// levels that no running World replaced. NoWorld without a current World.
Status snapshotLevel(GameView& view, state::LevelSnapshot& snapshot);
// Appends the World's level; ambient objects are left out.
Status snapshotWorld(state::LevelSnapshot& snapshot, state::World& world);

Result<std::vector<state::SavedVar>> snapshotObjectVars(script::Arena& arena, const SavedValueContext& context,
                                                        script::runtime::ScriptObject& object,
                                                        std::span<const std::string_view> excluded = {});
// Rule components and those without variables are left out.
Result<std::vector<state::SavedComponent>> snapshotComponents(
    script::Arena& arena, const SavedValueContext& context,
    const std::vector<script::runtime::ScriptObject*>& components);

struct SubscriptionSnapshot {
    state::SavedSubscription saved;
    bool keep = false;  // its host, component and handler all still exist
};
Result<SubscriptionSnapshot> snapshotSubscription(script::Arena& arena,
                                                  const script::runtime::EventSubscription& subscription);

// The object's name, or for a component "<host>#<component>".
std::string_view objectRefName(script::Arena& arena, const script::runtime::ScriptObject& object);

// A copy owning its texts and lists, references turned into saved names.
// BadSave past kSavedValueDepth, else only OutOfMemory.
Result<script::ScriptValue> copySavedValue(script::Arena& arena, const SavedValueContext& context,
                                           const script::ScriptValue& value);

// Appends a deep copy of a level of another snapshot.
Status copyLevelRecord(state::LevelSnapshot& snapshot, const state::SavedLevel& level);
// A copy in an arena of its own, the party's items gathered into its current level.
Result<state::LevelSnapshot> cloneSnapshot(const state::LevelSnapshot& source);
// Moves (by shallow copy) the records of items the party carries from the
// levels where they lie to the end of the current level's objects.
Status gatherCarriedItems(state::LevelSnapshot& snapshot);

}  // namespace halvren::world
