#pragma once

// A named model drawn straight through the renderer's geometry at a world
// point, and the renderer's texture of a model.

#include <array>
#include <string_view>

#include <SDL3/SDL.h>

#include "base/result.h"
#include "data/level/model.h"
#include "render/raster/frame_arena.h"
#include "render/scene/draw_context.h"
#include "world/state/view/camera_projection.h"

namespace halvren::render::raster {

// What drawModelByName projects with: the frame's arena (reset by its owner
// once per frame), the World's projection, and the offset taken off every
// projected point.
struct ModelDrawView {
    FrameArena* arena = nullptr;
    const world::state::CameraProjection* camera = nullptr;
    float offset[2] = {0, 0};
};

// How a model drawn at a point is turned: rolled about its own x axis, then,
// after its base matrix and offset, pitched and turned in the ground plane
// (the cosines and sines of the three angles).
struct ModelOrientation {
    float roll_cos = 1, roll_sin = 0, pitch_cos = 1, pitch_sin = 0, yaw_cos = 1, yaw_sin = 0;
};

// The orientation facing `direction`: the pitch of its height against its
// ground length, the yaw of its ground direction less a quarter turn.
ModelOrientation orientationToward(std::array<float, 3> direction, float roll);

// A model-space vertex placed in the world: turned by the orientation
// (stretched along its height after the roll), `size` world units to one
// model unit, about `point`; the model's y axis becomes the world's height.
world::state::Vec3 placeOrientedVertex(const data::Model& model, const ModelOrientation& orientation, float size,
                                       float stretch, std::array<float, 3> point, world::state::Vec3 vertex);

// The model of that name at `point`, facing `direction` (its pitch and yaw),
// rolled about its own x axis, `scale` times its size and `stretch` along
// its height, each triangle cut into 64 on a grid of 45 points, one geometry
// call per mesh with `texture` (null: untextured) in `colour`. A name the
// cache cannot give draws nothing; OutOfMemory when the arena is out.
Status drawModelByName(DrawContext& context, const ModelDrawView& view, std::string_view name, SDL_Texture* texture,
                       std::array<float, 3> point, std::array<float, 3> direction, float roll, float scale,
                       float stretch, std::array<float, 4> colour);

// The model's texture on the renderer: level 0 of its texture's mip chain,
// scaled linearly; made once per model, also when it cannot be made (none).
SDL_Texture* modelTexture(DrawContext& context, const data::Model& model);

}  // namespace halvren::render::raster
