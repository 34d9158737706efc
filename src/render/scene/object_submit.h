#pragma once

// Which of the World's objects become models in the model layer, and how:
// poses with their cross-fades, ground items with their glint, actors with
// what they hold, their fades and overlays, part models, morph models, and
// the shadow triangles of the actors.

#include <cstdint>

#include "base/result.h"
#include "render/model_cache.h"
#include "render/raster/model_pose.h"
#include "render/raster/model_setup.h"
#include "render/scene/object_pass_state.h"
#include "world/state/view/level_view.h"

namespace halvren::render {

// What the submission steps draw with.
struct SubmitContext {
    world::state::LevelView& view;
    ObjectPassState& state;
    ModelCache& models;
    float scroll_x = 0.0f, scroll_y = 0.0f;
    std::uint64_t ticks_since_drawn = 0;  // world ticks since the last drawn frame
};

// The bones to draw the object's model with: a cross-faded pose in the
// frame's arena while the object blends, else the model's own; the
// instance's frame then follows the pose. The slot is 4 for the body, 0 to 3
// for a part model.
Result<raster::BoneFrames> poseObjectModel(SubmitContext& context, script::runtime::ScriptObject& object,
                                           const data::Model& model, raster::ModelInstance& instance,
                                           std::uint32_t slot = 4);

// Ground items, then actors, then morph models; each submitted object marks
// the frame as drawn and gets its screen box.
Status submitGroundItems(SubmitContext& context);
Status submitActors(SubmitContext& context);
Status submitMorphModels(SubmitContext& context);
// The World's attachments: each effect model at its shooter's link point on the additive layer.
Status submitAttachedEffects(SubmitContext& context);

// The actors' shadow triangles and the tile table, from the lights record's shadow light.
Status castShadows(SubmitContext& context);

// The opacity and tint of an actor fading in (state 2) or out (state 3) at
// its tick count, computed in 32-bit floats: below 0.6 only its tint glow is drawn.
struct FadeLook {
    float opacity = 1.0f;
    std::uint8_t glow_only = 0;
    float tint[3] = {0, 0, 0};
};
FadeLook fadeLook(std::uint8_t fadeState, std::int32_t fadeTicks, std::uint8_t alpha);

// A morph model's frame: the first of its clip (by name, ASCII case-blind;
// an empty name takes the first clip without one) plus its age in ticks
// (none below 0), wrapping over the clip; 0 without such a clip.
std::uint32_t morphModelFrame(const data::Model& model, std::string_view clipName, std::int32_t age);

// The freeze overlay's level after a frame drawn `ticks` world ticks after
// the last: half a level a tick (at most 30 ticks counted) toward 4 while the
// fighter is frozen, else toward 0. It shows the texture "<digit>.3df" with
// digit 5 − floor(level), none below 1 (0).
float stepFreezeLevel(float level, bool frozen, std::uint64_t ticks);
int freezeTextureDigit(float level);

}  // namespace halvren::render
