#pragma once

// Fighters spawned into a running battle from a class file, a class body
// snippet or a package's fighter block, and the classes generated for the
// snippets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::console {

// Spawn sides, as the scriptlet natives pass them (the console passes enemy).
enum SpawnSide : std::int32_t { kSpawnEnemy = 0, kSpawnHero = 1, kSpawnCivilian = 2 };

// Whether a name from a console line or a script may reach the class-file
// reader: a safe relative path without a control byte (a line break in a
// snippet name would add a directive to the generated class text).
bool usableClassPath(std::string_view path);

// The class "hv_spawn_" + name + ".ftr", whose `init` is the snippet
// name + ".ss", put into the World's generated class texts (a name already
// there is replaced); none when the snippet cannot be read or the name is
// not usable. OutOfMemory.
Result<std::optional<std::string>> compileSpawnClass(world::state::World& world, std::string_view name);

// A new fighter on tile (x, y) of the running battle: from the class file
// `argument` names, from a package's fighter block ("module::name" in a
// project level) or from the snippet of that name; with its weapons, its
// side (0 enemy, 1 hero, 2 civilian) and, with `dummy`, ai_mode 2. None when
// it cannot be spawned there; errors of the class machinery pass up, and
// objects made before them stay.
Result<script::runtime::ScriptObject*> spawnFighter(world::state::World& world, std::string_view argument, std::int32_t x,
                                                    std::int32_t y, std::int32_t side, bool dummy);

// A weapon object of the class for an owner: class_init, init, then its
// `owner` and `place` (each when it has one, place by its declared kind).
Result<script::runtime::ScriptObject*> createOwnedItem(world::state::World& world, std::string_view name,
                                                       script::runtime::ScriptClass* cls, std::string_view owner,
                                                       std::int32_t place);

}  // namespace halvren::console
