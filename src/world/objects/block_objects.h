#pragma once

// World objects made from the project's data blocks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/registry.h"
#include "world/state/world.h"

namespace halvren::world {

// A new object named `objectName` (empty: the block's own name) of the
// block's kind: its own class under the kind class, its kind's variables,
// its look, its values along the archetype chain (the archetype's first),
// its owner (empty: none) and its classic id. A given template is its
// engine record; else the fresh record of the block's kind. None for a
// block of a kind that makes no object. Errors: NoArchetype, NoLook,
// ArchetypeCycle (a chain deeper than 16), those of the appliers.
Result<script::runtime::ScriptObject*> createObjectFromBlock(state::World& world, const script::ScriptModule* module,
                                                             const script::DataBlock& block, std::string_view ownerName,
                                                             std::string_view objectName,
                                                             const state::WorldObject* objectTemplate);

struct ChildBlock {
    const script::ScriptModule* module = nullptr;
    const script::DataBlock* block = nullptr;
    bool inherited = false;
};
// The archetype's sub-blocks first; an own sub-block of the same kind and
// name takes an inherited entry's place and keeps it inherited.
Status collectChildBlocks(const state::World& world, const script::ScriptModule* module, const script::DataBlock& block,
                          std::vector<ChildBlock>& list, unsigned depth = 0);
// The objects of the block's sub-blocks and theirs; `qualify` names every
// direct child "<owner>_<name>", as inherited children always are.
Status createChildObjects(state::World& world, const script::ScriptModule* module, const script::DataBlock& block,
                          std::string_view ownerName, bool qualify);
// The item, weapon, fighter or hero block a path names (a block name, a
// "level/block" path or a "module::block" name), made into an object; the
// block found goes to `found` when given.
Result<script::runtime::ScriptObject*> spawnBlockByPath(state::World& world, std::string_view objectName,
                                                        std::string_view path, const state::WorldObject* objectTemplate,
                                                        std::optional<script::BlockMatch>* found = nullptr);

// The look block the block's look field (or its chain's) names.
Result<std::optional<script::BlockMatch>> readLookField(const state::World& world, const script::ScriptModule* module,
                                                        const script::DataBlock& block, unsigned depth = 0);
// The block's classic_id, its archetype's, or its entity's; 0 without one.
Result<std::int32_t> classicIdOfBlock(const state::World& world, const script::ScriptModule* module,
                                      const script::DataBlock& block, unsigned depth = 0);

// Counts one occurrence of "<prefix><text>"; a text past 256 bytes is not counted.
Status countWorldWarning(state::World& world, std::string_view prefix, std::string_view text);
// "warning: class <path>: <ErrorName>", counted; OutOfMemory is given back unprinted.
Status logClassWarning(state::World& world, std::string_view classPath, Error error);

// The level name a nested make names its class sources under; empty
// outside spawnBlockByPath's make of a level's block.
const std::string& currentLevelPath();

// The block a name leads to, weapons first, then items, then fighters, each
// in its folder's namespace before the bare name; a null object and no
// error when none matches.
Result<script::runtime::ScriptObject*> instantiateBlockHook(state::World& world, std::string_view objectName,
                                                            std::string_view blockName,
                                                            const state::WorldObject* objectTemplate);

}  // namespace halvren::world
