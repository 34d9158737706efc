/*
 * Paints one frame of a level from back to front; the order of the calls is the stacking order, so
 * moving a pass changes what covers what. drawScene works on its own copy of the input, with the
 * scroll made finite, and hands that copy to the passes. The view's flags and the world's state
 * choose which passes run. The first pass to fail ends the frame with its error, leaving the later
 * ones undrawn.
 */
#include "render/scene/draw_scene.h"

#include <SDL3/SDL.h>

#include <cmath>

#include "base/log.h"
#include "data/image/texture_set.h"
#include "render/scene/area_hints.h"
#include "render/scene/debug_layers.h"
#include "render/scene/scene_passes.h"
#include "render/scene/sprite_frames.h"
#include "render/scene/sprite_layers.h"
#include "render/scene/text_draw.h"
#include "world/state/world.h"

namespace halvren::render {

namespace {

Status drawBackground(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input) {
    data::TextureSet& background = view.background_textures;
    // A level without a background picture is no error; the other layers are still drawn.
    if (background.textures.empty() || background.sizes.empty()) return {};
    const FrameTexture texture = spriteFrameTexture(background, renderer, 0, input.spriteUpscale);
    if (texture.texture == nullptr) return {};
    // The size comes from the set's record, not from the texture, so a texture of another
    // resolution still covers the same area.
    const SDL_FRect target{-input.scrollX, -input.scrollY, static_cast<float>(background.sizes[0].width),
                           static_cast<float>(background.sizes[0].height)};
    // An opaque picture blends to itself: unblended, a software renderer
    // copies it, at a third of the cost.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    // Only the set's own texture is switched, and only from plain alpha blending, so the restore
    // below can put back a known mode. The mode is read last and compared only if the read
    // succeeded.
    const bool copied = texture.texture == background.textures[0].get() && data::drawsUnblended(background, 0) &&
                        SDL_GetTextureBlendMode(texture.texture, &mode) && mode == SDL_BLENDMODE_BLEND;
    if (copied) SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_NONE);
    const bool drawn = SDL_RenderTexture(renderer, texture.texture, nullptr, &target);
    // Restored before the result is tested, so a failed draw does not leave the shared texture
    // unblended.
    if (copied) SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
    if (!drawn) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

// Needs both a world and a combat font, which it uses untested; drawScene checks for them before
// the call.
Status drawCombatTexts(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input) {
    const world::state::World& world = *view.world;
    for (const world::state::TextEffect& text : world.combat_texts)
        HV_TRY(drawCombatText(world, renderer, *view.combat_font, combatTextOf(text), input.scrollX, input.scrollY));
    return {};
}

}  // namespace

Status drawScene(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& given) {
    SceneInput input = given;
    // A scroll that is not a number would put every layer nowhere: this frame is drawn at 0.
    if (!std::isfinite(input.scrollX)) input.scrollX = 0.0f;
    if (!std::isfinite(input.scrollY)) input.scrollY = 0.0f;
    HV_TRY(drawBackground(view, renderer, input));
    // Without a world the background alone is a complete frame. The passes below rely on this
    // return.
    if (view.world == nullptr) return {};
    const world::state::World& world = *view.world;
    // The cells, the grid lines and the battle overlays all need a grid, so a battle on a level
    // without one draws no overlays.
    const bool grid = world.geometry.grid.present;
    if (view.objects != 0) HV_TRY(drawSpriteLayers(view, renderer, input));
    if (view.cells != 0 && grid) HV_TRY(drawCellLayer(view, renderer, input));
    if (grid) HV_TRY(drawGridLines(view, renderer, input));
    if (world.inBattle && grid) HV_TRY(drawBattleOverlays(view, renderer, input));
    // The two markers are left out when the view has no drawing context; the object and effect
    // passes are called either way.
    if (view.draw_context != nullptr) {
        HV_TRY(drawWalkMarker(view, renderer, input));
        HV_TRY(drawSpeakerMarker(view, renderer, input));
    }
    HV_TRY(drawWorldObjects(view, renderer, input));
    HV_TRY(drawEffects(view, renderer, input));
    // No glints in battle, while a scriptlet runs or with an overlay screen open. As the glint
    // texture is loaded inside this call, its one attempt also waits until then.
    if (!world.inBattle && world.scriptlet_run.running == 0 && view.overlay_screen_open == 0)
        HV_TRY(drawHintGlints(view, renderer, input));
    if (input.actions != nullptr && input.actions->open != 0) HV_TRY(drawActionList(*input.actions, renderer, input));
    if (view.walk_layer != 0) HV_TRY(drawWalkLayer(view, renderer, input));
    if (view.areas != 0) HV_TRY(drawAreasAndPaths(view, renderer, input));
    // Last, so the combat texts lie over everything, the developer's layers included.
    if (view.combat_font != nullptr && !world.combat_texts.empty()) HV_TRY(drawCombatTexts(view, renderer, input));
    return {};
}

}  // namespace halvren::render
