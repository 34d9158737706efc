// The program's own effect rows, already in expanded form, and the step
// lists the coded effects stand for (shared with those rows), read once
// from their text.

#include <string_view>
#include <vector>

#include "base/log.h"
#include "rules/rows/fx_expand.h"
#include "rules/rows/fx_forms.h"
#include "rules/rows/row_kind.h"
#include "script/script_file.h"

namespace halvren::rules {

namespace {

// The coded effects' steps first; a row's list of one code step is then
// the coded effect's list itself.
constexpr std::string_view kRowsText = R"rows(
Coded(effect = ion, steps = [beam(b = B(kind = ion, effect = "ion", link = "two_hands", from = [0.0, 0.0, 0.0], to = [0.0, 0.0, 0.0], size = 0.0, left = 0, turn = -0.09), from = self([0.0, 0.0, N(d = 465.0, adj = "attack_ion_start_level")]), to = target(250.0), chains = [C(start = N(d = -155.0, adj = "attack_ion_vs", div = -1.0), step = 220.0, n = 25), C(start = N(d = -155.0, adj = "attack_ion_vs", div = -1.0, sum = [5500.0, N(d = 5922.0, adj = "attack_ion_vk", div = -1.0)]), step = -220.0, n = 25)], size = N(d = 30.0, adj = "attack_ion_size"), ticks = adjust("attack_ion_life", 27), actor = true)]);
Coded(effect = blaster, steps = [ribbon(from = toward(r = N(d = 120.0, adj = "attack_blaster_r"), up = N(d = 450.0, adj = "attack_blaster_start_level")), to = each_hit(300.0))]);
Coded(effect = current, steps = [beam(b = B(kind = current, effect = "blaster", link = "current1", link2 = "current3", from = [0.0, 0.0, 0.0], to = [0.0, 0.0, 0.0], size = 0.0, left = 0), size = N(d = 300.0, adj = "attack_luk_scale"), ticks = 45, actor = true), beam(b = B(kind = current, effect = "blaster", link = "current2", link2 = "current4", from = [0.0, 0.0, 0.0], to = [0.0, 0.0, 0.0], size = 0.0, left = 0), size = N(d = 300.0, adj = "attack_luk_scale"), ticks = 45, actor = true)]);
Coded(effect = cloud, steps = [cloud(at = target(130.0), rand_draws = 1, c = C(effect = "gas2"))]);
Coded(effect = pain_god, steps = [emitter(at = self([0.0, N(d = 80.0, adj = "attack_paingod_x_disp"), 600.0]), aim = target(300.0), ahead = 250.0, speed = N(d = 35.0, adj = "attack_flame_pg_speed"), timer = 31.0, max = 70.0, life = N(d = 10.0, adj = "attack_flame_pg_life", int = true)), light(at = [0.0, N(d = 80.0, adj = "attack_paingod_x_disp"), 600.0], toward = target(300.0), color = [1.0, 0.3, 0.3], ahead = 600.0, range = 700.0, ticks = 30, range_as = true)]);
Coded(effect = stinger_flame, steps = [emitter(at = self([0.0, 0.0, 360.0]), aim = target(130.0), ahead = N(d = 30.0, adj = "attack_stinger_d"), timer = N(d = 90.0, adj = "attack_flame_time", int = true, sum = [N(d = -55.0, adj = "attack_stinger_dtime", trunc = true)]), max = N(d = 74.0, adj = "attack_flame_tab", int = true, sum = [N(d = -55.0, adj = "attack_stinger_dtime", trunc = true)]), link = "t1", link2 = "t2")]);
Coded(effect = flamethrower, steps = [emitter(at = self([0.0, 0.0, N(d = 360.0, adj = "attack_flameth_start_level")]), aim = target(130.0), ahead = 250.0, speed = N(d = 35.0, adj = "attack_flame_speed"), timer = N(d = 90.0, adj = "attack_flame_time", int = true), max = N(d = 74.0, adj = "attack_flame_tab", int = true), link = "two_hands", rot = -0.8, holds_attack = true)]);
Coded(effect = spin, steps = [mesh(at = target(0.0))]);
WeaponFx(id = 49, flash = [light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3), attach(effect = "chaingun", link = "one_hand", offset = [-30.0, -40.0, 50.0], rot = xyz([-0.3, -0.6, -2.1])), bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 0.0, step = 1.0, delay = 5), size = N(d = 200.0, adj = "attack_dartgun_smoke_scale"), at = muzzle)]);
WeaponFx(id = 50, flash = [light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3), attach(effect = "chaingun", link = "one_hand", offset = [-45.0, -40.0, 50.0], rot = xyz([-0.3, -0.6, -2.1])), bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 0.0, step = 1.0, delay = 5), size = N(d = 200.0, adj = "attack_dartgun_smoke_scale"), at = muzzle)]);
WeaponFx(id = 98, flash = [light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3), attach(effect = "chaingun", link = "two_hands", offset = [150.0, 10.0, -40.0], rot = zy([0.0, -0.2])), bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 0.0, step = 1.0, delay = 5), size = N(d = 200.0, adj = "attack_dartgun_smoke_scale"), at = muzzle)]);
WeaponFx(id = 1023, flash = [light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3), attach(effect = "chaingun", link = "two_hands", offset = [140.0, 17.0, -20.0], rot = zy([0.0, -0.1])), bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 0.0, step = 1.0, delay = 5), size = N(d = 200.0, adj = "attack_dartgun_smoke_scale"), at = muzzle)]);
WeaponFx(id = 1022, who = 26, flash = [light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3), attach(effect = "chaingun", link = "two_hands", ticks = 80, offset = [7.0, -21.0, -35.0], rot = zy([-0.32, -0.2]))]);
WeaponFx(id = 1022, flash = [light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3), attach(effect = "chaingun", link = "two_hands", ticks = 80, offset = [-8.0, -40.0, 44.0], rot = zy([-1.82, 0.3]))]);
WeaponFx(id = 1025, flash = [light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3), attach(effect = "nitro", link = "two_hands", ticks = 80, offset = [490.0, 20.0, -50.0], rot = zy([0.0, 3.04159]), scale = 1.0)]);
WeaponFx(id = 1076, shot = [attach(effect = "chaingun", link = "chaingun", ticks = adjust("attack_rifle_flash_timeout", 5)), bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 0.0, step = 1.0), size = N(d = 200.0, adj = "attack_dartgun_smoke_scale"), at = muzzle), light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3)]);
WeaponFx(id = 1058, shot = [attach(effect = "chaingun", link = "chaingun", ticks = adjust("attack_rifle_flash_timeout", 5)), bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 0.0, step = 1.0), size = N(d = 200.0, adj = "attack_dartgun_smoke_scale"), at = muzzle), light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3)]);
WeaponFx(id = 1065, shot = [attach(effect = "chaingun", link = "chaingun1"), bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 0.0, step = 1.0), size = N(d = 200.0, adj = "attack_dartgun_smoke_scale"), at = muzzle), light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3)]);
WeaponFx(id = 1068, shot = [attach(effect = "chaingun", link = "chaingun", ticks = adjust("attack_puppet_l_timeout", 16)), bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 0.0, step = 1.0), size = N(d = 200.0, adj = "attack_dartgun_smoke_scale"), at = muzzle), light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3)]);
WeaponFx(id = 1079, shot = [attach(effect = "chaingun", link = "chaingun", ticks = adjust("attack_schizo_r_delay2", 35)), bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 0.0, step = 1.0), size = N(d = 200.0, adj = "attack_dartgun_smoke_scale"), at = muzzle), light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3)]);
WeaponFx(id = 1029, who = 26, pre = [beam(b = B(kind = ion, effect = "ion", link = "two_hands", from = [0.0, 0.0, 0.0], to = [0.0, 0.0, 0.0], size = 0.0, left = 0, turn = 0.4), from = self([0.0, 0.0, N(d = 465.0, adj = "attack_ion_start_level")]), to = target(250.0), chains = [C(start = N(d = -155.0, adj = "attack_ion_vs", div = -1.0), step = 220.0, n = 25), C(start = N(d = -155.0, adj = "attack_ion_vs", div = -1.0, sum = [5500.0, N(d = 5922.0, adj = "attack_ion_vk", div = -1.0)]), step = -220.0, n = 25)], size = N(d = 30.0, adj = "attack_ion_size"), ticks = adjust("attack_ion_life", 27), actor = true)]);
WeaponFx(id = 1029, pre = [code(ion)]);
WeaponFx(id = 1037, pre = [code(blaster)]);
WeaponFx(id = 67, pre = [attach(effect = "chaingun", link = "chaingun", ticks = 30), light(at = [200.0, 100.0, 400.0], range = 1000.0, ticks = 30)]);
WeaponFx(id = 1078, pre = [attach(effect = "gas3", link = "dmuchawa", ticks = 128, offset = [460.0, 0.0, 0.0], rot = matrix([-1.0, 0.0, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0, 1.0]), scale = 1.5)]);
WeaponFx(id = 45, hit = [bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 0.0, step = 1.0), size = N(d = 200.0, adj = "attack_dartgun_smoke_scale"), at = muzzle), light(at = [N(d = 200.0, adj = "shot_light_displacement"), 0.0, N(d = 400.0, adj = "shot_light_level")], range = 350.0, ticks = 3)]);
WeaponFx(id = 46, hit = [bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 0.0, step = 1.0), size = N(d = 200.0, adj = "attack_dartgun_smoke_scale"), at = muzzle)], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], effect = "flare1"), set = [S(f = speed, v = N(d = 10.0, adj = "attack_flaregun_speed")), S(f = size, v = N(d = 300.0, adj = "attack_flaregun_scale"))]));
WeaponFx(id = 1070, hit = [bitmap(b = B(effect = "KulaExpl", pos = [0.0, 0.0, 0.0], size = 1000.0, step = 0.5), lift = 250.0)], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], light_range = 1100.0, light_rgb = [0.1, 0.1, 0.1], effect = "kula", size = 130.0, charge = true), set = [S(f = speed, v = N(d = 70.0, adj = "attack_ball_speed", div = 7.0)), S(f = mesh_scale, v = N(d = 0.8, adj = "attack_ball_ms")), S(f = hold, v = N(d = 88.0, adj = "attack_ball_life"))], start_at = self([0.0, 0.0, 0.0]), hold = ["kula1", "kula2"], grow = N(d = 0.08, adj = "attack_ball_ds"), look = ball));
WeaponFx(id = 1072, hit = [bitmap(b = B(effect = "KulaExpl", pos = [0.0, 0.0, 0.0], size = 1000.0, step = 0.5), lift = 250.0)], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], light_range = 1100.0, light_rgb = [0.1, 0.1, 0.1], effect = "kula", size = 130.0), set = [S(f = speed, v = N(d = 130.0, adj = "attack_stinger_ball_speed", div = 7.0)), S(f = mesh_scale, v = N(d = 1.0, adj = "attack_stinger_ball_ms")), S(f = hold, v = N(d = 70.0, adj = "attack_stinger_ball_life"))], start_at = self([0.0, 0.0, 0.0]), hold = ["kula1", "kula2"], grow = N(d = 0.08, adj = "attack_ball_ds"), look = ball));
WeaponFx(id = 1051, hit = [explosion(N(d = 250.0, adj = "attack_grenade_exp"))], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], mesh = "brain"), start = [N(d = 390.0, adj = "attack_sister_y_disp"), N(d = -30.0, adj = "attack_sister_x_disp"), N(d = 300.0, adj = "attack_sister_start_level")], set = [S(f = speed, v = N(d = 80.0, adj = "attack_brain_speed", div = 7.0)), S(f = mesh_scale, v = N(d = 0.7, adj = "attack_brain_scale")), S(f = spin, v = N(d = 0.5, adj = "attack_brain_rot"))]));
WeaponFx(id = 35, hit = [explosion(N(d = 250.0, adj = "attack_grenade_exp"))], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], arc = true, mesh = "grenade"), start = [N(d = 0.0, adj = "attack_grenade_y_disp"), N(d = 0.0, adj = "attack_grenade_x_disp"), N(d = 400.0, adj = "attack_grenade_start_level")], set = [S(f = mesh_scale, v = N(d = 1.0, adj = "attack_grenade_scale"))]));
WeaponFx(id = 57, hit = [explosion(300.0)], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], speed = 7.0, max_speed = 15.0, accel = 0.7, accel_delay = 10, effect = "Rocket1", size = 160.0, trail = "Trail1", rocket = true), start = [N(d = 100.0, adj = "attack_jetelmer_rocket1_y_disp"), N(d = 100.0, adj = "attack_jetelmer_rocket1_x_disp"), N(d = 670.0, adj = "attack_jetelmer_rocket_start_level")], start2 = [N(d = 100.0, adj = "attack_jetelmer_rocket2_y_disp"), N(d = -144.0, adj = "attack_jetelmer_rocket2_x_disp"), N(d = 670.0, adj = "attack_jetelmer_rocket_start_level")], rocket_trail = true));
WeaponFx(id = 91, hit = [explosion(300.0)], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], speed = 7.0, max_speed = 15.0, accel = 0.7, accel_delay = 10, effect = "Rocket1", size = 160.0, trail = "Trail1", rocket = true), start = [N(d = 500.0, adj = "fang_attack_rocket2_y_disp"), N(d = -150.0, adj = "fang_attack_rocket2_x_disp"), N(d = 360.0, adj = "fang_attack_rocket2_start_level")], set = [S(f = mesh_scale, v = N(d = 2.0, adj = "fang_attack_rocket_scale"))], rocket_trail = true));
WeaponFx(id = 1003, hit = [explosion(300.0)], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], speed = 7.0, max_speed = 15.0, accel = 0.7, accel_delay = 10, effect = "Rocket1", size = 160.0, trail = "Trail1", rocket = true), start = [N(d = 700.0, adj = "smokerider_attack_rocket1_y_disp"), N(d = 175.0, adj = "smokerider_attack_rocket1_x_disp"), N(d = 400.0, adj = "smokerider_attack_rocket1_start_level")], set = [S(f = mesh_scale, v = N(d = 2.0, adj = "smokerider_attack_rocket_scale"))], rocket_trail = true));
WeaponFx(id = 1004, hit = [explosion(300.0)], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], speed = 7.0, max_speed = 15.0, accel = 0.7, accel_delay = 10, effect = "Rocket1", size = 160.0, trail = "Trail1", rocket = true), start = [N(d = 235.0, adj = "smokerider_attack2_rocket1_y_disp"), N(d = -100.0, adj = "smokerider_attack2_rocket1_x_disp"), N(d = 900.0, adj = "smokerider_attack2_rocket1_start_level")], set = [S(f = mesh_scale, v = N(d = 2.0, adj = "smokerider_attack2_rocket_scale"))], rocket_trail = true));
WeaponFx(id = 1024, hit = [explosion(300.0)], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], speed = 7.0, max_speed = 15.0, accel = 0.7, accel_delay = 10, effect = "Rocket1", size = 120.0, trail = "Trail1", rocket = true), start = [N(d = 300.0, adj = "attack_rocketl_y_disp"), N(d = 0.0, adj = "attack_rocketl_x_disp"), N(d = 270.0, adj = "attack_rocketl_start_level")], set = [S(f = mesh_scale, v = N(d = 2.0, adj = "attack_rocketl_scale"))], rocket_trail = true));
WeaponFx(id = 33, hit = [bitmap(b = B(effect = "stun", pos = [0.0, 0.0, 0.0], size = 900.0, step = 0.0, alpha = 0.0, flash_rate = 0.2), lift = 250.0), bitmap(b = B(effect = "smoke1", pos = [0.0, 0.0, 0.0], size = 600.0, step = 1.0, delay = 5), lift = 250.0)], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], arc = true, mesh = "bomb_stun"), start = [N(d = 0.0, adj = "attack_grenade_y_disp"), N(d = 0.0, adj = "attack_grenade_x_disp"), N(d = 400.0, adj = "attack_grenade_start_level")]));
WeaponFx(id = 1027, hit = [bitmap(b = B(effect = "smoke1", pos = [0.0, 0.0, 0.0], size = 600.0, step = 1.0), lift = 250.0, rgb = C(d = [100, 255, 0], adj = "attack_gasgr_col"))], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], arc = true, mesh = "bomb_stun"), start = [N(d = 0.0, adj = "attack_grenade_y_disp"), N(d = 0.0, adj = "attack_grenade_x_disp"), N(d = 400.0, adj = "attack_grenade_start_level")]));
WeaponFx(id = 86, hit = [bitmap(b = B(effect = "molotov", pos = [0.0, 0.0, 0.0], size = 0.0, step = 0.5, rgb = [1.0, 0.9, 0.9]), lift = 800.0, size = N(d = 800.0, adj = "attack_molotov_scale"))], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], arc = true, light_range = 800.0, light_rgb = [1.0, 0.3, 0.3], mesh = "molotov", spin = 0.2, flame = true), start = [N(d = 0.0, adj = "attack_stone_y_disp"), N(d = -100.0, adj = "attack_stone_x_disp"), N(d = 400.0, adj = "attack_stone_start_level")]));
WeaponFx(id = 1032, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], arc = true, mesh = "vodka", spin = 0.2), start = [N(d = 0.0, adj = "attack_stone_y_disp"), N(d = -100.0, adj = "attack_stone_x_disp"), N(d = 400.0, adj = "attack_stone_start_level")]));
WeaponFx(id = 1030, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], arc = true, mesh = "butlagas", spin = 0.2), start = [N(d = 0.0, adj = "attack_stone_y_disp"), N(d = -100.0, adj = "attack_stone_x_disp"), N(d = 400.0, adj = "attack_stone_start_level")]));
WeaponFx(id = 41, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], arc = true, mesh = "stone", spin = 0.2), start = [N(d = 0.0, adj = "attack_stone_y_disp"), N(d = -100.0, adj = "attack_stone_x_disp"), N(d = 400.0, adj = "attack_stone_start_level")]));
WeaponFx(id = 1028, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], arc = true, mesh = "napalmcan", spin = 0.2), start = [N(d = 70.0, adj = "attack_napalmth_y_disp"), N(d = 0.0, adj = "attack_napalmth_x_disp"), N(d = 300.0, adj = "attack_napalmth_start_level")], set = [S(f = mesh_scale, v = N(d = 0.4, adj = "attack_napalmth_scale"))]));
WeaponFx(id = 89, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], effect = "arrows", bullet = true), start = [N(d = 400.0, adj = "attack_cutterpill_long_y_disp"), N(d = -60.0, adj = "attack_cutterpill_long_x_disp"), N(d = 500.0, adj = "attack_cutterpill_long_start_level")], set = [S(f = speed, v = N(d = 15.0, adj = "attack_cutterpillbullet_speed")), S(f = mesh_scale, v = N(d = 0.6, adj = "attack_cutterpillbullet_scale"))]));
WeaponFx(id = 40, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], mesh = "knife_throwing"), start = [N(d = 200.0, adj = "attack_knife_y_disp"), N(d = -100.0, adj = "attack_knife_x_disp"), N(d = 500.0, adj = "attack_knife_start_level")], set = [S(f = speed, v = N(d = 15.0, adj = "attack_knife_speed")), S(f = mesh_scale, v = N(d = 1.2, adj = "attack_knife_scale")), S(f = spin, v = N(d = 0.6, adj = "attack_knife_rotation_speed"))]));
WeaponFx(id = 1005, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], effect = "trucizna", trail = "Trail1", bullet = true), set = [S(f = speed, v = N(d = 12.0, adj = "attack_grandma_speed")), S(f = mesh_scale, v = N(d = 1.3, adj = "attack_grandma_scale"))], trail_rgb = C(d = [80, 255, 80], adj = "attack_grandma_col"), rocket_trail = true));
WeaponFx(id = 1006, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], effect = "trucizna", trail = "Trail1", bullet = true), start = [N(d = 550.0, adj = "attack_grandma_y_disp"), N(d = -55.0, adj = "attack_grandma_x_disp"), N(d = 240.0, adj = "attack_grandma_start_level")], set = [S(f = speed, v = N(d = 12.0, adj = "attack_grandma_speed")), S(f = mesh_scale, v = N(d = 1.3, adj = "attack_grandma_scale"))], trail_rgb = C(d = [80, 255, 80], adj = "attack_grandma_col"), rocket_trail = true));
WeaponFx(id = 1038, hit = [code(spin)]);
WeaponFx(id = 1039, hit = [beam(b = B(kind = lightning, effect = "LStrike", from = [0.0, 0.0, 0.0], to = [0.0, 0.0, 0.0], size = 130.0, left = 8, div = 1))]);
WeaponFx(id = 1040, hit = [explosion(300.0)], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], mesh = "pocisk", trail = "Trail1"), set = [S(f = speed, v = N(d = 24.0, adj = "attack_rv2_speed")), S(f = trail_size, v = N(d = 200.0, adj = "rv2_trail_size")), S(f = trail_fade, v = N(d = 0.8, adj = "rv2_trail_fade_factor")), S(f = trail_back, v = N(d = 800.0, adj = "rv2_trail_disp")), S(f = trail_period, v = N(d = 1.0, adj = "rv2_trail_update_speed"))], start_at = sky(h = N(d = 1400.0, adj = "rv2_h"), dist = N(d = 6000.0, adj = "attack_rv2_dist")), rocket_trail = true));
WeaponFx(id = 1026, hit = [code(flamethrower)]);
FighterFx(fighter = 119, weapon = 1021, hit = [attach(effect = "gas", link = "paszcza", ticks = adjust("attack_medusa_s_timeout", 72), offset = [700.0, 40.0, -10.0], rot = matrix([-1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0]), scale = 2.0)]);
FighterFx(fighter = 119, hit = [code(current)]);
FighterFx(fighter = 131, weapon = 1063, pre = [beam(b = B(kind = laser, effect = "ray", link = "oko1", from = [0.0, 0.0, 0.0], to = [0.0, 0.0, 0.0], size = 0.0, left = 0), size = N(d = 50.0, adj = "attack_laser_scale"), ticks = adjust("attack_laser_life", 54), lift = 120.0, actor = true), beam(b = B(kind = laser, effect = "ray", link = "oko2", from = [0.0, 0.0, 0.0], to = [0.0, 0.0, 0.0], size = 0.0, left = 0), size = N(d = 50.0, adj = "attack_laser_scale"), ticks = adjust("attack_laser_life", 54), lift = 120.0, actor = true)], hit = [bitmap(b = B(effect = "smoke2", pos = [0.0, 0.0, 0.0], size = 200.0, step = 1.0), lift = 120.0)]);
FighterFx(fighter = 118, hit = [attach(effect = "sparks", link = "pila lewa", ticks = adjust("attack_headnail_delay4", 5), offset = [549.0, 137.0, 0.0], rot = matrix([-1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0]), scale = 2.0)], second = [attach(effect = "sparks", link = "pila prawa", ticks = adjust("attack_headnail_delay4", 5), offset = [575.0, 112.0, 0.0], rot = matrix([-1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0]), scale = 2.0)]);
FighterFx(fighter = 126, pre = [attach(effect = "nitro", link = "chaingun", ticks = 84, offset = [320.0, 0.0, 0.0], rot = zy([0.0, 3.14159]), scale = 1.0)], hit = [sound(name = "weapons\\zamrazacz", ticks = 20)]);
FighterFx(fighter = 136, weapon = 1078, hit = [code(cloud)]);
FighterFx(fighter = 121, hit = [code(pain_god)]);
FighterFx(fighter = 127, weapon = 1071, hit = [code(stinger_flame)]);
FighterFx(fighter = 133, hit = [shake(adjust("attack_sq_life", 30))]);
)rows";

// Holds one Coded row between parsing and its move into Builtins::coded. The parser finds the
// members through the offsets in kCodedFields, so a member added here also needs an entry in that
// table before the text can set it.
struct CodedRow {
    // The field is required, so a row that parses has replaced this value. Until then it only
    // keeps the member defined.
    CodedEffect effect = CodedEffect::ion;
    FxStepList steps;
};
const CodedRow kCodedDefaults{};
// Both fields are required: without an effect the row would have no slot in Builtins::coded, and
// without steps it would give that slot nothing. The words accepted for effect come from
// codedEffectWords(). The steps are read through fxStepCodec, in the same notation that the weapon
// and fighter rows use for their own lists.
const FieldSpec kCodedFields[] = {
    fx::field("effect", FieldUse::required, offsetof(CodedRow, effect), codedEffectWords()),
    fx::field("steps", FieldReader::list, FieldUse::required, offsetof(CodedRow, steps), fxStepCodec),
};
// Used only by Builtins::add, which parses with it and compares call names with its kind. If the
// name changes here, the Coded calls in kRowsText must change too, or add() would take them for
// fighter rows.
constexpr RowKindSpec kCodedKind = fx::kind("Coded", kCodedDefaults, kCodedFields);

// One slot for each Coded row in the text, ion through spin. The number of an effect is used
// directly as an index when its steps are stored, so each effect that a Coded row can name must
// have a number below this count. Raise it together with the enum when a coded effect is added.
constexpr std::size_t kCodedCount = 8;

// Holds what is read from kRowsText. The constructor parses the text and passes each call to
// add(), which stores a Coded row's steps by effect number and appends the other rows to their
// vector. On the way in, share() replaces a reference to a coded effect with that effect's steps.
// The functions at the end of the file hand out pointers into this object, so it must not change
// or move once it is built.
struct Builtins {
    // Each parse is given this arena, so it has to live as long as the rows. Being declared first,
    // it is also destroyed last, after the containers whose rows may refer to its memory.
    script::Arena arena;
    // Rows keep the order in which they were added. For id 1022 the row with who = 26 therefore
    // stays ahead of the one without who, and the same holds for id 1029.
    std::vector<WeaponFxRow> weapon;
    // Order is kept here too: for fighter 119 the row with weapon = 1021 comes before the row that
    // names no weapon.
    std::vector<FighterFxRow> fighter;
    // Indexed by the number of the CodedEffect. A slot whose Coded row was rejected keeps its
    // default-constructed list.
    FxStepList coded[kCodedCount];

    Builtins();
    // Turns a list that is nothing but a reference to a coded effect into that effect's own step
    // list. A hit of [code(current)], one step long, becomes the two beams stored for current. It
    // changes the caller's list and not this object, hence the const. It can only pass on what is
    // already stored, so the Coded row of an effect has to be added before the first row that
    // refers to it.
    void share(FxStepList& list) const {
        // The count is tested first, so list[0] is not read from an empty list. A code step among
        // other steps stays as it is, because assigning the whole list would drop its neighbours.
        // An effect number outside the table also leaves the list alone.
        if (list.count == 1 && list[0].kind == FxStepKind::code)
            if (const auto i = static_cast<std::size_t>(list[0].code); i < kCodedCount) list = coded[i];
    }
    Status add(const ExprNode& call, RowError& code);
};

// Sorts one call by name, parses it as that kind of row and stores the result. Each HV_TRY comes
// before the store, so a row that fails to parse leaves the tables as they were, and code is there
// to carry the reason back to the constructor for its log line.
Status Builtins::add(const ExprNode& call, RowError& code) {
    // Reads the call node without a check, so the argument must be a call expression, as the
    // entries of a module's calls are.
    const std::string_view kind = call.ops.call->name;
    if (kind == kCodedKind.kind) {
        CodedRow row;
        // The row is filled through its address by way of the field offsets, so the object passed
        // has to be a CodedRow, the type that kCodedFields describes.
        HV_TRY(kCodedKind.parseRow(arena, call, nullptr, &row, code));
        // From here on share() can hand these steps to later rows. A second Coded row for the same
        // effect would overwrite the slot without a warning.
        coded[static_cast<std::size_t>(row.effect)] = row.steps;
    } else if (kind == weaponFxKind.kind) {
        HV_TRY_ASSIGN(WeaponFxRow row, parseRow<WeaponFxRow>(arena, call, nullptr, code));
        // Works on the local row, so the copy pushed below already has its final lists. The pre
        // list of the plain id 1029 row, [code(ion)], becomes the single beam stored for ion. The
        // flash list of id 49 has three steps of its own and stays. A step list added to
        // WeaponFxRow has to be named here as well, or its code steps would not be replaced.
        for (FxStepList* list : {&row.pre, &row.shot, &row.flash, &row.hit}) share(*list);
        weapon.push_back(row);
    } else {
        // Takes each call that is neither Coded nor a weapon row. A further kind of row in the
        // text needs a branch of its own above this one, or it would be parsed as a fighter row.
        HV_TRY_ASSIGN(FighterFxRow row, parseRow<FighterFxRow>(arena, call, nullptr, code));
        // A fighter row has a different set of lists from a weapon row. For fighter 121, hit is
        // [code(pain_god)] and becomes an emitter followed by a light. The second list of fighter
        // 118 holds an attach step and is left alone.
        for (FxStepList* list : {&row.pre, &row.hit, &row.second}) share(*list);
        fighter.push_back(row);
    }
    return {};
}

// Problems go to the log and not to the caller, so construction ends normally even when the text
// is bad. There are two levels of failure: text that does not parse as a whole gives no rows,
// while a single bad row is skipped and the rest are still added. Code that uses the tables must
// therefore be ready for a missing row or an empty list.
Builtins::Builtins() {
    script::ParseDiagnostic diagnostic;
    // Parses into the member arena and not a local one, because the rows made from these nodes
    // outlive the constructor. The text itself is a constant with static storage, so views into it
    // stay valid too.
    auto file = script::parseScriptFile(arena, kRowsText, "effect rows", diagnostic);
    // Nothing has been added at this point, so leaving here keeps both vectors empty and the coded
    // slots at their defaults.
    if (!file) {
        logWarningf("built-in effect rows: line ", diagnostic.line, ": ", diagnostic.message);
        return;
    }
    // The calls are added in the order in which the module lists them, and that order matters
    // twice: share() needs the coded steps in place before the rows that refer to them, and the
    // vectors keep the order for their readers.
    for (const script::ScriptModule* module : file->modules) {
        for (const ExprNode* call : module->calls) {
            // Starts afresh for each call, so the reason for one failed row cannot turn up in the
            // message for the next. The starting value gives rowErrorText something defined to
            // print if a failure leaves code unset.
            RowError code = RowError::notAValue;
            // Carries on with the next call after a failure. The message gives the kind and the
            // reason but not the id, so a bad weapon row shows up under its call name alone. A
            // rejected Coded row is reported here once, yet it also affects the rows that refer to
            // it, since they then receive an unfilled list.
            if (!add(*call, code)) logWarningf("built-in effect rows: ", call->ops.call->name, ": ", rowErrorText(code));
        }
    }
}

// Built once from the constant text; never changed after.
const Builtins& builtins() {
    // The first call builds the tables. The language makes that initialisation happen once even
    // when several threads arrive together, so the text is parsed once and its warnings are logged
    // once. The constructor must not reach this function again, because re-entering the
    // initialisation of a local static is undefined. share() keeps to this by reading the member
    // coded and not calling codedEffectSteps().
    static const Builtins b;
    return b;
}

}  // namespace

// Points straight into the vector, with the size counted in rows. The pointer stays valid because
// the vector grows only inside the constructor and the object is const afterwards. If no row was
// read, the size is 0 and the pointer must not be followed.
RowList builtinWeaponFxList() { return {builtins().weapon.data(), builtins().weapon.size()}; }
// The same kind of view for the fighter rows, with the same lifetime. Whichever of these functions
// is called first pays for parsing the whole text, both row kinds included.
RowList builtinFighterFxList() { return {builtins().fighter.data(), builtins().fighter.size()}; }

// Gives the steps of a coded effect, or null when its number has no slot. The list belongs to the
// static tables, so the caller must not free it and may keep the pointer until the program shuts
// down. A non-null result can still be an unfilled list, if the Coded row for that effect was
// rejected.
const FxStepList* codedEffectSteps(CodedEffect effect) {
    const auto i = static_cast<std::size_t>(effect);
    // The range test comes first, so a number such as 8 gives null without indexing the array or
    // building the tables. A negative enum value would become a very large size_t and fail the
    // same test.
    return i < kCodedCount ? &builtins().coded[i] : nullptr;
}

}  // namespace halvren::rules
