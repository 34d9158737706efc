// The program's own effect rows, already in expanded form, and the step
// lists the coded effects stand for (shared with those rows).

#include <initializer_list>
#include <new>
#include <vector>

#include "rules/rows/fx_expand.h"
#include "rules/rows/fx_rows.h"

namespace halvren::rules {

namespace {

class Builder {
public:
    template <class T>
    script::Span<T> array(std::initializer_list<T> items) {
        script::Span<T> out;
        if (items.size() == 0) return out;
        out.data = static_cast<T*>(arena_.allocate(sizeof(T) * items.size(), alignof(T)));
        for (const T& item : items) new (&out.data[out.count++]) T(item);
        return out;
    }

private:
    script::Arena arena_;
};

FxNumber num(float d) { return fxNumberOf(d); }

FxNumber tun(std::string_view adj, float d, float div = 1) {
    FxNumber n = fxNumberOf(d);
    n.adj = adj;
    n.div = div;
    return n;
}

FxNumber tunInt(std::string_view adj, float d) {
    FxNumber n = tun(adj, d);
    n.isInt = true;
    return n;
}

FxVector vec(FxNumber x, FxNumber y, FxNumber z) { return {x, y, z}; }

FxAnchor self(FxVector v) {
    FxAnchor a;
    a.kind = FxAnchorKind::self;
    a.offset = v;
    return a;
}

FxAnchor lifted(FxAnchorKind kind, float lift) {
    FxAnchor a;
    a.kind = kind;
    a.lift = lift;
    return a;
}

FxAnchor target(float lift) { return lifted(FxAnchorKind::target, lift); }

AdjustValue constant(std::int32_t n) {
    AdjustValue v;
    v.constant = n;
    return v;
}

AdjustValue adjust(std::string_view name, std::int32_t fallback) {
    AdjustValue v;
    v.first.name = name;
    v.first.fallback = fallback;
    v.first.present = true;
    return v;
}

TunableColor colour(std::string_view adj, std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {adj, r, g, b}; }

template <class Record>
FxStep stepOf(FxStepKind kind, Record FxStep::*member, const Record& record) {
    FxStep step;
    step.kind = kind;
    new (&(step.*member)) Record(record);
    return step;
}

FxStep light(FxVector at, float range, std::int32_t ticks) {
    LightStep l;
    l.at = at;
    l.range = range;
    l.ticks = ticks;
    return stepOf(FxStepKind::light, &FxStep::light, l);
}

AttachRotation xyz(float x, float y, float z) {
    AttachRotation r{{x, y, z, 0, 0, 0, 0, 0, 0}, AttachRotationForm::xyz};
    return r;
}
AttachRotation zy(float z, float y) { return {{z, y, 0, 0, 0, 0, 0, 0, 0}, AttachRotationForm::zy}; }
AttachRotation matrix(std::initializer_list<float> v) {
    AttachRotation r;
    std::size_t i = 0;
    for (float x : v) r.v[i++] = x;
    return r;
}
const AttachRotation kIdentity{};

FxStep attach(std::string_view effect, std::string_view link, AdjustValue ticks, RowVec3 offset, AttachRotation rot,
              float scale = 0.5F) {
    AttachStep a;
    a.effect = effect;
    a.link = link;
    a.ticks = ticks;
    a.offset = offset;
    a.rotation = rot;
    a.scale = scale;
    return stepOf(FxStepKind::attach, &FxStep::attach, a);
}

BitmapParams bitmapParams(std::string_view effect, float size, float step, float alpha, std::int32_t delay = 0) {
    BitmapParams b;
    b.effect = effect;
    b.size = size;
    b.step = step;
    b.alpha = alpha;
    b.delay = delay;
    return b;
}

FxStep bitmap(BitmapParams b, BitmapSite at, float lift) {
    BitmapStep s;
    s.b = b;
    s.at = at;
    s.lift = lift;
    return stepOf(FxStepKind::bitmap, &FxStep::bitmap, s);
}

FxStep withSize(FxStep step, FxNumber size) {
    step.bitmap.size = size;
    step.bitmap.hasSize = true;
    return step;
}

FxStep withRgb(FxStep step, TunableColor rgb) {
    step.bitmap.rgb = rgb;
    step.bitmap.hasRgb = true;
    return step;
}

BeamParams beamParams(BeamKind kind, std::string_view effect, std::string_view link, std::int32_t div) {
    BeamParams b;
    b.kind = kind;
    b.effect = effect;
    b.link = link;
    b.div = div;
    b.dir = {1, 0, 0};
    return b;
}

FxStep beam(const BeamStep& b) { return stepOf(FxStepKind::beam, &FxStep::beam, b); }

FxStep explosion(FxNumber n) { return stepOf(FxStepKind::explosion, &FxStep::explosion, n); }

FxStep emitter(const EmitterStep& e) { return stepOf(FxStepKind::emitter, &FxStep::emitter, e); }

FxSetEntry set(ProjectileField field, FxNumber value) { return {field, value}; }

struct Builtins {
    Builder store;
    std::vector<WeaponFxRow> weapon;
    std::vector<FighterFxRow> fighter;
    FxStepList coded[8];

    Builtins();

    FxStepList list(std::initializer_list<FxStep> steps) { return store.array<FxStep>(steps); }

    WeaponFxRow& addWeapon(std::int32_t id, std::int32_t who = 0) {
        WeaponFxRow row;
        row.id.id = id;
        row.who.id = who;
        weapon.push_back(row);
        return weapon.back();
    }

    FighterFxRow& addFighter(std::int32_t id, std::int32_t weaponId = 0) {
        FighterFxRow row;
        row.fighter.id = id;
        row.weapon.id = weaponId;
        fighter.push_back(row);
        return fighter.back();
    }

    FxLaunch& launchOf(WeaponFxRow& row) {
        row.launch.present = true;
        return row.launch.value;
    }

    // The ball preset's fields.
    void ballPreset(FxLaunch& l) {
        l.startAt = self(vec(num(0), num(0), num(0)));
        l.hasStartAt = true;
        l.hold = {"kula1", "kula2"};
        l.hasHold = true;
        l.grow = tun("attack_ball_ds", 0.08F);
        l.hasGrow = true;
        l.look = LaunchLook::ball;
    }
};

Builtins::Builtins() {
    using PF = ProjectileField;
    weapon.reserve(43);
    fighter.reserve(9);

    const FxStep shotLight = light(vec(tun("shot_light_displacement", 200), num(0), tun("shot_light_level", 400)), 350, 3);
    const FxStep longLight = light(vec(num(200), num(100), num(400)), 1000, 30);

    const FxStep a1 = attach("chaingun", "one_hand", constant(5), {-30, -40, 50}, xyz(-0.3F, -0.6F, -2.1F));
    const FxStep a2 = attach("chaingun", "one_hand", constant(5), {-45, -40, 50}, xyz(-0.3F, -0.6F, -2.1F));
    const FxStep a3 = attach("chaingun", "two_hands", constant(5), {150, 10, -40}, zy(0, -0.2F));
    const FxStep a4 = attach("chaingun", "two_hands", constant(5), {140, 17, -20}, zy(0, -0.1F));
    const FxStep a5 = attach("chaingun", "two_hands", constant(80), {7, -21, -35}, zy(-0.32F, -0.2F));
    const FxStep a6 = attach("chaingun", "two_hands", constant(80), {-8, -40, 44}, zy(-1.82F, 0.3F));
    const FxStep a7 = attach("nitro", "two_hands", constant(80), {490, 20, -50}, zy(0, 3.04159F), 1);
    const FxStep a8 = attach("chaingun", "chaingun", adjust("attack_rifle_flash_timeout", 5), {}, kIdentity);
    const FxStep a9 = attach("chaingun", "chaingun1", constant(5), {}, kIdentity);
    const FxStep a10 = attach("chaingun", "chaingun", adjust("attack_puppet_l_timeout", 16), {}, kIdentity);
    const FxStep a11 = attach("chaingun", "chaingun", adjust("attack_schizo_r_delay2", 35), {}, kIdentity);
    const FxStep a12 = attach("chaingun", "chaingun", constant(30), {}, kIdentity);
    const FxStep a13 = attach("gas3", "dmuchawa", constant(128), {460, 0, 0}, matrix({-1, 0, 0, 0, -1, 0, 0, 0, 1}), 1.5F);
    const AttachRotation turned = matrix({-1, 0, 0, 0, 0, 1, 0, 1, 0});
    const FxStep a14 = attach("gas", "paszcza", adjust("attack_medusa_s_timeout", 72), {700, 40, -10}, turned, 2);
    const FxStep a15 = attach("sparks", "pila lewa", adjust("attack_headnail_delay4", 5), {549, 137, 0}, turned, 2);
    const FxStep a16 = attach("sparks", "pila prawa", adjust("attack_headnail_delay4", 5), {575, 112, 0}, turned, 2);
    const FxStep a17 = attach("nitro", "chaingun", constant(84), {320, 0, 0}, zy(0, 3.14159F), 1);

    const FxNumber dartSmoke = tun("attack_dartgun_smoke_scale", 200);
    const FxStep b1 = withSize(bitmap(bitmapParams("smoke2", 0, 1, 1, 5), BitmapSite::muzzle, 0), dartSmoke);
    const FxStep b2 = withSize(bitmap(bitmapParams("smoke2", 0, 1, 1), BitmapSite::muzzle, 0), dartSmoke);
    const FxStep b3 = bitmap(bitmapParams("KulaExpl", 1000, 0.5F, 1), BitmapSite::target, 250);
    BitmapParams stun = bitmapParams("stun", 900, 0, 0);
    stun.flashRate = 0.2F;
    const FxStep b4 = bitmap(stun, BitmapSite::target, 250);
    const FxStep b5 = bitmap(bitmapParams("smoke1", 600, 1, 1, 5), BitmapSite::target, 250);
    const FxStep b6 = withRgb(bitmap(bitmapParams("smoke1", 600, 1, 1), BitmapSite::target, 250),
                              colour("attack_gasgr_col", 100, 255, 0));
    BitmapParams molotov = bitmapParams("molotov", 0, 0.5F, 1);
    molotov.rgb = {1, 0.9F, 0.9F};
    const FxStep b7 = withSize(bitmap(molotov, BitmapSite::target, 800), tun("attack_molotov_scale", 800));
    const FxStep b8 = bitmap(bitmapParams("smoke2", 200, 1, 1), BitmapSite::target, 120);

    // The beam of ion.
    BeamStep ion;
    ion.b = beamParams(BeamKind::ion, "ion", "two_hands", 2);
    ion.b.turn = -0.09F;
    ion.from = self(vec(num(0), num(0), tun("attack_ion_start_level", 465)));
    ion.hasFrom = true;
    ion.to = target(250);
    ion.hasTo = true;
    FxNumber second = tun("attack_ion_vs", -155, -1);
    second.sum = store.array<FxNumber>({num(5500), tun("attack_ion_vk", 5922, -1)});
    ion.chains = store.array<BeamChain>({{tun("attack_ion_vs", -155, -1), 220, 25}, {second, -220, 25}});
    ion.size = tun("attack_ion_size", 30);
    ion.hasSize = true;
    ion.ticks = adjust("attack_ion_life", 27);
    ion.hasTicks = true;
    ion.actor = true;
    BeamStep ion26 = ion;
    ion26.b.turn = 0.4F;

    BeamStep lightning;
    lightning.b = beamParams(BeamKind::lightning, "LStrike", {}, 1);
    lightning.b.size = 130;
    lightning.b.left = 8;

    BeamStep laser1;
    laser1.b = beamParams(BeamKind::laser, "ray", "oko1", 2);
    laser1.size = tun("attack_laser_scale", 50);
    laser1.hasSize = true;
    laser1.ticks = adjust("attack_laser_life", 54);
    laser1.hasTicks = true;
    laser1.lift = 120;
    laser1.actor = true;
    BeamStep laser2 = laser1;
    laser2.b.link = "oko2";

    BeamStep current1;
    current1.b = beamParams(BeamKind::current, "blaster", "current1", 2);
    current1.b.link2 = "current3";
    current1.size = tun("attack_luk_scale", 300);
    current1.hasSize = true;
    current1.ticks = constant(45);
    current1.hasTicks = true;
    current1.actor = true;
    BeamStep current2 = current1;
    current2.b.link = "current2";
    current2.b.link2 = "current4";

    RibbonStep blaster;
    blaster.from.kind = FxAnchorKind::toward;
    blaster.from.r = tun("attack_blaster_r", 120);
    blaster.from.up = tun("attack_blaster_start_level", 450);
    blaster.to = lifted(FxAnchorKind::eachHit, 300);

    EmitterStep painGod;
    painGod.at = self(vec(num(0), tun("attack_paingod_x_disp", 80), num(600)));
    painGod.aim = target(300);
    painGod.ahead = num(250);
    painGod.speed = tun("attack_flame_pg_speed", 35);
    painGod.timer = num(31);
    painGod.max = num(70);
    painGod.life = tunInt("attack_flame_pg_life", 10);
    LightStep painLight;
    painLight.at = vec(num(0), tun("attack_paingod_x_disp", 80), num(600));
    painLight.toward = target(300);
    painLight.hasToward = true;
    painLight.color = {1, 0.3F, 0.3F};
    painLight.hasColor = true;
    painLight.ahead = 600;
    painLight.range = 700;
    painLight.ticks = 30;
    painLight.rangeAs = true;

    FxNumber stingerTime = tun("attack_stinger_dtime", -55);
    stingerTime.trunc = true;
    const script::Span<FxNumber> stingerSum = store.array<FxNumber>({stingerTime});
    EmitterStep stinger;
    stinger.at = self(vec(num(0), num(0), num(360)));
    stinger.aim = target(130);
    stinger.ahead = tun("attack_stinger_d", 30);
    stinger.speed = num(35);
    stinger.timer = tunInt("attack_flame_time", 90);
    stinger.timer.sum = stingerSum;
    stinger.max = tunInt("attack_flame_tab", 74);
    stinger.max.sum = stingerSum;
    stinger.life = num(16);
    stinger.link = "t1";
    stinger.link2 = "t2";

    EmitterStep flamethrower;
    flamethrower.at = self(vec(num(0), num(0), tun("attack_flameth_start_level", 360)));
    flamethrower.aim = target(130);
    flamethrower.ahead = num(250);
    flamethrower.speed = tun("attack_flame_speed", 35);
    flamethrower.timer = tunInt("attack_flame_time", 90);
    flamethrower.max = tunInt("attack_flame_tab", 74);
    flamethrower.life = num(16);
    flamethrower.link = "two_hands";
    flamethrower.rot = -0.8F;
    flamethrower.holdsAttack = true;

    MeshStep spin;
    spin.at = target(0);

    CloudStep cloud;
    cloud.at = target(130);
    cloud.effect = "gas2";
    cloud.randDraws = 1;

    const FxStep grenade = explosion(tun("attack_grenade_exp", 250));
    const FxStep boom = explosion(num(300));
    const FxStep freeze = stepOf(FxStepKind::sound, &FxStep::sound, SoundStep{"weapons\\zamrazacz", 20});
    const FxStep quake = stepOf(FxStepKind::shake, &FxStep::shake, adjust("attack_sq_life", 30));

    const FxStepList ionList = list({beam(ion)});
    const FxStepList blasterList = list({stepOf(FxStepKind::ribbon, &FxStep::ribbon, blaster)});
    const FxStepList currentList = list({beam(current1), beam(current2)});
    const FxStepList cloudList = list({stepOf(FxStepKind::cloud, &FxStep::cloud, cloud)});
    const FxStepList painGodList = list({emitter(painGod), stepOf(FxStepKind::light, &FxStep::light, painLight)});
    const FxStepList stingerList = list({emitter(stinger)});
    const FxStepList flamethrowerList = list({emitter(flamethrower)});
    const FxStepList spinList = list({stepOf(FxStepKind::mesh, &FxStep::mesh, spin)});
    coded[0] = ionList;
    coded[1] = blasterList;
    coded[2] = currentList;
    coded[3] = cloudList;
    coded[4] = painGodList;
    coded[5] = stingerList;
    coded[6] = flamethrowerList;
    coded[7] = spinList;

    const FxStepList boomList = list({boom});
    const FxStepList grenadeList = list({grenade});
    const FxStepList b3List = list({b3});
    const FxStepList shotB2 = list({a8, b2, shotLight});

    // Launch starts, three tunables and their defaults.
    auto start = [](std::string_view y, float yd, std::string_view x, float xd, std::string_view z, float zd) {
        return vec(tun(y, yd), tun(x, xd), tun(z, zd));
    };
    const FxVector grenadeStart = start("attack_grenade_y_disp", 0, "attack_grenade_x_disp", 0,
                                        "attack_grenade_start_level", 400);
    const FxVector stoneStart =
        start("attack_stone_y_disp", 0, "attack_stone_x_disp", -100, "attack_stone_start_level", 400);

    FxLaunch rocket;
    rocket.pr.effect = "Rocket1";
    rocket.pr.trail = "Trail1";
    rocket.pr.speed = 7;
    rocket.pr.maxSpeed = 15;
    rocket.pr.accel = 0.7F;
    rocket.pr.accelDelay = 10;
    rocket.pr.size = 160;
    rocket.pr.rocket = true;
    rocket.rocketTrail = true;
    rocket.hasStart = true;
    auto rocketWith = [&](FxVector from, std::string_view scale, float size = 160) {
        FxLaunch l = rocket;
        l.start = from;
        l.pr.size = size;
        l.set = store.array<FxSetEntry>({set(PF::mesh_scale, tun(scale, 2))});
        return l;
    };

    auto thrown = [&](std::string_view mesh, FxVector from, bool flame = false) {
        FxLaunch l;
        l.pr.mesh = mesh;
        l.pr.spin = 0.2F;
        l.pr.arc = true;
        l.pr.flame = flame;
        l.start = from;
        l.hasStart = true;
        return l;
    };

    addWeapon(49).flash = list({shotLight, a1, b1});
    addWeapon(50).flash = list({shotLight, a2, b1});
    addWeapon(98).flash = list({shotLight, a3, b1});
    addWeapon(1023).flash = list({shotLight, a4, b1});
    addWeapon(1022, 26).flash = list({shotLight, a5});
    addWeapon(1022).flash = list({shotLight, a6});
    addWeapon(1025).flash = list({shotLight, a7});
    addWeapon(1076).shot = shotB2;
    addWeapon(1058).shot = shotB2;
    addWeapon(1065).shot = list({a9, b2, shotLight});
    addWeapon(1068).shot = list({a10, b2, shotLight});
    addWeapon(1079).shot = list({a11, b2, shotLight});
    addWeapon(1029, 26).pre = list({beam(ion26)});
    addWeapon(1029).pre = ionList;
    addWeapon(1037).pre = blasterList;
    addWeapon(67).pre = list({a12, longLight});
    addWeapon(1078).pre = list({a13});
    addWeapon(45).hit = list({b2, shotLight});
    {
        WeaponFxRow& row = addWeapon(46);
        row.hit = list({b2});
        FxLaunch& l = launchOf(row);
        l.pr.effect = "flare1";
        l.set = store.array<FxSetEntry>(
            {set(PF::speed, tun("attack_flaregun_speed", 10)), set(PF::size, tun("attack_flaregun_scale", 300))});
    }
    {
        WeaponFxRow& row = addWeapon(1070);
        row.hit = b3List;
        FxLaunch& l = launchOf(row);
        l.pr.effect = "kula";
        l.pr.size = 130;
        l.pr.lightRange = 1100;
        l.pr.lightRgb = {0.1F, 0.1F, 0.1F};
        l.pr.charge = true;
        ballPreset(l);
        l.set = store.array<FxSetEntry>({set(PF::speed, tun("attack_ball_speed", 70, 7)),
                                         set(PF::mesh_scale, tun("attack_ball_ms", 0.8F)),
                                         set(PF::hold, tun("attack_ball_life", 88))});
    }
    {
        WeaponFxRow& row = addWeapon(1072);
        row.hit = b3List;
        FxLaunch& l = launchOf(row);
        l = weapon[weapon.size() - 2].launch.value;
        l.pr.charge = false;
        l.set = store.array<FxSetEntry>({set(PF::speed, tun("attack_stinger_ball_speed", 130, 7)),
                                         set(PF::mesh_scale, tun("attack_stinger_ball_ms", 1)),
                                         set(PF::hold, tun("attack_stinger_ball_life", 70))});
    }
    {
        WeaponFxRow& row = addWeapon(1051);
        row.hit = grenadeList;
        FxLaunch& l = launchOf(row);
        l.pr.mesh = "brain";
        l.start = start("attack_sister_y_disp", 390, "attack_sister_x_disp", -30, "attack_sister_start_level", 300);
        l.hasStart = true;
        l.set = store.array<FxSetEntry>({set(PF::speed, tun("attack_brain_speed", 80, 7)),
                                         set(PF::mesh_scale, tun("attack_brain_scale", 0.7F)),
                                         set(PF::spin, tun("attack_brain_rot", 0.5F))});
    }
    {
        WeaponFxRow& row = addWeapon(35);
        row.hit = grenadeList;
        FxLaunch& l = launchOf(row);
        l.pr.mesh = "grenade";
        l.pr.arc = true;
        l.start = grenadeStart;
        l.hasStart = true;
        l.set = store.array<FxSetEntry>({set(PF::mesh_scale, tun("attack_grenade_scale", 1))});
    }
    {
        WeaponFxRow& row = addWeapon(57);
        row.hit = boomList;
        FxLaunch& l = launchOf(row);
        l = rocket;
        l.start = start("attack_jetelmer_rocket1_y_disp", 100, "attack_jetelmer_rocket1_x_disp", 100,
                        "attack_jetelmer_rocket_start_level", 670);
        l.start2 = start("attack_jetelmer_rocket2_y_disp", 100, "attack_jetelmer_rocket2_x_disp", -144,
                         "attack_jetelmer_rocket_start_level", 670);
        l.hasStart2 = true;
    }
    {
        WeaponFxRow& row = addWeapon(91);
        row.hit = boomList;
        launchOf(row) = rocketWith(start("fang_attack_rocket2_y_disp", 500, "fang_attack_rocket2_x_disp", -150,
                                         "fang_attack_rocket2_start_level", 360),
                                   "fang_attack_rocket_scale");
    }
    {
        WeaponFxRow& row = addWeapon(1003);
        row.hit = boomList;
        launchOf(row) = rocketWith(start("smokerider_attack_rocket1_y_disp", 700, "smokerider_attack_rocket1_x_disp",
                                         175, "smokerider_attack_rocket1_start_level", 400),
                                   "smokerider_attack_rocket_scale");
    }
    {
        WeaponFxRow& row = addWeapon(1004);
        row.hit = boomList;
        launchOf(row) = rocketWith(start("smokerider_attack2_rocket1_y_disp", 235, "smokerider_attack2_rocket1_x_disp",
                                         -100, "smokerider_attack2_rocket1_start_level", 900),
                                   "smokerider_attack2_rocket_scale");
    }
    {
        WeaponFxRow& row = addWeapon(1024);
        row.hit = boomList;
        launchOf(row) = rocketWith(
            start("attack_rocketl_y_disp", 300, "attack_rocketl_x_disp", 0, "attack_rocketl_start_level", 270),
            "attack_rocketl_scale", 120);
    }
    {
        WeaponFxRow& row = addWeapon(33);
        row.hit = list({b4, b5});
        FxLaunch& l = launchOf(row);
        l.pr.mesh = "bomb_stun";
        l.pr.arc = true;
        l.start = grenadeStart;
        l.hasStart = true;
        WeaponFxRow& again = addWeapon(1027);
        again.hit = list({b6});
        launchOf(again) = weapon[weapon.size() - 2].launch.value;
    }
    {
        WeaponFxRow& row = addWeapon(86);
        row.hit = list({b7});
        FxLaunch& l = launchOf(row);
        l = thrown("molotov", stoneStart, true);
        l.pr.lightRange = 800;
        l.pr.lightRgb = {1, 0.3F, 0.3F};
    }
    launchOf(addWeapon(1032)) = thrown("vodka", stoneStart);
    launchOf(addWeapon(1030)) = thrown("butlagas", stoneStart);
    launchOf(addWeapon(41)) = thrown("stone", stoneStart);
    {
        FxLaunch& l = launchOf(addWeapon(1028));
        l = thrown("napalmcan", start("attack_napalmth_y_disp", 70, "attack_napalmth_x_disp", 0,
                                      "attack_napalmth_start_level", 300));
        l.set = store.array<FxSetEntry>({set(PF::mesh_scale, tun("attack_napalmth_scale", 0.4F))});
    }
    {
        FxLaunch& l = launchOf(addWeapon(89));
        l.pr.effect = "arrows";
        l.pr.bullet = true;
        l.start = start("attack_cutterpill_long_y_disp", 400, "attack_cutterpill_long_x_disp", -60,
                        "attack_cutterpill_long_start_level", 500);
        l.hasStart = true;
        l.set = store.array<FxSetEntry>({set(PF::speed, tun("attack_cutterpillbullet_speed", 15)),
                                         set(PF::mesh_scale, tun("attack_cutterpillbullet_scale", 0.6F))});
    }
    {
        FxLaunch& l = launchOf(addWeapon(40));
        l.pr.mesh = "knife_throwing";
        l.start = start("attack_knife_y_disp", 200, "attack_knife_x_disp", -100, "attack_knife_start_level", 500);
        l.hasStart = true;
        l.set = store.array<FxSetEntry>({set(PF::speed, tun("attack_knife_speed", 15)),
                                         set(PF::mesh_scale, tun("attack_knife_scale", 1.2F)),
                                         set(PF::spin, tun("attack_knife_rotation_speed", 0.6F))});
    }
    {
        FxLaunch& l = launchOf(addWeapon(1005));
        l.pr.effect = "trucizna";
        l.pr.trail = "Trail1";
        l.pr.bullet = true;
        l.rocketTrail = true;
        l.trailRgb = colour("attack_grandma_col", 80, 255, 80);
        l.hasTrailRgb = true;
        l.set = store.array<FxSetEntry>({set(PF::speed, tun("attack_grandma_speed", 12)),
                                         set(PF::mesh_scale, tun("attack_grandma_scale", 1.3F))});
        FxLaunch& again = launchOf(addWeapon(1006));
        again = weapon[weapon.size() - 2].launch.value;
        again.start =
            start("attack_grandma_y_disp", 550, "attack_grandma_x_disp", -55, "attack_grandma_start_level", 240);
        again.hasStart = true;
    }
    addWeapon(1038).hit = spinList;
    addWeapon(1039).hit = list({beam(lightning)});
    {
        WeaponFxRow& row = addWeapon(1040);
        row.hit = boomList;
        FxLaunch& l = launchOf(row);
        l.pr.mesh = "pocisk";
        l.pr.trail = "Trail1";
        l.rocketTrail = true;
        l.startAt.kind = FxAnchorKind::sky;
        l.startAt.h = tun("rv2_h", 1400);
        l.startAt.dist = tun("attack_rv2_dist", 6000);
        l.hasStartAt = true;
        l.set = store.array<FxSetEntry>({set(PF::speed, tun("attack_rv2_speed", 24)),
                                         set(PF::trail_size, tun("rv2_trail_size", 200)),
                                         set(PF::trail_fade, tun("rv2_trail_fade_factor", 0.8F)),
                                         set(PF::trail_back, tun("rv2_trail_disp", 800)),
                                         set(PF::trail_period, tun("rv2_trail_update_speed", 1))});
    }
    addWeapon(1026).hit = flamethrowerList;

    addFighter(119, 1021).hit = list({a14});
    addFighter(119).hit = currentList;
    {
        FighterFxRow& row = addFighter(131, 1063);
        row.pre = list({beam(laser1), beam(laser2)});
        row.hit = list({b8});
    }
    {
        FighterFxRow& row = addFighter(118);
        row.hit = list({a15});
        row.second = list({a16});
    }
    {
        FighterFxRow& row = addFighter(126);
        row.pre = list({a17});
        row.hit = list({freeze});
    }
    addFighter(136, 1078).hit = cloudList;
    addFighter(121).hit = painGodList;
    addFighter(127, 1071).hit = stingerList;
    addFighter(133).hit = list({quake});
}

const Builtins& builtins() {
    static const Builtins b;
    return b;
}

}  // namespace

RowList builtinWeaponFxList() { return {builtins().weapon.data(), builtins().weapon.size()}; }
RowList builtinFighterFxList() { return {builtins().fighter.data(), builtins().fighter.size()}; }

const FxStepList* codedEffectSteps(CodedEffect effect) {
    const auto i = static_cast<std::size_t>(effect);
    return i < 8 ? &builtins().coded[i] : nullptr;
}

}  // namespace halvren::rules
