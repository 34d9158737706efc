#pragma once

// The reads a Vardun level folder's data source serves.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/level/classic_state.h"
#include "data/level/data_source.h"

// The operations Vardun's provider puts into a level's DataSource.
namespace halvren::data {

// The level's other.dat first, then classes\, scriptlets\ and gamestart\ of
// common/other.dat; none when no archive has it.
Result<std::optional<std::string>> readClassicDataFile(ClassicDataSourceState& state, std::string_view fileName);

// The first <folder>/other.dat that has the file: the given level folder's,
// or every subfolder of `dat` in listing order. Folders that do not open are
// skipped.
Result<std::optional<std::string>> findInLevelArchives(ClassicDataSourceState& state,
                                                       std::optional<std::string_view> levelFolder,
                                                       std::string_view fileName);

// The pairs of common/other.dat's variables\<name>.var; empty without one.
Result<std::vector<VarPair>> readClassicVariablesFile(ClassicDataSourceState& state, std::string_view objectName);

// The frame count of levels/<level>/sprites/<name>.spr; 0 when unreadable.
std::uint32_t classicSpriteFrameCount(ClassicDataSourceState& state, std::string_view spriteName);

// The size in background.bkg's header, else the size of background.jpg.
BackgroundSize classicBackgroundSize(ClassicDataSourceState& state);

// The same two over any roots, for a level of that name.
std::uint32_t levelSpriteFrameCount(AssetRoots& roots, std::string_view level, std::string_view spriteName);
BackgroundSize levelBackgroundSize(AssetRoots& roots, std::string_view level);

// The scriptlet's commands and points from scriptlets\<name>.scr and .pts.
Result<Scriptlet> readScriptletFiles(ClassicDataSourceState& state, std::string_view name);

// The dialogue from common/lang.dat, by its name or its name + ".dlg".
Result<std::vector<DialogueLine>> readDialogFile(ClassicDataSourceState& state, std::string_view name,
                                                 std::uint32_t editionLanguage);

}  // namespace halvren::data
