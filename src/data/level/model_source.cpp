/*
 * Loads models, effect descriptors and textures through one set of asset roots that holds a single
 * archives root. openModelSource has to succeed first, since the loaders read from the roots it
 * fills, and releaseModelSource closes them. Texture calls are passed along: a TextureSource hands
 * them to the ModelSource it points at, which wraps its roots in a reader for the general 3DF
 * loaders.
 */
#include "data/level/model_source.h"

#include "base/memory_boundary.h"
#include "data/archive/asset_probe.h"
#include "data/image/texture_3df_assets.h"

namespace halvren::data {

namespace {

// The reader keeps a reference to the source, so it must not outlive it.
AssetReader readerOf(ModelSource& source) {
    return [&source](std::string_view path) { return readAsset(source.roots, path); };
}

}  // namespace

Result<ModelSource> openModelSource(const std::string& datFolder) {
    ModelSource source;
    source.roots.roots.push_back(ArchivesRoot{datFolder, {}});
    // The root goes into the vector first and the archive is cached through that stored element,
    // so the returned source carries the opened archive with it.
    auto other = openArchiveCached(std::get<ArchivesRoot>(source.roots.roots.front()), "common/other.dat");
    if (!other) {
        closeAssetRoots(source.roots);
        return other.error();
    }
    return source;
}

Result<Model> loadModel(ModelSource& source, std::string_view name) {
    HV_TRY_ASSIGN(std::string mshPath, modelAssetPath(name, ".msh"));
    HV_TRY_ASSIGN(std::string aniPath, modelAssetPath(name, ".ani"));
    HV_TRY_ASSIGN(std::string bfrPath, modelAssetPath(name, ".bfr"));
    HV_TRY_ASSIGN(std::string twoSPath, modelAssetPath(name, ".2s"));
    // Each file is checked before the next is read, so a broken mesh is
    // reported as such even when the other files are missing.
    Model model;
    // The frames come last because their parser relies on the bone count already in the model. The
    // first failure ends the load, and the half-filled model is dropped.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        HV_TRY_ASSIGN(std::string msh, readAsset(source.roots, mshPath));
        HV_TRY(parseModelMesh(msh, model));
        HV_TRY_ASSIGN(std::string ani, readAsset(source.roots, aniPath));
        HV_TRY(parseModelClips(ani, model));
        HV_TRY_ASSIGN(std::string bfr, readAsset(source.roots, bfrPath));
        return parseModelFrames(bfr, model);
    }));
    HV_TRY(checkModelClips(model));
    // The .2s file is only looked up, and its absence is no error.
    model.has2sFile = assetPresent(source.roots, twoSPath);
    return model;
}

Result<EffectDescriptor> loadEffect(ModelSource& source, std::string_view name) {
    HV_TRY_ASSIGN(std::string path, effectDescriptorPath(name));
    HV_TRY_ASSIGN(std::string bytes, readAsset(source.roots, path));
    return withMemoryBoundary([&]() -> Result<EffectDescriptor> { return parseEffectDescriptor(bytes); });
}

Result<RgbaImage> loadTexture3dfImage(ModelSource& source, std::string_view logicalPath) {
    return loadTexture3dfImage(readerOf(source), logicalPath);
}

Result<std::vector<RgbaImage>> loadTexture3dfMips(ModelSource& source, std::string_view name) {
    return loadTexture3dfMips(readerOf(source), name);
}

void releaseModelSource(ModelSource& source) { closeAssetRoots(source.roots); }

TextureSource textureSourceOver(ModelSource& models) {
    TextureSource source;
    source.models = &models;
    return source;
}

Result<RgbaImage> loadTexture3dfImage(TextureSource& source, std::string_view logicalPath) {
    if (!source.models) return Error::NoSource;
    return loadTexture3dfImage(*source.models, logicalPath);
}

Result<std::vector<RgbaImage>> loadTexture3dfMips(TextureSource& source, std::string_view name) {
    if (!source.models) return Error::NoSource;
    return loadTexture3dfMips(*source.models, name);
}

void releaseTextureSourceCache(TextureSource& source) {
    source.mipChains.clear();
    // With the pointer null, both texture loads return before they touch a model source.
    source.models = nullptr;
}

}  // namespace halvren::data
