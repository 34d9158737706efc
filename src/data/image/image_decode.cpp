/*
 * Picks the decoder for a given image kind and brings every result to one shape, a list of
 * pictures. Sprites already give a list, while the other decoders' single pictures pass through
 * single(). The public entry runs the whole choice inside the memory boundary.
 */
#include "data/image/image_decode.h"

#include "base/memory_boundary.h"
#include "data/image/background.h"
#include "data/image/depth_buffer.h"
#include "data/image/jpeg.h"
#include "data/image/sprite.h"
#include "data/image/texture_3df.h"

namespace halvren::data {

namespace {

Result<std::vector<RgbaImage>> single(Result<RgbaImage> image) {
    if (!image) return image.error();
    std::vector<RgbaImage> out;
    out.push_back(std::move(image).value());
    return out;
}

// The kind is taken as given and not worked out from the bytes; a mismatch surfaces as the chosen
// decoder's error. Depth buffers take two steps, parse then convert.
Result<std::vector<RgbaImage>> decodeAnyKind(ImageKind kind, std::string_view bytes) {
    switch (kind) {
        case ImageKind::sprite: return decodeSprite(bytes);
        case ImageKind::background: return single(decodeBackground(bytes));
        case ImageKind::jpeg: return single(decodeJpeg(bytes));
        case ImageKind::depth: {
            HV_TRY_ASSIGN(const DepthBuffer depth, parseDepthBuffer(bytes));
            return single(depthBufferToRgba(depth));
        }
        case ImageKind::texture: return single(decode3dfImage(bytes));
        case ImageKind::unsupported: break;
    }
    return Error::UnsupportedResource;
}

}  // namespace

Result<std::vector<RgbaImage>> decodeImageOfKind(ImageKind kind, std::string_view bytes) {
    return withMemoryBoundary([&] { return decodeAnyKind(kind, bytes); });
}

}  // namespace halvren::data
