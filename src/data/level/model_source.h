#pragma once

// Loads models and effect descriptors from Vardun's archives.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "data/archive/asset_roots.h"
#include "data/level/effect_descriptor.h"
#include "data/level/model.h"
#include "data/image/rgba_image.h"

namespace halvren::data {

// The models, effects and 3DF textures of Vardun's common/other.dat, opened
// once at start-up and released at shutdown. The texture source shares it.
struct ModelSource {
    AssetRoots roots;  // one archives root; common/other.dat already cached
};

// The open error of common/other.dat when it cannot be opened.
Result<ModelSource> openModelSource(const std::string& datFolder);

// models/<name>.msh, .ani and .bfr, checked against each other; has2sFile
// tells whether models/<name>.2s exists.
Result<Model> loadModel(ModelSource& source, std::string_view name);

// effects/<name>/<name>.dsc.
Result<EffectDescriptor> loadEffect(ModelSource& source, std::string_view name);

// The texture operations over the same roots; the load's error when the
// texture cannot be loaded.
Result<RgbaImage> loadTexture3dfImage(ModelSource& source, std::string_view logicalPath);
Result<std::vector<RgbaImage>> loadTexture3dfMips(ModelSource& source, std::string_view name);

void releaseModelSource(ModelSource& source);

// The 3DF texture operations over a model source's state (shared, not
// copied): it exists only while its model source does.
struct TextureSource {
    ModelSource* models = nullptr;
    // The scene's mip chains by lower-cased texture name, an empty chain a
    // load that failed; filled on first use, kept for the run. A cache, so
    // a const source still fills it.
    mutable std::unordered_map<std::string, std::vector<RgbaImage>> mipChains;
};

TextureSource textureSourceOver(ModelSource& models);
// NoSource once released.
Result<RgbaImage> loadTexture3dfImage(TextureSource& source, std::string_view logicalPath);
Result<std::vector<RgbaImage>> loadTexture3dfMips(TextureSource& source, std::string_view name);

// Drops what the texture source holds; its model source stays open.
void releaseTextureSourceCache(TextureSource& source);

}  // namespace halvren::data
