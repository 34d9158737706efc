#pragma once

// Checking one registered script file before anything of it runs.

#include "script/check/check_context.h"
#include "script/script_file.h"

namespace halvren::script::runtime {

// Checks every module of the file in the fixed order: uses, functions,
// traits, structs and hosts, components, data blocks, top-level calls. The
// foundation file (told by its flag) and a file without modules pass at once.
// Errors: LinkError with the diagnostic out filled (the first fault only),
// OutOfMemory. Near-miss event names go to the registry's warning list.
Status checkModule(PackageRegistry& registry, Arena& allocator, const CheckHooks& hooks, ScriptDiagnostic& out,
                   const ScriptFile& file);
// The same within a checking pass over files of one registry, which keeps what
// it learns of the traits for the next file.
Status checkModule(PackageRegistry& registry, Arena& allocator, const CheckHooks& hooks, ScriptDiagnostic& out,
                   const ScriptFile& file, TraitPass& pass);

// Checking passes over the registry's files from `checkedCount` on. A file
// that fails is logged as "warning: <file>:<line>: <message> (<ErrorName>)",
// appended to `dropped` when given, removed from the file list (the file the
// fault is placed in, which for a share of a joined block is not the file
// holding the block; the others are joined again without it, in `allocator`),
// and the registry rebuilt; the next pass starts again at `checkedCount`, so every
// later file is checked against the rebuilt registry. Each pass first cuts
// the warning list back to what the last successful pass left. When a pass
// gets through, `checkedCount` becomes the file count. Errors: OutOfMemory.
Status checkRegisteredFiles(PackageRegistry& registry, Arena& allocator, const CheckHooks& hooks,
                            std::size_t& checkedCount, std::vector<ScriptDiagnostic>* dropped = nullptr);

// The reference literals of one top-level call, through its arguments and
// list items.
Status checkCallLiterals(CheckContext& context, const ExprNode* node);

}  // namespace halvren::script::runtime
