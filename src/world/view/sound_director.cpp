/*
 * Carries out one frame's sound requests on the mixer and keeps track of what still plays.
 * updateAudio runs its steps in a fixed order: voice fade, new voice lines, battle music,
 * requested music, resumed music, delayed stop, effects and last the objects' loops. LevelSound
 * holds ids and names from frame to frame; a sound can end by itself, so these steps look an id up
 * in the mixer before they tune or stop it. interruptLevelSound and resumeLevelSound switch all
 * this off and on through the active flag.
 */
#include "world/view/sound_director.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/memory_boundary.h"
#include "battle/state/battle_state.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/music_rows.h"
#include "rules/rows/ui_rows.h"
#include "base/error.h"
#include "base/log.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "world/interact/dialog_box.h"
#include "world/view/level_view.h"

namespace halvren::world {

namespace {

using data::SoundArchive;
using data::SoundCategory;

constexpr std::uint64_t kStopDelayTicks = 90;
// Taken off the full gain of 1 for each tick, so a voice is gone at the 17th: 17 * 0.06 is 1.02.
constexpr float kVoiceFadePerTick = 0.06f;
// Turns a stored file's size into an estimated length: 20480 bytes count as 2.5 seconds.
constexpr double kVoiceBytesPerSecond = 8192.0;
constexpr std::uint8_t kEmitterFrames = 3;

std::string_view categoryWord(SoundCategory category) {
    switch (category) {
        case SoundCategory::sfx: return "sfx";
        case SoundCategory::music: return "music";
        case SoundCategory::voice: return "voice";
    }
    return "sfx";
}

void tracePlay(const state::LevelSound& sound, SoundCategory category, std::string_view name, float gain, float pan, bool loop) {
    if (!sound.trace) return;
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " gain %.3f pan %.3f ", static_cast<double>(gain), static_cast<double>(pan));
    std::string line = "play ";
    line += categoryWord(category);
    line += ' ';
    line += name;
    line += numbers;
    line += loop ? "loop" : "once";
    sound.trace(line);
}

void traceStop(const state::LevelSound& sound, SoundCategory category, std::string_view name) {
    if (!sound.trace) return;
    std::string line = "stop ";
    line += categoryWord(category);
    line += ' ';
    line += name;
    sound.trace(line);
}

Result<std::uint32_t> start(state::LevelSound& sound, SoundCategory category, const data::Sound& decoded, std::string_view name,
                            float gain, float pan, bool loop) {
    HV_TRY_ASSIGN(const std::uint32_t id, data::startSound(*sound.mixer, category, decoded, gain, pan, loop));
    tracePlay(sound, category, name, gain, pan, loop);
    return id;
}

// The track name must still be the old one here, as the stop line prints it; callers change
// music_track only afterwards.
void stopMusic(state::LevelSound& sound) {
    if (sound.music_id == 0) return;
    if (data::findPlayingSound(*sound.mixer, sound.music_id) != nullptr) {
        data::stopSound(*sound.mixer, sound.music_id);
        traceStop(sound, SoundCategory::music, sound.music_track);
    }
    sound.music_id = 0;
    sound.playing = 0;
}

void stopVoice(state::LevelSound& sound) {
    if (sound.voice_playing != 0 && data::findPlayingSound(*sound.mixer, sound.voice_id) != nullptr) {
        data::stopSound(*sound.mixer, sound.voice_id);
        traceStop(sound, SoundCategory::voice, sound.voice_name);
    }
    sound.voice_id = 0;
    sound.voice_playing = 0;
}

Status startMusic(state::LevelSound& sound, const data::Sound& decoded, std::string_view name, bool loop) {
    stopMusic(sound);
    HV_TRY_ASSIGN(sound.music_id, start(sound, SoundCategory::music, decoded, name, 1.0f, 0.0f, loop));
    sound.playing = 1;
    return {};
}

enum class BattleMusic : std::uint8_t { none, normal, enemy };

BattleMusic battleMusicKind(const state::World& world) {
    if (!world.inBattle || world.battle == nullptr) return BattleMusic::none;
    const battle::state::BattleState& battle = *world.battle;
    if (battle.phase == battle::state::BattlePhase::enemy) return BattleMusic::enemy;
    if (battle.phase == battle::state::BattlePhase::appear && (battle.staging != 0 || battle.appear_dialog_running != 0))
        return BattleMusic::enemy;
    return BattleMusic::normal;
}

void fadeVoice(state::LevelSound& sound, state::World& world) {
    if (world.voice_fade == 0) return;
    data::PlayingSound* voice = sound.voice_playing != 0 ? data::findPlayingSound(*sound.mixer, sound.voice_id) : nullptr;
    // Nothing to fade: the request is dropped so it cannot catch a later voice.
    if (voice == nullptr) {
        world.voice_fade = 0;
        sound.fade_set = 0;
        return;
    }
    // The start tick is stored once, in the first frame that sees the request, and the gain is
    // worked out from it: 5 ticks later it is 0.7.
    if (sound.fade_set == 0) {
        sound.fade_set = 1;
        sound.fade_start = world.tick;
    }
    const double ticks = static_cast<double>(world.tick - std::min(world.tick, sound.fade_start));
    const double gain = std::max(0.0, 1.0 - double(kVoiceFadePerTick) * ticks);
    if (gain <= 0.0) {
        stopVoice(sound);
        world.voice_fade = 0;
        sound.fade_set = 0;
        return;
    }
    voice->gain = static_cast<float>(gain);
}

// The estimated length of the last voice line started, in seconds; none: no line started.
Result<std::optional<double>> startVoices(state::LevelSound& sound, state::World& world) {
    std::optional<double> duration;
    if (sound.voice_allowed == 0 || sound.cache == nullptr) return duration;
    // Each playable line cuts off the one before, so of several queued lines the last playable one
    // is heard and its length returned.
    for (const std::string& name : world.voice_queue) {
        const auto& find = sound.cache->source().findSound;
        const std::optional<std::uint64_t> size = find ? find(SoundArchive::voice, name) : std::nullopt;
        if (!size || *size == 0) continue;
        const data::Sound* decoded = sound.cache->getSound(SoundArchive::voice, name, "");
        if (decoded == nullptr) continue;
        // A fade meant for the old voice must not carry over to the new one.
        sound.fade_set = 0;
        world.voice_fade = 0;
        stopVoice(sound);
        HV_TRY_ASSIGN(sound.voice_id, start(sound, SoundCategory::voice, *decoded, name, 1.0f, 0.0f, false));
        sound.voice_playing = 1;
        sound.voice_name = name;
        duration = static_cast<double>(*size) / kVoiceBytesPerSecond;
    }
    return duration;
}

Status switchBattleMusic(state::LevelSound& sound, BattleMusic kind) {
    if (kind == BattleMusic::none || sound.battle_music_allowed == 0 || sound.cache == nullptr) return {};
    const rules::ExeMusicRow* row = rules::currentExtraRow<rules::ExeMusicRow>();
    // Without a row the suffix is "_enemy"; a row with an empty suffix turns the switching off.
    const std::string_view suffix = row != nullptr ? row->enemySuffix : std::string_view("_enemy");
    if (suffix.empty()) return {};
    // Only the level's own track or its enemy variant is exchanged; other requested music plays
    // on.
    if (sound.music_track != sound.music_name && sound.enemy_music == 0) return {};
    const BattleMusic active = sound.enemy_music != 0 ? BattleMusic::enemy : BattleMusic::normal;
    if (kind == active) return {};
    std::string name = sound.music_name;
    if (kind == BattleMusic::enemy) name += suffix;
    const data::Sound* decoded = sound.cache->getSound(SoundArchive::voice, name, ".mp3");
    // Without a variant the current music goes on, and as enemy_music is unchanged the next frame
    // may look again.
    if (decoded == nullptr) return {};
    HV_TRY(startMusic(sound, *decoded, name, true));
    // The track is left empty for the enemy variant, so playMusicRequests does not store it as
    // music to resume; enemy_music is what then lets the switch back pass the test above.
    sound.music_track = kind == BattleMusic::enemy ? std::string() : sound.music_name;
    sound.music_one_shot = 0;
    sound.enemy_music = kind == BattleMusic::enemy ? 1 : 0;
    return {};
}

Status playMusicRequests(state::LevelSound& sound, state::World& world) {
    if (sound.cache == nullptr) return {};
    for (const state::MusicRequest& request : world.music_queue) {
        const data::Sound* decoded = sound.cache->getSound(SoundArchive::voice, request.name, ".mp3");
        if (decoded == nullptr) continue;
        // A requested track is no enemy variant, and a stop still pending was meant for the music
        // it replaces.
        sound.enemy_music = 0;
        sound.stop_pending = 0;
        // Only looping music is remembered: with a looping "cave", a one-shot "win" and then a
        // one-shot "end", resume_name stays "cave".
        if (!sound.music_track.empty() && sound.music_one_shot == 0) sound.resume_name = sound.music_track;
        HV_TRY(startMusic(sound, *decoded, request.name, request.play_once == 0));
        sound.music_track = request.name;
        sound.music_one_shot = request.play_once;
    }
    return {};
}

Status resumeMusic(state::LevelSound& sound, state::World& world) {
    if (world.level_music_resume == 0) return {};
    // Cleared before the checks, so a request that cannot be met is not tried again each frame.
    world.level_music_resume = 0;
    if (sound.resume_name.empty() || sound.cache == nullptr) return {};
    const data::Sound* decoded = sound.cache->getSound(SoundArchive::voice, sound.resume_name, ".mp3");
    if (decoded == nullptr) return {};
    sound.stop_pending = 0;
    HV_TRY(startMusic(sound, *decoded, sound.resume_name, true));
    sound.music_track = sound.resume_name;
    sound.music_one_shot = 0;
    return {};
}

void stopRequestedMusic(state::LevelSound& sound, state::World& world) {
    if (world.music_fade != 0) {
        // This only sets a deadline and leaves the gain alone: asked at tick 1000, the music stops
        // in the first frame at tick 1090 or later, unless new music cancels the stop. Another
        // request before that moves the deadline on.
        world.music_fade = 0;
        sound.stop_pending = 1;
        sound.stop_tick = world.tick + kStopDelayTicks;
    } else if (sound.stop_pending != 0 && world.tick >= sound.stop_tick) {
        stopMusic(sound);
        sound.music_track.clear();
        sound.stop_pending = 0;
    }
}

Status playEffects(state::LevelSound& sound, state::World& world, float scrollX, float scrollY) {
    if (sound.cache == nullptr) return {};
    for (const state::SoundRequest& request : world.sound_queue) {
        const data::Sound* decoded = sound.cache->getSound(SoundArchive::effects, request.name, ".wav");
        if (decoded == nullptr) continue;
        SoundPlacement placement;
        if (request.positional != 0) {
            placement = placeSound(sound.tunables, request.x, request.y, scrollX, scrollY);
            if (!audible(placement)) continue;
        }
        // Counted anew for each request, since every start fills a place; the objects' loops count
        // too. Requests over the limit are dropped, not kept for later.
        if (data::countPlaying(*sound.mixer, SoundCategory::sfx) >= kMaxEffects) continue;
        HV_TRY(start(sound, SoundCategory::sfx, *decoded, request.name, placement.gain, placement.pan, request.loop != 0));
    }
    return {};
}

// Keeps one loop for the object behind key: it retunes a playing one, forgets one that has ended,
// and starts a new one when the place is audible.
Status tuneEmitter(state::LevelSound& sound, const void* key, std::string_view name, float x, float y, float scrollX,
                   float scrollY) {
    const SoundPlacement placement = placeSound(sound.tunables, x, y, scrollX, scrollY);
    auto entry = sound.emitters.find(key);
    if (entry != sound.emitters.end()) {
        if (data::PlayingSound* playing = data::findPlayingSound(*sound.mixer, entry->second.id)) {
            playing->gain = placement.gain;
            playing->pan = placement.pan;
            // Three inaudible frames in a row take the countdown from 3 to 0, and looping is
            // switched off. An audible frame refills the countdown but does not bring looping
            // back.
            if (audible(placement)) {
                entry->second.countdown = kEmitterFrames;
            } else if (entry->second.countdown > 0 && --entry->second.countdown == 0) {
                // It ends at the end of its current pass.
                playing->loop = false;
            }
            return {};
        }
        // The sound has ended. Its running id goes first, as it is read from the entry; below, the
        // loop may start afresh.
        sound.running.erase(entry->second.id);
        sound.emitters.erase(entry);
    }
    if (!audible(placement) || sound.cache == nullptr) return {};
    if (data::countPlaying(*sound.mixer, SoundCategory::sfx) >= kMaxEffects) return {};
    const data::Sound* decoded = sound.cache->getSound(SoundArchive::effects, name, ".wav");
    if (decoded == nullptr) return {};
    HV_TRY_ASSIGN(const std::uint32_t id, start(sound, SoundCategory::sfx, *decoded, name, placement.gain, placement.pan, true));
    return withMemoryBoundary([&]() -> Status {
        sound.emitters[key] = {id, kEmitterFrames};
        sound.running.insert(id);
        return {};
    });
}

// Objects in world order: the map only finds their entries.
Status tuneEmitters(state::LevelSound& sound, state::World& world, float scrollX, float scrollY) {
    if (world.runtime == nullptr) return {};
    for (const auto& owned : world.runtime->objects) {
        const script::runtime::ScriptObject& object = *owned;
        if (object.engine == nullptr || object.engine->ambient.sound.empty()) continue;
        const state::AmbientStart& ambient = object.engine->ambient;
        const bool active = object.active != 0 && object.engine->disabled == 0;
        if (active) {
            HV_TRY(tuneEmitter(sound, &object, ambient.sound, ambient.a, ambient.b, scrollX, scrollY));
            continue;
        }
        // A disabled or inactive object's loop is cut off at once, while one that is merely out of
        // earshot plays its pass to the end.
        auto entry = sound.emitters.find(&object);
        if (entry == sound.emitters.end()) continue;
        if (data::findPlayingSound(*sound.mixer, entry->second.id) != nullptr) {
            data::stopSound(*sound.mixer, entry->second.id);
            traceStop(sound, SoundCategory::sfx, ambient.sound);
        }
        sound.running.erase(entry->second.id);
        sound.emitters.erase(entry);
    }
    return {};
}

}  // namespace

SoundPlacement placeSound(const data::SoundTunables& tunables, float x, float y, float scrollX, float scrollY) {
    const float dx = x - (scrollX + 320.0f);
    const float dy = y - (scrollY + 240.0f);
    SoundPlacement placement;
    if (std::fabs(dx) > tunables.panStart) {
        // Measured from the edge of the middle zone, so the pan grows from 0 without a jump. With
        // panStart 100 and panFactor 0.002, dx -350 gives -0.5 and dx 600 is held at 0.8.
        const float beyond = dx > 0 ? dx - tunables.panStart : dx + tunables.panStart;
        placement.pan = std::clamp(beyond * tunables.panFactor, -0.8f, 0.8f);
    }
    // Negative within volumeStart, which the max below turns into full gain. With volumeStart 200
    // and volumeFalloff 0.002, dx 300 and dy 400 give 500 - 200 = 300 and a gain of 0.4.
    const float d = std::sqrt(dx * dx + dy * dy) - tunables.volumeStart;
    placement.gain = std::clamp(1.0f - std::max(d, 0.0f) * tunables.volumeFalloff, 0.0f, 1.0f);
    return placement;
}

Status updateAudio(state::LevelSound& sound, state::World& world, float scrollX, float scrollY) {
    // While inactive the queues are left as they are.
    if (sound.active == 0 || sound.mixer == nullptr) return {};
    const BattleMusic kind = battleMusicKind(world);
    fadeVoice(sound, world);
    Result<std::optional<double>> voiced = startVoices(sound, world);
    // The queue is emptied before the result is checked, so a line that failed to start is not
    // repeated next frame; music and effects follow the same order.
    world.voice_queue.clear();
    if (!voiced) return voiced.error();
    HV_TRY(switchBattleMusic(sound, kind));
    const Status music = playMusicRequests(sound, world);
    world.music_queue.clear();
    HV_TRY(music);
    HV_TRY(resumeMusic(sound, world));
    stopRequestedMusic(sound, world);
    const Status effects = playEffects(sound, world, scrollX, scrollY);
    world.sound_queue.clear();
    HV_TRY(effects);
    // Last, so the frame's effects get the free places before new loops do.
    HV_TRY(tuneEmitters(sound, world, scrollX, scrollY));
    if (voiced->has_value() && world.dialog_text_shown != 0)
        timeDialogPages(world.dialog_box, world.dialog_line.text.size(), **voiced);
    return {};
}

void playPendingUiSounds(const data::AudioOutput& audio, state::ScreenState* screens) {
    if (!audio.soundOn || audio.mixer == nullptr || screens == nullptr) return;
    if (screens->menu_clicked) {
        screens->menu_clicked = false;
        const rules::UiSoundsRow* sounds = rules::currentExtraRow<rules::UiSoundsRow>();
        data::playUiClick(audio, sounds != nullptr && !sounds->menuOpen.empty() ? sounds->menuOpen : std::string_view("menu1"));
    }
    if (!screens->ui_cue.empty()) {
        const std::string name = std::move(screens->ui_cue);
        // A moved-from string has no guaranteed content, so it is emptied explicitly for the test
        // above.
        screens->ui_cue.clear();
        data::playUiClick(audio, name);
    }
}

void resetLevelSound(state::LevelSound& sound) {
    if (sound.mixer != nullptr) {
        // Stopped before the names are cleared, as the traces print them.
        stopMusic(sound);
        stopVoice(sound);
        for (const std::uint32_t id : sound.running) data::stopSound(*sound.mixer, id);
    }
    sound.running.clear();
    sound.emitters.clear();
    sound.music_name.clear();
    sound.music_track.clear();
    sound.resume_name.clear();
    sound.voice_name.clear();
    sound.music_id = 0;
    sound.playing = 0;
    sound.music_one_shot = 0;
    sound.enemy_music = 0;
    sound.stop_pending = 0;
    sound.stop_tick = 0;
    sound.fade_set = 0;
    sound.fade_start = 0;
}

void interruptLevelSound(state::LevelSound& sound, state::World* world) {
    resetLevelSound(sound);
    // From here updateAudio does nothing until resumeLevelSound sets the flag again.
    sound.active = 0;
    if (world != nullptr) world->music_queue.clear();
}

void resumeLevelSound(state::LevelSound& sound, state::World& world, bool restartMusic) {
    // An active sound is left alone, so a call without an interruption does not cut the music.
    if (sound.mixer == nullptr || sound.active != 0) return;
    resetLevelSound(sound);
    sound.active = 1;
    if (!restartMusic) return;
    // A failure is only logged; the sound stays active for effects and voices.
    if (Status played = playLevelMusic(sound, world.level_name, world.battle_music_fallback); !played)
        logWarningf("music: ", errorName(played.error()));
}

}  // namespace halvren::world
