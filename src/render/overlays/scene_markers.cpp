/*
 * Draws the battle's and dialogue's marks on the ground: arrows on the tiles a fighter can be
 * turned to, two comets circling the selected fighter's tile, a short-lived click mark and a
 * pulsing mark at the speaker. The arrows are quads built here from a texture kept in the view's
 * overlay state. The other marks choose a texture through markerTexture, which uses the drawing
 * context's cache by name, and then place one shared model with drawMarker. Motion is worked out
 * afresh from the World tick or the input clock, so no animation state is stored between frames.
 */
#include "render/overlays/scene_markers.h"

#include <SDL3/SDL.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "base/log.h"
#include "base/text.h"
#include "battle/controls/tile_placement.h"
#include "classic/classic_texts.h"
#include "data/archive/safe_path.h"
#include "data/image/texture_3df_loader.h"
#include "data/image/texture_set.h"
#include "data/level/model_source.h"
#include "render/model_cache.h"
#include "render/overlays/overlay_common.h"
#include "render/raster/model_draw.h"
#include "render/scene/draw_context.h"
#include "render/scene/scene_passes.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "world/state/view/projected_point.h"
#include "world/state/world.h"

namespace halvren::render {

namespace {

constexpr std::string_view kMarkerModel = "kwadrat";
constexpr std::size_t kMarkerPath = 96;
constexpr std::size_t kArrowPath = 128;
// The first spark of each comet works out at size 0 and is skipped, so 24 are drawn.
constexpr int kSparks = 25;

// A default row stands in when none is loaded, so callers need no null test; it is static because
// a reference to it is returned.
const rules::UiEffectsRow& uiEffects() {
    static constexpr rules::UiEffectsRow kNone{};
    const rules::UiEffectsRow* row = rules::currentExtraRow<rules::UiEffectsRow>();
    return row != nullptr ? *row : kNone;
}

std::string_view orBuiltin(std::string_view name, std::string_view builtin) { return name.empty() ? builtin : name; }

// The marker's texture in the "add" mode, else the marker model's own; none
// when the model is missing too (nothing is drawn then).
struct MarkerTexture {
    SDL_Texture* texture = nullptr;
    // Kept apart from the pointer: the fallback passes on whatever modelTexture answers and still
    // counts as drawable.
    bool drawable = false;
};

MarkerTexture markerTexture(DrawContext& context, std::string_view name) {
    if (SDL_Texture* texture = cachedTexture3df(context, name)) {
        SDL_SetTextureBlendMode(texture, overlays::addBlendMode(context));
        return {texture, true};
    }
    if (context.modelCache == nullptr) return {};
    const data::Model* model = modelByName(*context.modelCache, kMarkerModel);
    if (model == nullptr) return {};
    return {raster::modelTexture(context, *model), true};
}

// The flat marker model lying on the ground at a point.
Status drawMarker(DrawContext& context, const world::state::World& world, const SceneInput& input,
                  const MarkerTexture& texture, std::array<float, 3> point, float scale, std::array<float, 4> colour) {
    if (!texture.drawable) return {};
    // A point or size that is not a number would land nowhere.
    if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2]) || !std::isfinite(scale))
        return {};
    // The scratch is not reset here, since the comets call this many times in one pass; the walk
    // and speaker passes reset it once before they call.
    const raster::ModelDrawView view{&overlays::overlayScratch(), &world.projection, {input.scrollX, input.scrollY}};
    return raster::drawModelByName(context, view, kMarkerModel, texture.texture, point, {0.0f, 1.0f, 0.0f},
                                   std::numbers::pi_v<float> / 2.0f, scale, 1.0f, colour);
}

float levelScale(const world::state::World& world) { return actorScaleValue(world.level_object); }

void loadFacingArrow(world::state::LevelView& view) {
    world::state::OverlayState& state = view.overlays;
    // Set before the attempt, so a missing or unreadable image costs one try for this overlay
    // state and not one per frame.
    state.facing_arrow_tried = 1;
    // The drawing context's textures, as the markers' own; else the view's.
    const data::TextureSource* from =
        view.draw_context != nullptr && view.draw_context->textures != nullptr ? view.draw_context->textures : view.texture_source;
    if (from == nullptr || view.renderer == nullptr) return;
    const std::string_view name = orBuiltin(uiEffects().facingArrow, "facingArrow.3df");
    if (!data::isSafeRelativePath(name)) return;
    // An over-long name asks for the empty one, which is not found.
    const std::string path = data::texture3dfPath(name, kArrowPath).valueOr(std::string());
    data::TextureSource source;
    source.models = from->models;
    Result<data::RgbaImage> image = data::loadTexture3dfImage(source, path);
    if (!image) return;
    Result<platform::TextureHandle> texture = data::createTextureFromRgba(view.renderer, *image);
    if (!texture) return;
    if (!SDL_SetTextureScaleMode(texture->get(), SDL_SCALEMODE_LINEAR) ||
        !SDL_SetTextureBlendMode(texture->get(), SDL_BLENDMODE_BLEND)) {
        logSdlError();
        return;
    }
    state.facing_arrow = std::move(*texture);
}

}  // namespace

// Finds the first object, in the runtime's order, that is a placed, active and enabled actor and
// answers to the speaker's name. The object's own name is compared first, then the classic text
// stored under its id, both without regard to case. The pointer is borrowed from the runtime, and
// null means that no mark is to be drawn.
script::runtime::ScriptObject* dialogueSpeaker(const world::state::World& world) {
    if (!world.runtime) return nullptr;
    const std::string_view speaker = world.dialog_line.speaker;
    const classic::ClassicTextTable* texts = classic::currentClassicTexts();
    for (const auto& owned : world.runtime->objects) {
        script::runtime::ScriptObject& object = *owned;
        const world::state::WorldObject* engine = object.engine;
        if (engine == nullptr || engine->kind != world::state::ObjectKind::actor || object.active == 0 ||
            (engine->disabled & 1u) != 0 || engine->placed == 0)
            continue;
        if (!text::equalsNoCase(object.name, speaker)) {
            std::string_view gameText;
            if (texts != nullptr)
                if (const auto found = texts->texts.find(script::runtime::classicIdValue(object)); found != texts->texts.end())
                    gameText = found->second;
            if (!text::equalsNoCase(gameText, speaker)) continue;
        }
        // A fighter gone from the battle has no marker, even when another actor of the name follows.
        if (world.inBattle && world.battle)
            for (const battle::state::FighterSlot& slot : world.battle->fighters)
                if (slot.object == &object && slot.gone) return nullptr;
        return &object;
    }
    return nullptr;
}

// Answers a texture that the context's cache owns, so callers must not destroy it. Blend mode is
// left to the caller, and because the texture is shared by name, a mode set by one user stays for
// the next.
SDL_Texture* cachedTexture3df(DrawContext& context, std::string_view name) {
    const std::string key(name);
    // A null entry counts as found: it records an earlier failure, so a missing file is not read
    // again on each draw.
    if (const auto found = context.textures3df.find(key); found != context.textures3df.end()) return found->second.get();
    const Result<std::string> path = data::texture3dfPath(name, kMarkerPath);
    if (!path) return nullptr;
    platform::TextureHandle made;
    if (context.textures != nullptr && context.renderer != nullptr && data::isSafeRelativePath(name)) {
        if (Result<data::RgbaImage> image = data::loadTexture3dfImage(*context.textures, *path)) {
            if (Result<platform::TextureHandle> texture = data::createTextureFromRgba(context.renderer, *image)) {
                if (SDL_SetTextureScaleMode(texture->get(), SDL_SCALEMODE_LINEAR)) made = std::move(*texture);
                else logSdlError();
            }
        }
    }
    // Taken before the move, after which `made` is empty.
    SDL_Texture* texture = made.get();
    try {
        context.textures3df.emplace(key, std::move(made));
    } catch (const std::bad_alloc&) {
        // Not kept: the texture goes with `made`, and the name is tried again next time.
        return nullptr;
    }
    return texture;
}

// Replays the mark's growth tick by tick: 30 at the start, then 54, 78 and so on to 150 at tick 5
// and 174 at tick 6, where the direction turns. It shrinks back to 6 at tick 13 and is -18 at tick
// 14, which tells drawWalkMarker that the mark is over. The loop stops at the first negative size,
// so a huge dt costs no more than 14 rounds.
float walkMarkerSize(std::uint64_t dt) {
    float size = 30.0f, speed = 24.0f;
    for (std::uint64_t i = 0; i < dt && size >= 0.0f; ++i) {
        size += speed;
        // The turn happens once because one step back from 174 gives 150, which is not above the
        // limit; a size still above it would flip the speed again.
        if (size > 150.0f) speed = -speed;
    }
    return size;
}

// Needs a view with a World, which is not tested here. The texture is loaded on the first call,
// even outside a battle.
Status drawFacingArrows(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input) {
    world::state::OverlayState& state = view.overlays;
    if (state.facing_arrow_tried == 0) loadFacingArrow(view);
    SDL_Texture* texture = state.facing_arrow.get();
    const world::state::World& world = *view.world;
    if (texture == nullptr || !world.battle) return {};
    const data::GridMap& grid = world.geometry.grid;
    const float t = static_cast<float>(world.tick);
    // Half the arrow's side in tiles: it swings between 0.35 when the sine is -1 and 0.25 when it
    // is 1, so an arrow is 0.5 to 0.7 of a tile wide.
    const float s = 0.5f - ((std::sin(t) + 1.0f) * 0.1f * 0.5f + 0.15f);
    // Entry k is the way the arrow on tile k points, so this order has to agree with that of
    // selectedFighterTile.
    constexpr std::array<std::array<float, 2>, 4> kDirections{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    constexpr std::array<std::array<float, 2>, 4> kCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    const std::array<battle::FacingTile, 4> tiles = battle::selectedFighterTile(*world.battle);
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        if (!tiles[k].valid) continue;
        const float dx = kDirections[k][0], dy = kDirections[k][1];
        const float cu = static_cast<float>(tiles[k].x) + 0.5f, cv = static_cast<float>(tiles[k].y) + 0.5f;
        std::array<SDL_Vertex, 4> vertices{};
        for (std::size_t i = 0; i < kCorners.size(); ++i) {
            const float u = kCorners[i][0], v = kCorners[i][1];
            const float a = (u - 0.5f) * 2.0f * s, b = (0.5f - v) * 2.0f * s;
            // Turns the quad so that the texture's top edge faces (dx, dy): b runs along the
            // direction and a across it. For direction (1, 0) the corner with u and v 0 has a = -s
            // and b = s, and lands at (cu + s, cv - s).
            const world::state::Vec3 at = overlays::gridPlanePoint(grid, cu + a * -dy + b * dx, cv + a * dx + b * dy);
            const world::state::ProjectedPoint p = world::state::projectWorldPoint(world.projection, at);
            vertices[i] = SDL_Vertex{{p.x - input.scrollX, p.y - input.scrollY}, {1, 1, 1, 1}, {u, v}};
        }
        if (!SDL_RenderGeometry(renderer, texture, vertices.data(), 4, kIndices, 6)) return overlays::sdlFailed();
    }
    return {};
}

// Two trails of sparks run round the outline of the selected fighter's tile. Positions are
// measured in tile sides, so a whole lap is 4 and, at 0.08 a tick, takes 50 ticks. Without a
// battle or a valid selection nothing is drawn.
Status drawSelectedTileComets(world::state::LevelView& view, const SceneInput& input) {
    const world::state::World& world = *view.world;
    if (view.draw_context == nullptr || !world.battle) return {};
    const battle::state::BattleState& battle = *world.battle;
    if (!battle.selection.set || battle.selection.fighter >= battle.fighters.size()) return {};
    DrawContext& context = *view.draw_context;
    const battle::state::FighterSlot& slot = battle.fighters[battle.selection.fighter];
    const data::GridMap& grid = world.geometry.grid;
    const float c = static_cast<float>(slot.tileX), r = static_cast<float>(slot.tileY);
    // The corners go round the tile in order, so each one and its successor, modulo 4, bound one
    // side.
    const std::array<world::state::Vec3, 4> corners{overlays::gridPlanePoint(grid, c, r),
                                                    overlays::gridPlanePoint(grid, c + 1.0f, r),
                                                    overlays::gridPlanePoint(grid, c + 1.0f, r + 1.0f),
                                                    overlays::gridPlanePoint(grid, c, r + 1.0f)};
    const SDL_FColor tone = overlays::tunedColour("cftSelectedTileFX", {130, 55, 20}, 1.0f);
    const float scale = levelScale(world);
    const float t = static_cast<float>(world.tick);
    const MarkerTexture texture = markerTexture(context, orBuiltin(uiEffects().selectMarker, "sel.3df"));
    // Half a lap apart, which keeps the two comets on opposite sides of the tile.
    for (const float offset : {0.0f, 2.0f}) {
        for (int i = 1; i <= kSparks; ++i) {
            // Grows roughly with the square of i: before scaling, spark 2 is 0.12 and spark 25 is
            // 36, which makes the highest i the head and the low ones a thin tail.
            const float size = 0.06f * static_cast<float>(i) * static_cast<float>(i - 1) * scale;
            if (size == 0.0f) continue;
            // A higher i lies further ahead. At tick 0 with offset 0, spark 25 has p = 24 × 0.08 =
            // 1.92, so k is 1 and f is 0.92: it sits near the end of the side from corner 1 to
            // corner 2.
            const float p = (t + static_cast<float>(i) - 1.0f) * 0.08f + offset;
            const float e = std::floor(p);
            float k = std::fmod(e, 4.0f);
            if (e < 0.0f) k = std::fmod(k + 4.0f, 4.0f);
            const float f = p - e;
            // A tick too large for a float's fractions gives a corner that is no number: nothing is drawn then.
            if (!(k >= 0.0f && k < 4.0f)) continue;
            const world::state::Vec3& from = corners[static_cast<std::size_t>(k)];
            const world::state::Vec3& to = corners[(static_cast<std::size_t>(k) + 1) % 4];
            const std::array<float, 3> point{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f,
                                             from.z + (to.z - from.z) * f};
            HV_TRY(drawMarker(context, world, input, texture, point, size, {tone.r, tone.g, tone.b, 1.0f}));
        }
    }
    return {};
}

Status drawWalkMarker(world::state::LevelView& view, SDL_Renderer*, const SceneInput& input) {
    world::state::ClickMarker* marker = input.walkMarker;
    if (marker == nullptr || marker->shown == 0 || view.world == nullptr || view.draw_context == nullptr) return {};
    overlays::overlayScratch().reset();
    const world::state::World& world = *view.world;
    // A World tick behind the marker's counts as no time passed; the unsigned difference would
    // otherwise wrap and end the mark at once.
    const std::uint64_t dt = world.tick >= marker->tick ? world.tick - marker->tick : 0;
    const float size = walkMarkerSize(dt);
    // The finished mark is cleared in the caller's input, so its state is dropped by drawing and
    // not by the World's own step.
    if (size < 0.0f) {
        *marker = world::state::ClickMarker{};
        return {};
    }
    const std::array<float, 4> colour =
        marker->valid != 0 ? std::array<float, 4>{0.1f, 0.4f, 0.1f, 1.0f} : std::array<float, 4>{0.4f, 0.1f, 0.1f, 1.0f};
    DrawContext& context = *view.draw_context;
    const MarkerTexture texture = markerTexture(context, orBuiltin(uiEffects().clickMarker, "disturb.3df"));
    // The level's scale is applied after the end test, so it alters the mark's size but not how
    // long it lasts.
    return drawMarker(context, world, input, texture, {marker->point.x, marker->point.y, marker->point.z},
                      size * levelScale(world), colour);
}

// Draws nothing unless a dialogue line is shown and its speaker is found. The position is read on
// each draw, so the mark follows a speaker who moves.
Status drawSpeakerMarker(world::state::LevelView& view, SDL_Renderer*, const SceneInput& input) {
    if (view.world == nullptr || view.draw_context == nullptr) return {};
    const world::state::World& world = *view.world;
    if (world.dialog_line.shown == 0 || !world.runtime) return {};
    script::runtime::ScriptObject* speaker = dialogueSpeaker(world);
    if (speaker == nullptr) return {};
    overlays::overlayScratch().reset();
    const float t = static_cast<float>(input.clockMs) / 1000.0f;
    // Brightness swings between 0.7 and 1 on the input clock, not on World ticks. The absolute
    // value halves the sine's period, so a pulse takes about 2.1 seconds, and green runs from 0.28
    // to 0.4.
    const float p = std::fabs(std::sin(1.5f * t)) * 0.3f + 0.7f;
    const script::runtime::Point3 at = script::runtime::positionOf(*speaker);
    DrawContext& context = *view.draw_context;
    const MarkerTexture texture = markerTexture(context, orBuiltin(uiEffects().clickMarker, "disturb.3df"));
    return drawMarker(context, world, input, texture, {at.x, at.y, at.z}, 350.0f * levelScale(world),
                      {0.2f * p, 0.4f * p, 0.2f * p, 1.0f});
}

}  // namespace halvren::render
