#pragma once

// Reads an asset's header and tells whether an asset or voice file is present.

#include <cstddef>
#include <string_view>

#include "data/archive/asset_roots.h"

// Small looks at assets that do not need their whole bytes.
namespace halvren::data {

struct AssetHeader {
    std::size_t bytesRead = 0;
    bool found = false;
};

// Reads the first bytes of an asset, at most `length`; not found (0 bytes)
// when no root holds it or it cannot be opened or read.
AssetHeader readAssetHeader(AssetRoots& roots, std::string_view logicalPath, char* buffer, std::size_t length);

// Whether a root holds the asset; a loose file counts only when its status
// can be read.
bool assetPresent(AssetRoots& roots, std::string_view logicalPath);

// Whether common/voice.dat's file of that name exists under its logical path.
bool hasVoiceFile(AssetRoots& roots, std::string_view fileName);

}  // namespace halvren::data
