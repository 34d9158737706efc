/*
 * Reads a 3DF asset through the caller's reader and passes its bytes to the decoder, either for
 * the largest level alone or for the list of levels, without making renderer textures.
 */
#include "data/image/texture_3df_assets.h"

#include "data/image/texture_3df.h"
#include "data/image/texture_3df_loader.h"

namespace halvren::data {

Result<RgbaImage> loadTexture3dfImage(const AssetReader& reader, std::string_view logicalPath) {
    HV_TRY_ASSIGN(const std::string bytes, reader(logicalPath));
    return decode3dfImage(bytes);
}

Result<std::vector<RgbaImage>> loadTexture3dfMips(const AssetReader& reader, std::string_view name) {
    HV_TRY_ASSIGN(const std::string path, data::texture3dfPath(name, 256));
    HV_TRY_ASSIGN(const std::string bytes, reader(path));
    return decode3dfMips(bytes);
}

}  // namespace halvren::data
