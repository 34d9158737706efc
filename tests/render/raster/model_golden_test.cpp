// Models through the set-up and one raster job, written with the engine's PNG
// writer and compared with their goldens through the independent decoder.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/fs.h"
#include "data/image/png_writer.h"
#include "platform/worker_pool.h"
#include "render/raster/layer_buffers.h"
#include "render/raster/model_data.h"
#include "render/raster/model_setup.h"
#include "render/raster/rasteriser.h"
#include "support/png_reference.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren::render::raster {
namespace {

const std::string kGoldens = std::string(HALVREN_SOURCE_DIR) + "/tests/render/raster/golden/";

// A box of side 2 on the floor, open on the side that faces the viewer
// (model +z, the world's +y): its inside shows through the opening only
// where back faces are drawn.
data::Model openBox(bool doubleSided) {
    data::Model model;
    data::ModelMesh mesh;
    const auto corner = [](int i) {
        return data::ModelVertex{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 2.0f : 0.0f, (i & 4) ? 1.0f : -1.0f, 0, 0};
    };
    for (int i = 0; i < 8; ++i) mesh.vertices.push_back(corner(i));
    mesh.weightRanges.assign(8, {0, 0});
    // Each face as four corners going round it, wound so that its outside faces the viewer.
    const std::array<std::array<std::uint32_t, 4>, 5> faces{{
        {0, 2, 3, 1},  // z = -1, the back
        {0, 1, 5, 4},  // y = 0, the floor
        {2, 6, 7, 3},  // y = 2, the top
        {0, 4, 6, 2},  // x = -1
        {1, 3, 7, 5},  // x = +1
    }};
    for (const auto& f : faces) {
        mesh.triangles.push_back({f[0], f[1], f[2]});
        mesh.triangles.push_back({f[0], f[2], f[3]});
    }
    model.meshes = {mesh};
    model.has2sFile = doubleSided;
    EXPECT_TRUE(completeModel(model));
    return model;
}

void expectGolden(const testing::TempDir& dir, const std::string& name, const LayerBuffers& buffers) {
    const std::string made = dir.file(name);
    ASSERT_TRUE(data::writePngFile(made, data::PngPixels{buffers.layer.colour.width, buffers.layer.colour.height, buffers.colour}));
    testing::expectSameAsGolden(made, kGoldens + name);
}

TEST(ModelGolden, ALitBoxCullsItsBackFacesUnlessDoubleSided) {
    testing::TempDir dir;
    for (const bool doubleSided : {false, true}) {
        LayerBuffers buffers(160, 120, std::numeric_limits<float>::quiet_NaN(), 1);
        buffers.layer.deferred = 1;
        buffers.layer.screen_origin[0] = -80;
        buffers.layer.screen_origin[1] = -80;
        ModelInstance box;
        box.scale = 1.0f;
        box.opacity = 1;
        box.depth_write = 1;
        box.valid = 1;
        box.yaw = 0.3f;
        FrameArena arena;
        ASSERT_TRUE(queueObjectModel(buffers.layer, arena, world::state::CameraProjection{}, openBox(doubleSided), box));
        platform::WorkerPool pool(3);
        runRasterJob(buffers.layer, pool);
        expectGolden(dir, doubleSided ? "box_double_sided.png" : "box_culled.png", buffers);
    }
}

}  // namespace
}  // namespace halvren::render::raster
