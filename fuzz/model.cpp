// A model's three files from one input: two uint16 lengths split it into
// the .msh, .ani and .bfr bytes. A model that loads is then completed,
// given a clip frame and an idle stand-in as an actor playing one of its
// clips would, posed, skinned and set up on a small model layer, and
// rasterised.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "data/level/model.h"
#include "platform/worker_pool.h"
#include "render/raster/layer_buffers.h"
#include "render/raster/model_data.h"
#include "render/raster/model_pose.h"
#include "render/raster/model_setup.h"
#include "render/raster/rasteriser.h"
#include "rules/rules.h"
#include "world/state/world.h"
#include "world/view/model_services.h"

namespace {

using namespace halvren;
namespace raster = halvren::render::raster;

void drawModel(data::Model& model, std::uint8_t frameByte) {
    if (!raster::completeModel(model)) return;
    raster::FrameArena arena(std::size_t{64} << 20);
    const std::uint32_t last = model.frameCount > 0 ? model.frameCount - 1 : 0;
    // An actor playing a clip the byte picks (or one the model lacks, going
    // on from a remembered one), with an idle of its stance to stand in.
    world::state::WorldObject actor;
    const std::size_t clips = model.clips.size();
    actor.current_animation = clips != 0 && (frameByte & 8) == 0 ? model.clips[frameByte % clips].name : "missing";
    actor.anim_clock = static_cast<float>(frameByte) * 0.7f - 20.0f;
    actor.anim_loops = frameByte & 1;
    actor.hold = (frameByte >> 1) & 1;
    if (clips != 0) actor.last_clip = {model.clips[(frameByte / 3) % clips].name, 12.4f, 1, actor.hold};
    actor.stance = frameByte % 12;
    actor.idle_counts[0] = 1;
    if (clips != 0) actor.idles[0][0] = {model.clips.back().name, 1, 0};
    rules::setProjectMode((frameByte & 16) != 0);
    const std::uint32_t clipFrame = std::min(world::modelClipFrame(actor, model), last);
    const std::uint32_t frame = std::min(world::pickModelClip(actor, model), last);
    auto pose = raster::blendModelPose(arena, model, clipFrame, {}, {1, 2, 3}, 0.5f, frame, 0.25f);
    if (!pose) return;
    raster::LayerBuffers buffers(48, 40, std::numeric_limits<float>::quiet_NaN(), 2);
    buffers.layer.deferred = 1;
    buffers.layer.screen_origin[0] = -24;
    buffers.layer.screen_origin[1] = -20;
    raster::ModelInstance instance;
    instance.scale = 0.5f;
    instance.opacity = (frameByte & 1) != 0 ? 0.5f : 1.0f;
    instance.depth_write = 1;
    instance.frame = frameByte;
    instance.valid = 1;
    instance.tint_on = (frameByte & 2) != 0 ? 1 : 0;
    if (!model.points.empty()) raster::attachToNamedPoint(instance.held, model, model, model.points.front().name);
    const raster::BoneFrames bones = raster::boneFramesOf(*pose);
    (void)raster::queueObjectModel(buffers.layer, arena, world::state::CameraProjection{}, model, instance,
                                   (frameByte & 4) != 0 ? &bones : nullptr);
    static platform::WorkerPool pool(0);
    raster::runRasterJob(buffers.layer, pool);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::size_t mshSize = data[0] | (data[1] << 8);
    std::size_t aniSize = data[2] | (data[3] << 8);
    // The frame and the drawing choices from the input's length, so that the seeds keep their layout.
    const auto frameByte = static_cast<std::uint8_t>(size);
    std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
    if (mshSize > rest.size()) mshSize = rest.size();
    std::string_view msh = rest.substr(0, mshSize);
    rest.remove_prefix(mshSize);
    if (aniSize > rest.size()) aniSize = rest.size();
    std::string_view ani = rest.substr(0, aniSize);
    std::string_view bfr = rest.substr(aniSize);
    auto model = data::buildModel(msh, ani, bfr, false);
    if (model) drawModel(*model, frameByte);
    return 0;
}
