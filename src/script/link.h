#pragma once

// Joins the level and battle blocks that several files of a game and its
// mods define into one block each, before the files are registered.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/arena.h"
#include "script/diagnostics.h"
#include "script/script_file.h"

namespace halvren::script {

struct LinkResult {
    ScriptDiagnostic warning;  // the first conflict of the call
    bool hasWarning = false;
};

// Rewrites, in place, the module lists of the files whose blocks it joins or
// drops; new lists live in `arena`. OutOfMemory.
Result<LinkResult> linkProject(Arena& arena, std::vector<ScriptFile>& files);

// Leaves file `index` out of a linked list and joins the others again from
// their lists as parsed: a block it was joined into loses only its share, and
// a block of its own that others were joined into goes to the next file.
// OutOfMemory.
Status dropLinkedFile(Arena& arena, std::vector<ScriptFile>& files, std::size_t index);

enum class BlockList : std::uint8_t { fields, vars, attaches, blocks };
// The share of a joined block that brought item `index` of one of its lists;
// none for a block that one file defines.
const BlockPart* partOf(const DataBlock& block, BlockList list, std::uint32_t index);
// The last share that named the joined block's archetype; none when no share did.
const BlockPart* archetypePart(const DataBlock& block);

std::string fieldKey(std::string_view name);   // "f <name>"
std::string varKey(std::string_view name);     // "v <name>"
std::string attachKey(std::string_view name);  // "a <name>"
std::string childKey(std::string_view name);   // "c <name>"

}  // namespace halvren::script
