// Developer driver for a level's World: sets a game or project folder up as
// the start-up does, then runs steps over one World and prints what changed.
//   world_tool (--game FOLDER | --project FOLDER) [--info] STEP...
// Steps (one argument each): "world LEVEL" (the World without its objects),
// "start LEVEL [HERO]" (the level started; prints the dump, a battle's slots
// among it), "make PATH",
// "startup OBJECT", "roles", "call OBJECT FUNCTION [ARG...]", "scriptlet NAME",
// "native OBJECT NAME [ARG...]", "tick [N]", "skip", "cells LAYER C0 R0 C1 R1",
// "dump", "snapshot" (the save text of the game), "save SLOT [NAME...]" (the
// slot written into HALVREN_SAVES, no thumbnail), "chatter TICKS" (the idle
// chatter over that many ticks; prints the idle counter), "load SLOT" (a save
// slot, 0 to 29, of the saves folder loaded; prints the dump), "slots" (each
// labelled slot's "slot <index> <label>", then "newest <index>"), "camera N"
// (N camera steps, a line "camera <scroll x> <scroll y> <zoom>" after each),
// "pointer X Y", "point X Y Z" ("screen <x> <y>"), "view" (the level view
// entered: background, archive, music, light targets, scroll), "route X Y TX
// TY [second]" (a fresh actor at a background point walks to another: a
// line "point BX BY Z [tag P N fwd|back]" per route point, then "points
// N"). Scenario steps: "arena" (an empty World, no level), "object NAME KIND
// [VAR=VALUE...]" (digits an int, with a point a float, else a text),
// "geometry DIR" (the level files of a folder), "place NAME X Y" (a
// background point, on the walk floor), "party NAME...", "hero NAME", "seed
// S" (the program's random generator), "@FILE" (its lines as steps; '#'
// starts a comment line). The other families of steps are in the files beside
// this one, each saying its steps. The battle log
// is on; its lines are printed as they are written.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "world_tool/tool.h"
#include "app/start/level_archives.h"
#include "app/start/providers.h"
#include "app/start/seams.h"
#include "app/start/start_path.h"
#include "base/error.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "battle/state/battle_state.h"
#include "classic/class_loading.h"
#include "classic/classic_entities.h"
#include "platform/env.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "world/objects/block_objects.h"
#include "world/view/camera.h"
#include "world/levels/game_view.h"
#include "world/levels/idle_chatter.h"
#include "world/objects/object_startup.h"
#include "world/tick/scriptlet_requests.h"
#include "world/tick/world_tick.h"
#include "world/levels/script_stage.h"
#include "data/level/classic_data_source.h"
#include "rules/project.h"
#include "script/runtime/trait_calls.h"
#include "battle/state/battle_state.h"
#include <cstdlib>
#include "world/objects/world_objects.h"
#include "app/config/options_file.h"
#include "world/levels/level_snapshots.h"
#include "world/saves/save_writer.h"
#include "world/saves/save_reader.h"
#include "world/saves/save_slots.h"
#include <SDL3/SDL.h>
#include <memory>
#include "data/level/model_source.h"
#include "data/sound/sound_source.h"
#include "platform/sdl_handles.h"
#include "world/view/level_view.h"
#include <cmath>
#include "world/tick/placement.h"
#include "world/tick/walk_route.h"
#include "world/levels/level_names.h"
#include "world/levels/level_switch.h"
#include "world/interact/menu_actions.h"
#include "world/levels/start_area.h"
#include "base/fs.h"
#include "base/program_random.h"
#include "data/level/level_geometry.h"
#include "world/tick/actor_orders.h"
#include "world/tick/placement.h"
#include "base/fs.h"

namespace halvren::world_tool {

// Opens a game or project folder, runs the command line's steps in turn over the World held in the
// tool's view, and gathers their text in one buffer that is written to standard output when the
// run ends. runStep cuts a step into its word and the rest, offers it to the scenario steps, then
// to the registered families, then to its own list. Many steps dump the World as text lines before
// and after they act and print the difference. The World, level view, menu screen and view host
// carry over between steps, so their order matters; the first failing step ends the run.
int usage() {
    std::fputs("usage: world_tool (--game FOLDER | --project FOLDER) [--info] STEP...\n"
               "       steps: \"world LEVEL\" \"start LEVEL [HERO]\" \"make PATH\" \"startup OBJECT\" \"roles\"\n"
               "              \"call OBJECT FUNCTION [ARG...]\" \"native OBJECT NAME [ARG...]\" \"scriptlet NAME\"\n"
               "              \"tick [N]\" \"skip\"\n"
               "              \"cells LAYER C0 R0 C1 R1\" \"dump\" \"snapshot\" \"save SLOT [NAME...]\"\n"
               "              \"chatter TICKS\" \"load SLOT\" \"slots\"\n"
               "              \"camera N\" \"pointer X Y\" \"point X Y Z\"\n"
               "              \"route X Y TX TY [second]\"\n"
               "              \"go LEVEL\" \"back\" \"menu ACTION [SLOT]\" \"answer yes|no\"\n"
               "              \"arena\" \"object NAME KIND [VAR=VALUE...]\" \"geometry DIR\" \"place NAME X Y\"\n"
               "              \"party NAME...\" \"hero NAME\" \"seed S\" \"@FILE\"\n",
               stderr);
    // A family's usage is a string view, which promises no terminating zero, so its length is
    // passed along with the pointer.
    for (const StepFamily* family : stepFamilies())
        std::fprintf(stderr, "              %.*s\n", int(family->usage.size()), family->usage.data());
    // Wrong usage exits with 2, which tells it apart from the 1 of a run that failed.
    return 2;
}

// A value as the dump writes it: a line break inside a text as "\n".
std::string dumpValue(const script::ScriptValue& value) {
    // The dump is compared and printed line by line, so one value must stay on one line. A text of
    // "a", a line break and "b" comes out with a backslash and an n in the middle instead of
    // splitting into two entries.
    std::string raw;
    script::writeValue(raw, value);
    std::string out;
    for (char c : raw) {
        if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// Goes through a script value, so a plain name in the dump is written by the same routine as a
// script variable that holds a text.
std::string quoted(std::string_view text) {
    return dumpValue(script::ScriptValue::ofString(text));
}
std::string number(float value) { return dumpValue(script::ScriptValue::ofFloat(value)); }
// The "@" keeps a null pointer apart from an object that happens to be called "none": the first
// prints none, the second @none.
std::string objectPart(const ScriptObject* object) {
    return object != nullptr ? text::cat("@", object->name) : std::string("none");
}

using Lines = std::vector<std::string>;

// The kind words of the save format.
std::string_view kindWord(world::state::ObjectKind kind) {
    // Indexed by the numeric value of ObjectKind, so the words must stand in the enumerators'
    // order. kindOfWord searches the same table the other way round, which means that a word
    // changed here also changes what the "object" step accepts.
    static constexpr std::string_view kWords[] = {"level", "animation", "active_animation", "area", "item",
                                                  "actor", "weapon",    "ambient",          "other"};
    const auto at = static_cast<std::size_t>(kind);
    // A kind past the end of the table reads as "other" instead of indexing outside it.
    return at < std::size(kWords) ? kWords[at] : std::string_view("other");
}

// The record's fields the dump shows, a line per part list, in field order.
Lines recordLines(const world::state::WorldObject& r) {
    // Each line starts with the field's name and holds all its values, because appendUnlike later
    // compares whole lines with those of a fresh record. A line must therefore depend on the
    // record's content alone: an address or a running number in it would make equal records look
    // different.
    Lines out;
    for (std::size_t stance = 0; stance < r.idles.size(); ++stance)
        for (std::size_t i = 0; i < r.idles[stance].size(); ++i) {
            const auto& idle = r.idles[stance][i];
            // Empty entries are left out, but the index printed is the entry's place in the list.
            // With places 0 and 2 filled, the lines carry 0 and 2, so the gap can still be seen.
            if (idle == world::state::IdleEntry{}) continue;
            out.push_back(text::cat("idles ", stance, " ", i, " ", quoted(idle.animation), " ", idle.weight, " ",
                                    int(idle.long_name)));
        }
    for (const auto& slot : r.anim_slots)
        out.push_back(text::cat("anim_slots ", quoted(slot.slot), " ", quoted(slot.animation), " ", int(slot.stance)));
    out.push_back(text::cat("reference ", quoted(r.reference)));
    for (std::string_view name : r.not_in_place) out.push_back(text::cat("not_in_place ", quoted(name)));
    // The queue position is part of the line, so two equal orders remain two different lines, and
    // an order that moves up the queue shows as a change.
    for (std::size_t i = 0; i < r.order_queue.size(); ++i) {
        const auto& o = r.order_queue[i];
        out.push_back(text::cat("order ", i, " ", int(o.kind), " ", quoted(o.name), " ", number(o.x), " ", number(o.y), " ",
                                number(o.angle), " ", number(o.speed), " ", int(o.speedGiven), " ", int(o.reverse), " ",
                                int(o.repeats), " ", int(o.resolve), " ", int(o.flag), " ", o.ticks, " ", int(o.stance), " ",
                                o.layer, " ", quoted(o.second)));
    }
    // Absent parts such as this one print no line at all, so their arrival shows in a diff as an
    // added line alone.
    if (r.shown_weapon.present)
        out.push_back(text::cat("shown_weapon ", quoted(r.shown_weapon.model), " ", int(r.shown_weapon.two_handed)));
    out.push_back(text::cat("idle_override ", quoted(r.idle_override)));
    out.push_back(text::cat("second_walk_grid ", int(r.second_walk_grid)));
    out.push_back(text::cat("pose_dirty ", int(r.pose_dirty)));
    out.push_back(text::cat("aba_move ", r.aba_move.from_x, " ", r.aba_move.from_y, " ", r.aba_move.to_x, " ", r.aba_move.to_y,
                            " ", number(r.aba_move.step), " ", int(r.aba_move.moving)));
    out.push_back(text::cat("walk_animation ", quoted(r.walk_animation)));
    for (std::size_t id = 0; id < r.walk_speed_by_anim.size(); ++id)
        out.push_back(text::cat("walk_speed_by_anim ", id, " ", number(r.walk_speed_by_anim[id])));
    for (std::size_t i = 0; i < r.walk_speed_by_name.size(); ++i) {
        const auto& entry = r.walk_speed_by_name[i];
        out.push_back(text::cat("walk_speed_by_name ", i, " ", number(entry.speed), " ", quoted(entry.view())));
    }
    out.push_back(text::cat("scale ", number(r.scale)));
    out.push_back(text::cat("angle ", number(r.angle)));
    out.push_back(text::cat("alpha ", int(r.alpha)));
    for (std::size_t stance = 0; stance < r.idle_counts.size(); ++stance)
        out.push_back(text::cat("idle_counts ", stance, " ", int(r.idle_counts[stance])));
    out.push_back(text::cat("stance ", int(r.stance)));
    out.push_back(text::cat("battle_side ", int(r.battle_side)));
    for (const auto& skill : r.weaponSkills)
        out.push_back(text::cat("skills ", skill.weaponClass, " ", skill.level, " ", skill.points));
    out.push_back(text::cat("level_up_points ", r.level_up_points));
    out.push_back(text::cat("drawn ", int(r.drawn)));
    out.push_back(text::cat("from_class_file ", int(r.from_class_file)));
    out.push_back(text::cat("arrived ", int(r.arrived)));
    // Extra bodies and the animation state the actor natives set.
    for (std::size_t i = 0; i < r.extra_bodies.size(); ++i)
        if (r.extra_bodies[i].present)
            out.push_back(text::cat("extra_body ", i, " ", quoted(r.extra_bodies[i].mesh), " ", int(r.extra_bodies[i].flag)));
    out.push_back(text::cat("order_wait ", r.order_wait));
    out.push_back(text::cat("walk ", number(r.walk_speed), " loop ", int(r.walk_loop), " hold ", int(r.hold), " walking ",
                            int(r.walking), " stop ", int(r.stop), " rotation_disabled ", int(r.rotation_disabled)));
    out.push_back(text::cat("queued_walk_animation ", quoted(r.queued_walk_animation), " ", int(r.pose_on_start), " ",
                            int(r.hold_on_start)));
    // Links, riding and pose.
    for (const auto& link : r.links) out.push_back(text::cat("link ", quoted(link.link), " ", quoted(link.mesh)));
    const auto& ride = r.carrier_link;
    out.push_back(text::cat("carrier ", objectPart(ride.carrier), " ", quoted(ride.point), " ", int(ride.linked), " ",
                            number(ride.point_data[0]), " ", number(ride.point_data[1]), " ", number(ride.point_data[2]), " ",
                            number(r.carrier_point_angle)));
    out.push_back(text::cat("attach ", number(r.attach_offsets[0]), " ", number(r.attach_offsets[1]), " ",
                            number(r.attach_offsets[2]), " ", number(r.attach_angle)));
    out.push_back(text::cat("model_offsets ", number(r.model_offsets[0]), " ", number(r.model_offsets[1]), " ",
                            number(r.model_offsets[2])));
    out.push_back(text::cat("bob ", number(r.bob_amplitude), " ", number(r.bob_speed)));
    out.push_back(text::cat("vibrato_phase ", number(r.vibrato_phase)));
    out.push_back(text::cat("hook_cache push ", int(r.can_push), " select ", int(r.can_select)));
    out.push_back(text::cat("anim_clock ", number(r.anim_clock)));
    out.push_back(text::cat("animation_playing ", int(r.animation_playing)));
    out.push_back(text::cat("guard_point ", r.guard_point.x, " ", r.guard_point.y, " ", int(r.guard_point.flag)));
    out.push_back(text::cat("forced_target ", quoted(r.forcedTarget)));
    out.push_back(text::cat("appear_later ", r.appear_later.x, " ", r.appear_later.y, " ", r.appear_later.first, " ",
                            r.appear_later.second, " ", int(r.appear_later.flag)));
    out.push_back(text::cat("device_number ", r.device_number));
    out.push_back(text::cat("device_shown ", int(r.device_shown)));
    const world::state::ScreenBox& box = r.screen_box;
    out.push_back(text::cat("screen_box ", number(box.left), " ", number(box.top), " ", number(box.right), " ",
                            number(box.bottom), " ", int(box.valid)));
    // An ambient sound's start record.
    if (r.ambient.flag != 0)
        out.push_back(text::cat("ambient ", quoted(r.ambient.sound), " ", number(r.ambient.a), " ", number(r.ambient.b)));
    return out;
}

// The fresh record is rendered once, at the first call, and kept for the rest of the run. What it
// holds decides which fields an object's dump leaves out.
const Lines& freshRecordLines() {
    static const Lines lines = recordLines(world::state::freshWorldObject());
    return lines;
}

// A floating text: its words, where it rises from, its look and where it stands in its phases.
std::string textEffectPart(const world::state::TextEffect& e) {
    return text::cat(quoted(e.shown()), " at ", number(e.x), " ", number(e.y), " ", number(e.z), " scale ", number(e.scale),
                     " delay ", e.start_delay, " colour ", int(e.colour[0]), " ", int(e.colour[1]), " ", int(e.colour[2]),
                     " phase ", int(e.phase));
}

// Writes the World's own state as lines, in the same style as recordLines: name first, then the
// values. Objects are named, not followed, since dump lists them separately. A list gives one line
// per element, so an empty list gives none.
Lines worldLines(world::state::World& w) {
    Lines out;
    auto add = [&](std::string line) { out.push_back(std::move(line)); };
    // The number of arguments stands before the arguments themselves, so a call without any still
    // differs from one whose single argument is an empty text.
    for (const auto& call : w.deferred_natives) {
        std::string line = text::cat("deferred_natives ", int(call.kind), " ", call.args.size());
        for (const script::ScriptValue& arg : call.args) line += " " + dumpValue(arg);
        add(std::move(line));
    }
    add(text::cat("load_request_serial ", w.load_request_serial));
    add(text::cat("game_over ", w.game_over.ticks, " ", int(w.game_over.on)));
    add(text::cat("back_level_requested ", int(w.back_level_requested)));
    add(text::cat("credits_requested ", int(w.credits_requested)));
    for (const auto& effect : w.combat_texts) add(text::cat("combat_text ", textEffectPart(effect)));
    add(text::cat("start_flag ", int(w.start_flag)));
    add(text::cat("level_name ", quoted(w.level_name)));
    add(text::cat("level_object ", objectPart(w.level_object)));
    for (const ScriptObject* actor : w.actors) add(text::cat("actors ", objectPart(actor)));
    for (const data::LevelArea& area : w.geometry.areas) add(text::cat("geometry area ", quoted(area.name)));
    for (const data::LevelPath& path : w.geometry.paths) add(text::cat("geometry path ", quoted(path.name)));
    for (const ScriptObject* walker : w.path_objects) add(text::cat("path_objects ", objectPart(walker)));
    for (const auto& rule : w.area_walk_rules)
        add(text::cat("area_walk_rules ", quoted(rule.area), " ", int(rule.layer), " ", int(rule.allowed)));
    // Printed as present or absent. The pointers themselves would differ from run to run and make
    // two equal dumps disagree. The block_hook line further down does the same.
    add(text::cat("data_source ", w.data_source.release != nullptr || w.data_source.readDataFile != nullptr ? 1 : 0));
    std::vector<std::string> texts;
    for (const auto& [path, source] : w.class_texts) texts.push_back(text::cat("class_texts ", quoted(path), " ", quoted(source)));
    // Sorted before they join the output, so the dump's order comes from the text and not from how
    // the container walks its entries. The sprite ids and the scriptlet cache are treated alike.
    std::sort(texts.begin(), texts.end());
    out.insert(out.end(), texts.begin(), texts.end());
    std::vector<std::string> sprites;
    for (const auto& [name, id] : w.sprite_ids) sprites.push_back(text::cat("sprite_ids ", quoted(name), " ", id));
    std::sort(sprites.begin(), sprites.end());
    out.insert(out.end(), sprites.begin(), sprites.end());
    for (const auto& flash : w.light_flashes)
        add(text::cat("light_flashes ", number(flash.x), " ", number(flash.y), " ", number(flash.z), " ", number(flash.radius),
                      " ticks ", flash.ticks, " rgb ", number(flash.red), " ", number(flash.green), " ", number(flash.blue),
                      " level ", number(flash.level)));
    add(text::cat("last_action_hero ", quoted(w.last_action_hero)));
    add(text::cat("notice ", quoted(w.notice)));
    add(text::cat("selected_hero ", quoted(w.selected_hero)));
    add(text::cat("tick ", w.tick));
    add(text::cat("battle_music_fallback ", quoted(w.battle_music_fallback)));
    add(text::cat("block_hook ", w.block_hook != nullptr ? 1 : 0));
    add(text::cat("game_object ", objectPart(w.game_object)));
    const world::state::CameraProjection& camera = w.projection;
    add(text::cat("projection ", int(camera.present), " eye ", number(camera.eye.x), " ", number(camera.eye.y), " ",
                  number(camera.eye.z), " forward ", number(camera.forward.x), " ", number(camera.forward.y), " ",
                  number(camera.forward.z), " right ", number(camera.right.x), " ", number(camera.right.y), " ",
                  number(camera.right.z), " up ", number(camera.up.x), " ", number(camera.up.y), " ", number(camera.up.z),
                  " focal ", number(camera.scale.x), " ", number(camera.scale.y), " centre ", number(camera.centre.x), " ",
                  number(camera.centre.y), " scale ", number(camera.worldScale), " floor ", number(camera.floorOffset)));
    add(text::cat("spawn_counter ", w.spawn_counter));
    add(text::cat("give_counter ", w.give_counter));
    add(text::cat("interactions_on ", int(w.interactions_on)));
    const auto& run = w.scriptlet_run;
    add(text::cat("scriptlet_run ", int(run.running), " ", quoted(run.name), " ", run.next, " ", run.commandCount(), " skip ",
                  int(run.skip), " no_skip ", int(run.no_skip)));
    add(text::cat("scriptlet_wait ", int(run.wait.kind), " ", run.wait.ticks, " ", objectPart(run.wait.object), " ",
                  number(run.wait.target), " ", number(run.wait.step)));
    // The dialog's lines hang on a pointer that may be null, in which case the count is written as
    // 0.
    add(text::cat("scriptlet_dialog ", int(run.dialog_present), " ", quoted(run.dialog_name), " ",
                  run.dialog_lines ? run.dialog_lines->size() : 0));
    for (const std::string& name : w.requested_scriptlets) add(text::cat("requested_scriptlets ", quoted(name)));
    std::vector<std::string> cached;
    for (const auto& [name, entry] : w.scriptlet_cache)
        cached.push_back(text::cat("scriptlet_cache ", quoted(name), " ", int(entry.nothing_to_run)));
    std::sort(cached.begin(), cached.end());
    out.insert(out.end(), cached.begin(), cached.end());
    add(text::cat("addon_scriptlet ", quoted(w.addon_scriptlet)));
    add(text::cat("level_to_load ", quoted(w.level_to_load)));
    add(text::cat("dialog_line ", quoted(w.dialog_line.speaker), " ", quoted(w.dialog_line.text), " ", int(w.dialog_line.shown)));
    add(text::cat("dialog_camera_point ", w.dialog_camera_point.x, " ", w.dialog_camera_point.y, " ",
                  int(w.dialog_camera_point.present)));
    add(text::cat("dialog_text_shown ", int(w.dialog_text_shown)));
    const auto& box = w.dialog_box;
    add(text::cat("dialog_box ", number(float(box.total_time)), " ", number(float(box.elapsed_time)), " ", box.page_count, " ",
                  box.current_page));
    // Bounded by the page count and also by the array's size, so a count larger than the array
    // cannot lead to a read past its end.
    for (std::uint32_t i = 0; i < box.page_count && i < box.pages.size(); ++i) {
        const auto& p = box.pages[i];
        add(text::cat("dialog_page ", i, " ", p.first_start, " ", p.first_end, " ", p.second_start, " ", p.second_end, " ",
                      p.end, " ", int(p.rows), " ", number(box.page_times[i])));
    }
    for (const auto& m : w.music_queue) add(text::cat("music_queue ", quoted(m.name), " ", int(m.play_once)));
    // The queue appears twice in the dump: by name here, and further down as "sound_request" with
    // its position. One queued sound therefore adds two lines to a diff.
    for (const auto& sound : w.sound_queue) add(text::cat("sound_queue ", quoted(sound.name)));
    for (const auto& voice : w.voice_queue) add(text::cat("voice_queue ", quoted(voice)));
    for (const auto& v : w.video_queue)
        add(text::cat("video_queue ", quoted(v.name), " ", v.x, " ", v.y, " ", int(v.doubled), " ", int(v.restart_level_music)));
    add(text::cat("screen ", int(w.gui_disabled), " ", int(w.auto_camera), " ", int(w.camera_snap), " ", int(w.panorama_on),
                  " ", number(w.panorama_height), " ", number(w.fade_level), " ", number(w.fade_target)));
    add(text::cat("zoom_request ", number(w.zoom_request.factor), " ", number(w.zoom_request.time), " ",
                  int(w.zoom_request.time_present), " ", int(w.zoom_request.requested)));
    add(text::cat("dolly_request ", number(w.dolly_request.x), " ", number(w.dolly_request.y), " ", number(w.dolly_request.time),
                  " ", number(w.dolly_request.zoom), " ", int(w.dolly_request.zoom_present), " ", int(w.dolly_request.requested)));
    add(text::cat("signature ", w.signature.start_tick, " ", w.signature.duration, " ", int(w.signature.on)));
    add(text::cat("earthquake_ticks ", w.earthquake_ticks));
    add(text::cat("music ", int(w.music_requested), " ", int(w.music_fade), " ", int(w.level_music_resume)));
    add(text::cat("camera ", int(w.zoom_reset), " ", int(w.camera_recentre)));
    for (const auto& e : w.recordedAttackEffects)
        add(text::cat("attack_effect ", quoted(e.actor), " ", quoted(e.attack), " ", e.kind));
    // What the level, scene and hero natives leave.
    add(text::cat("after_battle_hint ", int(w.after_battle_hint)));
    add(text::cat("safe_target ", objectPart(w.safe_target)));
    add(text::cat("pending_dialog ", int(w.pending_dialog.set), " ", quoted(w.pending_dialog.name), " ",
                  quoted(w.pending_dialog.file)));
    add(text::cat("scriptlet_state_word ", w.scriptlet_run.state_word));
    // Videos queued while the level was being shown.
    for (const auto& v : w.video_queue)
        if (v.while_shown != 0) add(text::cat("video_while_shown ", quoted(v.name)));
    // The world tick's records.
    const world::state::PendingInteraction& pending = w.pending_interaction;
    add(text::cat("pending_interaction ", int(pending.present), " ", objectPart(pending.hero), " ", objectPart(pending.target),
                  " ", objectPart(pending.item), " ", int(pending.action), " ", int(pending.kind)));
    add(text::cat("acting_hero ", objectPart(w.acting_hero)));
    const world::state::ExamineScreen& examine = w.examine_screen;
    add(text::cat("examine_screen ", int(examine.open), " ", objectPart(examine.target), " ", objectPart(examine.hero), " ",
                  examine.accepted));
    add(text::cat("popup_showing ", int(w.popup_showing), " loot_screen_open ", int(w.loot_screen.open),
                  " box_opening_pending ", int(w.box_opening_pending)));
    // The same queue as the "sound_queue" lines above, now with the place and whether the sound is
    // positional.
    for (const auto& sound : w.sound_queue)
        add(text::cat("sound_request ", quoted(sound.name), " ", number(sound.x), " ", number(sound.y), " ",
                      int(sound.positional)));
    for (const auto& sound : w.delayed_sounds)
        add(text::cat("delayed_sound ", quoted(sound.name), " ", number(sound.x), " ", number(sound.y), " ",
                      int(sound.positional), " ", sound.countdown));
    for (const auto& p : w.pending_explosions)
        add(text::cat("pending_explosion ", p.id, " ", number(p.x), " ", number(p.y), " ", number(p.z)));
    for (const auto& p : w.projectiles) add(text::cat("projectile ", p.id, " ", int(p.arrived), " ", int(p.resting)));
    for (const auto& e : w.effects)
        add(text::cat("effect ", quoted(e.texture), " ", quoted(e.material), " ", number(e.position.x), " ",
                      number(e.position.y), " ", number(e.position.z), " scale ", number(e.scale), " speed ", number(e.speed),
                      " frame ", number(e.frame), " alpha ", number(e.alpha), " rgb ", number(e.red), " ", number(e.green), " ",
                      number(e.blue), " delay ", e.delay, " fade ", number(e.fade_step), " frames ", e.frame_count, " out ",
                      int(e.fading_out)));
    return out;
}

// The counterpart of freshRecordLines for the World: rendered at the first call from a default
// World, which is then dropped, so that just its text is kept.
const Lines& freshWorldLines() {
    static const Lines lines = [] {
        world::state::World fresh;
        return worldLines(fresh);
    }();
    return lines;
}

void appendUnlike(Lines& out, const Lines& lines, const Lines& fresh, std::string_view prefix) {
    // A line is left out when the fresh lines hold the same text, however often it occurs. If
    // fresh has "stance 0", an actor going from 0 to 2 shows just "+ NAME stance 2", and going
    // back shows just "- NAME stance 2", with no matching second line. The prefix is added after
    // the comparison, since fresh lines carry no object name and would otherwise never match.
    for (const std::string& line : lines)
        if (std::find(fresh.begin(), fresh.end(), line) == fresh.end()) out.push_back(text::cat(prefix, line));
}

// Every field of a fighter slot, its place first.
std::string slotLine(std::size_t index, const battle::state::FighterSlot& slot) {
    // Unlike the World's and the objects' fields, a fighter slot is not compared with a fresh one,
    // so its full line is in every dump of a battle. Any change in the slot therefore replaces the
    // whole line: the old one printed with "-", the new one with "+".
    std::string line = text::cat("slot ", index, " ", objectPart(slot.object), " ", int(slot.footprint), " ", slot.tileX, " ",
                                 slot.tileY, " ", int(slot.side), " ", int(slot.appearLater));
    line += text::cat(" weapon ", objectPart(slot.weapon), " sleep ", slot.sleepTurns, " freeze ", slot.freezeTurns, " exp ",
                 slot.battle_exp, " pending ", slot.pending_exp, " range ");
    // A dash stands for "no range set", which must not be confused with a range of 0. The attacker
    // below is written in the same way, because slot 0 is a possible attacker.
    line += slot.turn_walk_range_set ? text::cat(slot.turn_walk_range) : std::string("-");
    line += text::cat(" walked ", number(slot.walked), " soak ", slot.soakTurns, " gas ", slot.gasTurns, " rage ",
                 slot.rageTurns, " entry ", slot.appearFirst, ",", slot.appearSecond, " burn ", slot.burnTurns, " attacker ");
    line += slot.lastAttacker.flags[0] != 0 ? text::cat(slot.lastAttacker.slot) : std::string("-");
    line += text::cat(" counter ", int(slot.counter_pending), " gone ", int(slot.gone), " done ", int(slot.done), " pair ",
                 int(slot.pair_counter), " bitten ", int(slot.bitten), " cannot_walk ", int(slot.cannot_walk), " extra ",
                 int(slot.extra_action_used), " defending ", int(slot.defend), " movable ", int(slot.movable),
                 " explodable ", int(slot.explodable), " kills ", int(slot.kill_tally_count));
    // Stops at the tally's count or the array's end, whichever comes first. An entry reads as
    // name, classic id and count, joined by colons.
    for (std::size_t k = 0; k < slot.kill_tally_count && k < slot.kill_tally.size(); ++k)
        line += text::cat(" ", quoted(slot.kill_tally[k].name), ":", slot.kill_tally[k].classic_id, ":", slot.kill_tally[k].count);
    return line;
}

// The battle's size and one line per fighter slot.
void appendBattle(Lines& out, const world::state::World& w) {
    // Both the flag and the battle itself are needed: a battle object that is still held while the
    // flag is off adds nothing to the dump.
    if (!w.inBattle || w.battle == nullptr) return;
    const battle::state::BattleState& b = *w.battle;
    out.push_back(text::cat("battle ", b.grid.width, " ", b.grid.height));
    for (std::size_t i = 0; i < b.fighters.size(); ++i) {
        const battle::state::FighterSlot& slot = b.fighters[i];
        out.push_back(slotLine(i, slot));
    }
    for (const world::state::TextEffect& effect : b.text_effects) out.push_back(text::cat("battle_text ", textEffectPart(effect)));
    // What the world tick plays of the battle.
    for (std::size_t i = 0; i < b.fighters.size(); ++i)
        if (b.fighters[i].pending_exp != 0)
            out.push_back(text::cat("pending_exp ", i, " ", b.fighters[i].pending_exp));
    for (const auto& blast : b.delayed_blasts)
        out.push_back(text::cat("delayed_blast ", objectPart(blast.source), " ", blast.order_key, " ", blast.aim_x, " ",
                                blast.aim_y, " ", blast.countdown, " ", blast.attacker, " ", blast.owner, " ",
                                int(blast.credit)));
    if (b.pending_sound.present)
        out.push_back(text::cat("pending_battle_sound ", quoted(b.pending_sound.name), " ", b.pending_sound.countdown));
    // The seeds lie in one flat array, kFlickerSide to a row, and zero entries are skipped. The
    // remainder is printed first, then the quotient: with a side of 10, index 23 would read "3 2".
    for (std::size_t i = 0; i < b.flicker_seeds.size(); ++i)
        if (b.flicker_seeds[i] != 0)
            out.push_back(text::cat("flicker_seed ", i % battle::state::kFlickerSide, " ", i / battle::state::kFlickerSide,
                                    " ", int(b.flicker_seeds[i])));
    out.push_back(text::cat("battle_text_effects ", b.text_effects.size()));
}

// The full text picture of the World that the steps compare. The World's own fields come first,
// then the battle, the families' lines, the objects in the runtime's order, and last the two
// tallies. The World's and the records' fields are filtered against fresh ones; battle lines,
// object heads and variables are not. The World must have its runtime, because the object list is
// read from there.
Lines dump(world::state::World& w) {
    Lines out;
    appendUnlike(out, worldLines(w), freshWorldLines(), "");
    appendBattle(out, w);
    for (const StepFamily* family : stepFamilies())
        if (family->worldLines != nullptr) family->worldLines(out, w);
    for (const auto& owned : w.runtime->objects) {
        ScriptObject& object = *owned;
        std::string head = text::cat("object ", object.name, " ");
        head += object.engine != nullptr ? kindWord(object.engine->kind) : std::string_view("none");
        // An object may have no engine record. Its head then says "none", and the record, screen
        // and idle lines are skipped, while its variables, components and roles are still listed.
        if (const world::state::WorldObject* r = object.engine) {
            // Flags are written just when they are set, all in the head line. An actor that gets
            // placed thus shows as "- object NAME actor" and "+ object NAME actor placed".
            if (r->hero) head += " hero";
            if (r->fighter) head += " fighter";
            if (r->obstacle) head += " obstacle";
            if (r->in_party) head += " in_party";
            if (r->placed) head += " placed";
            if (r->disabled) head += " disabled";
        }
        if (object.active == 0) head += " off";
        out.push_back(head);
        for (std::uint32_t i = 0; i < object.vars.count(); ++i)
            out.push_back(text::cat(object.name, " var ", script::symbolName(object.vars.keyAt(i)), " ",
                                    dumpValue(object.vars.slotAt(i).value)));
        for (const ScriptObject* component : object.components) out.push_back(text::cat(object.name, " comp ", component->name));
        // Roles are bits of a mask, with the role's number as the bit's place. A mask with other
        // bits set still prints the line, with neither word after "roles".
        if (object.roleMask != 0) {
            std::string roles = text::cat(object.name, " roles");
            if ((object.roleMask & (1u << script::runtime::kHeroRole)) != 0) roles += " Hero";
            if ((object.roleMask & (1u << script::runtime::kEnemyRole)) != 0) roles += " Enemy";
            out.push_back(std::move(roles));
        }
        // The object's name is given as prefix, so that equal fields of two objects remain
        // separate lines in the comparison of two dumps.
        if (object.engine != nullptr) appendUnlike(out, recordLines(*object.engine), freshRecordLines(), text::cat(object.name, " "));
        if (object.engine != nullptr && object.engine->kind == world::state::ObjectKind::actor) {
            // Screen place and idleness are worked out from the current state, not stored in the
            // record lines. They can change without the actor itself changing, for instance when
            // the projection does.
            const world::state::Vec2 screen = world::screenPosOf(w, object);
            out.push_back(text::cat(object.name, " screen ", number(screen.x), " ", number(screen.y)));
            out.push_back(text::cat(object.name, " idle ", world::isActorIdle(*object.engine) ? 1 : 0));
        }
        for (const StepFamily* family : stepFamilies())
            if (family->objectLines != nullptr) family->objectLines(out, w, object);
    }
    // Copied out of the container to be sorted by text. The line is printed with its count, so a
    // warning raised again shows as the old count removed and the new one added.
    std::vector<std::pair<std::string, std::uint32_t>> counts(w.warning_counts.begin(), w.warning_counts.end());
    std::sort(counts.begin(), counts.end());
    for (const auto& [line, n] : counts) out.push_back(text::cat("count ", n, " ", line));
    std::vector<std::pair<std::string, std::uint32_t>> unknown(w.unknown_name_counts.begin(), w.unknown_name_counts.end());
    std::sort(unknown.begin(), unknown.end());
    for (const auto& [name, n] : unknown) out.push_back(text::cat("unknown ", n, " ", name));
    return out;
}

// The dumps compared as multisets: a line held twice where it was held once is added once more.
void printChanges(std::string& out, const Lines& before, const Lines& after) {
    // Called once in each direction. With before = a, a, b and after = a, b, b, the first call
    // pairs one a and the b and prints "- a"; the second pairs the a and one b and prints "+ b".
    // Lines that just changed places are all paired, so a new order by itself prints nothing.
    const auto printUnmatched = [&](const Lines& lines, const Lines& others, std::string_view mark) {
        // The keys are views into the strings of the other list, which both callers keep unchanged
        // for as long as this map lives.
        std::unordered_map<std::string_view, std::size_t> left;
        for (const std::string& line : others) ++left[line];
        for (const std::string& line : lines) {
            auto found = left.find(line);
            if (found != left.end() && found->second > 0) {
                // A match uses up one copy, so the next equal line needs a copy of its own.
                --found->second;
                continue;
            }
            out += text::cat(mark, line, "\n");
        }
    };
    // Removed lines are printed first, then the added ones. A changed field therefore has its old
    // and new line in separate groups, not side by side.
    printUnmatched(before, after, "- ");
    printUnmatched(after, before, "+ ");
}



// A tick's lines, its battle log's among them, follow its marker, then the lines it changed.
Status runTicks(Tool& tool, world::state::World& w, std::string_view rest, Lines before) {
    // Without an argument one tick runs. "tick 0" is accepted, runs nothing and prints nothing.
    std::uint64_t count = 1;
    if (!rest.empty()) {
        HV_TRY_ASSIGN(count, text::parseU64(rest));
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        // Written before the tick runs, hence the counter plus one: with the World at tick 41 the
        // marker says "tick 42". If the tick fails, the marker is already in the output and tells
        // which one it was.
        tool.out += text::cat("tick ", w.tick + 1, "\n");
        HV_TRY(world::worldTick(w));
        // The families' hooks run before the dump is taken, so whatever they alter in the World is
        // counted among this tick's changes. A failing hook ends the step.
        for (const StepFamily* family : stepFamilies())
            if (family->afterTick != nullptr) HV_TRY(family->afterTick(tool, w));
        Lines after = dump(w);
        printChanges(tool.out, before, after);
        // The next tick is compared with the end of this one and not with the start of the step,
        // and the dump is reused, so a run of N ticks takes N dumps here plus the one handed in.
        before = std::move(after);
    }
    return {};
}

// Prints a rectangle of a walk map, row by row. The five numbers are the layer, the first column
// and row, and the last column and row, with both ends included: "0 2 5 4 5" asks for columns 2, 3
// and 4 of row 5.
Status printCells(Tool& tool, world::state::World& w, std::string_view rest) {
    std::vector<std::int64_t> values;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        HV_TRY_ASSIGN(const std::int64_t value, text::parseI64(rest.substr(0, blank)));
        values.push_back(value);
        // After the last number there is no blank left, and the empty rest ends the loop.
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    if (values.size() != 5) return Error::BadArgs;
    // Layer 1 is the second walk map; any other number reads the first one.
    const data::WalkMap& grid = values[0] == 1 ? w.geometry.walkMap2 : w.geometry.walkMap;
    for (std::int64_t r = values[2]; r <= values[4]; ++r)
        for (std::int64_t c = values[1]; c <= values[3]; ++c) {
            // Cells outside the map are passed over, so a rectangle may hang over its edge. The
            // test is made in signed numbers, before the casts to an unsigned index below, where a
            // negative place would turn into a huge one.
            if (c < 0 || r < 0 || c >= std::int64_t(grid.width) || r >= std::int64_t(grid.height)) continue;
            // Cells are stored row after row: in a map 10 wide, column 3 of row 2 is cell 23.
            const data::WalkCell& cell = grid.cells[std::size_t(r) * grid.width + std::size_t(c)];
            // The value is shown as a signed 16-bit number, so one with all sixteen bits set reads
            // -1. Of the flags just the lowest bit is printed.
            tool.out += text::cat("cell ", c, " ", r, " ", static_cast<std::int16_t>(cell.value), " ", int(cell.flags & 1), "\n");
        }
    return {};
}

// Splits at blanks; several in a row, or blanks at either end, give no empty words. In "a", two
// blanks, "b", the second blank is found right at the search position, so nothing is pushed and
// the search moves on to b. The results are views into the text given, which must outlive them.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Digits make an int, digits with a dot a float, anything else a text.
script::ScriptValue argumentValue(std::string_view arg) {
    // A leading minus is set aside for the check but stays in the argument that is converted. "7"
    // and "-7" are ints and "2.5" is a float, while "-", "." and "1.2.3" fail one of the tests and
    // stay texts.
    const std::string_view digits = !arg.empty() && arg[0] == '-' ? arg.substr(1) : arg;
    const bool number = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.';
    }) && std::count(digits.begin(), digits.end(), '.') <= 1 && digits != ".";
    if (number && arg.find('.') == std::string_view::npos) return script::ScriptValue::ofInt(script::textAsInt(arg));
    // strtof wants a terminated string and a view may lack the zero, hence the copy.
    if (number) return script::ScriptValue::ofFloat(std::strtof(std::string(arg).c_str(), nullptr));
    return script::ScriptValue::ofString(arg);
}

// A native called by name as classic code calls it, with the object as self;
// the battle-log lines it wrote come first, as written, then its answer.
Status callNative(Tool& tool, world::state::World& w, std::string_view rest) {
    // The words are the object, the native's name, then the arguments, so two are the least.
    // Unlike namedObject, the lookup here also accepts an object without an engine record.
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() < 2) return Error::BadArgs;
    ScriptObject* object = script::runtime::objectByName(*w.runtime, parts[0]);
    if (object == nullptr) return Error::NotFound;
    std::vector<script::ScriptValue> args;
    for (std::size_t i = 2; i < parts.size(); ++i) args.push_back(argumentValue(parts[i]));
    // The call is made by symbol, so the typed name is interned first; the plain text goes along
    // with it.
    HV_TRY_ASSIGN(const script::SymbolId id, script::internName(parts[1]));
    // The caller is a classic function: a bool answer comes as 0 or 1.
    script::ScriptFunction classicFunction;
    classicFunction.script = 0;
    // The frame and the function it points to are locals of this step, so they are valid for the
    // length of the call and no longer.
    script::runtime::CallFrame caller;
    caller.self = object;
    caller.function = &classicFunction;
    HV_TRY_ASSIGN(const script::ScriptValue answer,
                  script::runtime::callByName(*w.runtime, object, id, parts[1], args.data(),
                                              static_cast<std::uint32_t>(args.size()), &caller));
    std::string written;
    script::writeValue(written, answer);
    tool.out += text::cat("result ", written, "\n");
    return {};
}

// The save text of a fresh snapshot of the game.
Status printSnapshot(Tool& tool) {
    // Works on the whole game view, not just its World. The snapshot is a local that goes away
    // with the step: nothing is written to the saves folder, the text simply joins the output.
    world::state::LevelSnapshot snapshot;
    HV_TRY(world::snapshotLevel(tool.view, snapshot));
    std::string text;
    HV_TRY(world::writeSaveText(snapshot, snapshot.name, text));
    tool.out += text;
    return {};
}

// "SLOT [NAME...]": the slot written as the save action writes it, without a thumbnail.
Status saveSlot(Tool& tool, std::string_view rest) {
    // The first blank ends the slot number, and everything after it is the name, blanks included:
    // "3 Before the bridge" saves to slot 3 as "Before the bridge". Without a blank the name is
    // empty.
    const std::size_t blank = rest.find(' ');
    HV_TRY_ASSIGN(const std::uint64_t slot, text::parseU64(rest.substr(0, blank)));
    const std::string_view name = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    HV_TRY_ASSIGN(const std::optional<std::string> path,
                  world::writeSaveSlot(tool.view, config::findSavesFolder(), slot, name, nullptr));
    // Having no path for the slot is an answer, not an error: the step says so and the run
    // continues.
    tool.out += path ? text::cat("saved ", *path, "\n") : std::string("no slot path\n");
    return {};
}

// The World of a level with its runtime, scripts and geometry, but none of its objects.
Status bareWorld(Tool& tool, const std::string& levelName) {
    // The game held so far is closed first. The new World is built in a local and installed in the
    // view at the very end, so a stage that fails on the way does not leave a half-built World
    // there.
    world::closeGameView(tool.view);
    HV_TRY_ASSIGN(data::DataSource opened, data::openClassicDataSource(tool.dataFolder, levelName));
    auto w = std::make_unique<world::state::World>();
    // The source moves into the World before the script stage and stays with it; the geometry
    // below is then read through the World's copy.
    w->data_source = std::move(opened);
    w->level_name = levelName;
    // The project's sources are passed on when a project is loaded; otherwise the stage gets a
    // null pointer in their place.
    const rules::LoadedProject* project = rules::loadedProject();
    HV_TRY(world::runScriptStage(*w, project != nullptr && project->loaded ? &project->sources : nullptr,
                                 world::LevelStartOptions{}, w->source_names));
    if (w->data_source.levelGeometry) {
        HV_TRY_ASSIGN(w->geometry, w->data_source.levelGeometry(w->data_source.state));
        // One empty place per path, so that a path's index in the geometry is also its index in
        // this list.
        w->path_objects.assign(w->geometry.paths.size(), nullptr);
    }
    // The cache belongs to the game view, not to the World, which just points at it. The arena's
    // World is given the same pointer.
    w->row_cache = &tool.view.row_cache;
    tool.view.world = std::move(w);
    return {};
}

// A save slot loaded as the menu's load does it, up to the level view.
Status loadSlot(Tool& tool, std::string_view slot) {
    // Just the number's form is checked here; whether such a slot exists is for loadGame to find
    // out.
    HV_TRY_ASSIGN(const std::uint64_t index, text::parseU64(slot));
    HV_TRY(world::loadGame(tool.view, tool.dataFolder, config::findSavesFolder(), index));
    // A load that reports success and still leaves no World counts as a failure of the step, since
    // the dump below needs one.
    if (!tool.view.world) return Error::NotFound;
    // The World was replaced, so there is nothing sensible to compare with, and the full dump is
    // printed instead of changes.
    for (const std::string& line : dump(*tool.view.world)) tool.out += line + "\n";
    return {};
}

Status listSlots(Tool& tool) {
    // A screen state of its own, so that listing the slots does not disturb the one the menu steps
    // work on.
    world::state::ScreenState screen;
    world::loadSaveSlotList(screen, config::findSavesFolder(), nullptr);
    for (std::size_t i = 0; i < screen.slot_labels.size(); ++i)
        if (!screen.slot_labels[i].empty()) tool.out += text::cat("slot ", i, " ", screen.slot_labels[i], "\n");
    tool.out += screen.newest_found ? text::cat("newest ", screen.newest_slot, "\n") : std::string("newest none\n");
    return {};
}

// The floats of a step's arguments, exactly `count` of them.
Result<std::int32_t> intArgument(std::string_view text) {
    // The sign is taken off and the digits are read without it, so "-12" is parsed as 12 and then
    // negated.
    const bool minus = !text.empty() && text.front() == '-';
    HV_TRY_ASSIGN(const std::uint64_t magnitude, text::parseU64(minus ? text.substr(1) : text));
    // With the magnitude held to 2147483647, neither the cast nor the negation can overflow. The
    // price is that -2147483648, though an int32, is refused.
    if (magnitude > 0x7FFFFFFFu) return Error::BadArgs;
    return minus ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
}

// Finds a fighter's place in the battle by its object's name, ignoring case. Slots may be without
// an object and are passed over; if two names match, the lower slot wins. Without a battle the
// answer is the same error as for an unknown name.
Result<std::uint16_t> fighterIndex(world::state::World& w, std::string_view name) {
    if (w.battle == nullptr) return Error::NotFound;
    for (std::size_t i = 0; i < w.battle->fighters.size(); ++i)
        if (w.battle->fighters[i].object != nullptr && text::equalsNoCase(w.battle->fighters[i].object->name, name))
            return static_cast<std::uint16_t>(i);
    return Error::NotFound;
}

// Reads the whole text as floats and insists on exactly the number asked for, so callers can index
// the result without checking its size. A word that is no number fails before the count is looked
// at.
Result<std::vector<float>> floatArguments(std::string_view rest, std::size_t count) {
    std::vector<float> values;
    for (std::string_view part : words(rest)) {
        HV_TRY_ASSIGN(const float value, text::parseF32(part));
        values.push_back(value);
    }
    if (values.size() != count) return Error::BadArgs;
    return values;
}

// --- routes ---

// Two decimals, no minus on a zero.
std::string twoDecimals(float value) {
    // The buffer has room for the longest float: 39 digits, a sign, the point and two decimals.
    // Small negative values such as -0.001 round to "-0.00", which is turned into "0.00"; -0.01
    // keeps its sign.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    const std::string out = buffer;
    return out == "-0.00" ? std::string("0.00") : out;
}

// A fresh actor on the walk floor at (X, Y) walks to (TX, TY); each route
// point as the background point it projects to at its height.
Status printRoute(Tool& tool, world::state::World& w, std::string_view rest) {
    std::vector<std::string_view> parts = words(rest);
    // A fifth word counts just when it is "second"; it is then removed, so the check for four
    // words below rejects any other fifth word.
    const bool second = parts.size() == 5 && parts[4] == "second";
    if (second) parts.pop_back();
    if (parts.size() != 4) return Error::BadArgs;
    float at[4];
    for (std::size_t i = 0; i < 4; ++i) {
        HV_TRY_ASSIGN(at[i], text::parseF32(parts[i]));
    }
    // The walker starts as a fresh record, so no other actor's state can influence the route. Its
    // grid flag decides which walk layer the search uses, and the same choice is handed to
    // backgroundToWorld for the starting place.
    world::state::WorldObject record = world::state::freshWorldObject();
    record.kind = world::state::ObjectKind::actor;
    record.second_walk_grid = second ? 1 : 0;
    // The running number gives every walker a name of its own. The walkers stay in the World after
    // the step, and as the step returns without printing changes, they are first seen in a later
    // dump.
    HV_TRY_ASSIGN(ScriptObject * actor,
                  world::createObject(w, text::cat("route_walker", ++tool.routeWalkers), nullptr, record));
    for (std::string_view axis : {"x", "y", "z"})
        HV_TRY(script::runtime::setObjectVar(*actor, axis,
                                             {script::ScriptValue::ofFloat(0.0f), script::VarKind::float_}));
    const world::state::Vec3 start = world::backgroundToWorld(w, second, at[0], at[1]);
    script::runtime::setPosition(*actor, {start.x, start.y, start.z});
    // The start was turned into a world place, but the target is passed on as typed, as a
    // background point.
    HV_TRY(world::findWalkRoute(w, *actor, {at[2], at[3]}));
    const world::state::WalkRoute& route = actor->engine->walk_route;
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        // The list of heights may be shorter than that of the points, and a height may be NaN for
        // "none". Such a point is projected at height 0, and a dash is printed so that it cannot
        // be taken for a measured 0.00.
        const bool hasHeight = i < route.heights.size() && !std::isnan(route.heights[i]);
        const float z = hasHeight ? route.heights[i] : 0.0f;
        const world::state::Vec2 b = world::state::projectToBackground(w.projection, {route.points[i].x, route.points[i].y, z});
        tool.out += text::cat("point ", twoDecimals(b.x), " ", twoDecimals(b.y), " ", hasHeight ? twoDecimals(z) : "-");
        // The tags run beside the points by index and may also end earlier, so the size is checked
        // before the tag is read.
        if (i < route.linkTags.size() && route.linkTags[i].present != 0) {
            const world::state::PathNodeTag& tag = route.linkTags[i];
            tool.out += text::cat(" tag ", tag.path, " ", tag.point, tag.forward != 0 ? " fwd" : " back");
        }
        tool.out += "\n";
    }
    tool.out += text::cat("points ", route.points.size(), "\n");
    return {};
}

// Prepares what a level view draws and plays with, without a window. It runs in full until it has
// succeeded once; later calls return at the first line, so any step that needs the host may simply
// call it.
Status openViewHost(Tool& tool) {
    ViewHost& host = tool.host;
    if (host.ready) return {};
    // The renderer draws into this surface, so the surface must exist first and is kept in the
    // host beside it. If it cannot be made, the renderer stays null as well, and the one check
    // below covers both failures.
    host.surface.reset(SDL_CreateSurface(640, 480, SDL_PIXELFORMAT_RGBA32));
    if (host.surface) host.renderer.reset(SDL_CreateSoftwareRenderer(host.surface.get()));
    if (!host.renderer) return Error::Sdl;
    // Models, sounds and archives are optional: a source that will not open leaves its place in
    // the host empty and the step goes on. Just a missing renderer is an error.
    if (auto models = app::openRunModelSource(tool.dataFolder); models) {
        host.models.emplace(std::move(models).value());
        // Built over the model source where it now lives, in the host, and not over the local it
        // was moved from.
        host.textures.emplace(data::textureSourceOver(*host.models));
    }
    if (auto sounds = data::openSoundSource(tool.dataFolder); sounds)
        host.sounds = std::make_unique<data::SoundCache>(std::move(sounds).value());
    if (auto archives = app::listLevelArchives(tool.dataFolder); archives) host.archives = std::move(archives).value();
    // Set last, so that a call that stopped early is tried again in full next time.
    host.ready = true;
    return {};
}

// Shows one entry of a light table. The index is not checked against the buffer, so the caller
// must know that the table is that long.
std::string tableEntry(const world::state::ViewBuffer& table, std::size_t index) {
    const auto* entries = static_cast<const world::state::LightTableEntry*>(table.data);
    const world::state::LightTableEntry& e = entries[index];
    return text::cat(e.u, " ", e.f, " ", e.i0, " ", e.i1);
}

// Enters the World's level view as the start-up does.
world::LevelViewEntry toolViewEntry(Tool& tool);

// The host must be ready before the entry is put together, because toolViewEntry copies its
// pointers as they are at that moment.
Status enterToolView(Tool& tool) {
    HV_TRY(openViewHost(tool));
    return world::enterLevelView(tool.view, toolViewEntry(tool), false);
}

// Enters the level view, then prints what it holds.
Status enterView(Tool& tool) {
    HV_TRY(enterToolView(tool));
    const ViewHost& host = tool.host;
    const world::state::LevelView& v = tool.view.view;
    const data::TextureSet& background = v.background_textures;
    // A background without any textures is reported with a default size instead of reading the
    // front of an empty list.
    const data::TextureSize size = background.sizes.empty() ? data::TextureSize{} : background.sizes.front();
    tool.out += text::cat("background ", size.width, " ", size.height, "\n");
    tool.out += text::cat("archive ", host.archiveIndex, "\n");
    tool.out += text::cat("music ", v.sound.music_name.empty() ? std::string("-") : v.sound.music_name, " ",
                          static_cast<int>(v.sound.fallback), "\n");
    const world::state::LightLayers& l = v.light_layers;
    if (l.present != 0) {
        // The buffers know their length in bytes, so the number of entries is the length divided
        // by the size of one entry. The first and the last entry are printed as a sample of the
        // table.
        const std::size_t columns = l.columns.bytes / sizeof(world::state::LightTableEntry);
        const std::size_t rows = l.rows.bytes / sizeof(world::state::LightTableEntry);
        // Lengths divided by 4 are counts of four-byte elements; those printed undivided are
        // bytes.
        tool.out += text::cat("light ", l.scale, " ", l.colour.width, " ", l.colour.height, " colour ",
                              l.colour.buffer.bytes, " depth ", l.depth.bytes / 4, " additive ", l.additive.buffer.bytes,
                              " screen ", l.screen.buffer.bytes, " map ", l.light_map.bytes, " a ", l.downsample.bytes / 4,
                              " b ", l.base_b.bytes / 4, " columns ", columns, " (", tableEntry(l.columns, 0), ") (",
                              tableEntry(l.columns, columns - 1), ") rows ", rows, " (", tableEntry(l.rows, 0), ") (",
                              tableEntry(l.rows, rows - 1), ") textures ", v.blend_layer ? 1 : 0, " ",
                              v.add_layer ? 1 : 0, " ", v.screen_layer ? 1 : 0, "\n");
    } else {
        tool.out += "light none\n";
    }
    tool.out += text::cat("scroll ", tool.view.camera.scroll_x, " ", tool.view.camera.scroll_y, "\n");
    return {};
}

// Camera steps over the level view's background, which is loaded first
// when no step loaded it; the driver holds no key.
Status runCamera(Tool& tool, world::state::World& w, std::string_view rest, Lines before) {
    HV_TRY_ASSIGN(const std::uint64_t count, text::parseU64(rest));
    // Done before the frame is filled, because the background's size is known just once the view
    // is loaded.
    if (!tool.view.view_loaded) HV_TRY(enterToolView(tool));
    world::CameraFrame frame;
    frame.background_width = tool.view.backgroundWidth;
    frame.background_height = tool.view.backgroundHeight;
    // A reference to the camera being moved, not a copy, so each line printed in the loop shows
    // the state after that step.
    const world::state::ViewCamera& camera = tool.view.camera;
    for (std::uint64_t i = 0; i < count; ++i) {
        world::updateCamera(tool.view.camera, w, frame);
        tool.out += text::cat("camera ", number(camera.scroll_x), " ", number(camera.scroll_y), " ", number(camera.zoom), "\n");
    }
    // The earlier dump was taken before this function started, so changes made by entering the
    // level view are printed along with those of the camera steps.
    printChanges(tool.out, before, dump(w));
    return {};
}

// --- level switch and menu steps ---

// The game view's lines, those a fresh game view shows left out as the World's are.
Lines gameViewLines(const world::GameView& view) {
    // A part of the game view that is empty or absent prints nothing, so a fresh view gives no
    // lines at all. Kept Worlds are listed by name, without their content.
    Lines out;
    if (!view.previous_level.empty()) out.push_back(text::cat("previous_level ", quoted(view.previous_level)));
    for (const auto& [name, kept] : view.kept_worlds) out.push_back(text::cat("kept ", quoted(name)));
    if (view.battle_return.present)
        out.push_back(text::cat("battle_return ", quoted(view.battle_return.battle), " ",
                                quoted(view.battle_return.snapshot.current)));
    if (view.party_carry) out.push_back(text::cat("party_carry ", view.party_carry->objects.size()));
    return out;
}

// The game view's lines come before the World's. It also works while no World is held, for example
// after a menu action that left none, and then prints the first group alone.
void printDump(Tool& tool) {
    for (const std::string& line : gameViewLines(tool.view)) tool.out += line + "\n";
    if (tool.view.world)
        for (const std::string& line : dump(*tool.view.world)) tool.out += line + "\n";
}

// Bundles the host's parts for entering a level. The entry mostly points into the tool, so it is
// built anew for each use and must not outlive it. openViewHost has to run first, or the renderer
// would be null.
world::LevelViewEntry toolViewEntry(Tool& tool) {
    ViewHost& host = tool.host;
    world::LevelViewEntry entry;
    entry.sources.renderer = host.renderer.get();
    entry.sources.datFolder = tool.dataFolder;
    // Without a sound source the output is marked as absent, and its cache pointer is null too.
    // The mixer is always handed over.
    entry.sources.soundOutput.audio = data::AudioOutput{host.sounds != nullptr, host.sounds.get(), &host.mixer};
    entry.sources.modelSource = host.models ? &*host.models : nullptr;
    entry.sources.textureSource = host.textures ? &*host.textures : nullptr;
    entry.levelArchives = &host.archives;
    // Passed by address, so the entering code can store the archive it chose in the host, from
    // where enterView prints it.
    entry.archiveIndex = &host.archiveIndex;
    return entry;
}

// The switch the World asks for, as a batch run's loop makes it: at once, a
// failure logged and the game world stopped; then the dump.
Status switchAsked(Tool& tool) {
    if (!tool.view.view_loaded) HV_TRY(enterToolView(tool));
    // A copy is taken because the switch can replace the World that owns this text while the name
    // is still in use.
    const std::string target = tool.view.world->level_to_load;
    // A failed switch does not fail the step. It is logged and printed as "stopped", the dump
    // follows, and the remaining steps still run, so the state after a failure can be looked at.
    if (Status switched = world::performLevelSwitch(tool.view, toolViewEntry(tool), target); !switched) {
        world::logLevelSwitchFailure(switched.error());
        tool.out += text::cat("stopped ", errorName(switched.error()), "\n");
        // The clock is stopped just when a level view is still there after the failure.
        if (tool.view.view_loaded) tool.view.clock.stopped = true;
    }
    printDump(tool);
    return {};
}

// Puts the name where the World keeps its own requests and then takes the common path, so the step
// behaves like a level change asked for by a script.
Status goToLevel(Tool& tool, std::string_view level) {
    tool.view.world->level_to_load = std::string(level);
    return switchAsked(tool);
}

Status goBack(Tool& tool) {
    // Having nowhere to go back to is printed as an answer, and the run continues.
    if (!world::backLevelName(tool.view)) {
        tool.out += "no back level\n";
        return {};
    }
    return switchAsked(tool);
}

// Puts together what the menu code needs from its surroundings. Like the level entry, it points
// into the tool and is made anew for each menu or answer step.
world::MenuHost toolMenuHost(Tool& tool) {
    world::MenuHost host;
    // The screen state lives in the tool, so a question that one menu step opens is still there
    // for a later "answer" step.
    host.screen = &tool.screen;
    host.entry = toolViewEntry(tool);
    host.datFolder = tool.dataFolder;
    host.savesFolder = config::findSavesFolder();
    host.hud = true;
    // A callback that does nothing, so the menu code has a function to call even though the driver
    // has nothing to drop.
    host.dropConfirmation = [](void*) {};
    return host;
}

void printMenu(Tool& tool) {
    const world::state::ScreenState& s = tool.screen;
    tool.out += text::cat("menu ", int(s.menu_open), " ", int(s.menu_screen), " cue ", quoted(s.ui_cue), "\n");
    // The notice gets a line near the top. It is part of the World's dump below as well, so it can
    // appear twice.
    if (tool.view.world && !tool.view.world->notice.empty())
        tool.out += text::cat("notice ", quoted(tool.view.world->notice), "\n");
    printDump(tool);
}

// "ACTION [SLOT]": one of the menu's actions by name.
Status menuStep(Tool& tool, std::string_view rest) {
    const std::vector<std::string_view> parts = words(rest);
    if (parts.empty() || parts.size() > 2) return Error::BadArgs;
    // The name and the number of words are checked before the view host is opened, so a mistyped
    // action changes nothing.
    const std::optional<world::MenuAction> action = world::menuActionNamed(parts[0]);
    if (!action) return Error::BadArgs;
    std::uint64_t slot = 0;
    if (parts.size() == 2) {
        HV_TRY_ASSIGN(slot, text::parseU64(parts[1]));
    }
    HV_TRY(openViewHost(tool));
    // The menu may also be used with no World, for example to load a game first; a level view is
    // entered just when there is a World to show.
    if (tool.view.world && !tool.view.view_loaded) HV_TRY(enterToolView(tool));
    // Emptied before the action, so the cue printed afterwards comes from this action and not from
    // an earlier one.
    tool.screen.ui_cue.clear();
    world::MenuHost host = toolMenuHost(tool);
    HV_TRY(world::runMenuAction(tool.view, host, slot, *action));
    printMenu(tool);
    return {};
}

Status answerStep(Tool& tool, std::string_view rest) {
    // Just the two exact words are taken. Without this check any other text would count as "no" in
    // the call below.
    if (rest != "yes" && rest != "no") return Error::BadArgs;
    HV_TRY(openViewHost(tool));
    if (tool.view.world && !tool.view.view_loaded) HV_TRY(enterToolView(tool));
    tool.screen.ui_cue.clear();
    world::MenuHost host = toolMenuHost(tool);
    HV_TRY(world::answerConfirmation(tool.view, host, rest == "yes"));
    printMenu(tool);
    return {};
}
// --- the world tick's scenario steps ---
Status runStep(Tool& tool, std::string_view step);

// An empty World with no level: no data source, geometry or objects.
Status arenaWorld(Tool& tool) {
    // The level view is closed before the game view, the step that "start" also takes before it
    // switches levels.
    world::closeLevelView(tool.view);
    world::closeGameView(tool.view);
    auto w = std::make_unique<world::state::World>();
    w->row_cache = &tool.view.row_cache;
    tool.view.world = std::move(w);
    return {};
}

std::optional<world::state::ObjectKind> kindOfWord(std::string_view word) {
    // Tries the kinds in order until one has the word. The loop relies on "other" being the last
    // enumerator: a kind added after it would not be found by name.
    for (std::uint8_t k = 0; k <= static_cast<std::uint8_t>(world::state::ObjectKind::other); ++k) {
        const auto kind = static_cast<world::state::ObjectKind>(k);
        if (kindWord(kind) == word) return kind;
    }
    return std::nullopt;
}

// "NAME KIND [VAR=VALUE...]": an object of an engine-made class with a
// float x, y, z and angle and the given variables; the kind "combatlevel"
// is a level of the class combat levels are made from.
Status makeArenaObject(world::state::World& w, std::string_view rest) {
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() < 2) return Error::BadArgs;
    // "combatlevel" is missing from the kind words, so it is mapped to a level by hand. The class
    // below is still named after the word typed, and that name is what sets it apart from a plain
    // level.
    const std::optional<world::state::ObjectKind> kind =
        parts[1] == "combatlevel" ? std::optional(world::state::ObjectKind::level) : kindOfWord(parts[1]);
    if (!kind) return Error::BadArgs;
    script::runtime::ScriptRuntime& runtime = *w.runtime;
    // A name already taken is refused here, before a class or an object has been made.
    if (script::runtime::objectByName(runtime, parts[0]) != nullptr) return Error::BadArgs;
    return withMemoryBoundary([&]() -> Status {
        script::runtime::ScriptClass* cls = runtime.newClass();
        // The words are views into the step's text, which may come from a steps file that is
        // dropped once it has been run. The class stays with the runtime, so its name is copied
        // into the runtime's arena.
        cls->className = runtime.arena.copyText(parts[1]);
        cls->sourcePath = cls->className;
        HV_TRY_ASSIGN(ScriptObject * made, runtime.createObject(parts[0], cls));
        // The World owns the record and the object just points at it. Since each record is
        // allocated by itself, the pointer stays valid when the list grows.
        w.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        made->engine = w.engineRecords.back().get();
        made->engine->kind = *kind;
        // The first level object made becomes the World's level; later ones are ordinary objects
        // beside it.
        if (*kind == world::state::ObjectKind::level && w.level_object == nullptr) w.level_object = made;
        for (std::size_t i = 2; i < parts.size(); ++i) {
            // Cut at the first equals sign, so a value may contain more of them: "a=b=c" sets a to
            // the text "b=c". "=5" and a word without the sign are refused, while "a=" sets an
            // empty text.
            const std::size_t equals = parts[i].find('=');
            if (equals == std::string_view::npos || equals == 0) return Error::BadArgs;
            const std::string name = text::toLowerAscii(parts[i].substr(0, equals));
            script::ScriptValue value = argumentValue(parts[i].substr(equals + 1));
            // The variable is declared with the kind its first value has, as argumentValue read
            // it: "hp=5" makes an int and "hp=5.0" a float. Texts are also copied into the arena,
            // for the same reason as the class name.
            script::VarKind varKind = script::VarKind::int_;
            if (value.kind == script::ValueKind::float_) varKind = script::VarKind::float_;
            if (value.kind == script::ValueKind::string) {
                varKind = script::VarKind::string;
                value = script::ScriptValue::ofString(runtime.arena.copyText(value.payload.s));
            }
            HV_TRY(script::runtime::setObjectVar(*made, runtime.arena.copyText(name), {value, varKind}));
        }
        for (std::string_view axis : {"x", "y", "z", "angle"})
            HV_TRY(script::runtime::setObjectVar(*made, axis, {script::ScriptValue::ofFloat(0.0f), script::VarKind::float_}));
        return {};
    });
}

// The level files of a folder as the World's geometry.
Status loadArenaGeometry(world::state::World& w, std::string_view rest) {
    const std::string folder(rest);
    const data::LevelFileReader read = [&](std::string_view file) -> Result<std::optional<std::string>> {
        const std::string path = text::cat(folder, "/", file);
        // A missing file gives an empty result, which the geometry builder can tell from a file
        // that is there but cannot be read; that one is an error.
        if (!fs::exists(path)) return std::optional<std::string>();
        HV_TRY_ASSIGN(std::string bytes, fs::readFile(path));
        return std::optional<std::string>(std::move(bytes));
    };
    const std::size_t slash = folder.find_last_of('/');
    // The last part of the folder's path serves as the level's name: "data/levels/harbor" is built
    // as "harbor". Without a slash the whole text is used.
    HV_TRY_ASSIGN(w.geometry, data::buildLevelGeometry(slash == std::string::npos ? folder : folder.substr(slash + 1), read));
    // Any walkers of the former geometry are forgotten, and there is again one empty place for
    // each path.
    w.path_objects.assign(w.geometry.paths.size(), nullptr);
    return {};
}

// Finds an object that also has an engine record. Callers write to the record without a further
// check, so the second half of the condition must stay.
Result<ScriptObject*> namedObject(world::state::World& w, std::string_view name) {
    ScriptObject* object = script::runtime::objectByName(*w.runtime, name);
    if (object == nullptr || object->engine == nullptr) return Error::NotFound;
    return object;
}

// Finds exactly the number of objects asked for, in the order typed, so callers may index the
// result directly. In contrast to namedObject, an object without an engine record is accepted, and
// the same name may occur twice.
Result<std::vector<ScriptObject*>> namedObjects(world::state::World& w, std::string_view rest, std::size_t count) {
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() != count) return Error::BadArgs;
    std::vector<ScriptObject*> found;
    for (std::string_view name : parts) {
        ScriptObject* object = script::runtime::objectByName(*w.runtime, name);
        if (object == nullptr) return Error::NotFound;
        found.push_back(object);
    }
    return found;
}

// Steps files may nest, a few deep.
constexpr int kStepFileDepth = 8;
// How many steps files are being run at this moment, one inside the other.
int stepFileDepth = 0;

Status runStepFile(Tool& tool, std::string_view file) {
    // Files at depths 0 to 7 are let in, so eight can be nested and the ninth is refused. This
    // also ends a file that names itself, which would otherwise recurse without end.
    if (stepFileDepth >= kStepFileDepth) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::string text, fs::readFile(std::string(file)));
    ++stepFileDepth;
    Status done;
    // Ends at the last line or at the first step that fails, whose status is returned. A last line
    // without a line break is run too, because the end is capped at the text's size.
    for (std::size_t at = 0; at < text.size() && done;) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = std::string_view(text).substr(at, end - at);
        // Files with Windows line endings leave a carriage return at the end, which would become
        // part of the last argument.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The "#" must be the very first character; with a blank before it the line is run as a
        // step.
        if (!line.empty() && line.front() != '#') done = runStep(tool, line);
        at = end + 1;
    }
    // The loop has no early return, so the count goes down again whether the steps succeeded or
    // not. A file that cannot be read returns before the count went up.
    --stepFileDepth;
    return done;
}

// The scenario steps; none when the word is not one of them.
std::optional<Status> runArenaStep(Tool& tool, std::string_view word, std::string_view rest) {
    if (word == "arena" && rest.empty()) return arenaWorld(tool);
    // Taken before the check for a World, as the random generator is the program's own and can be
    // seeded before any level exists.
    if (word == "seed" && !rest.empty()) {
        auto seed = text::parseU32(rest);
        if (!seed) return Status(seed.error());
        programRandomSeed(*seed);
        return Status();
    }
    // The file name ends at the first blank, as runStep cut the word there. With more text behind
    // it the step is not taken as a file.
    if (!word.empty() && word.front() == '@' && word.size() > 1 && rest.empty()) return runStepFile(tool, word.substr(1));
    if (word != "object" && word != "geometry" && word != "place" && word != "party" && word != "hero") return std::nullopt;
    if (!tool.view.world) return Status(Error::NotFound);
    if (rest.empty()) return Status(Error::BadArgs);
    world::state::World& w = *tool.view.world;
    // The five steps below share one pair of dumps: the lambda does the work and may return
    // anywhere, and the comparison is made once after it. When it fails, no changes are printed.
    const Lines before = dump(w);
    const Status done = [&]() -> Status {
        if (word == "object") return makeArenaObject(w, rest);
        if (word == "geometry") return loadArenaGeometry(w, rest);
        if (word == "hero") {
            // Called for its check alone: the World keeps the selected hero as a text, so the name
            // is verified here and then stored as it was typed.
            HV_TRY(namedObject(w, rest));
            w.selected_hero = std::string(rest);
            return {};
        }
        const std::vector<std::string_view> parts = words(rest);
        if (word == "party") {
            for (std::string_view name : parts) {
                HV_TRY_ASSIGN(ScriptObject * hero, namedObject(w, name));
                // Joining the party this way also makes the actor a hero and a fighter, so a
                // scenario need not set these flags itself. The three flags show up in the
                // object's head line.
                hero->engine->in_party = 1;
                hero->engine->hero = 1;
                hero->engine->fighter = 1;
            }
            return {};
        }
        if (parts.size() != 3) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject * actor, namedObject(w, parts[0]));
        // The two coordinates are joined again so that floatArguments can parse and count them.
        HV_TRY_ASSIGN(const std::vector<float> at, floatArguments(text::cat(parts[1], " ", parts[2]), 2));
        world::placeActorAtPoint(w, *actor, world::NamedPoint{parts[0], at[0], at[1], 0.0f});
        return {};
    }();
    if (!done) return done;
    printChanges(tool.out, before, dump(w));
    return Status();
}
// --- end of the world tick's scenario steps ---
Status runStep(Tool& tool, std::string_view step) {
    const std::size_t blank = step.find(' ');
    // Without a blank the position is the largest size value, and substr then yields the whole
    // step as the word, with an empty rest.
    const std::string_view word = step.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : step.substr(blank + 1);
    // "world" and "start" make a new World, so they come before everything that needs one.
    if (word == "world" && !rest.empty()) return bareWorld(tool, std::string(rest));
    if (word == "start" && !rest.empty()) {
        const std::size_t space = rest.find(' ');
        world::LevelStartRequest request;
        request.startFlag = 1;
        if (space != std::string_view::npos) request.requestedHero = std::string(rest.substr(space + 1));
        world::closeLevelView(tool.view);
        // "LEVEL@AREA": the party put at the area, as --start puts it.
        const std::string_view target = rest.substr(0, space);
        // In "harbor@gate Mira" the first blank splits off the hero, then the "@" splits the level
        // "harbor" from the area "gate". The area's name can therefore hold no blank, while the
        // hero's may. Without an "@" the whole target is the level.
        const std::size_t at = target.find('@');
        // The party can be moved to the area just after the switch, when the new World exists.
        HV_TRY(world::switchLevel(tool.view, tool.dataFolder, target.substr(0, at), request));
        if (at != std::string_view::npos) world::placePartyAtStartArea(*tool.view.world, target.substr(at + 1));
        for (const std::string& line : dump(*tool.view.world)) tool.out += line + "\n";
        return {};
    }
    // The order decides who gets a word: the scenario steps first, then the families by name, then
    // the list below. A family that claims a word used further down takes that step over. An empty
    // answer means the step was not theirs, whereas an error ends the search.
    if (std::optional<Status> scenario = runArenaStep(tool, word, rest)) return *scenario;
    for (const StepFamily* family : stepFamilies())
        if (std::optional<Status> done = family->run(tool, word, rest)) return *done;
    // These four work without a World. Loading and the menu can bring one in themselves.
    if (word == "load" && !rest.empty()) return loadSlot(tool, rest);
    if (word == "slots" && rest.empty()) return listSlots(tool);
    if (word == "menu" && !rest.empty()) return menuStep(tool, rest);
    if (word == "answer" && !rest.empty()) return answerStep(tool, rest);
    // Everything below needs a World, so without one even an unknown word is answered with "not
    // found" rather than with bad arguments.
    if (!tool.view.world) return Error::NotFound;
    if (word == "go" && !rest.empty()) return goToLevel(tool, rest);
    if (word == "back" && rest.empty()) return goBack(tool);
    if (word == "view" && rest.empty()) return enterView(tool);
    // Taken after "go" and "back", which may replace the World and would leave such a reference
    // dangling.
    world::state::World& w = *tool.view.world;
    if (word == "dump" && rest.empty()) {
        printDump(tool);
        return {};
    }
    // The state to compare with. Branches that fall through to the end have their changes printed
    // there; "tick" and "camera" are handed this dump and print their own, and steps such as
    // "cells" return without a comparison.
    const Lines before = dump(w);
    if (word == "make" && !rest.empty()) {
        ScriptObject* made = nullptr;
        // The path means different things in the two modes: in a project it names a script block,
        // in a game folder an object file.
        if (tool.project) {
            std::optional<script::BlockMatch> found;
            HV_TRY_ASSIGN(made, world::spawnBlockByPath(w, {}, rest, nullptr, &found));
            // The match says which module and block the object came from, and its child objects
            // are made from that same block. Without a match there is nothing to make children
            // from.
            if (made != nullptr && found) {
                const std::string name(made->name);
                HV_TRY(world::createChildObjects(w, found->module, *found->block, name, false));
            }
        } else {
            HV_TRY_ASSIGN(made, world::loadObjectFile(w, rest));
        }
        tool.out += made != nullptr ? text::cat("made ", made->name, "\n") : std::string("nothing\n");
    } else if (word == "startup" && !rest.empty()) {
        ScriptObject* object = script::runtime::objectByName(*w.runtime, rest);
        if (object == nullptr) return Error::NotFound;
        HV_TRY(world::startObjectScripts(w, *object));
    } else if (word == "call" && !rest.empty()) {
        const std::vector<std::string_view> parts = words(rest);
        if (parts.size() < 2) return Error::BadArgs;
        ScriptObject* object = script::runtime::objectByName(*w.runtime, parts[0]);
        if (object == nullptr) return Error::NotFound;
        std::vector<script::ScriptValue> args;
        for (std::size_t i = 2; i < parts.size(); ++i) args.push_back(argumentValue(parts[i]));
        HV_TRY_ASSIGN(script::runtime::CallResult answer,
                      script::runtime::callObjectFunction(*w.runtime, *object, parts[1], args.data(),
                                                          static_cast<std::uint32_t>(args.size())));
        // A call that nothing answered is reported as such and is not an error; an answer is
        // printed whatever its value is.
        if (answer.answered) {
            std::string written;
            script::writeValue(written, answer.value);
            tool.out += text::cat("result ", written, "\n");
        } else {
            tool.out += "no answer\n";
        }
    } else if (word == "native" && !rest.empty()) {
        HV_TRY(callNative(tool, w, rest));
    } else if (word == "roles" && rest.empty()) {
        // The battle is passed on just while the World says that it is in one, even if a battle
        // object is still held.
        HV_TRY(world::refreshSideRoles(w, w.inBattle ? w.battle.get() : nullptr));
    } else if (word == "scriptlet" && !rest.empty()) {
        HV_TRY(world::requestScriptlet(w, rest));
    } else if (word == "skip" && rest.empty()) {
        // Just raises the flag; the step itself runs nothing of the scriptlet.
        w.scriptlet_run.skip = 1;
    } else if (word == "tick") {
        // Returns at once, since each tick has already printed its own changes and the comparison
        // at the end would repeat them.
        return runTicks(tool, w, rest, before);
    } else if (word == "cells") {
        return printCells(tool, w, rest);
    } else if (word == "snapshot" && rest.empty()) {
        return printSnapshot(tool);
    } else if (word == "save" && !rest.empty()) {
        return saveSlot(tool, rest);
    } else if (word == "chatter" && !rest.empty()) {
        HV_TRY_ASSIGN(const std::uint64_t ticks, text::parseU64(rest));
        // The counter is kept in the tool, so a second "chatter" step carries on from where the
        // first one stopped.
        HV_TRY(world::tickIdleChatter(w, tool.idleCounter, ticks));
        tool.out += text::cat("idle ", tool.idleCounter, "\n");
    } else if (word == "camera") {
        return runCamera(tool, w, rest, before);
    } else if (word == "pointer") {
        HV_TRY_ASSIGN(const std::vector<float> at, floatArguments(rest, 2));
        // The pointer belongs to the view's camera and not to the World, so the step prints no
        // change from it; later camera steps are given the same camera.
        tool.view.camera.pointer_x = at[0];
        tool.view.camera.pointer_y = at[1];
    } else if (word == "point") {
        HV_TRY_ASSIGN(const std::vector<float> at, floatArguments(rest, 3));
        const world::state::Vec2 screen = world::worldToScreen(w, at[0], at[1], at[2]);
        tool.out += text::cat("screen ", number(screen.x), " ", number(screen.y), "\n");
    } else if (word == "route") {
        return printRoute(tool, w, rest);
    } else {
        return Error::BadArgs;
    }
    // Reached by the branches above that did not return; a failure inside one of them has already
    // left the function without printing changes.
    printChanges(tool.out, before, dump(w));
    return {};
}

namespace {
// Families register while the statics of several source files are being initialised, in an order
// that is not fixed between files. A static inside a function is built at its first use, so the
// list is there for whichever file comes first.
std::vector<const StepFamily*>& familyList() {
    static std::vector<const StepFamily*> families;
    return families;
}
}  // namespace

// Keeps the list sorted by name, so neither the search for a step's family nor the order of dump
// lines depends on which file registered first: "hud" stands before "items" either way. The
// address is stored, so the family must live as long as the program. The result is always true and
// is there so that a file can register by initialising a constant.
bool addStepFamily(const StepFamily& family) {
    std::vector<const StepFamily*>& families = familyList();
    const auto at = std::lower_bound(families.begin(), families.end(), family.name,
                                     [](const StepFamily* f, std::string_view name) { return f->name < name; });
    families.insert(at, &family);
    return true;
}

const std::vector<const StepFamily*>& stepFamilies() { return familyList(); }

int run(int argc, char** argv) {
    setLogLevel(LogLevel::warn);
    // The least that makes sense is the program, the mode, the folder and one step.
    if (argc < 4) return usage();
    const std::string_view mode = argv[1];
    if (mode != "--game" && mode != "--project") return usage();
    Tool tool;
    tool.project = mode == "--project";
    // Unbuffered, so that the battle log's lines join the output as they are written.
    battle::state::setBattleLogSink({&battle::state::kMemoryLogOps, &tool.out, 0}, true);
    const std::string folder = argv[2];
    int first = 3;
    // The option is recognised just here, between the folder and the first step. It can be the
    // last argument, so the check below makes sure that a step still follows.
    if (std::string_view(argv[first]) == "--info") {
        setLogLevel(LogLevel::info);
        ++first;
    }
    if (first >= argc) return usage();
    // The second folder comes from the environment and is asked for in project mode alone; in game
    // mode the variable is not read.
    const std::optional<std::string> vardun = tool.project ? platform::getEnv("HALVREN_GAME") : std::nullopt;
    auto opened = app::openStartPath(folder, vardun);
    if (!opened) {
        std::printf("error %s\n", std::string(errorName(opened.error())).c_str());
        return 1;
    }
    tool.dataFolder = *opened;
    // No reader is set, so the run does not depend on keys that happen to be held down on the
    // machine.
    world::setKeyboardStateReader(nullptr);
    app::openModsFolders(folder, config::SettingsPaths{});
    classic::loadTextsAndEntities(tool.dataFolder, rules::projectMode());
    for (int i = first; i < argc; ++i) {
        const Status done = runStep(tool, argv[i]);
        // A step can succeed and still mark the tool as timed out. The run then ends with 1 after
        // writing what was gathered, and the remaining steps are not run.
        if (done && tool.timedOut) {
            std::fwrite(tool.out.data(), 1, tool.out.size(), stdout);
            return 1;
        }
        if (!done) {
            // The error follows the output of the steps before it, and all of it is still written,
            // so the last lines show how far the run came.
            tool.out += text::cat("error ", errorName(done.error()), "\n");
            std::fwrite(tool.out.data(), 1, tool.out.size(), stdout);
            return 1;
        }
    }
    std::fwrite(tool.out.data(), 1, tool.out.size(), stdout);
    // Closed by hand while the tool, whose parts the game view may still use, is whole.
    world::closeGameView(tool.view);
    return 0;
}

}  // namespace halvren::world_tool

int main(int argc, char** argv) {
    // Done before anything else, so that the connections are in place when run makes its first
    // call.
    halvren::app::installSeams();
    // The second way an error can end the program: run returns its own exit codes for usage and
    // step failures, while an error that comes out of the boundary is printed here and exits with
    // 1.
    auto code = halvren::withMemoryBoundary([&]() -> halvren::Result<int> { return halvren::world_tool::run(argc, argv); });
    if (code) return *code;
    std::printf("error %s\n", std::string(halvren::errorName(code.error())).c_str());
    return 1;
}
