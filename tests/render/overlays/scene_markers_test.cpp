// The scene markers' own rules: the 3DF textures kept by exact name, the
// walk marker's size and end, and the actor the speaker's marker finds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classic/classic_texts.h"
#include "data/level/model_source.h"
#include "render/overlays/scene_markers.h"
#include "render/scene/draw_context.h"
#include "render/scene/draw_scene.h"
#include "render/scene/scene_passes.h"
#include "support/battle_rig.h"
#include "support/software_renderer.h"
#include "world/state/view/level_view.h"

namespace halvren {
namespace {

class TextureCache : public testing::SoftwareRendererTest {};

// A name that fails is kept as none and not read again; names are kept as
// written; a name too long for the path is neither read nor kept.
TEST_F(TextureCache, KeepsFailuresByExactName) {
    data::ModelSource models;  // no archive: every read fails
    data::TextureSource textures = data::textureSourceOver(models);
    render::DrawContext context = render::makeDrawContext(renderer_, models, textures);
    EXPECT_EQ(render::cachedTexture3df(context, "sel.3df"), nullptr);
    ASSERT_EQ(context.textures3df.size(), 1u);
    EXPECT_EQ(context.textures3df.begin()->second.get(), nullptr);
    // Asked again, the kept entry answers: no second entry, no second read.
    EXPECT_EQ(render::cachedTexture3df(context, "sel.3df"), nullptr);
    EXPECT_EQ(context.textures3df.size(), 1u);
    EXPECT_EQ(render::cachedTexture3df(context, "Sel.3df"), nullptr);
    EXPECT_EQ(context.textures3df.size(), 2u) << "keys are exact";
    // "textures/" and 88 bytes do not fit the 96-byte path.
    EXPECT_EQ(render::cachedTexture3df(context, std::string(88, 'a')), nullptr);
    EXPECT_EQ(context.textures3df.size(), 2u);
    EXPECT_EQ(render::cachedTexture3df(context, "../up.3df"), nullptr);
    EXPECT_EQ(context.textures3df.count("../up.3df"), 1u) << "an unsafe name is kept as none, never read";
    render::releaseDrawContext(context);
}

TEST(WalkMarker, SizesUpThenDownAndGone) {
    const float sizes[] = {30, 54, 78, 102, 126, 150, 174, 150, 126, 102, 78, 54, 30, 6, -18};
    for (std::uint64_t dt = 0; dt < std::size(sizes); ++dt) EXPECT_EQ(render::walkMarkerSize(dt), sizes[dt]) << dt;
    EXPECT_LT(render::walkMarkerSize(1'000'000'000'000ull), 0.0f) << "an old marker is over at once";
}

// The pass clears the marker the tick its size falls below 0.
TEST(WalkMarker, TheMarkerIsClearedWhenItEnds) {
    world::state::World world;
    world::state::LevelView view;
    view.world = &world;
    render::DrawContext context;  // no models: nothing is drawn, the timing still runs
    view.draw_context = &context;
    world::state::ClickMarker marker;
    marker.shown = 1;
    marker.tick = 100;
    marker.point = {1, 2, 3};
    render::SceneInput input;
    input.walkMarker = &marker;
    for (std::uint64_t tick : {100u, 106u, 113u}) {
        world.tick = tick;
        ASSERT_TRUE(render::drawWalkMarker(view, nullptr, input));
        EXPECT_EQ(marker.shown, 1) << tick;
    }
    world.tick = 114;
    ASSERT_TRUE(render::drawWalkMarker(view, nullptr, input));
    EXPECT_EQ(marker.shown, 0);
    EXPECT_EQ(marker.point.x, 0.0f) << "the whole record is cleared";
}

class Speaker : public ::testing::Test {
protected:
    void SetUp() override {
        // The rig's four fighters are actors standing in the level.
        for (const char* name : {"wolf", "bear", "fox", "owl"}) {
            auto& object = rig.object(name);
            object.engine->kind = world::state::ObjectKind::actor;
            object.engine->placed = 1;
        }
        rig.world->dialog_line.shown = 1;
    }
    std::string speaker(std::string_view name) {
        rig.world->dialog_line.speaker = std::string(name);
        const script::runtime::ScriptObject* found = render::dialogueSpeaker(*rig.world);
        return found != nullptr ? std::string(found->name) : "none";
    }
    test::BattleRig rig;
};

TEST_F(Speaker, TheFirstPlacedActorOfTheName) {
    EXPECT_EQ(speaker("bear"), "bear");
    EXPECT_EQ(speaker("BeAr"), "bear") << "any letter case";
    EXPECT_EQ(speaker("nobody"), "none");
    struct Case {
        const char* name;
        void (*change)(world::state::WorldObject&);
    };
    const Case hidden[] = {
        {"not placed", [](world::state::WorldObject& e) { e.placed = 0; }},
        {"disabled", [](world::state::WorldObject& e) { e.disabled = 1; }},
        {"not an actor", [](world::state::WorldObject& e) { e.kind = world::state::ObjectKind::item; }},
    };
    for (const Case& c : hidden) {
        world::state::WorldObject saved = *rig.object("fox").engine;
        c.change(*rig.object("fox").engine);
        EXPECT_EQ(speaker("fox"), "none") << c.name;
        *rig.object("fox").engine = saved;
    }
    rig.object("fox").active = 0;
    EXPECT_EQ(speaker("fox"), "none") << "not present";
    rig.object("fox").active = 1;
    // In battle a gone fighter has no marker.
    rig.fighter(2).gone = true;
    EXPECT_EQ(speaker("fox"), "none");
    rig.world->inBattle = false;
    EXPECT_EQ(speaker("fox"), "fox");
}

// The speaker may be named by the game text of an actor's classic id: the
// first actor in the World's order with that text is marked.
TEST_F(Speaker, ByGameText) {
    classic::ClassicTextTable table;
    table.bytes = std::make_unique<const std::string>("Guard");
    table.texts[7] = *table.bytes;
    classic::installClassicTexts(std::move(table));
    rig.setVar("fox", "classic_id", script::ScriptValue::ofInt(7));
    rig.setVar("bear", "classic_id", script::ScriptValue::ofInt(7));
    EXPECT_EQ(speaker("GUARD"), "bear");
    rig.object("bear").engine->placed = 0;
    EXPECT_EQ(speaker("guard"), "fox");
    classic::installClassicTexts(classic::ClassicTextTable{});
}

}  // namespace
}  // namespace halvren
