#include "data/image/texture_3df_assets.h"

#include "data/image/texture_3df.h"
#include "data/image/texture_3df_loader.h"

namespace halvren::data {

std::optional<RgbaImage> loadTexture3dfImage(const AssetReader& reader, std::string_view logicalPath) {
    auto bytes = reader(logicalPath);
    if (!bytes) return std::nullopt;
    auto image = decode3dfImage(*bytes);
    if (!image) return std::nullopt;
    return std::move(image).value();
}

std::vector<RgbaImage> loadTexture3dfMips(const AssetReader& reader, std::string_view name) {
    auto path = data::texture3dfPath(name, 256);
    if (!path) return {};
    auto bytes = reader(*path);
    if (!bytes) return {};
    return decode3dfMips(*bytes);
}

}  // namespace halvren::data
