#pragma once

// World objects: an engine record and its script side, made from a class,
// a Vardun class file, or a host kind's code-less class.

#include <string_view>

#include "base/result.h"
#include "core/schema/schema.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::world {

// "battle", "level", "anim", "active_anim", "area", "item", "obstacle",
// "fighter", "actor", "weapon" or "object", by the object's record and class.
std::string_view hostKindWord(script::runtime::ScriptObject& object);

// A new object of the name and class with a copy of the record; the name
// map keeps the first object of a name. Errors: OutOfMemory, and those of
// initClassVariables.
Result<script::runtime::ScriptObject*> createObject(state::World& world, std::string_view name,
                                                    script::runtime::ScriptClass* cls,
                                                    const state::WorldObject& record);

// The object of one Vardun class file, named by its path without the
// extension; none for an extension that names no kind, or a class that does
// not load (warned).
Result<script::runtime::ScriptObject*> loadObjectFile(state::World& world, std::string_view path);

// The code-less class "hv:<schema>" whose parent is its parent schema's.
// Errors: OutOfMemory; NoSpaceLeft for a name past the 64-byte key.
Result<script::runtime::ScriptClass*> kindClass(state::World& world, const core::ClassicClassSchema& schema);

// The class's declared variables at the zero of their kinds, under their
// translated, lower-cased names.
Status initClassVariables(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& object,
                          const script::runtime::ScriptClass& cls);

}  // namespace halvren::world
