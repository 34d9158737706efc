#pragma once

// World objects made from the project's data blocks.

#include <string_view>

#include "base/result.h"
#include "script/registry.h"
#include "world/state/world.h"

namespace halvren::world {

// A new object named `objectName` (empty: the block's own name) with its
// kind's variables, then the values and components of the block it imports
// (when of its own kind, and so on up the chain), then the block's own; an
// import chain longer than kImportChainLimit fails with ArchetypeCycle. A given template is
// its engine record; else one of the block's kind. `ownerName` (empty: none)
// goes into its owner variable.
Result<script::runtime::ScriptObject*> createObjectFromBlock(state::World& world, const script::ScriptModule* module,
                                                    const script::DataBlock& block, std::string_view ownerName,
                                                    std::string_view objectName, const state::WorldObject* objectTemplate);

// The block a name leads to, weapons first, then items, then fighters, each
// in its folder's namespace before the bare name; a null object and no
// error when none matches.
Result<script::runtime::ScriptObject*> instantiateBlockHook(state::World& world, std::string_view objectName, std::string_view blockName,
                                                   const state::WorldObject* objectTemplate);

}  // namespace halvren::world
