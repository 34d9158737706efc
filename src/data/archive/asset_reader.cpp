/*
 * Turns asset roots into a callable reader, which holds a reference and so sees later changes to
 * the roots.
 */
#include "data/archive/asset_reader.h"

#include "data/archive/asset_roots.h"

namespace halvren::data {

AssetReader assetReaderOf(AssetRoots& roots) {
    return [&roots](std::string_view logicalPath) { return readAsset(roots, logicalPath); };
}

}  // namespace halvren::data
