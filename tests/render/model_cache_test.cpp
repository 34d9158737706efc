/*
 * Loads small models from an archive written to a temporary folder and checks how they are cached
 * by name and used to attach one actor to another. A Source writes and opens the archive, a
 * ModelCache points at it, and the riding tests install that cache as the World's model source.
 * From there the preload and the script natives reach the models without being handed the cache.
 * The last test covers the actor scale, which also enters the attachment arithmetic.
 */
#include "render/model_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/byte_writer.h"
#include "support/dat_writer.h"
#include "support/level_fixtures.h"
#include "support/native_rig.h"
#include "support/temp_dir.h"
#include "world/view/model_services.h"

namespace halvren::render {
namespace {

using script::ScriptValue;
using script::VarKind;
using world::rigs::txt;

// A model with an origin (chunk 11), a size (chunk 12) and one named point (chunk 13).
std::string saddleModel(float size) {
    // The values are picked so that sums can be told apart: origin z 3 and point z 30 give the 33
    // that the link test expects. The 0.5 after the position comes back as the attach angle.
    std::string origin, sizeBytes, points;
    for (float v : {1.0f, 2.0f, 3.0f}) testing::putF32(origin, v);
    testing::putF32(sizeBytes, size);
    testing::putU32(points, 1);
    // The explicit length 7 keeps the terminating zero in the stored text; without it the string
    // would end before the zero. The loaded point's name has it removed.
    testing::putLengthText(points, std::string("saddle\0", 7));
    for (float v : {10.0f, 20.0f, 30.0f, 0.5f, 0.0f, 0.0f}) testing::putF32(points, v);
    testing::putU32(points, 0);
    return testing::mshChunk(2, "") + testing::mshChunk(11, origin) + testing::mshChunk(12, sizeBytes) +
           testing::mshChunk(13, points);
}

// The cache keeps a pointer to `source`, so a Source must be declared before the cache that uses
// it. `dir` is the first member and so is destroyed last, after the archive has been released.
struct Source {
    testing::TempDir dir;
    data::ModelSource source;
    explicit Source(const std::vector<std::string>& extra = {}) {
        // A model is found through three files with one base name, so the extra models get all
        // three as well. Their size is 4 against the horse's 8, which shows which model was
        // loaded.
        std::vector<testing::ArchiveFile> entries = {{"gfx_3d\\horse.msh", saddleModel(8.0f)},
                                                                    {"gfx_3d\\horse.ani", testing::aniBytes({})},
                                                                    {"gfx_3d\\horse.bfr", testing::bfrBytes(0, 0)}};
        for (const std::string& name : extra) {
            entries.push_back({"gfx_3d\\" + name + ".msh", saddleModel(4.0f)});
            entries.push_back({"gfx_3d\\" + name + ".ani", testing::aniBytes({})});
            entries.push_back({"gfx_3d\\" + name + ".bfr", testing::bfrBytes(0, 0)});
        }
        testing::writeDatArchive(dir.file("dat/common/other.dat"), entries);
        auto opened = data::openModelSource(dir.file("dat"));
        EXPECT_TRUE(opened.ok());
        // A failed open is reported above without ending the test, and `source` then stays as
        // default-constructed.
        if (opened) source = std::move(opened).value();
    }
    ~Source() { data::releaseModelSource(source); }
};

TEST(ModelCache, LoadsOnceByFoldedNameAndRemembersFailures) {
    Source s;
    ModelCache cache;
    cache.source = &s.source;
    const data::Model* horse = modelByName(cache, "Horse");
    ASSERT_NE(horse, nullptr);
    EXPECT_FLOAT_EQ(horse->size, 8.0f);
    ASSERT_EQ(horse->points.size(), 1u);
    EXPECT_EQ(horse->points[0].name, "saddle");
    // The same pointer proves that both spellings share one entry, not just equal models.
    EXPECT_EQ(modelByName(cache, "HORSE"), horse);
    EXPECT_EQ(modelByName(cache, "mule"), nullptr);
    EXPECT_EQ(cache.models.size(), 2u);  // the failed name is kept
    // The failure is stored under the folded name too, so another spelling adds no second entry.
    EXPECT_EQ(modelByName(cache, "MULE"), nullptr);
    EXPECT_EQ(cache.models.size(), 2u);
    // An empty name and one of 113 bytes are turned down before an entry is made, unlike a
    // well-formed name that has no model.
    EXPECT_EQ(modelByName(cache, ""), nullptr);
    EXPECT_EQ(modelByName(cache, std::string(113, 'h')), nullptr);
    EXPECT_EQ(cache.models.size(), 2u);
}

class ModelRiding : public world::rigs::NativeRig {};

// The level start's preload: each object's `meshmorph` text, lower-cased,
// goes into the cache; a name of 113 bytes, a name without a model and a
// meshmorph that is no text leave nothing behind.
TEST_F(ModelRiding, TheObjectsModelsArePreloaded) {
    const std::string tooLong(113, 'l');
    Source s({"kite"});
    ModelCache cache;
    cache.source = &s.source;
    world.model_source = &cache;
    var(make("horse", world::state::ObjectKind::actor), "meshmorph", txt("HORSE"), VarKind::string);
    var(make("kite", world::state::ObjectKind::actor), "meshmorph", txt("Kite"), VarKind::string);
    var(make("lamp", world::state::ObjectKind::actor), "meshmorph", txt(tooLong), VarKind::string);
    var(make("mule", world::state::ObjectKind::actor), "meshmorph", txt("mule"), VarKind::string);
    var(make("post", world::state::ObjectKind::actor), "meshmorph", ScriptValue::ofInt(3), VarKind::int_);
    world::preloadObjectModels(world);
    // Horse and kite remain out of five objects. The preload leaves no entry for the missing mule,
    // whereas modelByName keeps a null one.
    EXPECT_EQ(cache.models.size(), 2u);
    // count comes first because `at` throws on a missing key, and it also shows that the key is
    // the lower-cased text.
    ASSERT_EQ(cache.models.count("horse"), 1u);
    EXPECT_NE(cache.models.at("horse"), nullptr);
    ASSERT_EQ(cache.models.count("kite"), 1u);
    EXPECT_FLOAT_EQ(cache.models.at("kite")->size, 4.0f);
}

// The riding natives find the carrier's model through the World's model
// source as the start-up installs it.
TEST_F(ModelRiding, CarrierModelsComeFromTheWorldsModelSource) {
    Source s;
    ModelCache cache;
    cache.source = &s.source;
    world.model_source = &cache;
    script::runtime::ScriptObject& horse = make("horse", world::state::ObjectKind::actor);
    var(horse, "meshmorph", txt("horse"), VarKind::string);
    script::runtime::ScriptObject& rider = make("rider", world::state::ObjectKind::actor);
    // The link name matches the model's point "saddle" whatever its case.
    EXPECT_EQ(call("AttachActorsByLink", nullptr, {txt("horse"), txt("rider"), txt("SADDLE")}), 0);
    EXPECT_FLOAT_EQ(rider.engine->attach_offsets[2], 33.0f);
    EXPECT_FLOAT_EQ(rider.engine->attach_angle, 0.5f);
    // The model's size 8 times the default actor scale.
    EXPECT_EQ(call("AttachActors", nullptr,
                   {txt("horse"), txt("rider"), ScriptValue::ofFloat(1.2f), ScriptValue::ofFloat(0.0f),
                    ScriptValue::ofFloat(0.0f), ScriptValue::ofFloat(0.0f)}),
              0);
    // The offset is divided by the scaled model size: 8 * 0.15 = 1.2, so 1.2 becomes 1. No level
    // here sets actor_scale, hence the 0.15.
    EXPECT_FLOAT_EQ(rider.engine->attach_offsets[2], 1.2f / (8.0f * 0.15f));
}

TEST_F(ModelRiding, ActorScaleReadsItsVariableWithAFloor) {
    struct Case {
        ScriptValue value;
        VarKind kind;
        float scale;
    };
    // Numbers, bools and numeric text with spaces around it are converted to a float. Zero, a
    // negative value and text that is no number give 0.15 instead, so a division by the scale
    // can't meet 0 in these cases.
    const Case cases[] = {
        {ScriptValue::ofFloat(0.5f), VarKind::float_, 0.5f}, {ScriptValue::ofInt(2), VarKind::int_, 2.0f},
        {txt(" 0.25 "), VarKind::string, 0.25f},             {ScriptValue::ofFloat(0.0f), VarKind::float_, 0.15f},
        {ScriptValue::ofFloat(-1.0f), VarKind::float_, 0.15f}, {ScriptValue::ofBool(true), VarKind::bool_, 1.0f},
        {txt("tall"), VarKind::string, 0.15f},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a level of its own, so no earlier value is left on it. The counter has
        // already moved on when a failure prints it, so the first case shows as 1.
        script::runtime::ScriptObject& level = make(std::string("level") + std::to_string(n++), world::state::ObjectKind::level);
        var(level, "actor_scale", c.value, c.kind);
        EXPECT_FLOAT_EQ(actorScaleValue(&level), c.scale) << n;
    }
    // A level without the variable and no level at all both give the default.
    EXPECT_FLOAT_EQ(actorScaleValue(&make("bare", world::state::ObjectKind::level)), 0.15f);
    EXPECT_FLOAT_EQ(actorScaleValue(nullptr), 0.15f);
}

}  // namespace
}  // namespace halvren::render
