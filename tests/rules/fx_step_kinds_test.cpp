/*
 * Feeds short script texts to parseFxSteps and checks what comes back for bitmap, attach, beam,
 * emitter, ribbon and mesh steps. stepCode reduces a step to one number for the big table of good
 * and bad texts, while oneStep hands back the record so that later tests can compare its values
 * and defaults. The last test also prints the steps with writeFxSteps, reads that text again and
 * expects a second print to match the first. Every parse takes a script::Arena, which is kept
 * alive until the records read through it have been checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "rules/rows/fx_steps.h"
#include "rules/rows/fx_steps.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

// A beam body that reads as it stands. It leaves out kind, so tests can check the default, and it
// must keep left: the same body without left is a table row that fails with 2.
constexpr const char* kB = "b = B(effect = \"ray\", from = [0, 0, 0], to = [1, 0, 0], size = 4, left = 2)";
// The bitmap counterpart of kB. Both effect and step have to stay, since a bitmap body without
// step is expected to fail with 2.
constexpr const char* kBitmapB = "b = B(effect = \"smoke\", pos = [0, 0, 0], size = 10, step = 1)";

// The step text is a single step without its surrounding list, because stepCode adds that.
struct StepCase {
    std::string step;
    int code;  // -1: read
};

// Wraps the step, so bitmap(lift = 1) is parsed as list(bitmap(lift = 1)). The detail of a failure
// comes back through the code argument, while the returned error itself is the general BadRow,
// which is checked here for every failing row. The starting value of code only matters if a
// failure leaves it untouched.
int stepCode(const std::string& step) {
    script::Arena arena;
    RowError code = RowError::notAValue;
    auto steps = parseFxSteps(halvren::testing::parseRowValue(arena, "list(" + step + ")"), arena, code);
    if (steps) return -1;
    EXPECT_EQ(steps.error(), Error::BadRow) << step;
    return static_cast<int>(code);
}

// The caller passes in the arena so that it outlives the returned record. EXPECT_TRUE is used
// because the ASSERT macros cannot appear in a function that returns a value. After a failed read,
// or a list that does not hold exactly one step, the result is a default FxStep, so the failed
// result is never dereferenced.
FxStep oneStep(script::Arena& arena, const std::string& step) {
    RowError code = RowError::notAValue;
    auto steps = parseFxSteps(halvren::testing::parseRowValue(arena, "list(" + step + ")"), arena, code);
    EXPECT_TRUE(steps) << step << " code " << static_cast<int>(code);
    if (!steps || steps->count != 1) return FxStep{};
    return (*steps)[0];
}

TEST(FxStepKinds, ReadOrFailByCode) {
    // Copied into std::string because the rows join them to literals with +, and two character
    // pointers cannot be added.
    const std::string b = kB;
    const std::string bb = kBitmapB;
    // Reading the rows by number: a missing needed argument gives 2, an unknown argument name 1,
    // an unnamed value inside a record 0, a negative count or delay 5, and a list of the wrong
    // length 8. B(1) gives 0 although its needed arguments are missing too, so the unnamed value
    // is reported first. The two beam chains lists follow different rules: the one inside B needs
    // exactly four entries and accepts an empty C(), while the step's own list may be empty but
    // needs start, step and n in each entry.
    const StepCase cases[] = {
        // bitmap
        {"bitmap(lift = 1)", 2},
        {"bitmap(b = B(effect = \"x\", pos = [0, 0, 0], size = 1))", 2},
        {"bitmap(b = [1, 2])", 17},
        {"bitmap(b = B(effect = \"x\", pos = [0, 0, 0], size = 1, step = 1, frames = -1))", 5},
        {"bitmap(b = B(effect = \"x\", pos = [0, 0, 0], size = 1, step = 1, delay = -1))", 5},
        {"bitmap(b = B(effect = x, pos = [0, 0, 0], size = 1, step = 1))", 15},
        {"bitmap(b = B(1))", 0},
        {"bitmap(b = B())", 2},
        {"bitmap(" + bb + ", at = Target)", 7},
        {"bitmap(" + bb + ", at = 3)", 15},
        {"bitmap(" + bb + ", at = \"muzzle\")", -1},
        {"bitmap(" + bb + ", rgb = [255, 0, 0])", 17},
        {"bitmap(" + bb + ", glow = 1)", 1},
        {"bitmap(1)", 17},
        // attach
        {"attach(effect = \"e\")", 2},
        {"attach(link = \"l\", rot = [1, 0, 0])", 9},
        {"attach(link = \"l\", rot = turn([1, 2, 3]))", 11},
        {"attach(link = \"l\", rot = XYZ([0, 1.57, 0]))", -1},
        {"attach(link = \"l\", rot = xyz(0, 1, 2))", 10},
        {"attach(link = \"l\", rot = zy(v = [0, 1]))", 10},
        {"attach(link = \"l\", rot = matrix([1, 0, 0]))", 8},
        {"attach(link = \"l\", rot = matrix(5))", 14},
        {"attach(link = \"l\", rot = zy([0, 1, 2]))", 8},
        {"attach(link = one_hand)", 15},
        // beam
        {"beam(size = 4)", 2},
        {"beam(b = B(effect = \"ray\", from = [0, 0, 0], to = [1, 0, 0], size = 4))", 2},
        {"beam(b = B(kind = Laser, effect = \"ray\", from = [0, 0, 0], to = [1, 0, 0], size = 4, left = 2))", 7},
        {"beam(b = B(kind = 3, effect = \"ray\", from = [0, 0, 0], to = [1, 0, 0], size = 4, left = 2))", 15},
        {"beam(b = B(effect = \"ray\", from = [0, 0, 0], to = [1, 0, 0], size = 4, left = 2,"
         " chains = [C(), C(), C()]))", 8},
        {"beam(b = B(effect = \"ray\", from = [0, 0, 0], to = [1, 0, 0], size = 4, left = 2,"
         " chains = [C(), C(), C(), C(n = -1)]))", 5},
        {"beam(b = B(effect = \"ray\", from = [0, 0, 0], to = [1, 0, 0], size = 4, left = 2,"
         " chains = [C(), C(), C(), 4]))", 17},
        {"beam(" + b + ", chains = [])", -1},
        {"beam(" + b + ", chains = [C(start = 1, step = 2)])", 2},
        {"beam(" + b + ", chains = [4])", 17},
        {"beam(" + b + ", chains = [C()])", 2},
        {"beam(" + b + ", chains = [C(start = 1, step = 2, n = 3, k = 1)])", 1},
        {"beam(" + b + ", chains = 4)", 14},
        {"beam(" + b + ", from = 4)", 9},
        {"beam(" + b + ", ticks = adjust(\"a\", 1) + adjust(\"b\", 2) + adjust(\"c\", 3))", 19},
        // emitter
        {"emitter(speed = 50)", 2},
        {"emitter(at = target(0), delay = -2)", 5},
        {"emitter(at = target(0), look = L(sprite = flame2))", 15},
        {"emitter(at = target(0), look = \"flame2\")", 17},
        {"emitter(at = target(0), look = L(frames = -1))", 5},
        {"emitter(at = target(0), look = L(rgb = [C(), C()]))", 8},
        {"emitter(at = target(0), speed = N(adj = \"x\"))", 2},
        {"emitter(at = 5)", 9},
        // ribbon
        {"ribbon(from = self([0, 0, 0]))", 2},
        {"ribbon(to = target(0))", 2},
        {"ribbon(from = self([0, 0, 0]), to = target(0), look = [1])", 17},
        {"ribbon(from = self([0, 0, 0]), to = target(0), look = L(jitter = [1, 2]))", 8},
        {"ribbon(from = self([0, 0, 0]), to = target(0), look = L(jitter = [1, -2, 3]))", 5},
        {"ribbon(from = self([0, 0, 0]), to = target(0), look = L(jitter = 5))", 14},
        {"ribbon(from = self([0, 0, 0]), to = target(0), delay = -1)", 5},
        // mesh
        {"mesh(s = S())", 2},
        {"mesh(at = target(0), s = S(left = -1))", 5},
        {"mesh(at = target(0), s = 5)", 17},
        {"mesh(at = target(0), s = S(mesh = kwadrat))", 15},
        {"mesh(at = target(0), spin = 1)", 1},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every wrong row, each with
    // its step text.
    for (const StepCase& c : cases) EXPECT_EQ(stepCode(c.step), c.code) << c.step;
}

TEST(FxStepKinds, BitmapAndAttachDefaultsAndValues) {
    script::Arena arena;
    const BitmapStep bitmap = oneStep(arena, std::string("bitmap(") + kBitmapB + ")").bitmap;
    EXPECT_EQ(bitmap.b.effect, "smoke");
    EXPECT_EQ(bitmap.b.frames, 20);
    EXPECT_EQ(bitmap.b.alpha, 1.0F);
    // Checks three channels at once: the default of 1 for each adds up to 3.
    EXPECT_EQ(bitmap.b.rgb.x + bitmap.b.rgb.y + bitmap.b.rgb.z, 3.0F);
    EXPECT_EQ(bitmap.at, BitmapSite::target);
    // This flag is about the step's own size argument. The size = 10 inside B belongs to bitmap.b
    // and does not set it.
    EXPECT_FALSE(bitmap.hasSize);
    EXPECT_FALSE(bitmap.hasRgb);

    // The appended text continues the argument list after b, so it has to begin with a comma and
    // close the bitmap call itself.
    const BitmapStep sized = oneStep(arena, std::string("bitmap(") + kBitmapB +
                                                ", size = 2.5, at = \"target\", rgb = C(d = [1, 2, 3], adj = \"c\"))")
                                 .bitmap;
    EXPECT_TRUE(sized.hasSize);
    // A plain 2.5 is read as a full number record: d takes the value and div is 1, so dividing by
    // it changes nothing.
    EXPECT_EQ(sized.size.d, 2.5F);
    EXPECT_EQ(sized.size.div, 1.0F);
    EXPECT_EQ(sized.at, BitmapSite::target);
    EXPECT_TRUE(sized.hasRgb);
    EXPECT_EQ(sized.rgb.adj, "c");
    EXPECT_EQ(sized.rgb.blue, 3);

    const AttachStep attach = oneStep(arena, "attach(link = \"one_hand\")").attach;
    // Only link is needed for an attach. The effect may be left out and is then empty, whereas
    // attach(effect = "e") fails in the table above.
    EXPECT_TRUE(attach.effect.empty());
    EXPECT_EQ(attach.link, "one_hand");
    EXPECT_EQ(attach.scale, 0.5F);
    EXPECT_EQ(attach.ticks.constant, 5);
    EXPECT_FALSE(attach.ticks.first.present);
    EXPECT_EQ(attach.offset.x + attach.offset.y + attach.offset.z, 0.0F);
    // With no rot the rotation is not left blank: it is the matrix form holding the identity, so
    // it can be applied like a given one.
    EXPECT_EQ(attach.rotation.form, AttachRotationForm::matrix);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(attach.rotation.v[i], identity[i]) << i;

    // Mixes an adjust term with a constant, and gives link twice with different case.
    const AttachStep tuned =
        oneStep(arena, "attach(link = \"l\", ticks = adjust(\"attack_grenade_start_delay\", 37) + 5,"
                       " rot = XYZ([0, 1.5, -2]), LINK = \"two\")")
            .attach;
    // LINK matches link whatever its case, and the later of the two values wins over "l".
    EXPECT_EQ(tuned.link, "two");
    EXPECT_EQ(tuned.ticks.first.name, "attack_grenade_start_delay");
    // The 37 is the second argument of adjust, kept beside the name. The + 5 is stored apart in
    // constant, so the parts are not added up while reading.
    EXPECT_EQ(tuned.ticks.first.fallback, 37);
    EXPECT_FALSE(tuned.ticks.second.present);
    EXPECT_EQ(tuned.ticks.constant, 5);
    // The call was written XYZ, so the names of rotation forms are matched without regard to case
    // as well.
    EXPECT_EQ(tuned.rotation.form, AttachRotationForm::xyz);
    EXPECT_EQ(tuned.rotation.v[1], 1.5F);
    EXPECT_EQ(tuned.rotation.v[2], -2.0F);

    // The zy form takes exactly two numbers; the table has a list of three failing with 8.
    const AttachStep zy = oneStep(arena, "attach(link = \"l\", rot = zy([0, 3.04159]))").attach;
    EXPECT_EQ(zy.rotation.form, AttachRotationForm::zy);
    EXPECT_EQ(zy.rotation.v[1], 3.04159F);
    // Positions 0, 5 and 8 are checked because each differs from the default identity there: -1
    // for 1, 1 for 0 and 0 for 1. A reader that kept the default matrix would fail on all three.
    const AttachStep m = oneStep(arena, "attach(link = \"l\", rot = matrix([-1, 0, 0, 0, 0, 1, 0, 1, 0]))").attach;
    EXPECT_EQ(m.rotation.v[0], -1.0F);
    EXPECT_EQ(m.rotation.v[5], 1.0F);
    EXPECT_EQ(m.rotation.v[8], 0.0F);
}

TEST(FxStepKinds, BeamKindsChainsAndAbsentFields) {
    script::Arena arena;
    const BeamStep plain = oneStep(arena, std::string("beam(") + kB + ")").beam;
    // kB names neither kind, div nor dir, so these three values are supplied by the reader.
    EXPECT_EQ(plain.b.kind, BeamKind::billboards);
    EXPECT_EQ(plain.b.div, 2);
    EXPECT_EQ(plain.b.dir.x, 1.0F);
    // kB has from, to and size only inside B. The flags stand for the step's own arguments of the
    // same names, so they stay false.
    EXPECT_FALSE(plain.hasFrom || plain.hasTo || plain.hasSize || plain.hasTicks);
    EXPECT_EQ(plain.lift, 0.0F);
    EXPECT_FALSE(plain.actor);
    EXPECT_TRUE(plain.chains.empty());

    // A kind may be a bare word or a quoted one, as the lightning entry shows. Its case counts,
    // unlike that of argument names: kind = Laser fails with 7 in the table.
    const std::pair<const char*, BeamKind> kinds[] = {
        {"laser", BeamKind::laser}, {"\"lightning\"", BeamKind::lightning}, {"ion", BeamKind::ion},
        {"current", BeamKind::current}, {"billboards", BeamKind::billboards}};
    for (const auto& [word, kind] : kinds) {
        // Equal end points and left = 0 are accepted, so neither a beam of no length nor a zero
        // count is refused by the reader.
        const BeamStep s = oneStep(arena, std::string("beam(b = B(kind = ") + word +
                                              ", effect = \"e\", from = [0, 0, 0], to = [0, 0, 0], size = 1, left = 0))")
                               .beam;
        EXPECT_EQ(s.b.kind, kind) << word;
    }

    // Gives every has-flag its argument and fills both chains lists, so that values from the inner
    // list and the outer one cannot be mistaken for each other.
    const BeamStep full = oneStep(arena,
                                  "beam(b = B(effect = \"ion\", from = [0, 0, 0], to = [1, 0, 0], size = 4, left = 2,"
                                  " chains = [C(), C(start = 1.5, step = 2, n = 3), C(), C()]),"
                                  " from = self([0, 0, 465]), to = target(250), size = 40, ticks = adjust(\"l\", 27),"
                                  " chains = [C(start = N(d = -155, adj = \"vs\", div = -1), step = 220, n = 25)],"
                                  " actor = true, lift = 3)")
                              .beam;
    // An empty C() still takes its place among the four, with n = 0, so the filled entry stays at
    // index 1.
    EXPECT_EQ(full.b.chains[0].n, 0);
    // In the list inside B start is a plain float. In the step's own list it is a number record
    // with d, adj and div, which is why the checks below look at its parts.
    EXPECT_EQ(full.b.chains[1].start, 1.5F);
    EXPECT_EQ(full.b.chains[1].n, 3);
    EXPECT_TRUE(full.hasFrom && full.hasTo && full.hasSize && full.hasTicks);
    EXPECT_EQ(full.to.kind, FxAnchorKind::target);
    EXPECT_EQ(full.size.d, 40.0F);
    EXPECT_EQ(full.size.div, 1.0F);
    // ASSERT rather than EXPECT, because the lines below index the first entry and must not run on
    // an empty list.
    ASSERT_EQ(full.chains.count, 1u);
    EXPECT_EQ(full.chains[0].start.adj, "vs");
    EXPECT_EQ(full.chains[0].start.div, -1.0F);
    EXPECT_EQ(full.chains[0].n, 25);
    EXPECT_TRUE(full.actor);
}

TEST(FxStepKinds, EmitterDefaultsAndLook) {
    script::Arena arena;
    // Gives only at, the one argument an emitter needs, so everything checked below up to the
    // tuned step is a default.
    const EmitterStep e = oneStep(arena, "emitter(at = self([0, 0, 360]))").emitter;
    // Without aim the emitter is pointed at the target with its own lift of 164, not at the place
    // given by at.
    EXPECT_EQ(e.aim.kind, FxAnchorKind::target);
    EXPECT_EQ(e.aim.lift, 164.0F);
    EXPECT_EQ(e.ahead.d, 0.0F);
    EXPECT_EQ(e.speed.d, 35.0F);
    EXPECT_EQ(e.timer.d, 90.0F);
    EXPECT_EQ(e.max.d, 74.0F);
    EXPECT_EQ(e.life.d, 16.0F);
    EXPECT_EQ(e.life.div, 1.0F);
    // A missing look is told apart from look = L(), which sets present and fills in the look's
    // defaults further down.
    EXPECT_FALSE(e.look.present);
    EXPECT_TRUE(e.link.empty() && e.link2.empty() && e.material.empty());
    EXPECT_FALSE(e.holdsAttack);
    EXPECT_EQ(e.rot + e.spread + e.gravity + e.drag, 0.0F);

    // Also checks looser spellings: holds_attack = 1 is taken as true, and GRAVITY is matched as
    // gravity.
    const EmitterStep tuned = oneStep(arena, "emitter(at = target(0), speed = N(d = 50, adj = \"attack_ball_ds\"),"
                                             " holds_attack = 1, GRAVITY = 2, look = L())")
                                  .emitter;
    EXPECT_EQ(tuned.speed.d, 50.0F);
    EXPECT_EQ(tuned.speed.adj, "attack_ball_ds");
    EXPECT_TRUE(tuned.holdsAttack);
    EXPECT_EQ(tuned.gravity, 2.0F);
    const EmitterLook& look = tuned.look;
    EXPECT_TRUE(look.present);
    EXPECT_EQ(look.sprite, "flame2");
    EXPECT_EQ(look.frames, 15);
    EXPECT_EQ(look.size.v, 8.0F);
    EXPECT_EQ(look.size.rate, 1.6F);
    EXPECT_EQ(look.size.max, 160.0F);
    // Minus infinity as the minimum means that no value is ever raised to it, so the size has an
    // upper limit of 160 but no lower one.
    EXPECT_TRUE(std::isinf(look.size.min) && look.size.min < 0);
    EXPECT_FALSE(look.size.hasKillBelow);
    for (const MaterialChannel& c : look.rgb) {
        EXPECT_EQ(c.v, 1.0F);
        EXPECT_EQ(c.rate, 0.0F);
        EXPECT_TRUE(std::isinf(c.max));
    }
    EXPECT_EQ(look.alpha.v, 1.0F);
    EXPECT_TRUE(look.add);
}

TEST(FxStepKinds, RibbonAndMeshDefaults) {
    script::Arena arena;
    // Leaving look out and giving an empty L() must produce the same values, so both texts run
    // through the same checks. Both ends are given because a ribbon without from or without to
    // fails with 2.
    for (const char* step : {"ribbon(from = self([0, 0, 0]), to = each_hit(300))",
                             "ribbon(from = self([0, 0, 0]), to = each_hit(300), look = L())"}) {
        const RibbonStep r = oneStep(arena, step).ribbon;
        EXPECT_EQ(r.to.kind, FxAnchorKind::eachHit) << step;
        EXPECT_EQ(r.look.effect, "blaster");
        EXPECT_TRUE(r.look.material.empty());
        EXPECT_EQ(r.look.step, 60.0F);
        EXPECT_EQ(r.look.maxPoints, 100);
        EXPECT_EQ(r.look.life, 120);
        EXPECT_EQ(r.look.jitter[0], 10);
        EXPECT_EQ(r.look.jitter[1], 4);
        EXPECT_EQ(r.look.jitter[2], 4);
        EXPECT_EQ(r.look.width, 80.0F);
        EXPECT_EQ(r.look.taperN, 6);
        EXPECT_EQ(r.look.taper, 0.15F);
        EXPECT_EQ(r.look.uvStep, 0.08F);
        EXPECT_EQ(r.delay, 0);
    }

    // The whole s record is left out, and the mesh still gets a complete set of values.
    const MeshStep m = oneStep(arena, "mesh(at = target(0))").mesh;
    EXPECT_EQ(m.s.mesh, "beam");
    EXPECT_EQ(m.s.scale, 8.0F);
    EXPECT_EQ(m.s.spin.rate, 0.05F);
    EXPECT_EQ(m.s.spin.wrap, 6.2831855F);
    EXPECT_FALSE(m.s.spin.hasKillBelow);
    EXPECT_EQ(m.s.alpha.rate, 0.2F);
    EXPECT_EQ(m.s.alpha.max, 1.0F);
    EXPECT_EQ(m.s.alpha.flipAt, 60);
    // The flag is needed because the threshold here is 0, which could not be told from no
    // threshold at all by its value alone. For spin above the flag is false.
    EXPECT_TRUE(m.s.alpha.hasKillBelow);
    EXPECT_EQ(m.s.alpha.killBelow, 0.0F);
    EXPECT_EQ(m.s.left, 200);

    // A later s replaces the earlier one whole.
    const MeshStep later =
        oneStep(arena, "mesh(at = target(0), s = S(scale = 3, left = 9), s = S(mesh = \"kwadrat\", done = 1))").mesh;
    EXPECT_EQ(later.s.mesh, "kwadrat");
    // The default 8 rather than the 3 of the first s: nothing is merged from the record that was
    // replaced. In the same way left is back at 200 and not 9.
    EXPECT_EQ(later.s.scale, 8.0F);
    EXPECT_EQ(later.s.left, 200);
    EXPECT_TRUE(later.s.done);
}

// Every kind printed and read again prints the same.
TEST(FxStepKinds, PrintedStepsReadBack) {
    // Between them these lists use nested numbers with sum, negative constants after adjust, all
    // three rotation forms, several anchor forms and a name with backslashes, each of which the
    // writer has to put out in a form the reader accepts.
    const char* lists[] = {
        "list(bitmap(b = B(effect = \"smoke2\", material = \"m\", pos = [1, 2, 3], size = 200, step = 1, alpha = 0.5,"
        " delay = 5, flash_rate = 0.2, flash_down = true), size = N(d = 200, adj = \"s\"),"
        " rgb = C(d = [100, 255, 0], adj = \"c\"), lift = 250, at = muzzle))",
        "list(attach(effect = \"chaingun\", link = \"one_hand\", ticks = adjust(\"t\", 5) - 2,"
        " offset = [-30, -40, 50], rot = xyz([-0.3, -0.6, -2.1])), attach(link = \"l\", rot = zy([0, 3.04159])),"
        " attach(link = \"x\", rot = matrix([-1, 0, 0, 0, 0, 1, 0, 1, 0]), scale = 2))",
        "list(beam(b = B(kind = ion, effect = \"ion\", link = \"two_hands\", turn = -0.09,"
        " from = [0, 0, 0], to = [0, 0, 0], size = 1, left = 0, chains = [C(n = 1), C(), C(), C(start = 2)]),"
        " from = self([0, 0, N(d = 465, adj = \"lvl\")]), to = target(250),"
        " chains = [C(start = N(d = -155, adj = \"vs\", div = -1, sum = [5500, N(d = 5922, adj = \"vk\", div = -1)]),"
        " step = -220, n = 25)], size = N(d = 30, adj = \"sz\"), ticks = adjust(\"life\", 27), actor = true))",
        "list(emitter(at = self([0, N(d = 80, adj = \"x\"), 600]), aim = target(300), ahead = 250,"
        " timer = N(d = 90, adj = \"t\", int = true, sum = [N(d = -55, adj = \"d\", trunc = true)]),"
        " link = \"t1\", link2 = \"t2\", rot = -0.8, holds_attack = true, delay = 3,"
        " look = L(size = C(v = 2, kill_below = 0.5), add = false)))",
        "list(ribbon(from = toward(r = N(d = 120, adj = \"r\"), up = 450), to = each_hit(300),"
        " look = L(material = \"m\", jitter = [1, 2, 3])), mesh(at = sky(h = 1400, dist = 6000),"
        " s = S(spin = C(rate = 1), pos = [1, 2, 3])), mesh(at = chain(lift = 1, n = 2, delay = 3)))",
        "list(light(at = [200, 0, 400], range = 350, ticks = 3, toward = target(300), color = [1, 0.3, 0.3],"
        " range_as = true), sound(name = \"weapons\\\\zamrazacz\", ticks = 20), shake(adjust(\"sq\", 30)),"
        " explosion(300), explosion(N(d = 250, adj = \"g\")), code(spin),"
        " cloud(at = target(130), rand_draws = 1, c = C(effect = \"gas2\")))",
    };
    // The input text is not compared with the first print, as the writer may spell things
    // differently. What must hold is that a print, once read and printed again, no longer changes.
    // One arena per list serves both reads, because the two results are in use together.
    for (const char* text : lists) {
        script::Arena arena;
        RowError code = RowError::notAValue;
        auto steps = parseFxSteps(halvren::testing::parseRowValue(arena, text), arena, code);
        ASSERT_TRUE(steps) << text << " code " << static_cast<int>(code);
        std::string printed;
        writeFxSteps(printed, *steps);
        auto again = parseFxSteps(halvren::testing::parseRowValue(arena, printed), arena, code);
        ASSERT_TRUE(again) << printed << " code " << static_cast<int>(code);
        std::string back;
        writeFxSteps(back, *again);
        EXPECT_EQ(back, printed);
        // Comparing the two prints would not reveal a step the writer dropped, since it would be
        // missing from both. Comparing with the count of the first read does.
        EXPECT_EQ(again->count, steps->count);
    }
}

}  // namespace
}  // namespace halvren::rules
