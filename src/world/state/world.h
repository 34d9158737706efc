#pragma once

// The World of the current level or battle and its objects' records.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "data/level/data_source.h"
#include "data/level/level_geometry.h"
#include "script/arena.h"
#include "script/diagnostics.h"
#include "script/registry.h"
#include "world/state/actor_order.h"
#include "world/state/view/camera_projection.h"
#include "script/value.h"
#include "world/state/effects/flight_records.h"
#include "world/state/protection_memory.h"
#include "world/state/effects/recorded_actions.h"
#include "world/state/scriptlet_state.h"
#include "world/state/walk_search.h"
#include "world/state/effects/text_effect.h"

namespace halvren::script::runtime {
struct ScriptObject;
struct ScriptRuntime;
struct ScriptClass;
}  // namespace halvren::script::runtime

namespace halvren::battle::state {
struct BattleState;
}

namespace halvren::world::state {

// What a class-file object is, by its class path's extension.
enum class ObjectKind : std::uint8_t {
    level = 0,
    anim = 1,
    active_anim = 2,
    area = 3,
    item = 4,
    actor = 5,  // also fighters, heroes and obstacles
    weapon = 6,
    ambient = 7,
    other = 8,
};

// One skill entry of a fighter: the weapon class, its level and the points toward the next.
struct WeaponSkill {
    std::uint32_t weaponClass = 0;
    std::int32_t level = 0;
    std::int32_t points = 0;
};

inline constexpr std::size_t kStances = 9;
inline constexpr std::size_t kIdlesPerStance = 8;
inline constexpr std::size_t kClassicAnimIds = 67;
inline constexpr std::size_t kWalkSpeedNames = 16;
inline constexpr std::size_t kWalkSpeedNameBytes = 32;

struct IdleEntry {
    std::string_view animation;  // World-owned: the look block's text or a native's copy
    std::int32_t weight = 0;
    std::uint8_t long_name = 0;  // 1 when the name is 16 bytes or longer
    bool operator==(const IdleEntry&) const = default;
};

struct AnimSlot {
    std::string_view slot;
    std::string_view animation;
    std::uint8_t stance = 0;
    bool operator==(const AnimSlot&) const = default;
};

struct WalkSpeedByName {
    float speed = 1.0f;
    std::array<char, kWalkSpeedNameBytes> name{};
    std::uint8_t length = 0;
    std::string_view view() const { return {name.data(), length}; }
};

struct CarrierLink {
    std::string point;
    std::array<float, 3> point_data{};
    std::uint8_t linked = 0;
    script::runtime::ScriptObject* carrier = nullptr;
};

struct ExtraBody {
    std::string mesh;
    std::array<float, 3> values{};
    std::uint8_t flag = 0;
    std::uint8_t present = 0;
};

struct ShownWeapon {
    std::string model;
    std::uint8_t two_handed = 0;
    std::uint8_t present = 0;
};

struct ActorLink {
    std::string link;
    std::string mesh;
    std::string text;
    std::array<float, 3> values{};
};

struct RoutePoint {
    float x = 0, y = 0, z = 0;
};

struct AppearLater {
    std::int32_t x = 0, y = 0;
    std::int32_t first = 0, second = 0;
    std::uint8_t flag = 0;
};

struct GuardPoint {
    std::int32_t x = 0, y = 0;
    std::uint8_t flag = 0;
};

struct AbaMove {
    std::int32_t from_x = 0, from_y = 0, to_x = 0, to_y = 0;
    float step = 0, progress = 0;
    std::uint8_t moving = 0;
};

struct AmbientStart {
    std::string sound;
    float a = 0, b = 0;
    std::uint8_t flag = 0;
};

// An extra animation channel, restarted with the main animation.
struct AnimChannel {
    std::uint8_t enabled = 0, frozen = 0;
    std::uint32_t counter = 0;
    std::uint8_t blend = 0;
    float time = 0.0f, previous_time = 0.0f;
};

// The clip last played, as the model showed it.
struct LastClip {
    std::string name;
    float time = 0.0f;
    std::uint8_t loops = 0, reverse = 0;
};

// An actor asked to become an instance of an archetype (a morph's end).
struct PendingArchetype {
    std::string_view archetype, meshmorph, animation;  // World-owned copies
    std::uint8_t keep_hp = 0;
    std::uint8_t present = 0;
    std::uint8_t set = 0;
};

// A fighter held at a named point of the actor's model.
struct Lift {
    script::runtime::ScriptObject* held = nullptr;
    std::string point;
    float height = 0;
    float blend = 0;
    std::int32_t drop_clock = 0;
    std::uint8_t drop = 0;
    std::uint8_t dropping = 0;
    std::uint8_t lifting = 0;
};

inline constexpr std::size_t kAreaInsideSlots = 12;

// An actor's screen rectangle; a coordinate may be not a number.
struct ScreenBox {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    std::uint8_t valid = 0;
    std::uint8_t opacity = 255;  // the object's drawn opacity
};

// The engine record of a world object; its ScriptObject points to it. The
// fields follow the record's order; state of subsystems not built yet is
// left out until they come.
struct WorldObject {
    std::vector<std::int32_t> tick_values;  // the world tick's and the renderer's
    std::array<std::array<IdleEntry, kIdlesPerStance>, kStances> idles{};
    std::vector<AnimSlot> anim_slots;
    std::string_view reference;
    std::vector<std::string_view> not_in_place;
    CarrierLink carrier_link;
    std::string walk_animation = "walk";
    std::vector<RoutePoint> route_points;
    std::string current_animation;
    std::string idle_override;
    std::string queued_walk_animation;
    std::array<ExtraBody, 4> extra_bodies{};
    ShownWeapon shown_weapon;
    std::string route_path;
    std::int64_t route_point = -1;
    std::vector<RoutePoint> route;
    std::vector<ActorLink> links;
    std::string route_text;
    std::int32_t route_state = 1;
    float anim_clock = 0.0f;
    std::array<float, 2> view_ranges{600.0f, 500.0f};
    std::array<float, 3> attach_offsets{};
    float bob_amplitude = 0.0f;
    float bob_speed = 0.0f;
    float attach_angle = 0.0f;
    std::array<float, kClassicAnimIds> walk_speed_by_anim = [] {
        std::array<float, kClassicAnimIds> speeds{};
        speeds.fill(1.0f);
        return speeds;
    }();
    std::array<WalkSpeedByName, kWalkSpeedNames> walk_speed_by_name{};
    float walk_speed = 0.0f;
    float scale = 1.0f;
    std::array<float, 3> model_offsets{};
    float angle = 0.0f;
    std::int32_t wait_counter = 0;
    // Animation flags; `hold` makes the world tick match frame events in reverse frame order.
    std::uint8_t walking = 0, pose_on_start = 0, reserved = 0, hold_on_start = 0, stop = 0, hold = 0, walk_loop = 0;
    std::uint8_t second_walk_grid = 0;
    std::int64_t walk_serial = 1;
    std::uint8_t walk_ready = 1;
    std::uint8_t rotation_disabled = 0;
    std::uint8_t animation_playing = 0;
    std::uint8_t placed = 0;
    std::uint8_t alpha = 255;
    std::uint8_t fade_mode = 0;
    std::uint8_t wait_for_interpolation = 0;
    std::uint8_t starts_unseen = 0;
    std::array<std::uint8_t, kStances> idle_counts{};
    std::uint8_t stance = 0;
    std::uint8_t pose_dirty = 0;
    // The fighter a rule forces it to target (native AITargetLock).
    std::string forcedTarget;
    std::uint8_t battle_gone = 0;
    AppearLater appear_later;
    GuardPoint guard_point;
    std::uint8_t battle_side = 0;
    std::vector<WeaponSkill> weaponSkills;
    std::int32_t level_up_points = 0;
    AbaMove aba_move;
    ObjectKind kind = ObjectKind::level;
    std::uint8_t drawn = 1;
    std::uint8_t disabled = 0;
    std::uint8_t obstacle = 0;
    std::uint8_t in_party = 0;
    std::uint8_t hero = 0;
    std::uint8_t fighter = 0;
    // 1 once a loader made the object from a class file or a fresh block record.
    std::uint8_t from_class_file = 0;
    std::uint8_t arrived = 0;
    std::array<std::uint8_t, 2> tick_flags{1, 1};
    // Repeats left of the current animation.
    std::uint8_t anim_repeats = 0;

    // Orders, turning and the walk that the placement and order services drive.
    std::vector<ActorOrder> order_queue;  // first in, first out
    std::uint32_t order_wait = 0;
    std::uint8_t turning = 0;
    float turn_target = 0.0f;
    std::uint8_t anim_blocking = 0;
    std::uint8_t anim_done = 0;
    std::uint8_t anim_async = 0;
    std::uint8_t frozen = 0;
    WalkRoute walk_route;

    // Riding: the facing of the carrier model's point it rides at.
    float carrier_point_angle = 0.0f;

    // Battle marks: set when a fighter's appearance ends; a weapon's turns until it fires again.
    std::uint8_t appeared = 0;
    std::int32_t recharge_counter = 0;

    // The Device row's number an object made as a device starts with: its
    // countdown in turns, shown over it once set or counted.
    std::int32_t device_number = 0;
    std::uint8_t device_shown = 0;

    // Where the actor stood on screen in the previous frame, in scene pixels;
    // the drawing fills it, the fight close-up reads it.
    ScreenBox screen_box;

    // An ambient sound object's start record, which the audio director reads.
    AmbientStart ambient;

    // The world tick's: the vibrato's phase in radians, and the hook answers cached for the frame.
    float vibrato_phase = 0.0f;
    std::uint8_t can_push = 0;
    std::uint8_t can_select = 0;
    // --- items ---
    // Cleared when the weapon in hand is given away; the next animation
    // change then starts without a cross-fade.
    std::uint8_t hand_flag = 0;
    std::uint8_t skip_next_crossfade = 0;
    // --- strikes ---
    // The shock a shocker's hit leaves (1 struck; 2 and 3 the scene's), its
    // timeout and its light.
    std::uint8_t shock_state = 0;
    std::int32_t shock_timeout = 0;
    float shock_light_range = 0.0f;
    float shock_light_level = 0.0f;
    // Set when a strike of 0 makes the fighter play its hit reaction.
    std::uint8_t reacting = 0;
    // --- actor animation ---
    // The current animation's name is current_animation, its time anim_clock,
    // the forced idle idle_override, the look entries anim_slots, the
    // root-motion list not_in_place with its reference clip `reference`, the
    // angle offset `angle`, the reverse flag `hold` with its walk and pending
    // preferences walk_loop and hold_on_start, the pending name
    // queued_walk_animation (its skip-the-cross-fade preference pose_on_start).
    std::string previous_animation;
    std::uint8_t anim_restarted = 0;
    std::uint32_t anim_changes = 0;
    std::uint8_t anim_loops = 0;
    std::int32_t crossfade_ticks = 0;
    std::uint8_t mid_crossfade = 0;
    std::uint8_t crossfade_wait = 0;  // walking waits while set
    std::int32_t previous_frame = 0, current_frame = 0;
    std::uint32_t draw_frame = 0;  // the frame the model is drawn at: in a project an idle stands in for a missing clip
    std::array<float, 4> root_motion{}, previous_root_motion{};  // x, y, z, angle
    std::array<AnimChannel, 4> channels{};
    std::uint8_t dead = 0;
    std::uint8_t moved = 0;
    std::uint8_t idle_deferred = 0, idle_pending = 0, idle_when_drained = 0, idle_after_turn = 0;
    std::uint8_t fade_state = 0;  // 0 none, 2 fading in, 3 fading out
    std::string fade_name;
    std::int32_t fade_ticks = 0;
    std::uint8_t fade_away = 0, faded_out = 0;
    std::int32_t fade_away_delay = 0;
    std::int32_t morph_ticks = 0;
    std::uint8_t morph_finished = 0;
    std::uint8_t walk_held = 0;
    std::uint8_t turn_first = 0, turned = 0;
    float walk_facing = 0.0f;  // the angle the walker turns toward
    float anchor_x = 0.0f, anchor_y = 0.0f;  // turn-first mode: a leg's start
    PathNodeTag path_point_passed;
    std::uint8_t clip_sound_restart = 0;
    std::uint8_t links_changed = 0;
    LastClip last_clip;
    // --- level object update ---
    // An anim's fraction of a frame, in thirtieths.
    std::uint32_t frame_timer = 0;
    // The clip sounds: the frames after the last sounded one play next tick.
    std::uint8_t sound_pending = 0;
    std::string last_sounded_animation;
    std::int32_t last_sounded_frame = 0;
    std::string pending_sound;
    PendingArchetype pending_archetype;
    Lift lift;
    // An area's: the party heroes inside its outline at its last check, by party slot.
    std::array<script::runtime::ScriptObject*, kAreaInsideSlots> inside{};
    // A morph's pending transformation (startMorph sets it).
    std::uint8_t morph_pending = 0;
    std::uint8_t transform_flag = 0;
    std::int32_t second_stage_life = 0;
    // --- clicks ---
    // Set when the stance is restored; the idle start it asks for clears it.
    std::uint8_t stance_restart = 0;
};

// A fighter class's armour and resistances as its class file gives them.
struct ClassResist {
    std::string key;  // the class name lower-cased; may be empty
    std::uint32_t classicId = 0;
    std::int32_t armor = 0;
    std::array<bool, 8> resist{};
};
inline constexpr std::size_t kClassResistCapacity = 32;

struct World;
// Makes the project's object of a name from the data block the name leads
// to; a null object and no error when no block matches.
using InstantiateBlockHook = Result<script::runtime::ScriptObject*> (*)(World& world, std::string_view objectName,
                                                                        std::string_view blockName,
                                                                        const WorldObject* objectTemplate);

// The values of a new object's record, before its kind is set.
inline WorldObject freshWorldObject() { return WorldObject{}; }

// A level-switch native called while a level load was pending.
enum class DeferredKind : std::uint8_t { level_load = 0, place_heroes = 1, place_actor = 2, fade_in = 3, disable_heroes = 4 };
struct DeferredLevelCall {
    std::vector<script::ScriptValue> args;
    std::vector<std::string> texts;  // the string payloads the args point at
    DeferredKind kind = DeferredKind::level_load;
};

struct PendingDialog {
    std::string name;
    std::string file;
    std::uint8_t set = 0;
};

struct GameOver {
    std::uint32_t ticks = 0;
    std::uint8_t on = 0;
};

// A running attack effect; bits 1 and 2 of `flags` are its mode.
struct AttackEffect {
    script::runtime::ScriptObject* object = nullptr;
    std::uint8_t flags = 0;
    std::uint8_t mode() const { return static_cast<std::uint8_t>((flags >> 1) & 3u); }
};
struct BattleMark {
    script::runtime::ScriptObject* object = nullptr;
    std::uint32_t id = 0;
};
struct HitTarget {
    script::runtime::ScriptObject* object = nullptr;
};
struct SceneRecord {
    script::runtime::ScriptObject* object = nullptr;
    std::vector<std::uint32_t> own;
};
struct AreaWalkRule {
    std::string area;
    std::int32_t layer = 0;  // as passed in: 1 is the second grid, any other the first
    std::uint8_t allowed = 0;
};
struct PendingExplosion {
    std::uint32_t id = 0;
    float x = 0, y = 0, z = 0;
};
struct DialogLine {
    std::string speaker;
    std::string text;
    std::uint8_t shown = 0;
};
struct Signature {
    std::uint64_t start_tick = 0;
    std::uint32_t duration = 0;
    std::uint8_t on = 0;
};
struct CameraPoint {
    std::int32_t x = 0, y = 0;
    std::uint8_t present = 0;
};
// A request for the sound director or the video player.
struct MediaRequest {
    std::string name;
    std::int32_t ticks = 0;  // a delayed sound's countdown
};
struct AttackCamera {
    float x = 0, y = 0;
    std::int32_t countdown = 0;
    std::uint8_t hold = 0;
    std::uint8_t on = 0;
};
inline constexpr std::size_t kImmunityClasses = 35;
// The game-wide record of the immunities the player has seen, a mask per fighter class.
struct ObjectRowCache {
    std::array<std::uint32_t, kImmunityClasses> revealed_immunities{};
};
// What a hero does once it stands still at its target.
enum InteractionKind : std::uint8_t { kPlainInteraction = 0, kExamineInteraction = 1, kLevelExitInteraction = 2 };
// The loot screen of an opened box.
struct LootScreen {
    script::runtime::ScriptObject* box = nullptr;
    script::runtime::ScriptObject* hero = nullptr;
    std::uint8_t open = 0;
};
struct PendingInteraction {
    script::runtime::ScriptObject* hero = nullptr;
    script::runtime::ScriptObject* target = nullptr;
    script::runtime::ScriptObject* item = nullptr;  // none but for an item use
    std::uint8_t action = 0;  // the target's action<N>; 0: none
    std::uint8_t kind = kPlainInteraction;
    std::uint8_t present = 0;  // bit 0: filled
};
// A sound played once its countdown runs out.
struct DelayedSound {
    std::string name;
    float x = 0, y = 0;
    std::uint8_t positional = 0;
    std::uint32_t countdown = 0;
};
// The examine screen's target, its hero and the use_item_N it offers (bit N).
struct ExamineScreen {
    script::runtime::ScriptObject* target = nullptr;
    script::runtime::ScriptObject* hero = nullptr;
    std::uint16_t accepted = 0;
    std::uint8_t open = 0;
};
// A box or safe to open once its countdown (and its opening clip) has run out.
struct BoxOpening {
    script::runtime::ScriptObject* object = nullptr;
    script::runtime::ScriptObject* hero = nullptr;
    std::uint32_t countdown = 0;  // ticks
};
inline constexpr std::uint32_t kBoxOpeningCountdown = 8;
// A fighter put back where it stood when the party returns.
struct PendingPlacement {
    std::string fighter;
    float x = 0, y = 0, angle = 0;  // angle in radians
    std::int32_t floor = 0;         // bit 0: the second walk grid
    float z = 0;
};
// Where the runtime's source hook reads class texts: the World's carried
// texts first, then the level's override files, then its data files.
struct SourceNames {
    const std::unordered_map<std::string, std::string>* aliases = nullptr;
    const data::DataSource* source = nullptr;
};

inline constexpr std::size_t kLightFlashes = 16;
inline constexpr std::size_t kProjectLightFlashes = 64;

// The world of the current level or battle, its fields in the record's
// order; the lists of subsystems not built yet stay empty. A World is freed
// whole (destroyWorld), its data source released once.
struct World {
    std::string level_to_load;
    std::vector<DeferredLevelCall> deferred_natives;
    std::uint64_t load_request_serial = 0;
    GameOver game_over;
    std::uint8_t back_level_requested = 0;
    std::uint8_t credits_requested = 0;
    std::uint8_t after_battle_hint = 0;
    std::uint8_t replaying_natives = 0;
    std::vector<TextEffect> combat_texts;  // the World's floating texts, outside the battle record
    // Names and texts that live as long as the World; outlives the runtime.
    std::unique_ptr<script::Arena> arena = std::make_unique<script::Arena>();
    // The interpreter state of this level, which also keeps its objects.
    std::unique_ptr<script::runtime::ScriptRuntime> runtime;
    std::uint8_t start_flag = 0;
    std::string level_name;
    script::runtime::ScriptObject* level_object = nullptr;
    std::vector<script::runtime::ScriptObject*> actors;
    std::uint64_t actor_scan = 0;
    script::runtime::ScriptClass* ambient_class = nullptr;
    data::LevelGeometry geometry;
    std::vector<script::runtime::ScriptObject*> path_objects;
    script::runtime::ScriptObject* node_actor = nullptr;
    ObjectRowCache own_row_cache;
    std::vector<AreaWalkRule> area_walk_rules;
    data::DataSource data_source;
    const void* model_source = nullptr;
    // The class texts not read from Vardun's class archive, by class path.
    std::unordered_map<std::string, std::string> class_texts;
    std::vector<AttackEffect> attack_effects;
    std::vector<MorphState> morphs;
    std::vector<LightFlash> light_flashes;
    std::vector<BattleMark> battle_marks;
    std::vector<HitTarget> hit_targets;
    std::vector<SceneRecord> scene_records;
    // Names asked for while the dialog's run ran, taken when a run ends.
    std::vector<std::string> requested_scriptlets;
    std::string addon_scriptlet;
    std::vector<PendingExplosion> pending_explosions;
    DialogLine dialog_line;
    std::string last_action_hero;
    Signature signature;
    DialogBox dialog_box;
    float panorama_height = 0, fade_level = 0, fade_target = 0;
    CameraPoint dialog_camera_point;
    std::uint8_t panorama_on = 0, gui_disabled = 0, auto_camera = 0, dialog_text_shown = 0, music_requested = 0;
    World* calling_world = nullptr;
    std::vector<SoundRequest> sound_queue;
    std::vector<DelayedSound> delayed_sounds;
    std::vector<std::string> voice_queue;
    std::vector<MusicRequest> music_queue;
    std::vector<VideoRequest> video_queue;
    script::runtime::ScriptObject* camera_focus = nullptr;
    std::string notice;
    std::int32_t earthquake_ticks = 0;
    DollyRequest dolly_request;
    ZoomRequest zoom_request;
    AttackCamera attack_camera;
    std::uint8_t music_fade = 0, music_changed = 0, zoom_reset = 0, camera_snap = 0;
    ObjectRowCache* row_cache = &own_row_cache;
    script::runtime::ScriptObject* safe_target = nullptr;
    PendingInteraction pending_interaction;
    // Names natives found no object for, each with its count of misses; the
    // key is a copy, so it outlives the script text it came from.
    std::unordered_map<std::string, std::uint32_t> unknown_name_counts;
    std::string selected_hero;
    bool inBattle = false;
    // The running battle's record while inBattle.
    std::unique_ptr<battle::state::BattleState> battle;
    std::vector<PendingPlacement> pending_placements;
    std::uint64_t tick = 0;  // one per world tick
    std::string battle_music_fallback;
    // Set in project mode once the project's files are checked.
    InstantiateBlockHook block_hook = nullptr;
    script::runtime::ScriptObject* game_object = nullptr;
    CameraProjection projection;
    std::int32_t spawn_counter = 0;
    std::uint8_t interactions_on = 0;

    // The engine side of the World beside the record.
    // Counted warnings by text (class problems, block warnings), at most 256 bytes each.
    std::unordered_map<std::string, std::uint32_t> warning_counts;
    SourceNames source_names{&class_texts, &data_source};
    // The level's registered scripts, the foundation file first.
    script::PackageRegistry registry;
    // Overwritten at every registration or checking fault of the level start.
    script::ScriptDiagnostic lastScriptFault;
    std::uint32_t firstUncheckedFile = 0;
    // Views of the level geometry's battle grid: its turn in radians, and whether the level has one.
    float& gridRotation = geometry.grid.rotation;
    bool& gridReady = geometry.grid.present;
    // At most kClassResistCapacity entries.
    std::vector<ClassResist> classResists;
    // The party's hero blocks in party order, found once the project's files
    // are checked; a party name without a hero block has no entry. They
    // point into `registry`, valid until it is rebuilt.
    std::vector<script::BlockMatch> partyHeroBlocks;
    // Attack effects asked for, in the order asked.
    std::vector<RecordedAttackEffect> recordedAttackEffects;
    // The engine records of the objects made here, owned with the World.
    std::vector<std::unique_ptr<WorldObject>> engineRecords;
    // The other-World lookup: the game view, its function and the flag the level switch passes.
    void* other_world_view = nullptr;
    Result<World*> (*other_world_lookup)(void* gameView, std::string_view name, std::uint32_t flag) = nullptr;
    std::uint32_t other_world_flag = 0;
    // Set once the party stands at the start area.
    std::uint8_t heroes_placed = 0;

    // --- scriptlets ---
    ScriptletRun scriptlet_run;
    // A run a level switch carried over, started when the running one ends.
    ScriptletRun queued_run;
    std::uint8_t queued_run_present = 0;
    // By exact name; an entry lives as long as the World.
    std::unordered_map<std::string, CachedScriptlet> scriptlet_cache;
    std::unordered_map<std::string, std::shared_ptr<const DialogLines>> dialog_cache;
    std::uint8_t camera_recentre = 0;
    std::uint8_t level_music_resume = 0;
    std::uint32_t edition_language = 0;
    // The dialog font's widths, one per byte value; null: none.
    const std::array<std::int32_t, 256>* dialog_glyph_widths = nullptr;

    // --- path-node response ---
    // While a path node's response runs: the node's path and point, beside
    // node_actor; cleared after.
    std::uint32_t node_path = 0;
    std::uint32_t node_point = 0;
    std::uint8_t in_node = 0;

    // --- level, scene and hero natives ---
    // A dialog asked for in a battle's appear phase, which the turn machine starts.
    PendingDialog pending_dialog;

    // --- effects in flight ---
    std::vector<Projectile> projectiles;
    std::uint32_t projectile_key_counter = 0;
    // The other effect lists the effect ageing advances and the scene draws.
    std::vector<Trail> trails;
    std::vector<DelayedEffectStep> effect_steps;
    std::vector<ParticleEmitter> particle_emitters;
    std::vector<ValueAnimation> value_animations;
    std::vector<EffectInstance> effects;
    std::vector<TimedStamp> timed_stamps;
    std::vector<ParticleGroup> particle_groups;
    std::vector<EffectCounter> effect_counters;
    std::vector<AnchoredEmitter> anchored_emitters;
    std::uint64_t effect_tick = 0;
    // The screen shake's offset in pixels, which the frame adds to the view.
    float shake_x = 0, shake_y = 0;

    // --- walk routes ---
    // The route search's cell maps and nodes, kept between searches.
    PathSearchBuffers path_search;
    // --- world tick ---
    // Set once a frame while a battle popup banner is shown.
    std::uint8_t popup_showing = 0;
    // Set when the World is played with the game's screens.
    std::uint8_t play_screens = 0;
    // While set and busy, world clicks do nothing.
    script::runtime::ScriptObject* acting_hero = nullptr;
    ExamineScreen examine_screen;
    std::uint8_t box_opening_pending = 0;
    // --- battle rules ---
    // The console's godmode: heroes keep their health.
    bool godmode = false;
    // Items the console made so far; the next one's name carries one more.
    std::int32_t give_counter = 0;
    // The memory handed in at level start, else the World's own.
    ProtectionMemory own_protection;
    ProtectionMemory* protection = &own_protection;
    // --- items and boxes ---
    LootScreen loot_screen;
    // The sound director fades the playing voice out.
    std::uint8_t voice_fade = 0;
    // --- actor animation ---
    // Level sprite ids by lower-cased name; the resolver gives a missing one (0 without it).
    std::unordered_map<std::string, std::uint32_t> sprite_ids;
    std::uint32_t (*sprite_resolver)(const void* context, std::string_view name) = nullptr;
    const void* sprite_resolver_context = nullptr;
    // --- level object update ---
    std::uint32_t box_opening_waited = 0;  // ticks the box opening waited for the box's clip
    // The path node event's direction (1 forward) and extra byte, beside node_path and node_point.
    std::uint8_t node_direction = 0;
    std::uint8_t node_extra = 0;
    // --- clicks ---
    // The box to open; box_opening_pending is its flag.
    BoxOpening box_opening;
    // Whether the last walk of a click found its target.
    std::uint8_t walk_target_valid = 0;

    // Different for every World made in the run, so that a record kept for
    // one World (the grid lines) is not taken for another at its address.
    std::uint64_t serial = 0;

    // Defined beside the runtime, which a World owns.
    World();
    ~World();
    // Frees the battle's lists while in a battle, then clears the battle record.
    void release();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
};

// Frees everything the World owns but the record: its lists, its objects and
// their records, its runtime and its arenas. The data source stays.
void freeWorldContents(World& world);
// Frees the World the holder points to, releasing its data source once, and
// clears the holder. An empty holder is left alone.
void destroyWorld(std::unique_ptr<World>& holder);
// Calls the data source's release once; later calls do nothing.
void releaseDataSource(data::DataSource& source);

// Whether the object's script side is gone from play.
bool objectGone(const script::runtime::ScriptObject* object);
// Drops or unlinks the records that name objects that left play.
void pruneLevelReferences(World& world);
// Appends a flash unless the list holds `bound` (16, or 64 in project mode).
void addLightFlash(std::vector<LightFlash>& flashes, const LightFlash& flash, bool projectMode);

}  // namespace halvren::world::state
