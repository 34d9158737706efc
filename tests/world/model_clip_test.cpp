/*
 * Works out by hand which model frame an actor should show and compares it with the code's answer.
 * Small builders make the models and actors. The cases start with a clip the model has, go on to
 * the remembered clip used when the name is missing, and end with the idles and look slots that
 * count in project mode. That mode is a global switch, so tests first check the answer outside a
 * project and then turn it on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/level/model.h"
#include "rules/rules.h"
#include "world/state/world.h"
#include "world/view/model_services.h"

namespace halvren::world {
namespace {

// Both bounds belong to the clip, so 10 to 13 is four frames.
data::ModelClip clip(std::string name, std::uint32_t first, std::uint32_t last) {
    data::ModelClip made;
    made.name = std::move(name);
    made.firstFrame = first;
    made.lastFrame = last;
    return made;
}

// A model of clips only: the frame choice reads nothing else.
data::Model clips(std::vector<data::ModelClip> list) {
    data::Model model;
    model.clips = std::move(list);
    return model;
}

// The last argument lands in hold, which the frame choice reads as the reversed flag.
state::WorldObject playing(std::string clip, float time, std::uint8_t loops = 0, std::uint8_t reverse = 0) {
    state::WorldObject actor;
    actor.current_animation = std::move(clip);
    actor.anim_clock = time;
    actor.anim_loops = loops;
    actor.hold = reverse;
    return actor;
}

class ModelClip : public ::testing::Test {
protected:
    // Project mode outlives a test; left on, it would break the checks that expect to run outside
    // a project.
    void TearDown() override { rules::resetRules(); }
};

TEST_F(ModelClip, TheCurrentClipLoopsHoldsAtItsEndAndMirrorsWhileReversed) {
    const data::Model model = clips({clip("walk", 10, 13), clip("", 40, 42), clip("Turn", 20, 20)});
    struct Case {
        const char* what;
        state::WorldObject actor;
        std::uint32_t frame;
    };
    // The clock's whole part is wrapped or clamped to the clip, then mirrored if reversed. At 9.7,
    // looping gives 9 mod 4 = 1, so 10 + 1 = 11, or 13 - 1 = 12 reversed. Not looping, 9 stops at
    // 3: frame 13, or 10 reversed.
    const Case cases[] = {
        {"looping 4 frames at 9.7", playing("walk", 9.7f, 1), 11},
        {"looping and reversed", playing("walk", 9.7f, 1, 1), 12},
        {"not looping: held at the last", playing("walk", 9.7f), 13},
        {"not looping, reversed: held at the first", playing("walk", 9.7f, 0, 1), 10},
        {"a negative time counts as 0", playing("walk", -3.5f, 1), 10},
        {"a NaN time counts as 0", playing("walk", std::nanf(""), 1), 10},
        {"an infinite time, not looping", playing("walk", INFINITY), 13},
        {"only bit 0 of the flags counts", playing("walk", 1.0f, 2, 2), 11},
        {"names match ignoring ASCII case", playing("WALK", 2.0f), 12},
        {"one frame long", playing("turn", 7.0f, 1), 20},
        {"the empty name is the unnamed clip", playing("", 1.0f), 41},
    };
    for (const Case& c : cases) EXPECT_EQ(modelClipFrame(c.actor, model), c.frame) << c.what;
    EXPECT_EQ(modelClipFrame(playing("walk", 2.0f), data::Model{}), 0u) << "a model without clips";
    EXPECT_EQ(modelClipFrame(playing("", 2.0f), clips({clip("walk", 10, 13)})), 0u) << "no unnamed clip";
}

TEST_F(ModelClip, AClipTheModelLacksGoesOnFromTheRememberedOneWithoutLooping) {
    const data::Model model = clips({clip("idle", 30, 39), clip("wave", 50, 53)});
    struct Case {
        const char* what;
        state::LastClip remembered;
        float time;
        std::uint32_t frame;
    };
    // The remembered time is wrapped only if that clip looped; the actor's clock is added
    // afterwards and the sum clamped. So 8 + 5 = 13 stops at 9, frame 39. For -12.5, floor gives
    // -13, fmod leaves -3, and adding 10 makes 7, frame 37.
    const Case cases[] = {
        // fmod(floor(12.4), 10) = 2, then 3 frames on: first + 5.
        {"looping, remembered at 12.4, 3 frames on", {"idle", 12.4f, 1, 0}, 3.0f, 35},
        {"not looping: its time as it was", {"idle", 4.5f, 0, 0}, 2.0f, 36},
        {"it does not loop on past its end", {"idle", 8.0f, 1, 0}, 5.0f, 39},
        {"a negative remembered time wraps up", {"idle", -12.5f, 1, 0}, 0.0f, 37},
        {"a sum below 0 is the first frame", {"idle", -4.0f, 0, 0}, 1.0f, 30},
        {"reversed", {"wave", 1.0f, 0, 1}, 1.0f, 51},
        {"a remembered clip the model lacks too", {"run", 1.0f, 0, 0}, 1.0f, 0},
    };
    for (const Case& c : cases) {
        state::WorldObject actor = playing("swim", c.time, 1, 1);  // its own flags do not count
        actor.last_clip = c.remembered;
        EXPECT_EQ(modelClipFrame(actor, model), c.frame) << c.what;
    }
}

TEST_F(ModelClip, InAProjectAnIdleOfTheStanceStandsInForAMissingClip) {
    const data::Model model = clips({clip("stand", 10, 13), clip("crouch", 20, 22), clip("wave", 30, 35)});
    state::WorldObject actor = playing("swim", 9.0f, 0, 1);
    // From 0 the clock's 9 runs past wave's six frames and holds at the last, hence 35 whenever no
    // idle stands in.
    actor.last_clip = {"wave", 0.0f, 0, 0};
    actor.stance = 2;
    actor.idle_counts[2] = 3;
    actor.idles[2][0] = {"fidget", 1, 0};  // not on the model
    // Wave is on the model, so its last value of 1 is what rules it out; taken, it would give 30 +
    // 9 mod 6 = 33.
    actor.idles[2][1] = {"wave", 1, 1};    // skipped
    actor.idles[2][2] = {"crouch", 1, 0};
    actor.idle_counts[0] = 1;
    actor.idles[0][0] = {"stand", 1, 0};

    // Outside a project the clip frame answers: the remembered clip.
    EXPECT_EQ(pickModelClip(actor, model), 35u);
    rules::setProjectMode(true);
    // The stance's idle, looping and never reversed: 9 mod 3.
    EXPECT_EQ(pickModelClip(actor, model), 20u);
    // Without one there, stance 0's; a stance beyond the table has none.
    actor.idle_counts[2] = 2;
    // Stand has four frames: 9 mod 4 = 1 gives 11, where the actor's reversed flag would give 12.
    EXPECT_EQ(pickModelClip(actor, model), 11u);
    actor.stance = 200;
    EXPECT_EQ(pickModelClip(actor, model), 11u);
    // No idle on the model at all: the clip frame again.
    actor.idles[0][0] = {"lie", 1, 0};
    EXPECT_EQ(pickModelClip(actor, model), 35u);
    // A clip on the model, or no clip name, is its own frame.
    actor.current_animation = "wave";
    // The actor's own flags apply again: 9 is held at 5, and reversed that is 35 - 5 = 30.
    EXPECT_EQ(pickModelClip(actor, model), 30u);
    actor.current_animation.clear();
    // An empty name does not fall back to the remembered wave, which would give 35.
    EXPECT_EQ(pickModelClip(actor, model), 0u);
}

TEST_F(ModelClip, InAProjectTheLooksSlotNamesTheClip) {
    const data::Model model = clips({clip("walk_slow", 10, 13), clip("walk_armed", 20, 23)});
    state::WorldObject actor = playing("walk", 1.0f);
    actor.stance = 1;
    // The model has no clip called walk, so the frames below must come through these entries,
    // matched by name in either letter case and by stance.
    actor.anim_slots = {{"walk", "walk_slow", 0}, {"WALK", "walk_armed", 1}};
    EXPECT_EQ(lookSlotClip(actor, model), nullptr) << "outside a project the name itself";
    rules::setProjectMode(true);
    EXPECT_EQ(modelClipFrame(actor, model), 21u) << "the stance's entry first";
    actor.stance = 3;
    EXPECT_EQ(modelClipFrame(actor, model), 11u) << "then stance 0's";
}

}  // namespace
}  // namespace halvren::world
