#pragma once

// The frame target: the logical frame, its scaling passes and presentation.

#include <array>
#include <cstdint>
#include <optional>

#include "app/config/settings.h"
#include "base/result.h"
#include "platform/sdl_handles.h"

struct SDL_Texture;
struct SDL_Renderer;

namespace halvren::render {

struct DrawContext;
struct TextFont;

using config::ScalingMode;
using config::UpscaleMode;

// The off-screen target every frame is drawn into, with its margins and its
// supersampling factor.
struct FrameTarget {
    float marginX = 0.0f;
    float marginY = 0.0f;
    float worldZoom = 1.0f;
    std::uint32_t factor = 1;           // in use, 1..4
    std::uint32_t requested = 0;        // --hires; 0 = automatic
    std::uint32_t limit = 4;            // lowered by automatic detail
    bool autoAllowed = true;
    std::uint32_t spriteUpscale = 1;
    std::uint32_t slowWindows = 0;      // automatic detail's strike counter
    std::uint32_t examinedWindow = 0;

    platform::TextureHandle target;
    platform::TextureHandle worldLayer;
    platform::TextureHandle gamma;
    platform::TextureHandle blurQuarter;
    platform::TextureHandle blurSixteenth;
    platform::TextureHandle sharp;  // the integer-multiple pass of the sharp mode
};

struct Margins {
    float x = 0.0f;
    float y = 0.0f;
};

struct FloatRect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    bool operator==(const FloatRect&) const = default;
};

struct PixelSize {
    int w = 0, h = 0;
    bool operator==(const PixelSize&) const = default;
};

// The logical frame the rules draw in: the current Canvas row (640 × 480
// for Vardun's own data).
PixelSize rulesViewSize();

// Margins of a game view of the rules' view size (640 and 480 at least, odd
// sizes rounded down).
Margins viewMargins(std::uint32_t viewWidth, std::uint32_t viewHeight);

// Adaptive mode widens margin x to the window's aspect.
float adaptiveMarginX(float marginX, std::uint32_t viewHeight, int outputWidth, int outputHeight);

// How much the background is enlarged to fill the target (at least 1).
float worldZoomFactor(Margins margins, std::uint32_t backgroundWidth, std::uint32_t backgroundHeight);

// The supersampling factor: --hires when given (capped at 4), else from the
// window's output size when allowed; nullopt output size means unknown.
std::uint32_t supersamplingFactor(ScalingMode mode, std::uint32_t requested, bool automatic, bool hiresSetting,
                                  std::optional<PixelSize> output, Margins margins, std::uint32_t limit);

// Sizes of the two blur textures of the blurred modes.
PixelSize blurQuarterSize(float logicalWidth, float logicalHeight);
PixelSize blurSixteenthSize(float logicalWidth, float logicalHeight);

// The largest centred part of a qw × qh texture with the output's aspect.
FloatRect blurCrop(int outputWidth, int outputHeight, int qw, int qh);

// The target of W × H drawn letterboxed into the output.
FloatRect letterboxRect(int outputWidth, int outputHeight, float logicalWidth, float logicalHeight);

// The sharp mode's integer multiple of the target's pixels (at least 1).
int sharpMultiple(int outputWidth, int outputHeight, int targetWidth, int targetHeight);

// What the frame set-up reads of the settings.
struct FrameSettings {
    ScalingMode scaling = ScalingMode::integer;
    UpscaleMode upscale = UpscaleMode::xbr;
    bool hires = true;
};

// The shown scene's size: margins and the world zoom only apply to a loaded
// game view.
struct SceneSize {
    bool viewLoaded = false;
    std::uint32_t backgroundWidth = 0;
    std::uint32_t backgroundHeight = 0;
};

// How the scene is drawn: the command line's and the options' choices, and
// what the frame set-up fills in before each frame.
struct SceneOptions {
    float modelScale = 1.0f;
    bool layerCache = true;
    bool noDepth = false;
    bool shadowDebug = false;
    bool shadows = true;
    bool hud = true;
    // --- each frame ---
    std::uint32_t factor = 1;  // the frame target's supersampling
    float zoom = 1.0f;         // the view's
    float worldZoom = 1.0f;    // the frame target's
    Margins margins;
    DrawContext* drawContext = nullptr;      // none without models
    const TextFont* combatFont = nullptr;    // none without the game UI
    bool overlayScreenOpen = false;          // inventory, menu or safe keypad up
};

// The gamma pass: the options' value and the table built for it.
struct Gamma {
    float value = 100.0f;
    float tableSource = -1.0f;
    std::array<std::uint8_t, 256> table{};
};

// Sets up the target for this frame and leaves it as the render target.
void beginFrame(SDL_Renderer* renderer, FrameTarget& frame, const FrameSettings& settings, SceneSize scene);

// The logical presentation and the target's scale mode of the scaling mode.
void applyPresentation(SDL_Renderer* renderer, const FrameTarget& frame, ScalingMode scaling);

// The window's logical presentation at the target's logical size.
void setWindowPresentation(SDL_Renderer* renderer, const FrameTarget& frame, int mode);

// The scaling pass after drawing, onto the window. Sdl after a failed draw
// of the pass (logged).
Status drawScalingPass(SDL_Renderer* renderer, FrameTarget& frame, ScalingMode scaling);

// Destroys the target and the textures that go with its size.
void destroyFrameTextures(FrameTarget& frame);

}  // namespace halvren::render
