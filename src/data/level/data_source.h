#pragma once

// The data source a level is read through.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/level/dialogue_file.h"
#include "data/level/level_geometry.h"
#include "data/level/scriptlet_file.h"
#include "data/level/variables_file.h"

namespace halvren::data {

struct LevelBackground;

// The level background's size as its header tells it.
struct BackgroundSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool found = false;
};

// Everything a level or battle reads of its data, filled by one of two
// providers (Vardun's level folder or a project's declaration). A slot left
// null means the provider has no such data and the caller goes without it.
// Every slot receives `state` first; `release` frees it, after which no slot
// may be called. The record is copied freely; only one copy calls release.
struct DataSource {
    void* state = nullptr;
    std::vector<std::string> spriteNames;
    std::string qualifiedName;
    std::vector<std::string> gamestartNames;

    // The file's bytes; none when not found; or a read error.
    Result<std::optional<std::string>> (*readDataFile)(void* state, std::string_view fileName) = nullptr;
    // Searches one level folder's other.dat, or every level's when none is given.
    Result<std::optional<std::string>> (*findInLevelArchives)(void* state, std::optional<std::string_view> levelFolder,
                                                              std::string_view fileName) = nullptr;
    // The pairs of the object's .var file; empty when it has none.
    Result<std::vector<VarPair>> (*readVariablesFile)(void* state, std::string_view objectName) = nullptr;
    // 0 when the sprite cannot be read.
    std::uint32_t (*spriteFrameCount)(void* state, std::string_view spriteName) = nullptr;
    BackgroundSize (*backgroundSize)(void* state) = nullptr;
    // A loose file of the mods folders that replaces an archived one; the
    // error tells why there is none (missing, unreadable, a hostile name).
    Result<std::string> (*readOverrideFile)(void* state, std::string_view fileName) = nullptr;
    std::vector<std::string> overrideNames;
    Result<LevelGeometry> (*levelGeometry)(void* state) = nullptr;
    bool (*hasVoice)(void* state, std::string_view fileName) = nullptr;
    void* stateAgain = nullptr;
    Result<Scriptlet> (*sceneScripts)(void* state, std::string_view name) = nullptr;
    Result<std::vector<DialogueLine>> (*dialog)(void* state, std::string_view name,
                                                std::uint32_t editionLanguage) = nullptr;
    Result<LevelBackground> (*levelBackground)(void* state) = nullptr;
    void (*release)(void* state) = nullptr;
};

}  // namespace halvren::data
