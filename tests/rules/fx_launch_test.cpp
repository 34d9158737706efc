/*
 * Checks the reader and writer for launch values, written as L(...) around a required projectile
 * P(...). One table covers which texts are taken and which error code the others give. The
 * remaining tests cover defaults, each accepted shorthand in the sample, a round trip through the
 * writer, and the numbers behind projectile field names. The helpers build the required part, so a
 * case shows just the field it is about.
 */
#include "rules/rows/fx_launch.h"

#include <gtest/gtest.h>

#include <string>

#include "support/row_calls.h"

namespace halvren::rules {
namespace {

// The smallest pr that is accepted: pos, start and target are all required, and leaving out target
// alone fails with 2. The distinct numbers let the defaults test tell start from target.
constexpr const char* kPr = "pr = P(pos = [0, 0, 0], start = [1, 2, 3], target = [4, 5, 6])";

// Returns -1 when the launch is accepted and the error code otherwise. The code is seeded with
// notAValue, so a failure that never set it would show up as that value.
int launchCode(const std::string& text) {
    script::Arena arena;
    RowError code = RowError::notAValue;
    auto launch = parseFxLaunch(arena, halvren::testing::parseRowValue(arena, text), code);
    if (launch) return -1;
    EXPECT_EQ(launch.error(), Error::BadRow) << text;
    return static_cast<int>(code);
}

// The caller passes the arena so that what the launch refers to can outlive this function.
FxLaunch readLaunch(script::Arena& arena, const std::string& text) {
    RowError code = RowError::notAValue;
    auto launch = parseFxLaunch(arena, halvren::testing::parseRowValue(arena, text), code);
    EXPECT_TRUE(launch) << text << " code " << static_cast<int>(code);
    return launch ? *launch : FxLaunch{};
}

// Puts the fields beside pr, at the level of L. They must not be empty, because the comma is
// always written.
std::string withPr(const std::string& fields) { return std::string("L(") + kPr + ", " + fields + ")"; }
// Puts the fields inside pr. The level matters: hold is a number in here, but a pair of names
// beside pr.
std::string prWith(const std::string& fields) {
    return "L(pr = P(pos = [0, 0, 0], start = [1, 2, 3], target = [4, 5, 6], " + fields + "))";
}

TEST(FxLaunch, ReadOrFailByCode) {
    struct Case {
        std::string text;
        int code;
    };
    // Field names ignore case but the words given as values do not, so LOOK = ball is taken and
    // look = Ball fails with 7. Code 1 is an unknown field, 2 a missing one, 5 a number out of
    // range and 8 a list of the wrong length. The trail_len cases mark its range: 255 is the
    // highest value taken, and 256 and -1 fail.
    const Case cases[] = {
        {"L()", 2},
        {"L(look = ball)", 2},
        {"5", 17},
        {"L(1)", 0},
        {std::string("L(") + kPr + ")", -1},
        {"L(pr = P(pos = [0, 0, 0], start = [0, 0, 0]))", 2},
        {"L(pr = P())", 2},
        {"L(pr = 4)", 17},
        {withPr("look = Ball"), 7},
        {withPr("look = ball"), -1},
        {withPr("code = ORBITAL"), 7},
        {withPr("code = \"orbital\""), -1},
        {withPr("code = 2"), 15},
        {withPr("LOOK = ball"), -1},
        {withPr("colour = 1"), 1},
        {withPr("set = [S(f = speed, v = 3)]"), -1},
        {withPr("set = [S(f = Speed, v = 3)]"), 7},
        {withPr("set = [S(f = speed)]"), 2},
        {withPr("set = [S(f = speed, v = 3, w = 1)]"), 1},
        {withPr("set = [S()]"), 2},
        {withPr("set = [4]"), 17},
        {withPr("set = S(f = speed, v = 3)"), 14},
        {withPr("set = [S(f = 5, v = 3)]"), 15},
        {withPr("set = [S(f = a_very_long_field_name, v = 3)]"), 7},
        // Only scalar fields take a number.
        {withPr("set = [S(f = owner, v = 3)]"), 7},
        {withPr("set = [S(f = ball, v = 3)]"), 7},
        {withPr("set = [S(f = hold_links, v = 3)]"), 7},
        {withPr("set = [S(f = mesh, v = 3)]"), 7},
        {withPr("set = [S(f = pos, v = 3)]"), 7},
        {withPr("set = [S(f = trail_period, v = N(d = 1, adj = \"x\")), S(f = angle, v = 1), S(f = arc, v = 1),"
                " S(f = trail_len, v = 2)]"),
         -1},
        {prWith("trail_len = 255"), -1},
        {prWith("trail_len = 256"), 5},
        {prWith("trail_len = -1"), 5},
        {prWith("id = -1"), 5},
        {prWith("ticks = -1"), 5},
        {prWith("trail_period = -1"), 5},
        {prWith("accel_delay = -3"), 5},
        {prWith("hold = -1"), 5},
        {prWith("owner = 1"), 1},
        {prWith("mesh = brain"), 15},
        {prWith("hold_links = [\"a\"]"), 8},
        {prWith("hold_links = [1, 2]"), 15},
        {prWith("hold_links = \"a\""), 14},
        {prWith("ball = B(f1 = -1)"), 5},
        {prWith("ball = B(g = 1)"), 1},
        {prWith("ball = 3"), 17},
        {withPr("hold = [\"a\", \"b\", \"c\"]"), 8},
        {withPr("start = [1, 2]"), 8},
        {withPr("start_at = 4"), 9},
        {withPr("trail_rgb = [1, 2, 3]"), 17},
        {withPr("grow = N(adj = \"x\")"), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(launchCode(c.text), c.code) << c.text;
}

// Goes from a launch with nothing optional to one with nearly everything, so defaults and written
// values are both pinned.
TEST(FxLaunch, DefaultsAndFields) {
    script::Arena arena;
    const FxLaunch plain = readLaunch(arena, std::string("L(") + kPr + ")");
    const FxProjectile& pr = plain.pr;
    EXPECT_EQ(pr.start.z, 3.0F);
    EXPECT_EQ(pr.target.x, 4.0F);
    EXPECT_EQ(pr.trailPeriod, 2u);
    EXPECT_EQ(pr.speedScale, 1.0F);
    EXPECT_EQ(pr.k, 1.0F);
    EXPECT_EQ(pr.meshScale, 1.0F);
    EXPECT_EQ(pr.trailSizeFade, -0.3F);
    EXPECT_EQ(pr.trailBack, 140.0F);
    EXPECT_EQ(pr.holdLinks.first, "kula1");
    EXPECT_EQ(pr.holdLinks.second, "kula2");
    // Optional parts have a flag of their own, because their values alone cannot show whether they
    // were written.
    EXPECT_FALSE(pr.hasBall || pr.hasAngle || pr.hasBallMs);
    EXPECT_EQ(pr.owner, nullptr);
    EXPECT_FALSE(plain.hasStart || plain.hasStart2 || plain.hasTrailRgb || plain.hasStartAt || plain.hasHold ||
                 plain.hasGrow);
    EXPECT_TRUE(plain.set.empty());
    // growFrom has its default even when no grow is written.
    EXPECT_EQ(plain.growFrom, 0.1F);
    EXPECT_EQ(plain.look, LaunchLook::plain);
    EXPECT_EQ(plain.code, LaunchCode::none);

    // An empty B() still counts as written: it sets hasBall and fills the ball with its defaults.
    const FxLaunch ball = readLaunch(arena, prWith("ball = B(), trail_len = 255, angle = 0.5"));
    EXPECT_TRUE(ball.pr.hasBall);
    EXPECT_EQ(ball.pr.ball.da, 0.024F);
    EXPECT_EQ(ball.pr.ball.db, 0.018F);
    EXPECT_EQ(ball.pr.ball.f2, 1u);
    EXPECT_EQ(ball.pr.trailLen, 255);
    EXPECT_TRUE(ball.pr.hasAngle);

    const FxLaunch one = readLaunch(arena, withPr("set = [S(f = speed, v = 3)]"));
    ASSERT_EQ(one.set.count, 1u);
    EXPECT_EQ(one.set[0].field, ProjectileField::speed);
    // A bare number is short for N with that d: 3 gives d = 3, a div of 1 and no adj.
    EXPECT_EQ(one.set[0].value.d, 3.0F);
    EXPECT_EQ(one.set[0].value.div, 1.0F);
    EXPECT_TRUE(one.set[0].value.adj.empty());

    // A second pr starts over from the defaults.
    const FxLaunch twice = readLaunch(
        arena, "L(pr = P(pos = [0, 0, 0], start = [0, 0, 0], target = [0, 0, 0], speed = 9, mesh = \"a\"),"
               " pr = P(pos = [0, 0, 0], start = [0, 0, 0], target = [0, 0, 0], size = 2))");
    EXPECT_EQ(twice.pr.speed, 0.0F);
    EXPECT_TRUE(twice.pr.mesh.empty());
    EXPECT_EQ(twice.pr.size, 2.0F);

    // Mixes the accepted forms on purpose: bare and quoted field words, plain numbers beside
    // N(...), and a bare number for grow.
    const FxLaunch full = readLaunch(
        arena, withPr("start = [N(d = 390, adj = \"y\"), -30, 300], start2 = [1, 2, 3],"
                      " set = [S(f = speed, v = N(d = 70, adj = \"attack_ball_speed\", div = 7)), S(f = \"hold\", v = 88)],"
                      " trail_rgb = C(d = [80, 255, 80], adj = \"c\"), start_at = sky(h = 1400, dist = 6000),"
                      " hold = [\"a\", \"b\"], grow = 0.5, grow_from = 0.2, rocket_trail = 1, look = ball,"
                      " code = orbital"));
    EXPECT_TRUE(full.hasStart);
    EXPECT_EQ(full.start.x.adj, "y");
    EXPECT_EQ(full.start.y.d, -30.0F);
    EXPECT_TRUE(full.hasStart2);
    ASSERT_EQ(full.set.count, 2u);
    EXPECT_EQ(full.set[0].field, ProjectileField::speed);
    EXPECT_EQ(full.set[0].value.div, 7.0F);
    EXPECT_EQ(full.set[1].field, ProjectileField::hold);
    // Ties the name hold to its number, so adding or moving a field ahead of it in the enum fails
    // here.
    EXPECT_EQ(static_cast<int>(full.set[1].field), 40);
    EXPECT_EQ(full.trailRgb.green, 255);
    EXPECT_EQ(full.startAt.kind, FxAnchorKind::sky);
    EXPECT_EQ(full.hold.second, "b");
    EXPECT_TRUE(full.hasGrow);
    EXPECT_EQ(full.grow.d, 0.5F);
    EXPECT_EQ(full.grow.div, 1.0F);
    EXPECT_EQ(full.growFrom, 0.2F);
    EXPECT_TRUE(full.rocketTrail);
    EXPECT_EQ(full.look, LaunchLook::ball);
    EXPECT_EQ(full.code, LaunchCode::orbital);

    // Round trip: the launch is printed, read again and printed once more. Comparing the two texts
    // needs no equality operator on FxLaunch, and it fails if the writer produces something the
    // reader rejects or reads differently.
    std::string printed;
    writeFxLaunch(printed, full);
    const FxLaunch again = readLaunch(arena, printed);
    std::string back;
    writeFxLaunch(back, again);
    EXPECT_EQ(back, printed);
}

// Sampled from the start, middle and end of the enum, so a field inserted, removed or moved
// without its name following shifts at least one pair. The last field is 48.
TEST(FxLaunch, FieldNumbersFollowDeclarationOrder) {
    const std::pair<int, const char*> fields[] = {{0, "id"},           {9, "angle"},     {21, "mesh"},
                                                  {29, "trail_len"},   {34, "trail_period"}, {43, "ball"},
                                                  {44, "owner"},       {45, "hold_links"}, {48, "done"}};
    for (const auto& [number, name] : fields)
        EXPECT_EQ(projectileFieldName(static_cast<ProjectileField>(number)), name) << number;
    // A number past the last field gives an empty name.
    EXPECT_TRUE(projectileFieldName(static_cast<ProjectileField>(49)).empty());
}

}  // namespace
}  // namespace halvren::rules
