/*
 * Small drawing helpers for a frame, and the post effects that work on finished pixels. The
 * effects read the viewport back into memory, change the colour bytes in place one step after
 * another, and draw the result over the same viewport through a streaming texture. That texture
 * belongs to the caller and is reused while the size stays the same. Apart from drawSpriteFrame,
 * which returns a status, failures here are logged or simply leave the effect out.
 */
#include "ui/screens/frame_ops.h"

#include <SDL3/SDL.h>

#include <array>
#include <cstring>

#include "base/log.h"
#include "render/scene/sprite_frames.h"

namespace halvren::ui {

namespace {

constexpr std::size_t kDebugLineBytes = 160;

// The viewport read back as ABGR8888; null on failure.
platform::SurfaceHandle readViewport(SDL_Renderer* renderer) {
    // The loops below take bytes 0, 1 and 2 as red, green and blue. On a little-endian machine
    // that is the memory order of ABGR8888, so other formats are converted first.
    platform::SurfaceHandle read{SDL_RenderReadPixels(renderer, nullptr)};
    if (!read || read->format == SDL_PIXELFORMAT_ABGR8888) return read;
    return platform::SurfaceHandle{SDL_ConvertSurface(read.get(), SDL_PIXELFORMAT_ABGR8888)};
}

// Clamped to 0..255 and cut toward zero; NaN gives 0, so no float reaches an
// undefined conversion.
inline std::uint8_t channelByte(float v) {
    // Written as a negation because every comparison with NaN is false, so NaN ends here as 0.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v);
}

void gradeRows(std::uint8_t* pixels, int width, int height, int pitch, const rules::PostStep& step) {
    const float fr = step.rgb.x, fg = step.rgb.y, fb = step.rgb.z, k = step.k;
    for (int j = 0; j < height; ++j) {
        // Rows are stepped by pitch, not by width times 4, since a surface may pad its rows.
        std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(j) * pitch;
        for (int i = 0; i < width; ++i, p += 4) {
            const float r = p[0] * fr, g = p[1] * fg, b = p[2] * fb;
            // The tinted colour's brightness, from which k scales each channel's distance: 0 gives
            // grey, 1 keeps the tint. With factors of 1 and k 0.5, the pixel (200, 100, 50) has t
            // 124.2 and becomes (162, 112, 87).
            const float t = 0.299f * r + 0.587f * g + 0.114f * b;
            p[0] = channelByte((r - t) * k + t);
            p[1] = channelByte((g - t) * k + t);
            p[2] = channelByte((b - t) * k + t);
        }
    }
}

void vignetteRows(std::uint8_t* pixels, int width, int height, int pitch, float k) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (int j = 0; j < height; ++j) {
        const float dv = (static_cast<float>(j) + 0.5f) / h * 2.0f - 1.0f;
        const float v = dv * dv;
        std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(j) * pitch;
        for (int i = 0; i < width; ++i, p += 4) {
            const float du = (static_cast<float>(i) + 0.5f) / w * 2.0f - 1.0f;
            // The squared distance is 0 at the centre and nears 2 in the corners, so the factor
            // falls from 1 to about 1 - k. The middle of an edge gets about 1 - k / 2.
            const float f = 1.0f - (du * du + v) * k * 0.5f;
            p[0] = channelByte(p[0] * f);
            p[1] = channelByte(p[1] * f);
            p[2] = channelByte(p[2] * f);
        }
    }
}

// Rows of an even 480-line band are stored back unchanged, so only the odd
// ones are touched.
void scanlineRows(std::uint8_t* pixels, int width, int height, int pitch, float k) {
    const float f = 1.0f - k;
    for (int j = 0; j < height; ++j) {
        // At height 960 rows 0 and 1 form band 0 and stay, rows 2 and 3 form band 1 and are
        // darkened. The 64-bit product cannot overflow for tall images.
        if ((static_cast<std::int64_t>(j) * 480 / height) % 2 == 0) continue;
        std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(j) * pitch;
        for (int i = 0; i < width; ++i, p += 4) {
            p[0] = channelByte(p[0] * f);
            p[1] = channelByte(p[1] * f);
            p[2] = channelByte(p[2] * f);
        }
    }
}

}  // namespace

platform::TextureHandle captureScreenTexture(SDL_Renderer* renderer) {
    platform::SurfaceHandle frame = readViewport(renderer);
    if (!frame) return nullptr;
    return platform::TextureHandle{SDL_CreateTextureFromSurface(renderer, frame.get())};
}

Status drawSpriteFrame(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame, float x, float y,
                       std::uint32_t upscale) {
    // A frame that is out of range or has no texture is skipped as a success.
    if (frame >= set.textures.size() || frame >= set.sizes.size() || !set.textures[frame]) return {};
    const render::FrameTexture texture = render::spriteFrameTexture(set, renderer, frame, upscale);
    if (texture.texture == nullptr) return {};
    // The size comes from the set and not from the texture, so an upscaled texture still covers
    // the sprite's own rectangle.
    const SDL_FRect dst{x, y, static_cast<float>(set.sizes[frame].width), static_cast<float>(set.sizes[frame].height)};
    if (!SDL_RenderTexture(renderer, texture.texture, nullptr, &dst)) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

void setFrameViewport(SDL_Renderer* renderer, float marginX, float marginY) {
    if (marginX == 0.0f && marginY == 0.0f) return;
    // The vertical margin counts twice: margins of 10 and 20 put the canvas at (10, 40).
    const SDL_Rect ui{static_cast<int>(marginX), static_cast<int>(2.0f * marginY), 640, 480};
    if (!SDL_SetRenderViewport(renderer, &ui)) logSdlError();
}

void drawDebugLine(SDL_Renderer* renderer, float x, float y, std::string_view text) {
    // Longer text is left out whole, not cut; 159 bytes still leave room for the terminator.
    if (text.size() >= kDebugLineBytes) return;
    std::array<char, kDebugLineBytes> line{};
    std::memcpy(line.data(), text.data(), text.size());
    // Each debug character is 8 pixels wide, so ten of them make a box of 86 with its 3-pixel
    // borders.
    const SDL_FRect box{x - 3.0f, y - 2.0f, 8.0f * static_cast<float>(text.size()) + 6.0f, 12.0f};
    if (!SDL_SetRenderDrawColor(renderer, 0, 0, 0, 170) || !SDL_RenderFillRect(renderer, &box) ||
        !SDL_SetRenderDrawColor(renderer, 255, 230, 160, 255) || !SDL_RenderDebugText(renderer, x, y, line.data())) {
        logSdlError();
    }
}

void applyPostStep(std::uint8_t* pixels, int width, int height, int pitch, const rules::PostStep& step) {
    if (width <= 0 || height <= 0) return;
    switch (step.program) {
    case rules::PostProgram::grade: gradeRows(pixels, width, height, pitch, step); return;
    case rules::PostProgram::vignette: vignetteRows(pixels, width, height, pitch, step.k); return;
    // Any program other than grade and vignette runs as scanlines.
    default: scanlineRows(pixels, width, height, pitch, step.k); return;
    }
}

void applyPostChain(SDL_Renderer* renderer, platform::TextureHandle& filter, std::span<const rules::PostStep> steps) {
    platform::SurfaceHandle frame = readViewport(renderer);
    if (!frame) return;
    SDL_Surface* s = frame.get();
    if (s->w <= 0 || s->h <= 0) return;
    // The order of the steps matters, as each one reads the bytes the one before it has rounded.
    for (const rules::PostStep& step : steps) applyPostStep(static_cast<std::uint8_t*>(s->pixels), s->w, s->h, s->pitch, step);
    if (filter) {
        float w = 0.0f, h = 0.0f;
        // After a change of viewport size the old texture no longer fits the pixels, so it is
        // dropped and made again below.
        if (!SDL_GetTextureSize(filter.get(), &w, &h) || static_cast<int>(w) != s->w || static_cast<int>(h) != s->h)
            filter.reset();
    }
    if (!filter) {
        filter.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, s->w, s->h));
        if (!filter) return;
    }
    if (!SDL_UpdateTexture(filter.get(), nullptr, s->pixels, s->pitch)) return;
    // Blending is off, so the result replaces the frame whatever its alpha bytes hold.
    SDL_SetTextureBlendMode(filter.get(), SDL_BLENDMODE_NONE);
    SDL_RenderTexture(renderer, filter.get(), nullptr, nullptr);
}

}  // namespace halvren::ui
