/*
 * Copies the frame's options into the level view and rebuilds the view's light layers when the
 * wanted factor or base size differs from what the view holds.
 */
#include "render/scene/view_sync.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/log.h"
#include "render/light_targets.h"

namespace halvren::render {

namespace {

// 640 or 480 plus twice a margin; a margin that is not a sane size counts 0.
std::uint32_t baseSide(float base, float margin) {
    // The upper bound keeps the sum within what the cast to 32 bits can hold. A margin of 20.4 on
    // 640 gives 680.8, cut to 680.
    const bool sane = std::isfinite(margin) && margin > 0.0f && margin < 1e6f;
    return static_cast<std::uint32_t>(std::trunc(2.0f * (sane ? margin : 0.0f) + base));
}

}  // namespace

std::uint32_t modelLayerFactor(std::uint32_t factor, float zoom) {
    if (factor < 2) return factor;
    // The 0.01 absorbs rounding noise: zoom 1.001 at factor 2 gives 1.992 and stays 2, while zoom
    // 1.5 gives 2.99 and becomes 3.
    const float wanted = std::ceil(zoom * static_cast<float>(factor) - 0.01f);
    // Written so that a zoom that is not a number keeps the frame's factor.
    if (!(wanted > static_cast<float>(factor))) return factor;
    // The outer maximum keeps a frame factor above 4 from being lowered by the cap.
    return std::max(factor, static_cast<std::uint32_t>(std::min(wanted, 4.0f)));
}

void syncViewTargets(world::state::LevelView& view, const SceneOptions& options) {
    view.draw_context = options.drawContext;
    view.draw_shadows = options.shadows ? 1 : 0;
    const std::uint32_t factor = modelLayerFactor(options.factor, options.zoom * options.worldZoom);
    if (view.light_layers.present != 0) {
        const std::uint32_t width = baseSide(640.0f, options.margins.x), height = baseSide(480.0f, options.margins.y);
        if (factor != view.scale || width != view.base_width || height != view.base_height) {
            if (Status made = createLightTargets(view, factor, width, height); !made) {
                logWarningf("actor layer ×", factor, ": ", errorName(made.error()));
                (void)createLightTargets(view, 1, 640, 480);
            }
        }
    }
    view.hud = options.hud ? 1 : 0;
    view.model_scale = options.modelScale;
    view.layer_cache = options.layerCache ? 1 : 0;
    view.no_depth = options.noDepth ? 1 : 0;
    view.shadow_debug = options.shadowDebug ? 1 : 0;
    view.combat_font = options.combatFont;
    view.overlay_screen_open = options.overlayScreenOpen ? 1 : 0;
}

}  // namespace halvren::render
