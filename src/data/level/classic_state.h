#pragma once

// The state of a Vardun level folder's data source.

#include <string>
#include <vector>

#include "data/archive/asset_roots.h"
#include "data/archive/dat_archive.h"
#include "data/archive/game_folders.h"

namespace halvren::data {

// What Vardun's provider keeps open for a level's life; owned by the
// DataSource and freed by its release.
struct ClassicDataSourceState {
    std::string datFolder;
    std::string level;
    DatArchive levelOther;  // <level>/other.dat
    AssetRoots roots;       // one archives root; <level>/sprite.dat already cached
    DatArchive commonOther;
    DatArchive commonLang;
    ModsFolders mods;  // as start-up left them when the level opened
};

}  // namespace halvren::data
