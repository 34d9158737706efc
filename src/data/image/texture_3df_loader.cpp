/*
 * Turns a texture name into a renderer texture by building its path, reading the file, decoding
 * the largest level and uploading it with linear scaling. The first step to fail ends the chain
 * with its own error, and the decoded pixels last only until the upload returns.
 */
#include "data/image/texture_3df_loader.h"

#include "base/fs.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/image/texture_3df.h"
#include "data/image/texture_set.h"

namespace halvren::data {

namespace {
constexpr std::size_t kPathCapacity = 96;
}

Result<std::string> texture3dfPath(std::string_view name, std::size_t capacity) {
    std::string path = text::cat("textures/", name);
    // The limit counts the "textures/" prefix too, so with a capacity of 96 the name may have 87
    // bytes.
    if (path.size() > capacity) return fs::pathTooLong(path);
    return path;
}

Result<platform::TextureHandle> loadTexture3df(SDL_Renderer* renderer, const data::AssetReader& reader,
                                               std::string_view name) {
    return withMemoryBoundary([&]() -> Result<platform::TextureHandle> {
        HV_TRY_ASSIGN(const std::string path, texture3dfPath(name, kPathCapacity));
        HV_TRY_ASSIGN(const std::string bytes, reader(path));
        HV_TRY_ASSIGN(const RgbaImage image, decode3dfImage(bytes));
        return createLinearTexture(renderer, image);
    });
}

}  // namespace halvren::data
