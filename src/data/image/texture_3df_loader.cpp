#include "data/image/texture_3df_loader.h"

#include "base/text.h"
#include "data/image/texture_3df.h"
#include "data/image/texture_set.h"

namespace halvren::data {

namespace {
constexpr std::size_t kPathCapacity = 96;
}

Result<std::string> texture3dfPath(std::string_view name, std::size_t capacity) {
    std::string path = text::cat("textures/", name);
    if (path.size() > capacity) return Error::NoSpaceLeft;
    return path;
}

SDL_Texture* loadTexture3df(SDL_Renderer* renderer, const data::AssetReader& reader, std::string_view name) {
    auto path = texture3dfPath(name, kPathCapacity);
    if (!path) return nullptr;
    auto bytes = reader(*path);
    if (!bytes) return nullptr;
    auto image = data::decode3dfImage(*bytes);
    if (!image) return nullptr;
    auto texture = data::createLinearTexture(renderer, *image);
    return texture ? *texture : nullptr;
}

}  // namespace halvren::data
