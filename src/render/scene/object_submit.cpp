/*
 * Queues the location's ground items, actors, morph models and attached effects into the view's
 * model layer, and collects the triangles and floor tiles for actor shadows. The passes look a
 * model up by name and fill a ModelInstance from the world record; items, actors and morphs are
 * then queued whole, while effects and shadows skin and project their vertices here. Actors,
 * effects and shadows share one posing step, whose snapshots stay in the pass state between
 * frames. Temporary arrays come from the frame arena. A model that is not found skips its object,
 * while an error ends the pass. The layer's bounds describe only the latest submission, so a
 * screen box has to be read right after its model is queued.
 */
#include "render/scene/object_submit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "app/config/tuning.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "battle/controls/battle_walk.h"
#include "battle/state/battle_state.h"
#include "combat/ai/fighter_facts.h"
#include "combat/ai/profiles.h"
#include "core/abilities/fighter_setup.h"
#include "core/item_queries.h"
#include "data/image/texture_3df_loader.h"
#include "render/effects/effect_quads.h"
#include "render/raster/model_instance.h"
#include "render/raster/rasteriser.h"
#include "render/scene/draw_context.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scene_rows.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/state/view/projected_point.h"
#include "world/state/world.h"
#include "world/view/model_services.h"

namespace halvren::render {

namespace {

using raster::BoneFrames;
using raster::ModelInstance;
using script::runtime::ScriptObject;
using world::state::ObjectKind;
using world::state::WorldObject;

// Each cache is paired with one variable name at its call sites; a new variable needs a cache of
// its own.
script::runtime::VarNameCache scaleName, angleName, battleClassName, walkRangeName;

// Only the lowest bit of the disabled flags hides an object here. The attached effects are
// stricter and refuse a shooter with any bit set.
bool present(const ScriptObject& object) {
    return object.engine != nullptr && object.active != 0 && (object.engine->disabled & 1u) == 0;
}

// A level without an object passes null on to actorScaleValue, which decides the scale then. The
// cast is there only because that function takes a mutable pointer.
float levelScale(const world::state::LevelView& view) {
    const ScriptObject* level = view.world != nullptr ? view.world->level_object : nullptr;
    return actorScaleValue(const_cast<ScriptObject*>(level));
}

// A variable read as a float: int converted, text trimmed and parsed (0 when
// it does not parse), a flag 0 or 1, anything else 0.
float floatVariable(ScriptObject& object, script::runtime::VarNameCache& cache, std::string_view name) {
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(object, cache, name);
    // A missing variable reads as 0, which callers count on: a missing scale fails their test for
    // a positive value, and a missing angle adds nothing to the yaw.
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

// `visible` as an integer: a float truncated, a text parsed as a decimal (0
// when it does not parse), a flag 0 or 1.
std::int64_t visibleValue(ScriptObject& object) {
    const script::runtime::VarSlot* slot = raster::visibleSlot(object);
    if (slot == nullptr) return 0;
    const script::ScriptValue& v = slot->value;
    switch (v.kind) {
        case script::ValueKind::int_: return v.payload.i;
        // The clamp keeps the value inside what the integer cast can hold, and NaN or infinity
        // becomes 0 because casting it is undefined. A value of 0.9 truncates to 0, so it counts
        // as not visible.
        case script::ValueKind::float_: return std::isfinite(v.payload.f) ? static_cast<std::int64_t>(std::trunc(
                                                                                std::clamp(v.payload.f, -2.0e9f, 2.0e9f)))
                                                                          : 0;
        case script::ValueKind::bool_: return v.payload.b ? 1 : 0;
        case script::ValueKind::string: {
            // Only spaces are trimmed, so " 1 " reads as 1.
            const Result<std::int32_t> parsed = text::parseI32(text::trim(v.payload.s, " "));
            return parsed ? *parsed : 0;
        }
        default: return 0;
    }
}

// The layer's bounds of the last submission as a box in background pixels; invalid when empty or not finite.
world::state::ScreenBox screenBoxOf(const world::state::ModelLayer& layer, float scrollX, float scrollY) {
    world::state::ScreenBox box;
    // The comparisons are negated so that a NaN bound also counts as empty; a plain "less than"
    // would let it through.
    if (!(layer.screen_max[0] >= layer.screen_min[0]) || !(layer.screen_max[1] >= layer.screen_min[1])) return box;
    const float factor = static_cast<float>(layer.scale != 0 ? layer.scale : 1);
    // Bounds are in layer pixels, so the layer's factor is divided out before the scroll is added.
    // With factor 2, a left bound of 100 and a scroll of 30, the box starts at 100 / 2 + 30 = 80.
    box.left = layer.screen_min[0] / factor + scrollX;
    box.top = layer.screen_min[1] / factor + scrollY;
    box.right = layer.screen_max[0] / factor + scrollX;
    box.bottom = layer.screen_max[1] / factor + scrollY;
    box.valid = std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right) && std::isfinite(box.bottom)
                    ? 1
                    : 0;
    // A rejected box goes back to its defaults, so no infinite or NaN coordinate is left in it for
    // a reader that looks past the valid flag.
    if (box.valid == 0) box = {};
    return box;
}

// An invalid box changes nothing on either side. The first valid box replaces the target instead
// of being merged, since the unset coordinates of an empty box would otherwise stretch the union.
void unite(world::state::ScreenBox& into, const world::state::ScreenBox& box) {
    if (box.valid == 0) return;
    if (into.valid == 0) {
        into = box;
        return;
    }
    into.left = std::min(into.left, box.left);
    into.top = std::min(into.top, box.top);
    into.right = std::max(into.right, box.right);
    into.bottom = std::max(into.bottom, box.bottom);
}

// Needs a world in the view; the passes dereference the same pointer without a test.
const world::state::CameraProjection& cameraOf(const SubmitContext& context) { return context.view.world->projection; }

// Matches by object address, not by name. Null means either that no battle is running or that the
// object is not one of its fighters, and callers treat both alike.
battle::state::FighterSlot* fighterSlotOf(world::state::World& world, const ScriptObject& object) {
    if (!world.inBattle || !world.battle) return nullptr;
    for (battle::state::FighterSlot& slot : world.battle->fighters)
        if (slot.object == &object) return &slot;
    return nullptr;
}

bool equalsNoCase(std::string_view a, std::string_view b) { return text::equalsNoCase(a, b); }

// A name from the data row wins when it is not empty; a missing row or an empty field falls back
// to the built-in name.
std::string_view holdPoint(bool twoHands) {
    const rules::HoldPointsRow* row = rules::currentExtraRow<rules::HoldPointsRow>();
    if (twoHands) return row != nullptr && !row->twoHands.empty() ? row->twoHands : std::string_view("two_hands");
    return row != nullptr && !row->oneHand.empty() ? row->oneHand : std::string_view("one_hand");
}

// The actors the actor and shadow steps take, before their own tests.
bool drawableActor(world::state::World& world, ScriptObject& object) {
    // Shared by the actor, attached effect and shadow passes, so a new exclusion here removes the
    // body, its effects and its shadow together.
    WorldObject* r = object.engine;
    if (r == nullptr || r->kind != ObjectKind::actor || r->placed != 1 || !present(object)) return false;
    // A carried actor is drawn as an attachment of its carrier in submitActors. Letting it through
    // here would draw it a second time at its own position.
    if (r->carrier_link.linked != 0 && r->carrier_link.carrier != nullptr) return false;
    // A monitor fighter is the battle's eye, not a body.
    if (script::runtime::cachedObjectVariable(object, battleClassName, "battle_class") != nullptr &&
        script::runtime::footprintTilesSlot(object) != nullptr && world.runtime &&
        combat::ai::fighterAbilities(*world.runtime, object).monitor)
        return false;
    // In a battle, a walker outside the fighter slots is off the field unless it is coming or going.
    if (world.inBattle && script::runtime::cachedObjectVariable(object, walkRangeName, "walk_range") != nullptr &&
        fighterSlotOf(world, object) == nullptr && r->appear_later.flag == 0 && r->battle_gone == 0 && r->appeared == 0)
        return false;
    return true;
}

// Null stands for both an object without a model name and a name that finds no model; callers skip
// the object in either case.
const data::Model* objectModel(SubmitContext& context, ScriptObject& object) {
    const std::string_view name = script::runtime::meshmorphName(object);
    if (name.empty()) return nullptr;
    return modelByName(context.models, name);
}

// An overlay texture read once per view through the drawing context's textures.
const data::RgbaImage* overlayTexture(SubmitContext& context, OverlayTexture& overlay, std::string_view name) {
    if (overlay.tried == 0) {
        // Marked before the load is attempted, so a failure is remembered and the file is not read
        // again on every frame. A missing drawing context uses up the attempt as well.
        overlay.tried = 1;
        DrawContext* draw = context.view.draw_context;
        if (draw != nullptr && draw->textures != nullptr) {
            if (Result<std::string> path = data::texture3dfPath(name, 256); path) {
                if (Result<data::RgbaImage> image = data::loadTexture3dfImage(*draw->textures, *path); image) {
                    overlay.image = std::move(*image);
                    // An image with a zero side counts as not loaded, so callers get null instead
                    // of a material without pixels.
                    overlay.loaded = overlay.image.width != 0 && overlay.image.height != 0 ? 1 : 0;
                }
            }
        }
    }
    return overlay.loaded != 0 ? &overlay.image : nullptr;
}

}  // namespace

// Loops the clip by age. With frames 10 to 14 the span is 5, so age 12 gives 10 + 12 % 5 = frame
// 12. A negative age is held at the first frame.
std::uint32_t morphModelFrame(const data::Model& model, std::string_view clipName, std::int32_t age) {
    const data::ModelClip* clip = world::findModelClip(model, clipName);
    // A reversed clip is refused together with a missing one, which keeps the span below at 1 or
    // more and the modulo away from zero.
    if (clip == nullptr || clip->lastFrame < clip->firstFrame) return 0;
    // Computed in 64 bits so that adding 1 cannot wrap when the clip covers the whole 32-bit
    // range.
    const std::uint64_t span = std::uint64_t{clip->lastFrame} - clip->firstFrame + 1;
    return static_cast<std::uint32_t>(clip->firstFrame + static_cast<std::uint64_t>(std::max(age, 0)) % span);
}

// Moves toward 4 while frozen and toward 0 otherwise, stopping exactly at the goal. From level
// 1.0, three frozen ticks give 2.5, and four thawing ticks then give 0.5. Zero ticks leave a level
// between the goals as it is.
float stepFreezeLevel(float level, bool frozen, std::uint64_t ticks) {
    const float goal = frozen ? 4.0f : 0.0f;
    // Thirty ticks are already worth 15 levels, far more than the whole range of 4, so the cap
    // changes no result and only keeps a long gap from producing a huge step.
    const float step = 0.5f * static_cast<float>(std::min<std::uint64_t>(ticks, 30));
    return level < goal ? std::min(level + step, goal) : std::max(level - step, goal);
}

// The digit runs against the level: level 1 uses texture 4 and level 4 uses texture 1. A level of
// 2.5 has the whole part 2 and gives 3. Below 1 the result is 0, meaning no overlay.
int freezeTextureDigit(float level) {
    const float whole = std::floor(level);
    return whole >= 1.0f && whole <= 4.0f ? 5 - static_cast<int>(whole) : 0;
}

FadeLook fadeLook(std::uint8_t fadeState, std::int32_t fadeTicks, std::uint8_t alpha) {
    FadeLook look;
    // The fade is complete at tick 17, where 0.06 × 17 = 1.02 is cut to 1. The unsigned cast turns
    // a negative count into a huge one, so it counts as a finished fade.
    const float t = std::min(0.06f * static_cast<float>(static_cast<std::uint32_t>(fadeTicks)), 1.0f);
    if (fadeState == 2 || fadeState == 3) {
        // State 2 fades in and state 3 fades out along the same line, and the alpha byte plays no
        // part in either.
        const float value = fadeState == 2 ? t : 1.0f - t;
        look.opacity = value;
        // The faint part of a fade shows only a bluish glow. Fading in, tick 9 gives 0.54 and a
        // tint of about (0.11, 0.16, 0.54); tick 11 gives 0.66 and the normal body at that
        // opacity.
        if (value < 0.6f) {
            look.glow_only = 1;
            look.tint[0] = 0.2f * value;
            look.tint[1] = 0.3f * value;
            look.tint[2] = value;
        }
        return look;
    }
    look.opacity = static_cast<float>(alpha) / 255.0f;
    return look;
}

// Picks the bones an object is drawn with and keeps a copy of the pose for a later blend. It can
// set instance.frame to 0, so callers must pose before they use the frame or queue the instance.
// The slot keeps the body's snapshots apart from those of its part models.
Result<BoneFrames> poseObjectModel(SubmitContext& context, ScriptObject& object, const data::Model& model,
                                   ModelInstance& instance, std::uint32_t slot) {
    const WorldObject* record = object.engine;
    // 1. The blend counter and its weight.
    const std::uint32_t n = record != nullptr ? static_cast<std::uint32_t>(std::max(record->crossfade_ticks, 0)) : 0;
    // The weight grows as the counter runs down: 10 ticks left or more give 0, 5 give 5/9, and 1
    // gives 1. The last blended tick therefore already has the weight of an unblended pose.
    const float w = n != 0 ? std::min(static_cast<float>(std::max(10 - static_cast<std::int64_t>(n), std::int64_t{0})) / 9.0f, 1.0f)
                           : 1.0f;
    // 2. The frame of the current clip.
    const std::uint32_t f = record != nullptr ? world::pickModelClip(*record, model) : instance.frame;
    // 3. The cache entry of the object and slot.
    PoseCacheEntry* entry = nullptr;
    // Looking up the key may insert a new entry and so allocate; the boundary turns a failed
    // allocation into a returned status. Map entries keep their address, so the pointer stays good
    // after the call.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        entry = &context.state.poses[{&object, slot}];
        return {};
    }));
    // Snapshots hold one matrix for each bone of the model they came from, so an object that has
    // changed its model starts again with an empty entry.
    if (entry->model != &model) {
        *entry = PoseCacheEntry{};
        entry->model = &model;
    }
    // 4. Look changes: no look key is kept by the actors yet, so none is pending.
    // 5. The pose: blended while the counter runs, else the model itself.
    BoneFrames bones = raster::boneFramesOf(model);
    bool made = false;
    if (n != 0 && record != nullptr) {
        const std::vector<raster::BoneMatrix>& from = entry->snapshots[entry->from];
        // The saved snapshot is passed only while a change is pending. Otherwise the span is
        // empty, and the old pose is described by the previous frame number and root motion alone.
        const std::span<const raster::BoneMatrix> previous =
            entry->pending != 0 ? std::span<const raster::BoneMatrix>(from) : std::span<const raster::BoneMatrix>();
        const auto& rm = record->previous_root_motion;
        // A negative previous frame is raised to 0 first, as the unsigned cast would turn it into
        // a huge index.
        const std::uint32_t source = static_cast<std::uint32_t>(std::max(record->previous_frame, 0));
        HV_TRY_ASSIGN(raster::ModelPose pose, raster::blendModelPose(context.state.arena, model, source, previous,
                                                                     {rm[0], rm[1], rm[2]}, rm[3], f, w));
        bones = raster::boneFramesOf(pose);
        made = true;
    }
    // 6. The snapshot of the drawn pose.
    const std::uint8_t target = entry->pending != 0 ? static_cast<std::uint8_t>(entry->from ^ 1) : entry->current;
    // While a change is pending the target is the other one of the two snapshots, so the pose
    // being blended from is not overwritten.
    std::vector<raster::BoneMatrix>& snapshot = entry->snapshots[target];
    snapshot.clear();
    if (bones.frameCount != 0 && bones.bonesPerFrame != 0) {
        // A blended pose has a single frame, so its index is 0. An unblended one uses the
        // instance's frame, held to the last frame that exists.
        const std::uint32_t frame = made ? 0 : std::min(instance.frame, bones.frameCount - 1);
        const std::uint64_t first = std::uint64_t{frame} * bones.bonesPerFrame;
        // Copies only when the whole frame lies inside the matrix array; otherwise the snapshot
        // stays empty, having been cleared above.
        if (first + bones.bonesPerFrame <= bones.count)
            HV_TRY(withMemoryBoundary([&]() -> Status {
                snapshot.assign(bones.matrices + first, bones.matrices + first + bones.bonesPerFrame);
                return {};
            }));
    }
    entry->current = target;
    entry->pending = 0;
    // The returned bones now hold just the blended frame, so the clip's frame number no longer
    // fits them and is replaced by 0.
    if (made) instance.frame = 0;
    return bones;
}

// Queues items and weapons lying in the location and refreshes their screen boxes. The world is
// taken as mutable because those boxes are written here. Every skipped item has its box cleared,
// so none keeps a box from an earlier frame.
Status submitGroundItems(SubmitContext& context) {
    world::state::World& world = *const_cast<world::state::World*>(context.view.world);
    if (!world.runtime) return {};
    world::state::ModelLayer& layer = context.view.light_layers;
    const float scaleOfLevel = levelScale(context.view);
    // The glint: outside a battle, the interface on, no screen over the scene.
    const bool glints = !world.inBattle && world.gui_disabled == 0 && context.view.overlay_screen_open == 0;
    // The party is collected once for the whole pass, and only if glints can show at all.
    std::vector<ScriptObject*> heroes;
    if (glints) core::partyHeroes(world, heroes);
    for (const std::unique_ptr<ScriptObject>& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        WorldObject* r = object.engine;
        if (r == nullptr || (r->kind != ObjectKind::item && r->kind != ObjectKind::weapon)) continue;
        if (!present(object) || core::placeValue(object) != 0) {
            r->screen_box = {};
            continue;
        }
        // 1. The model.
        const data::Model* model = objectModel(context, object);
        if (model == nullptr) {
            r->screen_box = {};
            continue;
        }
        // 2. to 4. Scale, angle, position and frame.
        float scale = context.view.model_scale * scaleOfLevel;
        const float own = floatVariable(object, scaleName, "scale");
        // Only a positive scale of its own counts; a missing or zero one leaves the item at the
        // view's and level's size instead of shrinking it to nothing.
        if (own > 0.0f) scale *= own;
        const script::runtime::Point3 at = script::runtime::positionOf(object);
        ModelInstance instance;
        instance.x = at.x;
        instance.y = at.y;
        instance.base = at.z;
        // The angle is in radians and is turned back a quarter turn, as it is for the morph
        // models.
        instance.yaw = -std::numbers::pi_v<float> / 2 + floatVariable(object, angleName, "angle");
        instance.scale = scale;
        instance.frame = world::modelClipFrame(*r, *model);
        // 5. The glint of an item a hero stands near.
        float brightness = 1.0f;
        if (glints && visibleValue(object) != 0) {
            // The range shrinks and grows with the level. The default 1700 at a level scale of 0.5
            // reaches 850 units.
            const float range = config::tunableFloat("flash_range", 1700.0f) * scaleOfLevel;
            bool near = false;
            for (ScriptObject* hero : heroes) {
                if (hero == nullptr) continue;
                const script::runtime::Point3 h = script::runtime::positionOf(*hero);
                // Distance is measured on the ground only; a height difference between hero and
                // item does not count.
                const float dx = h.x - at.x, dy = h.y - at.y;
                near = near || std::sqrt(dx * dx + dy * dy) <= range;
            }
            if (near) {
                const float low = config::tunableFloat("flash_min", 0.4f);
                const float speed = config::tunableFloat("flash_speed", 4.0f);
                // The brightness swings between the minimum and 1. With the defaults, tick 0 gives
                // 0.4, tick 12 gives almost 1, and the pulse repeats about every 24 ticks, since
                // the absolute value halves the sine's period.
                brightness = low + (1.0f - low) * std::fabs(std::sin(speed * static_cast<float>(world.tick) / 30.0f));
            }
        }
        // 6. The submission.
        instance.opacity = brightness;
        instance.depth_bias = 0.03f;
        instance.depth_write = 1;
        instance.valid = 1;
        HV_TRY(raster::queueObjectModel(layer, context.state.arena, cameraOf(context), *model, instance));
        context.state.drawn = 1;
        // 7. Its box.
        r->screen_box = screenBoxOf(layer, context.scroll_x, context.scroll_y);
    }
    return {};
}

// Queues each drawable actor with its weapon, the actors it carries, its overlays and its part
// models, and records the box around body and parts. Posing waits until the skip tests are passed,
// so this pass does not touch the pose cache for an actor it leaves out.
Status submitActors(SubmitContext& context) {
    world::state::World& world = *const_cast<world::state::World*>(context.view.world);
    if (!world.runtime) return {};
    world::state::ModelLayer& layer = context.view.light_layers;
    for (const std::unique_ptr<ScriptObject>& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        WorldObject* r = object.engine;
        if (r == nullptr || r->kind != ObjectKind::actor) continue;
        // An actor not drawn this frame frames nothing.
        r->screen_box = {};
        if (!drawableActor(world, object)) continue;
        // 1. The model and its pose.
        const data::Model* model = objectModel(context, object);
        if (model == nullptr) continue;
        ModelInstance instance = raster::modelInstanceOf(context.view, object, *model);
        if (instance.valid == 0) continue;
        // 3. Opacity first: an actor fully transparent and not fading is not drawn.
        const FadeLook look = fadeLook(r->fade_state, r->fade_ticks, r->alpha);
        if (r->fade_state != 2 && r->fade_state != 3 && r->alpha == 0) continue;
        HV_TRY_ASSIGN(const BoneFrames bones, poseObjectModel(context, object, *model, instance));
        battle::state::FighterSlot* slot = fighterSlotOf(world, object);
        // 2. What it holds and carries.
        const data::Model* held = nullptr;
        bool twoHands = false;
        // A weapon set to be shown takes precedence over the battle slot's weapon, even if its
        // model cannot be found; the battle weapon is not tried after that.
        if (r->shown_weapon.present != 0 && !r->shown_weapon.model.empty()) {
            held = modelByName(context.models, r->shown_weapon.model);
            twoHands = r->shown_weapon.two_handed != 0;
        } else if (slot != nullptr && slot->weapon != nullptr && !(slot->defend == 1 && r->stance == 4) &&
                   core::weaponShownFor(*world.runtime, object, *slot->weapon)) {
            const std::string_view name = script::runtime::meshmorphName(*slot->weapon);
            if (!name.empty()) held = modelByName(context.models, name);
            twoHands = battle::twoHandedValue(*slot->weapon) == 1;
        }
        if (held != nullptr) raster::attachToNamedPoint(instance.held, *model, *held, holdPoint(twoHands));
        // Carried actors ride at their carrier's point.
        std::size_t carriedCount = 0;
        // Counted first because the arena array has a fixed size. The loop that fills it repeats
        // these tests and adds more, so it cannot write past the count.
        for (const std::unique_ptr<ScriptObject>& other : world.runtime->objects)
            if (other->engine != nullptr && other->engine->carrier_link.carrier == &object &&
                other->engine->carrier_link.linked != 0 && present(*other))
                ++carriedCount;
        if (carriedCount != 0) {
            auto* list = context.state.arena.array<raster::ModelAttachment>(carriedCount);
            if (list == nullptr) return Error::OutOfMemory;
            std::size_t made = 0;
            for (const std::unique_ptr<ScriptObject>& other : world.runtime->objects) {
                WorldObject* o = other->engine;
                if (o == nullptr || o->carrier_link.carrier != &object || o->carrier_link.linked == 0 || !present(*other))
                    continue;
                const data::Model* carried = objectModel(context, *other);
                if (carried == nullptr) continue;
                raster::HeldModel at;
                raster::attachToNamedPoint(at, *model, *carried, o->carrier_link.point);
                if (at.present == 0) continue;
                // A carried actor plays its own clip, chosen from its own record and not from the
                // carrier's.
                at.attachment.frame = world::pickModelClip(*o, *carried);
                for (int k = 0; k < 3; ++k) at.attachment.translation[k] = o->carrier_link.point_data[k];
                list[made++] = at.attachment;
            }
            // The span ends at the entries really filled, as a carried actor without a model or a
            // matching point on the carrier is left out.
            instance.attachments = std::span<const raster::ModelAttachment>(list, made);
        }
        // 3. The fade.
        instance.opacity = look.opacity;
        // In the faint part of a fade the normal drawing of the body is switched off and the tint
        // from fadeLook is used.
        if (look.glow_only != 0) {
            instance.skip_main = 1;
            instance.tint_on = 1;
            for (int k = 0; k < 3; ++k) instance.tint[k] = look.tint[k];
        }
        // 4. The freeze overlay, moving toward its target by half a level a tick.
        if (slot != nullptr) {
            // A fighter seen for the first time gets a new entry with level 0, so its frost builds
            // up from nothing.
            float& level = context.state.freeze_levels[&object];
            // A dead fighter thaws even with freeze turns left. Using the ticks since the last
            // drawn frame keeps the speed the same when frames are skipped.
            level = stepFreezeLevel(level, slot->freezeTurns >= 1 && !slot->dead, context.ticks_since_drawn);
            if (const int digit = freezeTextureDigit(level); digit != 0) {
                const std::string name = text::cat(digit, ".3df");
                if (const data::RgbaImage* image =
                        overlayTexture(context, context.state.freeze_textures[static_cast<std::size_t>(digit - 1)], name)) {
                    // Frost uses light texture 0 and shock uses 1, so a fighter can show both at
                    // once.
                    raster::LightTexture& t = instance.light_textures[0];
                    t.material = world::state::materialOf(*image);
                    t.uv_scale = 1.0f;
                    t.enabled = 1;
                }
            }
        }
        // 5. The shock overlay.
        if (r->shock_state == 1) {
            const rules::UiEffectsRow* row = rules::currentExtraRow<rules::UiEffectsRow>();
            const std::string_view name = row != nullptr && !row->shock.empty() ? row->shock : std::string_view("current.3df");
            if (const data::RgbaImage* image = overlayTexture(context, context.state.shock_texture, name)) {
                // The phase climbs by 9/255 a tick and starts over after about 28 ticks: tick 10
                // gives 90/255, and tick 29 gives 261 % 256 = 5, or 5/255. Cutting the tick to 32
                // bits does no harm, because 2^32 is a multiple of 256.
                const float p = static_cast<float>((static_cast<std::uint32_t>(world.tick) * 9u) % 256u) / 255.0f;
                raster::LightTexture& t = instance.light_textures[1];
                t.material = world::state::materialOf(*image);
                t.uv_scale = 3.0f;
                t.uv_offset[0] = p;
                t.uv_offset[1] = std::cos(2.0f * std::numbers::pi_v<float> * p);
                // Wrapping is needed because the scale of 3 and an offset between -1 and 1 take
                // the coordinates outside the 0 to 1 range.
                t.wrap = 1;
                t.enabled = 1;
            }
        }
        // 6. The body.
        HV_TRY(raster::queueObjectModel(layer, context.state.arena, cameraOf(context), *model, instance, &bones));
        context.state.drawn = 1;
        // Taken before the part models are queued, as each of them replaces the layer's bounds;
        // their boxes are then united with this one.
        world::state::ScreenBox box = screenBoxOf(layer, context.scroll_x, context.scroll_y);
        // 7. Part models, with the body's look but nothing held.
        for (std::uint32_t s = 0; s < r->extra_bodies.size(); ++s) {
            world::state::ExtraBody& part = r->extra_bodies[s];
            if (part.present == 0 || part.mesh.empty()) continue;
            const data::Model* partModel = modelByName(context.models, part.mesh);
            if (partModel == nullptr) continue;
            // Copying the body's instance passes on its placement, opacity, tint and overlays. The
            // copy must drop the weapon and the carried actors, or they would be drawn again with
            // every part.
            ModelInstance partInstance = instance;
            partInstance.held = {};
            partInstance.attachments = {};
            BoneFrames partBones = raster::boneFramesOf(*partModel);
            // A flagged part stays at frame 0 of its own bones. Any other part picks its clip from
            // the actor's record and is posed under its own slot number, so its snapshots do not
            // mix with the body's.
            if (part.flag != 0) {
                partInstance.frame = 0;
            } else {
                partInstance.frame = world::pickModelClip(*r, *partModel);
                HV_TRY_ASSIGN(partBones, poseObjectModel(context, object, *partModel, partInstance, s));
            }
            HV_TRY(raster::queueObjectModel(layer, context.state.arena, cameraOf(context), *partModel, partInstance,
                                            &partBones));
            unite(box, screenBoxOf(layer, context.scroll_x, context.scroll_y));
        }
        // 8. The drawn box, and the selected hero's.
        r->screen_box = box;
        // The name is compared without regard to case, and only an actor that was queued this
        // frame gets here.
        if (!world.selected_hero.empty() && equalsNoCase(object.name, world.selected_hero)) context.state.selected_box = box;
    }
    return {};
}

// Queues the free-standing morph models, which have no script object: they use no pose cache,
// carry nothing and get no screen box.
Status submitMorphModels(SubmitContext& context) {
    world::state::World& world = *const_cast<world::state::World*>(context.view.world);
    world::state::ModelLayer& layer = context.view.light_layers;
    const float scale = context.view.model_scale * levelScale(context.view);
    for (const world::state::MorphState& morph : world.morphs) {
        // A morph still counting down its delay is not shown yet.
        if (morph.delay != 0 || morph.mesh.empty()) continue;
        const data::Model* model = modelByName(context.models, morph.mesh);
        if (model == nullptr) continue;
        ModelInstance instance;
        instance.frame = morphModelFrame(*model, morph.extra, morph.age);
        instance.x = morph.position[0];
        instance.y = morph.position[1];
        instance.base = morph.position[2];
        instance.yaw = morph.position[3] - std::numbers::pi_v<float> / 2;
        instance.scale = scale;
        // The level is held to 0 to 255 before the division, so opacity stays within 0 and 1
        // whatever the morph holds.
        instance.opacity = static_cast<float>(std::clamp(morph.level, 0, 255)) / 255.0f;
        instance.depth_write = 1;
        instance.valid = 1;
        HV_TRY(raster::queueObjectModel(layer, context.state.arena, cameraOf(context), *model, instance));
        context.state.drawn = 1;
    }
    return {};
}

namespace {

// The link point of an attached effect: the empty name takes the first unnamed point.
const data::ModelPoint* linkPoint(const data::Model& model, std::string_view name) {
    // The first match in the model's order wins. Without a match the result is null and the effect
    // is not drawn.
    for (const data::ModelPoint& point : model.points)
        if (name.empty() ? point.name.empty() : equalsNoCase(point.name, name)) return &point;
    return nullptr;
}

// One attachment's effect model, placed at the shooter's link point at the
// shooter's frame, onto the additive light layer with the clip's image.
Status submitAttachedEffect(SubmitContext& context, const world::state::TimedStamp& entry) {
    world::state::World& world = *const_cast<world::state::World*>(context.view.world);
    // The order of the tests matters: drawableActor has proved that the engine record exists
    // before the last test reads it. A carried shooter fails that test too, so it shows no
    // attached effect.
    if (entry.first != 0 || entry.object == nullptr || !drawableActor(world, *entry.object) ||
        entry.object->engine->disabled != 0)
        return {};
    ScriptObject& shooter = *entry.object;
    const data::Model* model = objectModel(context, shooter);
    if (model == nullptr) return {};
    ModelInstance instance = raster::modelInstanceOf(context.view, shooter, *model);
    if (instance.valid == 0) return {};
    // 1. The effect model and the link point.
    const data::Model* effect = modelByName(context.models, entry.model);
    if (effect == nullptr) return {};
    const data::ModelPoint* point = linkPoint(*model, entry.link);
    if (point == nullptr) return {};
    // 2. The clip's image for the time since the attachment started.
    const std::optional<EffectFrames> frames = effectFrameImages(context.view, context.models, entry.clip);
    // An empty image list must stop here, as the count is the divisor that picks the image below.
    if (!frames || frames->count == 0) return {};
    // The clip moves one image per effect tick and loops: started at 100, now at 107, with 5
    // images it shows number 2. A stamp ahead of the clock counts as 0, since the unsigned
    // difference would wrap.
    const std::uint64_t since = world.effect_tick >= entry.stamp ? world.effect_tick - entry.stamp : 0;
    const data::RgbaImage& image = frames->images[since % frames->count];
    // 3. The effect model in the shooter model's space.
    HV_TRY_ASSIGN(const BoneFrames bones, poseObjectModel(context, shooter, *model, instance));
    raster::ModelAttachment attachment;
    attachment.model = effect;
    attachment.point_name = point->name;
    attachment.offset[0] = point->x, attachment.offset[1] = point->y, attachment.offset[2] = point->z;
    for (int i = 0; i < 3; ++i) attachment.angles[i] = point->extra[static_cast<std::size_t>(i)];
    attachment.bone = point->bone;
    attachment.translation[0] = entry.offset.x, attachment.translation[1] = entry.offset.y,
    attachment.translation[2] = entry.offset.z;
    for (int i = 0; i < 9; ++i) attachment.matrix[i] = entry.rotation[static_cast<std::size_t>(i)];
    attachment.scale = entry.scale;
    // Read after posing on purpose: a blended pose has set the instance's frame to 0, which is the
    // only frame its bones hold.
    const std::uint32_t frame = model->frameCount > 0 ? std::min(instance.frame, model->frameCount - 1) : 0;
    HV_TRY_ASSIGN(const std::span<raster::SkinnedMesh> skinned,
                  raster::attachmentVertices(context.state.arena, *model, bones, frame, attachment));
    // 4. Each vertex placed as the shooter's model is, projected into the layer.
    world::state::ModelLayer& layer = context.view.light_layers;
    const float factor = static_cast<float>(layer.scale == 0 ? 1u : layer.scale);
    const auto& m = model->baseRotation;
    // A model without a positive size is treated as 24 units.
    const float unit = instance.scale * (model->size > 0.0f ? model->size : 24.0f);
    const float cy = std::cos(instance.yaw), sy = std::sin(instance.yaw);
    const world::state::CameraProjection& camera = cameraOf(context);
    // Follows the shooter's placement: base rotation and offset in model space, then scale, then
    // the yaw turn and the position. The model's second axis is the height, so the turn mixes only
    // the first and third.
    const auto place = [&](const raster::Vec3& v) {
        const float h0 = (m[0] * v.x + m[1] * v.y + m[2] * v.z + model->offset[0]) * unit;
        const float h1 = (m[3] * v.x + m[4] * v.y + m[5] * v.z + model->offset[1]) * unit;
        const float h2 = (m[6] * v.x + m[7] * v.y + m[8] * v.z + model->offset[2]) * unit;
        const world::state::ProjectedPoint p = world::state::projectWorldPoint(
            camera, {h0 * cy - h2 * sy + instance.x, h0 * sy + h2 * cy + instance.y, h1 + instance.base});
        // World depth is negated on its way into the layer's vertex. Screen coordinates lose the
        // scroll and are multiplied by the layer's factor, the reverse of what screenBoxOf does.
        return world::state::ScreenVertex{(p.x - context.scroll_x) * factor, (p.y - context.scroll_y) * factor, -p.depth};
    };
    // 5. White light, opacity 1, onto the additive layer.
    const world::state::RasterMaterial material = world::state::materialOf(image);
    world::state::TriangleStyle style;
    style.uv_scale = 1.0f;
    style.opacity = 1.0f;
    // The triangles go to the additive layer, so the effect brightens what is behind it instead of
    // covering it.
    style.light_layer = &layer.additive;
    const world::state::LightColour white{1.0f, 1.0f, 1.0f};
    const raster::LightColours lights{white, white, white};
    for (std::size_t n = 0; n < skinned.size() && n < effect->meshes.size(); ++n) {
        const data::ModelMesh& mesh = effect->meshes[n];
        const raster::SkinnedMesh& positions = skinned[n];
        for (const std::array<std::uint32_t, 3>& t : mesh.triangles) {
            // Indices are tested against both lists, because the skinned positions and the mesh's
            // texture coordinates have separate lengths. A triangle that misses either is dropped.
            if (t[0] >= positions.count || t[1] >= positions.count || t[2] >= positions.count || t[0] >= mesh.vertices.size() ||
                t[1] >= mesh.vertices.size() || t[2] >= mesh.vertices.size())
                continue;
            const data::ModelVertex& a = mesh.vertices[t[0]];
            const data::ModelVertex& b = mesh.vertices[t[1]];
            const data::ModelVertex& c = mesh.vertices[t[2]];
            raster::submitTriangle(layer, {place(positions.positions[t[0]]), place(positions.positions[t[1]]), place(positions.positions[t[2]])},
                                   {{{a.u, a.v}, {b.u, b.v}, {c.u, c.v}}}, material, lights, style);
        }
    }
    // Marks the additive layer as used, apart from the general flag for the frame.
    layer.add_drawn = 1;
    context.state.drawn = 1;
    return {};
}

}  // namespace

Status submitAttachedEffects(SubmitContext& context) {
    const world::state::World& world = *context.view.world;
    // An attachment that cannot be shown returns success, so the rest still follow; only a real
    // error ends the loop.
    for (const world::state::TimedStamp& entry : world.timed_stamps) HV_TRY(submitAttachedEffect(context, entry));
    return {};
}

// Projects the actors onto their own floor as seen from the background's shadow light. Nothing is
// drawn here: triangles are appended to the pass state's list and tiles are claimed in its grid,
// and neither is cleared, so both must be reset before a new frame's shadows are cast.
Status castShadows(SubmitContext& context) {
    world::state::World& world = *const_cast<world::state::World*>(context.view.world);
    if (!world.runtime) return {};
    world::state::ModelLayer& layer = context.view.light_layers;
    const std::array<float, 3>& light = context.view.background.shadowLight;
    const float lx = light[0], ly = light[1], lz = light[2];
    const float factor = static_cast<float>(layer.scale != 0 ? layer.scale : 1);
    const float width = static_cast<float>(layer.colour.width), height = static_cast<float>(layer.colour.height);
    // The mask coordinates and the tile sides below divide by these, so an empty layer ends the
    // pass.
    if (!(width > 0.0f) || !(height > 0.0f)) return {};
    const world::state::CameraProjection& camera = cameraOf(context);
    for (const std::unique_ptr<ScriptObject>& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        WorldObject* r = object.engine;
        if (r == nullptr || r->kind != ObjectKind::actor || !drawableActor(world, object)) continue;
        // The same test as in submitActors, so an actor that is invisible and not fading leaves no
        // shadow behind.
        if (r->alpha == 0 && r->fade_state != 2 && r->fade_state != 3) continue;
        // 1. The model, posed.
        const data::Model* model = objectModel(context, object);
        if (model == nullptr || model->has2sFile) continue;
        ModelInstance instance = raster::modelInstanceOf(context.view, object, *model);
        // The light has to be more than one unit above the caster's floor; otherwise the rays
        // would not run down onto it.
        if (instance.valid == 0 || instance.base + 1.0f >= lz) continue;
        HV_TRY_ASSIGN(const BoneFrames bones, poseObjectModel(context, object, *model, instance));
        // 2. The mesh with the most vertices casts, or every mesh of the two named models.
        const std::string_view name = script::runtime::meshmorphName(object);
        const bool everyMesh = equalsNoCase(name, "fang") || equalsNoCase(name, "rura");
        // On a tie the earlier mesh stays the caster. For a model without meshes the index 0 is
        // not used, as the loops over the meshes do not run.
        std::size_t largest = 0;
        for (std::size_t m = 1; m < model->meshes.size(); ++m)
            if (model->meshes[m].vertices.size() > model->meshes[largest].vertices.size()) largest = m;
        // 3. The skinned vertices at the frame.
        const std::uint32_t frame = bones.frameCount != 0 ? std::min(instance.frame, bones.frameCount - 1) : 0;
        HV_TRY_ASSIGN(std::span<raster::SkinnedMesh> skinned,
                      raster::skinModelVertices(context.state.arena, model->meshes, bones, frame));
        const auto& m = model->baseRotation;
        const float unit = instance.scale * raster::unitSizeOf(*model);
        const float cy = std::cos(instance.yaw), sy = std::sin(instance.yaw);
        const float floorHeight = instance.base;
        // The bounds start inside out, so if no finite point is added the minimum stays above the
        // maximum and the tile step is skipped.
        float minX = std::numeric_limits<float>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
        for (std::size_t mi = 0; mi < model->meshes.size() && mi < skinned.size(); ++mi) {
            if (!everyMesh && mi != largest) continue;
            const data::ModelMesh& mesh = model->meshes[mi];
            const raster::SkinnedMesh& positions = skinned[mi];
            // Triangles are later checked against this smaller count, so no index reaches past the
            // points that were computed.
            const std::uint64_t count = std::min<std::uint64_t>(positions.count, mesh.vertices.size());
            auto* points = context.state.arena.array<raster::ShadowPoint>(count);
            if (count != 0 && points == nullptr) return Error::OutOfMemory;
            for (std::uint64_t i = 0; i < count; ++i) {
                const world::state::Vec3 p = positions.positions[i];
                const float h0 = (m[0] * p.x + m[1] * p.y + m[2] * p.z + model->offset[0]) * unit;
                const float h1 = (m[3] * p.x + m[4] * p.y + m[5] * p.z + model->offset[1]) * unit;
                const float h2 = (m[6] * p.x + m[7] * p.y + m[8] * p.z + model->offset[2]) * unit;
                const float z = floorHeight + h1;
                const float px = h0 * cy - h2 * sy + instance.x, py = h0 * sy + h2 * cy + instance.y;
                // 4. From the light onto the floor plane.
                const float k = (floorHeight - lz) / (std::min(z, lz - 0.5f) - lz);
                // The ray from the light through the vertex is stretched to the floor. With the
                // light at 100, the floor at 0 and a vertex at 50, k is -100 / -50 = 2, so a
                // vertex 10 to the side lands 20 to the side. Vertices at or above the light are
                // treated as 0.5 below it, which keeps the divisor negative and away from zero.
                const float sx = lx + (px - lx) * k, sy2 = ly + (py - ly) * k;
                // 5. Onto the screen and into the mask.
                const world::state::ProjectedPoint s = world::state::projectWorldPoint(camera, {sx, sy2, floorHeight});
                const float x = (s.x - context.scroll_x) * factor, y = (s.y - context.scroll_y) * factor;
                // Maps the layer onto the 512-wide mask with a margin of one: x = 0 becomes 1 and
                // x = width becomes 511.
                points[i] = {x * 510.0f / width + 1.0f, y * 510.0f / height + 1.0f};
                // A point that is not finite stays out of the bounds, as it would spoil the range
                // of tiles.
                if (std::isfinite(x) && std::isfinite(y)) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
            // 6. The triangles.
            HV_TRY(withMemoryBoundary([&]() -> Status {
                // Triangles store the points by value, so the list does not depend on the arena
                // array. Growing it can allocate, hence the memory boundary.
                for (const auto& t : mesh.triangles)
                    if (t[0] < count && t[1] < count && t[2] < count)
                        context.state.shadow_triangles.push_back({{points[t[0]], points[t[1]], points[t[2]]}});
                return {};
            }));
        }
        // 7. The tiles the shadow may fall on keep the first caster's floor.
        if (!(minX <= maxX) || maxX < 0.0f || maxY < 0.0f || minX >= width || minY >= height) continue;
        // Gives the column or row in a grid of 8 by 8. On a layer 1600 wide a tile is 200, so x =
        // 450 falls in column 2. Clamping puts a shadow that runs off the layer into the edge
        // tiles.
        const auto tileOf = [](float v, float side) {
            return static_cast<int>(std::clamp(std::floor(v / (side / 8.0f)), 0.0f, 7.0f));
        };
        for (int row = tileOf(minY, height); row <= tileOf(maxY, height); ++row)
            for (int col = tileOf(minX, width); col <= tileOf(maxX, width); ++col) {
                raster::ShadowTile& tile = context.state.shadow_tiles[static_cast<std::size_t>(row * 8 + col)];
                // The tile holds one floor height only, so where shadows from different floors
                // overlap, the object earlier in the list decides.
                if (tile.set != 0) continue;
                tile.floor = floorHeight;
                tile.set = 1;
            }
    }
    return {};
}

}  // namespace halvren::render
