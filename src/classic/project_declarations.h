#pragma once

// The project's declarations read as the records Vardun's level files give:
// paths, scene scripts as scriptlet commands, dialogue lines. Texts are
// handed over in Vardun's code page.

#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/level/data_source.h"
#include "script/declarations.h"

namespace halvren::classic {

// A `scene` declaration as a scriptlet: its commands through the scene
// command table, its points and its off flag. Errors: OutOfMemory, or that
// of a failed text conversion.
Result<data::Scriptlet> sceneScriptOf(const script::DataBlock& scene);

// The `Line` commands of a `dialog` declaration.
Result<std::vector<data::DialogueLine>> dialogLinesOf(const script::DataBlock& dialog);

// The same over the loaded project; NotFound when it declares no such scene
// or dialogue. A dialogue asked for with ".dlg" finds it without.
Result<data::Scriptlet> readSceneScript(std::string_view name);
Result<std::vector<data::DialogueLine>> readDialogLines(std::string_view name);

// The `path` declarations nested in every `level` or `battle` of the loaded
// project whose name is spelled exactly `levelName`, in load order.
Result<std::vector<data::LevelPath>> readProjectPaths(std::string_view levelName);

// Makes every level and battle open from the loaded project: installs the
// declaration readers and the project opener of Vardun's provider. Start-up
// calls it once a project or package is loaded, and the one below otherwise.
void installProjectDataSource();
void uninstallProjectDataSource();

}  // namespace halvren::classic
