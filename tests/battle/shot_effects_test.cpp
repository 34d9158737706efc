// The effect rows of a shot: the effect sources a weapon and its shooter's
// MonsterAttack row pick, the steps the flash, hit and weapon effect run,
// the projectile launches and their flight records, and equipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/program_random.h"
#include "base/program_state.h"
#include "battle/attack/shot_effects.h"
#include "classic/entity_table.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "support/battle_rig.h"
#include "script/symbols.h"
#include "support/row_calls.h"
#include "world/tick/actor_effects.h"
#include "world/tick/effect_ageing.h"
#include "world/tick/weapon_effects.h"

namespace halvren::battle {
namespace {

using script::runtime::ScriptObject;

constexpr const char* kObjects =
    "fighter gunner { classic_id = 26; }\n"
    "fighter brute { classic_id = 27; }\n"
    "fighter ghoul { classic_id = 28; }\n"
    "weapon lobber { classic_id = 9001; }\n"
    "weapon odd { classic_id = 9002; }\n"
    "weapon given { classic_id = 9005; }\n"
    "weapon negative { classic_id = 9006; }\n"
    "weapon sourced { classic_id = 9003; }\n"
    "weapon soundy { classic_id = 9004; }\n"
    "weapon voiced { classic_id = 9004; }\n"
    "weapon launcher { classic_id = 610; }\n"
    "weapon blade { owner = \"wolf\"; place = 11; }\n"
    "weapon axe { owner = \"wolf\"; place = 1; }\n"
    "item vest { owner = \"wolf\"; kind = 30; place = 13; }\n"
    "item coat { owner = \"wolf\"; kind = 30; place = 1; }\n"
    "item apple { owner = \"wolf\"; kind = 5; place = 1; }\n";

class ShotEffects : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramState();
        rig = std::make_unique<test::BattleRig>(true, true, kObjects);
        for (const char* name : {"gunner", "brute", "ghoul"}) rig->make("fighter", name);
        for (const char* name : {"lobber", "odd", "given", "negative", "sourced", "soundy", "voiced", "launcher", "blade", "axe"})
            rig->make("weapon", name);
        for (const char* name : {"vest", "coat", "apple"}) rig->make("item", name);
        using V = script::ScriptValue;
        rig->setVar("lobber", "projectile", V::ofString("GrEnAdE"));
        rig->setVar("odd", "projectile", V::ofString("bogus"));
        rig->setVar("given", "effects_from", V::ofInt(12));
        rig->setVar("given", "projectile", V::ofString("grenade"));
        rig->setVar("negative", "effects_from", V::ofInt(-3));
        rig->setVar("negative", "projectile", V::ofString("rocket"));
        rig->setVar("sourced", "flash_from", V::ofInt(-1));
        rig->setVar("sourced", "launch_from", V::ofInt(0));
        rig->setVar("sourced", "hit_from", V::ofFloat(7.5f));
        rig->setVar("vest", "place", V::ofFloat(13.0f));
        rig->setVar("voiced", "hit_sound", V::ofString("zing"));
    }
    void TearDown() override {
        rig.reset();
        resetProgramState();
    }

    static void load(std::string_view text) {
        testing::loadProjectRows(text);
        const classic::EntityInstall entities[] = {{"zapgun", 500, 2}};
        ASSERT_TRUE(classic::installEntityTable(entities));
    }

    ScriptObject& obj(std::string_view name) { return rig->object(name); }

    // The lifts of the explosions started since the last call, in order (K is 0.15 here).
    std::vector<int> explosionLifts() {
        std::vector<int> lifts;
        for (const auto& e : rig->world->effects) lifts.push_back(static_cast<int>(std::lround(e.position.z / 0.15f)));
        rig->world->effects.clear();
        return lifts;
    }

    std::unique_ptr<test::BattleRig> rig;
};

TEST_F(ShotEffects, TheEffectSourcesOfAWeaponAndItsShootersRow) {
    load("FxAs(weapon = \"soundy\", as = 77);\n"
         "WeaponSound(weapon = \"soundy\", sound = \"boom\");\n"
         "MonsterAttack(fighter = \"brute\", anim = \"x\", hit_delay = 1, effects_from = \"zapgun\", flash_from = -1, "
         "launch_from = 0, hit_from = 12, sound = \"roar\", strike = -2);\n"
         "MonsterAttack(fighter = \"ghoul\", anim = \"x\", hit_delay = 1, effects_from_class = \"nobody\", strike = 118);\n");
    struct Case {
        const char* shooter;
        const char* weapon;
        bool project;
        std::int32_t flash, launch, hit, strike;
        const char* sound;
    };
    const Case cases[] = {
        // Outside a project: the given source, a preset word in any case, else the weapon's own rows.
        {"gunner", "lobber", false, 35, 35, 35, 26, ""},
        {"gunner", "odd", false, 9002, 9002, 9002, 26, ""},
        {"gunner", "given", false, 12, 12, 12, 26, ""},
        {"gunner", "negative", false, 1024, 1024, 1024, 26, ""},
        {"brute", "odd", false, 9002, 9002, 9002, 27, ""},  // no MonsterAttack sources outside a project
        // Inside: no presets, any given source, the per-role sources and the hit sound.
        {"gunner", "lobber", true, 9001, 9001, 9001, 26, ""},
        {"gunner", "negative", true, -3, -3, -3, 26, ""},
        {"gunner", "sourced", true, 0, 9003, 7, 26, ""},
        {"gunner", "soundy", true, 77, 77, 77, 26, "boom"},
        {"gunner", "voiced", true, 9004, 9004, 9004, 26, "zing"},
        // The shooter's row: a named source, then its own roles, its sound and strike.
        {"brute", "odd", true, 0, 500, 12, 0, "roar"},
        {"brute", "voiced", true, 0, 500, 12, 0, "roar"},
        {"ghoul", "sourced", true, 0, 9003, 7, 118, ""},  // an unknown name counts 0
    };
    for (const Case& c : cases) {
        rules::setProjectMode(c.project);
        const ShotEffectPlan plan = resolveShotEffects(*rig->world, obj(c.shooter), obj(c.weapon));
        SCOPED_TRACE(std::string(c.shooter) + " " + c.weapon + (c.project ? " in a project" : " outside"));
        EXPECT_EQ(plan.flash, c.flash);
        EXPECT_EQ(plan.launch, c.launch);
        EXPECT_EQ(plan.hit, c.hit);
        EXPECT_EQ(plan.strike, c.strike);
        EXPECT_EQ(plan.hit_sound, c.sound);
        EXPECT_EQ(plan.weapon, &obj(c.weapon));
    }
}

TEST_F(ShotEffects, AShotRunsTheFlashRowsShotStepsTheFighterHitAndTheWeaponEffect) {
    load("WeaponFx(id = 600, pre = [explosion(700.0)], shot = [explosion(100.0)], flash = [explosion(300.0)], "
         "hit = [explosion(400.0)]);\n"
         "FighterFx(fighter = 26, weapon = 0, hit = [explosion(200.0)]);\n"
         "FighterFx(fighter = 27, weapon = 600, hit = [explosion(500.0)], second = [explosion(600.0)]);\n"
         "FighterFx(fighter = 28, pre = [explosion(800.0)]);\n");
    ShotEffectPlan plan;
    plan.weapon = &obj("launcher");
    plan.flash = plan.launch = plan.hit = 600;
    plan.hit_sound = "bang";
    struct Case {
        std::int32_t strike;
        bool second;
        std::vector<int> lifts;
    };
    const Case cases[] = {
        {26, false, {100, 200, 300, 400}},
        {26, true, {100, 200, 300, 400}},  // an empty second list plays the ordinary hit
        {27, false, {100, 500, 300, 400}},
        {27, true, {100, 600, 300, 400}},
        {29, false, {100, 300, 400}},       // no FighterFx row
    };
    for (const Case& c : cases) {
        plan.strike = c.strike;
        rig->world->sound_queue.clear();
        spawnShotEffects(*rig->world, obj("gunner"), plan, {0, 0, 0}, c.second);
        EXPECT_EQ(explosionLifts(), c.lifts) << c.strike << " " << c.second;
        ASSERT_EQ(rig->world->sound_queue.size(), 1u);
        EXPECT_EQ(rig->world->sound_queue[0].name, "bang");
    }
    // The weapon effect: the fighter row's first steps, else the flash row's.
    struct Alone {
        std::int32_t strike, flash;
        std::vector<int> lifts;
    };
    for (const Alone& c : {Alone{28, 600, {800}}, Alone{27, 600, {700}}, Alone{26, 601, {}}}) {
        plan.strike = c.strike;
        plan.flash = c.flash;
        spawnWeaponEffect(*rig->world, obj("gunner"), plan, {0, 0, 0});
        EXPECT_EQ(explosionLifts(), c.lifts) << c.strike << " " << c.flash;
    }
}

TEST_F(ShotEffects, ProjectilesLaunchFromTheShootersPointAndOnlyFromProjectileRows) {
    load("WeaponFx(id = 610, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], "
         "target = [0.0, 0.0, 0.0], speed = 10.0)));\n"
         "WeaponFx(id = 611, hit = [explosion(1.0)]);\n"
         "WeaponFx(id = 612, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], "
         "target = [0.0, 0.0, 0.0], speed = 10.0), start = [0.0, 0.0, 100.0], start2 = [0.0, 0.0, 200.0]));\n");
    world::state::World& w = *rig->world;
    ScriptObject& shooter = obj("gunner");
    // No row and a row without a launch launch nothing: nothing to wait for.
    EXPECT_EQ(launchProjectile(w, shooter, 611, {10, 20, 30}, false, nullptr), 0);
    EXPECT_EQ(launchProjectile(w, shooter, 999, {10, 20, 30}, false, nullptr), 0);
    EXPECT_TRUE(w.projectiles.empty());

    const std::int32_t first = launchShotProjectile(w, shooter, obj("launcher"), {10, 20, 30});
    const std::int32_t second = launchSecondProjectile(w, shooter, obj("launcher"), {10, 20, 30});
    const std::int32_t own = launchProjectile(w, shooter, 612, {10, 20, 30}, false, nullptr);
    const std::int32_t ownSecond = launchProjectile(w, shooter, 612, {10, 20, 30}, true, nullptr);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(own, 3);
    EXPECT_EQ(ownSecond, 4);
    ASSERT_EQ(w.projectiles.size(), 4u);
    const float k = 0.15f;
    for (const auto& p : w.projectiles) {
        EXPECT_FLOAT_EQ(p.target.z, 30 + 300 * k) << p.id;
        EXPECT_FLOAT_EQ(p.size[0], 7 * k) << p.id;
    }
    // The (100, 0, 400) point of the shooter, scaled; a row without a
    // second start gives the second shot the main one.
    EXPECT_FLOAT_EQ(w.projectiles[0].start.x, 100 * k);
    EXPECT_FLOAT_EQ(w.projectiles[0].start.z, 400 * k);
    EXPECT_FLOAT_EQ(w.projectiles[1].start.z, 400 * k);
    EXPECT_FLOAT_EQ(w.projectiles[2].start.z, 100 * k);
    EXPECT_FLOAT_EQ(w.projectiles[3].start.z, 200 * k);
}

// What a launch row names is what the flight gets, from a shot and from a
// scriptlet alike: no mesh and no trail texture stay empty (no body, no
// trail whatever its length); the two hold links are the projectile's own,
// "kula1" and "kula2" unless it names others, and the launch's `hold` pair
// replaces them and makes the shooter the holder.
TEST_F(ShotEffects, AFlightHasTheMeshTrailAndHoldLinksItsRowNames) {
    load("WeaponFx(id = 620, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], "
         "target = [0.0, 0.0, 0.0], speed = 10.0, trail_len = 5)));\n"
         "WeaponFx(id = 621, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], "
         "target = [0.0, 0.0, 0.0], speed = 10.0, mesh = \"shell\", trail = \"smoke\", trail_len = 5, "
         "hold_links = [\"left\", \"right\"])));\n"
         "WeaponFx(id = 622, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], "
         "target = [0.0, 0.0, 0.0], speed = 10.0, trail = \"smoke\"), hold = [\"palm\", \"thumb\"]));\n");
    world::state::World& w = *rig->world;
    ScriptObject& shooter = obj("gunner");
    struct Case {
        std::int32_t id;
        const char* mesh;
        const char* trail;    // the flight's trail texture
        bool trailRecord;     // a Trail was appended
        const char* first;    // the hold links
        const char* second;
        bool held;            // the shooter is the holder
    };
    const Case cases[] = {
        {620, "", "", false, "kula1", "kula2", false},         // named nothing; a trail length alone
        {621, "shell", "smoke", true, "left", "right", false},
        {622, "", "smoke", false, "palm", "thumb", true},      // a trail texture of length 0
    };
    for (const bool scriptlet : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.id << (scriptlet ? " scriptlet" : " shot"));
            w.projectiles.clear();
            w.trails.clear();
            if (scriptlet) ASSERT_TRUE(world::scriptletWeaponEffect(w, shooter, {10, 20, 30}, c.id));
            else ASSERT_NE(launchProjectile(w, shooter, c.id, {10, 20, 30}, false, nullptr), 0);
            ASSERT_EQ(w.projectiles.size(), 1u);
            const world::state::Projectile& p = w.projectiles[0];
            EXPECT_EQ(p.mesh, c.mesh);
            EXPECT_EQ(p.trail_texture, c.trail);
            ASSERT_EQ(w.trails.size(), c.trailRecord ? 1u : 0u);
            if (c.trailRecord) {
                EXPECT_EQ(w.trails[0].texture, c.trail);
            }
            EXPECT_EQ(p.hold_first, c.first);
            EXPECT_EQ(p.hold_second, c.second);
            EXPECT_EQ(p.holder, c.held ? &shooter : nullptr);
        }
    }
}

// The shot's flight aims 300 × K above the target and comes down at the
// target's own height: on a raised target, on the ground and below it.
TEST_F(ShotEffects, AnArcingShotComesDownAtTheTargetsHeight) {
    load("WeaponFx(id = 613, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], "
         "target = [0.0, 0.0, 0.0], arc = true, angle = 0.9)));\n");
    world::state::World& w = *rig->world;
    for (const float height : {50.0f, 0.0f, -20.0f, 200.0f}) {
        w.projectiles.clear();
        const std::int32_t key = launchProjectile(w, obj("gunner"), 613, {400, 30, height}, false, nullptr);
        ASSERT_NE(key, 0) << height;
        EXPECT_FLOAT_EQ(w.projectiles[0].ground, height);
        int ticks = 0;
        while (w.projectiles[0].finished == 0 && ticks < 1000) {
            world::ageWorldEffects(w);
            ++ticks;
        }
        ASSERT_EQ(w.projectiles[0].finished, 1) << height;
        const auto at = w.projectiles[0].position;
        EXPECT_NEAR(at.x, 400.0f, 0.05f) << height;
        EXPECT_NEAR(at.y, 30.0f, 0.05f) << height;
        EXPECT_NEAR(at.z, height, 0.05f) << height;
    }
}

TEST_F(ShotEffects, AFlightOlderThanItsFlightTimeCountsAsArrived) {
    load("WeaponFx(id = 610, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], "
         "target = [0.0, 0.0, 0.0], speed = 10.0)));\n");
    world::state::World& w = *rig->world;
    const std::int32_t key = launchShotProjectile(w, obj("gunner"), obj("launcher"), {1015, 0, 15});
    ASSERT_EQ(key, 1);
    world::state::Projectile& flight = w.projectiles[0];
    // From (15, 0, 60) to (1015, 0, 60) at 10 × 1.05 a tick: 96 ticks.
    struct Case {
        std::uint32_t age;
        float speed;
        std::uint8_t arrived, resting;
        FlightStatus status;
    };
    const Case cases[] = {
        {0, 10, 0, 0, FlightStatus::flying},
        {96, 10, 0, 0, FlightStatus::flying},
        {97, 10, 0, 0, FlightStatus::arrived},
        {1, 0, 0, 0, FlightStatus::arrived},  // a flight that never moves does not hold the strike
        {0, 10, 1, 0, FlightStatus::arrived},
        {0, 10, 1, 1, FlightStatus::resting},
    };
    for (const Case& c : cases) {
        flight.age = c.age;
        flight.speed = c.speed;
        flight.arrived = c.arrived;
        flight.resting = c.resting;
        EXPECT_EQ(flightStatus(w, key), c.status) << c.age << " " << c.speed;
    }
    EXPECT_EQ(flightStatus(w, 0), FlightStatus::none);
    EXPECT_EQ(flightStatus(w, 2), FlightStatus::none);
    // A launch delay adds to the flight time.
    flight.speed = 10;
    flight.arrived = flight.resting = 0;
    flight.launch_ticks = 20;
    flight.age = 110;
    EXPECT_EQ(flightStatus(w, key), FlightStatus::flying);
}

TEST_F(ShotEffects, AWeaponEffectRunsNoMissingFlashQueuesItsSoundAndRunsItsHit) {
    load("WeaponFx(id = 1051, hit = [explosion(100.0), shake(7), cloud(at = target(130.0), rand_draws = 3, "
         "c = C(effect = \"gas2\"))]);\n"
         "WeaponSound(weapon = 1051, sound = \"boom\");\n");
    world::state::World& w = *rig->world;
    programRandomSeed(11);
    const std::uint32_t expectedState = randomAdvance(11, 3);
    world::fireWeaponEffect(w, obj("gunner"), 1051, {10, 20, 30});
    EXPECT_EQ(explosionLifts(), std::vector<int>{300});  // 30 up, then 100 × 0.15
    EXPECT_EQ(w.earthquake_ticks, 7);
    ASSERT_EQ(w.effect_counters.size(), 1u);
    EXPECT_EQ(w.effect_counters[0].texture, "gas2");
    EXPECT_EQ(programRandomState(), expectedState);  // the cloud's draws
    ASSERT_EQ(w.sound_queue.size(), 1u);
    EXPECT_EQ(w.sound_queue[0].name, "boom");
    EXPECT_EQ(w.sound_queue[0].positional, 1);
    const world::state::Vec2 at = world::state::projectToBackground(w.projection, {10, 20, 30});
    EXPECT_FLOAT_EQ(w.sound_queue[0].x, at.x);
    EXPECT_FLOAT_EQ(w.sound_queue[0].y, at.y);
    EXPECT_TRUE(w.light_flashes.empty());
    // A shot's own sound comes first.
    world::startWeaponEffect(w, obj("gunner"), {"zap", nullptr, 0, 0, 1051, 26}, {0, 0, 0});
    ASSERT_EQ(w.sound_queue.size(), 2u);
    EXPECT_EQ(w.sound_queue[1].name, "zap");
}

TEST_F(ShotEffects, EquippingMovesTheOldItemToTheBackpack) {
    world::state::World& w = *rig->world;
    ScriptObject& wolf = obj("wolf");
    equipItem(w, wolf, obj("apple"));  // neither weapon nor armour: nothing changes
    EXPECT_EQ(rig->var("apple", "place"), "1");
    EXPECT_EQ(rig->var("vest", "place"), "13");
    equipItem(w, wolf, obj("coat"));
    EXPECT_EQ(rig->var("coat", "place"), "13");
    EXPECT_EQ(rig->var("vest", "place"), "1");
    const script::runtime::VarSlot* vest = script::runtime::findObjectVariable(obj("vest"), *script::lookupSymbol("place"));
    ASSERT_NE(vest, nullptr);
    EXPECT_EQ(vest->value.kind, script::ValueKind::float_);  // a float place stays a float
    equipItem(w, wolf, obj("axe"));
    EXPECT_EQ(rig->var("axe", "place"), "11");
    EXPECT_EQ(rig->var("blade", "place"), "1");
}

}  // namespace
}  // namespace halvren::battle
