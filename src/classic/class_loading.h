#pragma once

// Classes by path: a class file with the files it includes merged in, linked
// to the class it inherits, loaded once per runtime.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "classic/class_script.h"
#include "classic/field_names.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::classic {

// Nested #include levels below a class file; this many is IncludeCycle.
inline constexpr std::uint32_t kMaxIncludeDepth = 17;
// A file that includes the same file several times grows as its count to the
// power of the depth limit: the expansions of one class file, or of one
// function body, are counted and stop here.
inline constexpr std::uint32_t kMaxIncludeExpansions = 4096;
// Classes in one #inherit chain; more is IncludeCycle.
inline constexpr std::uint32_t kMaxInheritChain = 64;
// Items read, declarations and functions copied from parents, over one class
// load and the parents it loads: a class that inherits one parent several
// times at every level doubles its declarations per level. Past this many
// the load is IncludeCycle.
inline constexpr std::uint64_t kMaxClassLoadWork = std::uint64_t{1} << 20;

// The class of `path`, from the runtime's class map by lower-cased path or
// loaded. A parse error leaves the failing file's lower-cased path, its
// message and line in the runtime's diagnostic; a failed path is not kept.
Result<script::runtime::ScriptClass*> loadClass(script::runtime::ScriptRuntime& runtime, std::string_view path);
// Merges one parsed file (at its lower-cased `path`) into `cls`.
Status loadClassFile(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptClass& cls, const ParsedClassicScript& script,
                     std::string_view path, std::uint32_t depth);
// The path an #inherit names: ".s" appended when its last component has no
// dot after its first byte.
Result<std::string_view> classScriptName(script::Arena& arena, std::string_view name);

// The class's group; none when no base file gave it one.
std::optional<ClassicHostGroup> classGroup(const script::runtime::ScriptClass& cls);

// The extension of a class path's last component, from its last dot.
std::string_view classPathExtension(std::string_view path);
world::state::ObjectKind objectKindByExtension(std::string_view extension);
std::string_view objectKindWord(world::state::ObjectKind kind);
// Gives a new object's record the fresh values, then its kind and flags.
void setKindFromPath(world::state::WorldObject& object, std::string_view extension);

}  // namespace halvren::classic
