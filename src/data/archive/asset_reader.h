#pragma once

// Reads assets by logical path through the asset roots.

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace halvren::data {

// Reads the bytes of a logical asset path; NotFound when nothing holds it.
// The font and texture loaders take one so that they read through whatever
// asset roots their caller has.
using AssetReader = std::function<Result<std::string>(std::string_view logicalPath)>;

struct AssetRoots;
// Reads through `readAsset` of the roots, which must outlive the reader.
AssetReader assetReaderOf(AssetRoots& roots);

}  // namespace halvren::data
