/*
 * Sizes the off-screen target of a frame and scales it onto the window. beginFrame works out
 * margins, world zoom and supersampling factor, rebuilds the textures when the size changes and
 * leaves the target selected; the scene is then drawn, and drawScalingPass copies the result to
 * the window in the way of the scaling mode. FrameTarget carries the state between the two calls,
 * so they must see the same one, in that order. The size calculations are plain functions that
 * touch no renderer.
 */
#include "render/frame_target.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "rules/rows/extra_store.h"

namespace halvren::render {

namespace {

constexpr std::uint32_t maxFactor = 4;
// Checked while the size is still a float, before it is cast to int.
constexpr float maxTargetSide = 65536.0f;

float logicalWidth(const FrameTarget& frame) { return 640.0f + 2.0f * frame.marginX; }
float logicalHeight(const FrameTarget& frame) { return 480.0f + 2.0f * frame.marginY; }

// The sharp and blurred modes fall to letterbox; drawBlurred switches the presentation off for its
// own passes and puts it back.
SDL_RendererLogicalPresentation presentationOf(ScalingMode mode) {
    switch (mode) {
    case ScalingMode::integer: return SDL_LOGICAL_PRESENTATION_INTEGER_SCALE;
    case ScalingMode::stretch: return SDL_LOGICAL_PRESENTATION_STRETCH;
    default: return SDL_LOGICAL_PRESENTATION_LETTERBOX;
    }
}

// SDL 3.2 has no pixel-art scale mode: the sharp mode scales by nearest
// neighbour into its own texture and then linearly.
SDL_ScaleMode targetScaleModeOf(ScalingMode mode) {
    return (mode == ScalingMode::integer || mode == ScalingMode::sharp) ? SDL_SCALEMODE_NEAREST
                                                                         : SDL_SCALEMODE_LINEAR;
}

// SDL reports the window's real pixels here, whatever target or logical presentation is set, so
// this also works while the off-screen target is selected.
std::optional<PixelSize> outputSize(SDL_Renderer* renderer) {
    PixelSize size;
    if (!SDL_GetRenderOutputSize(renderer, &size.w, &size.h)) return std::nullopt;
    return size;
}

SDL_Texture* makeTargetTexture(SDL_Renderer* renderer, int w, int h, SDL_ScaleMode scale) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!texture) return nullptr;
    // No blending: a copy of this texture replaces what is beneath it, whatever alpha the scene
    // left behind.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, scale);
    return texture;
}

// Sets the logical presentation of the window (the state is per render target).

Status drawFailed() {
    logSdlError();
    return Error::Sdl;
}

// The blurred background and the letterboxed target, in output pixels.
Status drawBlurred(SDL_Renderer* renderer, FrameTarget& frame, ScalingMode scaling) {
    std::optional<PixelSize> output = outputSize(renderer);
    // A window without area counts as success with nothing drawn; blurCrop and letterboxRect would
    // otherwise divide by or scale to zero.
    if (!output || output->w == 0 || output->h == 0) return {};
    const float w = logicalWidth(frame);
    const float h = logicalHeight(frame);
    // Made on first use and kept without a size check. That holds because beginFrame destroys them
    // whenever margins or factor change.
    if (!frame.blurQuarter) {
        PixelSize size = blurQuarterSize(w, h);
        frame.blurQuarter.reset(makeTargetTexture(renderer, size.w, size.h, SDL_SCALEMODE_LINEAR));
    }
    if (!frame.blurSixteenth) {
        PixelSize size = blurSixteenthSize(w, h);
        frame.blurSixteenth.reset(makeTargetTexture(renderer, size.w, size.h, SDL_SCALEMODE_LINEAR));
    }
    if (!frame.blurQuarter || !frame.blurSixteenth) {
        if (!SDL_RenderTexture(renderer, frame.target.get(), nullptr, nullptr)) return drawFailed();
        return {};
    }
    // Shrinking in two steps of four, 640 × 480 to 160 × 120 to 40 × 30, lets more source pixels
    // count in each result than a single linear step would.
    SDL_SetTextureScaleMode(frame.target.get(), SDL_SCALEMODE_LINEAR);
    SDL_SetRenderTarget(renderer, frame.blurQuarter.get());
    SDL_RenderTexture(renderer, frame.target.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer, frame.blurSixteenth.get());
    SDL_RenderTexture(renderer, frame.blurQuarter.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    // With the presentation disabled the rectangles below are in output pixels. SDL keeps this
    // state per render target, so the window has to be selected first.
    SDL_SetRenderLogicalPresentation(renderer, static_cast<int>(w), static_cast<int>(h),
                                     SDL_LOGICAL_PRESENTATION_DISABLED);

    // Holds the size of the sixteenth texture, the one that is cropped.
    PixelSize quarter = blurSixteenthSize(w, h);
    FloatRect crop = blurCrop(output->w, output->h, quarter.w, quarter.h);
    SDL_FRect source{crop.x, crop.y, crop.w, crop.h};
    SDL_SetTextureColorModFloat(frame.blurSixteenth.get(), 0.7f, 0.7f, 0.7f);
    bool ok = SDL_RenderTexture(renderer, frame.blurSixteenth.get(), &source, nullptr);
    // The texture outlives the frame, so its tint of 0.7 is taken off again whether or not the
    // draw succeeded.
    SDL_SetTextureColorModFloat(frame.blurSixteenth.get(), 1.0f, 1.0f, 1.0f);
    if (ok) {
        FloatRect place = letterboxRect(output->w, output->h, w, h);
        SDL_FRect dest{place.x, place.y, place.w, place.h};
        ok = SDL_RenderTexture(renderer, frame.target.get(), nullptr, &dest);
    }
    // Logged before applyPresentation, whose SDL calls could replace the error text.
    if (!ok) logSdlError();
    applyPresentation(renderer, frame, scaling);
    return ok ? Status{} : Status{Error::Sdl};
}

// Nearest neighbour to the largest integer multiple, then linear to the window.
Status drawSharp(SDL_Renderer* renderer, FrameTarget& frame) {
    float tw = 0.0f, th = 0.0f;
    // The texture's own size already includes the supersampling factor; if SDL cannot tell it, the
    // zeros make sharpMultiple return 1.
    SDL_GetTextureSize(frame.target.get(), &tw, &th);
    std::optional<PixelSize> output = outputSize(renderer);
    int multiple = output ? sharpMultiple(output->w, output->h, static_cast<int>(tw), static_cast<int>(th)) : 1;
    if (multiple <= 1) {
        // At multiple 1 there is no room for a nearest-neighbour step, so one linear draw does it;
        // the nearest mode is then restored for later frames.
        SDL_SetTextureScaleMode(frame.target.get(), SDL_SCALEMODE_LINEAR);
        bool ok = SDL_RenderTexture(renderer, frame.target.get(), nullptr, nullptr);
        SDL_SetTextureScaleMode(frame.target.get(), SDL_SCALEMODE_NEAREST);
        return ok ? Status{} : drawFailed();
    }
    const int sw = static_cast<int>(tw) * multiple;
    const int sh = static_cast<int>(th) * multiple;
    // The multiple follows the window, so a resize can outdate this texture: a 640 × 480 target
    // needs 1920 × 1440 in a 2000 × 1500 window, but 2560 × 1920 in one of that size.
    if (frame.sharp.get()) {
        float w = 0.0f, h = 0.0f;
        SDL_GetTextureSize(frame.sharp.get(), &w, &h);
        if (static_cast<int>(w) != sw || static_cast<int>(h) != sh) frame.sharp.reset();
    }
    if (!frame.sharp) frame.sharp.reset(makeTargetTexture(renderer, sw, sh, SDL_SCALEMODE_LINEAR));
    if (!frame.sharp) {
        bool ok = SDL_RenderTexture(renderer, frame.target.get(), nullptr, nullptr);
        return ok ? Status{} : drawFailed();
    }
    SDL_SetRenderTarget(renderer, frame.sharp.get());
    SDL_SetTextureScaleMode(frame.target.get(), SDL_SCALEMODE_NEAREST);
    bool ok = SDL_RenderTexture(renderer, frame.target.get(), nullptr, nullptr);
    // The window is selected again before ok is looked at, so a failed first pass does not leave
    // the sharp texture as the target.
    SDL_SetRenderTarget(renderer, nullptr);
    if (ok) ok = SDL_RenderTexture(renderer, frame.sharp.get(), nullptr, nullptr);
    return ok ? Status{} : drawFailed();
}

}  // namespace

// Needs a current Canvas row, as the pointer is used directly.
PixelSize rulesViewSize() {
    const rules::CanvasRow& canvas = *rules::currentExtraRow<rules::CanvasRow>();
    return {canvas.width, canvas.height};
}

// Clearing the lowest bit makes both margins whole numbers: 853 × 480 becomes 852 × 480, with
// margins 106 and 0.
Margins viewMargins(std::uint32_t viewWidth, std::uint32_t viewHeight) {
    std::uint32_t w = viewWidth <= 640 ? 640 : (viewWidth & ~1u);
    std::uint32_t h = viewHeight <= 480 ? 480 : (viewHeight & ~1u);
    return {static_cast<float>((w - 640) / 2), static_cast<float>((h - 480) / 2)};
}

float adaptiveMarginX(float marginX, std::uint32_t viewHeight, int outputWidth, int outputHeight) {
    if (outputHeight == 0) return marginX;
    // The width that viewHeight would have at the window's aspect, less 640, split over two sides.
    // For 1920 × 1080 and height 480 that is 853.3, so 106 after rounding down. A narrow window
    // gives a negative value, and the maximum then keeps the margin passed in.
    double widened = std::floor((double(outputWidth) * viewHeight / outputHeight - 640.0) * 0.5);
    return std::max(marginX, static_cast<float>(widened));
}

// Takes the larger ratio of the two axes so that the background covers both. With margin 106 and a
// background 800 wide the x ratio is 852 / 800 = 1.065. A dimension of 0 is left out, which also
// avoids the division.
float worldZoomFactor(Margins margins, std::uint32_t backgroundWidth, std::uint32_t backgroundHeight) {
    float zoom = 1.0f;
    if (backgroundWidth != 0) zoom = std::max(1.0f, (640.0f + 2.0f * margins.x) / static_cast<float>(backgroundWidth));
    if (backgroundHeight != 0) {
        zoom = std::max(zoom, (480.0f + 2.0f * margins.y) / static_cast<float>(backgroundHeight));
    }
    return zoom;
}

std::uint32_t supersamplingFactor(ScalingMode mode, std::uint32_t requested, bool automatic, bool hiresSetting,
                                  std::optional<PixelSize> output, Margins margins, std::uint32_t limit) {
    // A requested factor overrides the automatic flag, the setting and the limit; only the cap of
    // 4 applies.
    if (requested != 0) return std::min(requested, maxFactor);
    if (!automatic || !hiresSetting || !output) return 1;
    const double sx = output->w / (640.0 + 2.0 * margins.x);
    const double sy = output->h / (480.0 + 2.0 * margins.y);
    double c = 0.0;
    switch (mode) {
    // Stretch scales each axis by itself, so the larger ratio counts. The 0.05 forgives a slight
    // excess: 1300 × 980 over 640 × 480 gives 2.03 in the default case and stays at 2 instead of
    // going up to 3.
    case ScalingMode::stretch: c = std::ceil(std::max(sx, sy) - 0.05); break;
    // Rounds down, since whole multiples must fit the window; the 0.001 keeps a ratio just short
    // of a whole number from losing a step.
    case ScalingMode::integer: c = std::floor(std::min(sx, sy) + 0.001); break;
    default: c = std::ceil(std::min(sx, sy) - 0.05); break;
    }
    const double cap = std::min(limit, maxFactor);
    // The outer maximum keeps the factor at 1 or more even for an empty window or a limit of 0.
    return static_cast<std::uint32_t>(std::max(1.0, std::min(c, cap)));
}

PixelSize blurQuarterSize(float w, float h) {
    return {static_cast<int>(std::lround(w * 0.25)), static_cast<int>(std::lround(h * 0.25))};
}

PixelSize blurSixteenthSize(float w, float h) {
    return {static_cast<int>(std::lround(w * 0.0625)), static_cast<int>(std::lround(h * 0.0625))};
}

// A wider output keeps the full width and trims the height: 1920 × 1080 over 40 × 30 gives a part
// 40 × 22.5 at y 3.75. Otherwise the width is trimmed. outputHeight and qh must not be 0.
FloatRect blurCrop(int outputWidth, int outputHeight, int qw, int qh) {
    const double outAspect = double(outputWidth) / outputHeight;
    if (outAspect > double(qw) / qh) {
        float h = static_cast<float>(double(qw) * outputHeight / outputWidth);
        return {0.0f, (static_cast<float>(qh) - h) / 2.0f, static_cast<float>(qw), h};
    }
    float w = static_cast<float>(double(qh) * outputWidth / outputHeight);
    return {(static_cast<float>(qw) - w) / 2.0f, 0.0f, w, static_cast<float>(qh)};
}

// The smaller ratio makes the whole frame fit. Only the position is rounded down: 852 × 480 in
// 1920 × 1080 has k 2.25, so it is 1917 × 1080 at x 1.
FloatRect letterboxRect(int outputWidth, int outputHeight, float w, float h) {
    const float k = std::min(static_cast<float>(outputWidth) / w, static_cast<float>(outputHeight) / h);
    return {std::floor((static_cast<float>(outputWidth) - w * k) / 2.0f),
            std::floor((static_cast<float>(outputHeight) - h * k) / 2.0f), w * k, h * k};
}

int sharpMultiple(int outputWidth, int outputHeight, int targetWidth, int targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0) return 1;
    // Integer division drops partial multiples: 1920 × 1080 over 640 × 480 gives 3 and 2, so 2. A
    // target larger than the window still gets 1.
    return std::max(1, std::min(outputWidth / targetWidth, outputHeight / targetHeight));
}

void destroyFrameTextures(FrameTarget& frame) {
    frame.target.reset();
    frame.worldLayer.reset();
    frame.gamma.reset();
    frame.blurQuarter.reset();
    frame.blurSixteenth.reset();
    frame.sharp.reset();
}

// Works on the window even when called with another target selected, which it selects again
// afterwards. mode is an SDL_RendererLogicalPresentation value passed as an int.
void setWindowPresentation(SDL_Renderer* renderer, const FrameTarget& frame, int mode) {
    SDL_Texture* current = SDL_GetRenderTarget(renderer);
    if (current) SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderLogicalPresentation(renderer, static_cast<int>(logicalWidth(frame)),
                                     static_cast<int>(logicalHeight(frame)),
                                     static_cast<SDL_RendererLogicalPresentation>(mode));
    if (current) SDL_SetRenderTarget(renderer, current);
}

void applyPresentation(SDL_Renderer* renderer, const FrameTarget& frame, ScalingMode scaling) {
    setWindowPresentation(renderer, frame, presentationOf(scaling));
    if (frame.target.get()) SDL_SetTextureScaleMode(frame.target.get(), targetScaleModeOf(scaling));
}

void beginFrame(SDL_Renderer* renderer, FrameTarget& frame, const FrameSettings& settings, SceneSize scene) {
    Margins margins;
    if (scene.viewLoaded) {
        const PixelSize view = rulesViewSize();
        const auto viewWidth = static_cast<std::uint32_t>(view.w), viewHeight = static_cast<std::uint32_t>(view.h);
        margins = viewMargins(viewWidth, viewHeight);
        if (settings.scaling == ScalingMode::adaptive) {
            if (std::optional<PixelSize> output = outputSize(renderer); output && output->h != 0) {
                margins.x = adaptiveMarginX(margins.x, viewHeight, output->w, output->h);
            }
        }
    }
    // Kept for the comparison below, because logicalWidth and logicalHeight read the new margins
    // from frame.
    const Margins old{frame.marginX, frame.marginY};
    frame.marginX = margins.x;
    frame.marginY = margins.y;
    frame.worldZoom = 1.0f;
    if ((margins.x > 0.0f || margins.y > 0.0f) && scene.viewLoaded) {
        frame.worldZoom = worldZoomFactor(margins, scene.backgroundWidth, scene.backgroundHeight);
    }

    const std::uint32_t factor =
        supersamplingFactor(settings.scaling, frame.requested, frame.autoAllowed, settings.hires,
                            frame.requested == 0 ? outputSize(renderer) : std::nullopt, margins, frame.limit);
    // A missing target never counts as the same, so a failed creation is tried again on the next
    // frame. The scaling mode is not compared; a switch that leaves the size alone relies on
    // applyPresentation being called for it.
    const bool same = frame.target && factor == frame.factor && old.x == margins.x && old.y == margins.y;
    if (!same) {
        destroyFrameTextures(frame);
        const float w = logicalWidth(frame) * static_cast<float>(factor);
        const float h = logicalHeight(frame) * static_cast<float>(factor);
        // A size no renderer takes is a failed creation, not an int overflow.
        if (w < maxTargetSide && h < maxTargetSide) {
            frame.target.reset(makeTargetTexture(renderer, static_cast<int>(w), static_cast<int>(h),
                                             targetScaleModeOf(settings.scaling)));
        }
        // Without a target the scene is not supersampled, so the factor in use has to fall back to
        // 1.
        frame.factor = frame.target ? factor : 1;
        applyPresentation(renderer, frame, settings.scaling);
    }
    frame.spriteUpscale = settings.upscale == UpscaleMode::off ? 1 : frame.factor;
    if (frame.target.get()) {
        SDL_SetRenderTarget(renderer, frame.target.get());
        // Lets drawing code keep logical coordinates while the target has factor times as many
        // pixels.
        SDL_SetRenderScale(renderer, static_cast<float>(frame.factor), static_cast<float>(frame.factor));
        if (frame.marginX != 0.0f || frame.marginY != 0.0f) {
            // The 640 × 480 area is centred across but sits at the bottom, as all the extra height
            // goes above it: margins 80 and 60 make an 800 × 600 frame with the area at (80, 120).
            SDL_Rect ui{static_cast<int>(frame.marginX), static_cast<int>(2.0f * frame.marginY), 640, 480};
            SDL_SetRenderViewport(renderer, &ui);
        } else {
            SDL_SetRenderViewport(renderer, nullptr);
        }
    }
}

Status drawScalingPass(SDL_Renderer* renderer, FrameTarget& frame, ScalingMode scaling) {
    // Without a target there is nothing to copy.
    if (!frame.target) return {};
    SDL_SetRenderTarget(renderer, nullptr);
    // The whole window is cleared to black first, which colours the bars that a letterbox or
    // integer presentation leaves.
    SDL_SetRenderViewport(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    switch (scaling) {
    case ScalingMode::adaptive:
    case ScalingMode::stretchBlur: return drawBlurred(renderer, frame, scaling);
    case ScalingMode::sharp: return drawSharp(renderer, frame);
    default:
        // The presentation set earlier by applyPresentation does the placing, so the copy needs no
        // rectangle.
        if (!SDL_RenderTexture(renderer, frame.target.get(), nullptr, nullptr)) return drawFailed();
        return {};
    }
}

}  // namespace halvren::render
