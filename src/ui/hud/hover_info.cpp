/*
 * Finds the fighter under the pointer and draws a small box with its health and name, and marks
 * the selected hero's corners. A world point goes through the battle grid to a fighter slot, which
 * is then filtered for what the player may see; the pointer's own position only places the box.
 * Fighters of other sides than the heroes' also get icons, limited to what the protection memory
 * has as discovered. The two overloads at the end unpack the frame's sources and pass them to the
 * drawing functions above them.
 */
#include "ui/hud/hover_info.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/text.h"
#include "battle/controls/tile_placement.h"
#include "battle/immunity/protection.h"
#include "battle/state/battle_state.h"
#include "classic/classic_texts.h"
#include "core/item_queries.h"
#include "render/scene/object_pass_state.h"
#include "render/scene/sprite_frames.h"
#include "script/runtime/object.h"
#include "script/runtime/trait_calls.h"
#include "ui/draw_frame.h"
#include "ui/screens.h"
#include "ui/screens/frame_ops.h"
#include "ui/screens/frame_view.h"
#include "ui/screens/play_pieces.h"
#include "ui/text/cached_text.h"
#include "ui/ui_assets.h"
#include "world/interact/object_vars.h"
#include "world/levels/game_view.h"
#include "world/state/view/play_view.h"

namespace halvren::ui {

namespace {

constexpr UiColor kDigitsColour{188, 206, 168};
constexpr UiColor kNameColour{255, 255, 255};
// The highest frame used is 11, the armour icon of class 2, so a set with fewer frames draws no
// box at all.
constexpr std::size_t kFighterInfoFrames = 12;
constexpr std::uint32_t kArmourDiscoveredBit = 9;

// The fighter slot under the point, or none.
const battle::state::FighterSlot* fighterAt(world::state::World& world, world::state::Vec2 point) {
    if (!world.inBattle || world.battle == nullptr) return nullptr;
    const battle::state::BattleState& battle = *world.battle;
    const battle::TileRef tile = battle::tileAtScreenPoint(world, point.x, point.y);
    if (!tile.found || tile.column >= battle.grid.width || tile.row >= battle.grid.height) return nullptr;
    // Cells are stored row by row: in a grid 10 wide, column 3 of row 2 is cell 23.
    const std::size_t at = static_cast<std::size_t>(tile.row) * battle.grid.width + tile.column;
    if (at >= battle.grid.cells.size()) return nullptr;
    const std::uint16_t who = battle.grid.cells[at];
    // A cell holds either the free mark or an index into the fighters, and the index is checked
    // before use.
    if (who == battle::state::kFreeTile || who >= battle.fighters.size()) return nullptr;
    return &battle.fighters[who];
}

// An object with the StartsUnseen mark is not seen until it is revealed.
bool unseen(const script::runtime::ScriptObject& object) {
    // The mark alone does not hide an object: once its alpha is above 0 it counts as seen. An
    // object without engine data counts as seen too.
    return object.engine != nullptr && object.engine->starts_unseen != 0 && object.engine->alpha == 0;
}

// Shows the leftmost `width` columns at their natural size, so a low bar is cut off and not
// squeezed. The factor applies to the source only, since the target is in layout pixels.
Status drawBarColumns(data::TextureSet& set, SDL_Renderer* renderer, std::uint32_t width, float x, float y,
                      std::uint32_t upscale) {
    if (set.textures.size() < 2 || set.sizes.size() < 2) return {};
    const render::FrameTexture bar = render::spriteFrameTexture(set, renderer, 1, upscale);
    if (bar.texture == nullptr) return {};
    const float height = static_cast<float>(set.sizes[1].height);
    const SDL_FRect source{0.0f, 0.0f, static_cast<float>(width) * bar.factor, height * bar.factor};
    const SDL_FRect at{x, y, static_cast<float>(width), height};
    if (!SDL_RenderTexture(renderer, bar.texture, &source, &at)) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

}  // namespace

// Near the right side the box is pushed back so that it ends at 638: a pointer at 580 with a box
// 70 wide would start at 620, and starts at 568 instead.
float hoverBoxLeft(float pointerX, float boxWidth) {
    const float left = pointerX + 40.0f;
    return left + boxWidth > 638.0f ? 638.0f - boxWidth : left;
}

// Only the lower end of hp is limited: -3 of 40 reads "0/40", while 50 of 40 is written as it is.
std::string hoverHealthDigits(std::int32_t hp, std::int32_t maxHp) {
    return text::cat(std::max(hp, 0), "/", maxHp < 2 ? 1 : maxHp);
}

// A full bar is 60 pixels and fractions are dropped, so 25 of 40 gives 37. Clamping the ratio
// first keeps a negative hp from reaching the unsigned cast.
std::uint32_t hoverBarWidth(std::int32_t hp, std::int32_t maxHp, std::uint32_t frameWidth) {
    const float ratio = std::clamp(static_cast<float>(hp) / static_cast<float>(maxHp < 2 ? 1 : maxHp), 0.0f, 1.0f);
    return std::min(static_cast<std::uint32_t>(std::trunc(ratio * 60.0f)), frameWidth);
}

// Lays icons out three to a line, 17 pixels apart. The first cell belongs to the armour and stays
// empty when the class is negative, so the other icons do not move once the armour becomes known.
HoverIcons hoverIconRow(float left, float y, std::int32_t armourClass, std::uint32_t shown) {
    HoverIcons row;
    if (armourClass >= 0) row.icons[row.count++] = {9 + static_cast<std::size_t>(std::min(armourClass, 2)), left, y};
    // Counts cells, not icons, and starts past the armour's cell. With kinds 1, 2 and 3 shown, the
    // first two fill the top line and the third opens the next one at the left.
    std::uint32_t n = 1;
    for (std::uint32_t kind = 1; kind <= 7; ++kind) {
        if ((shown & (1u << kind)) == 0) continue;
        // Kinds 1 to 7 use frames 2 to 8, just below the armour's 9 to 11.
        row.icons[row.count++] = {kind + 1, left + 17.0f * static_cast<float>(n % 3), y + 17.0f * static_cast<float>(n / 3)};
        ++n;
    }
    return row;
}

// Slots that are gone or have no object, the neutral side and fighters still unseen all give null,
// so hovering does not give a hidden fighter away.
const battle::state::FighterSlot* hoverFighter(world::state::World& world, world::state::Vec2 point) {
    const battle::state::FighterSlot* slot = fighterAt(world, point);
    if (slot == nullptr || slot->gone || slot->object == nullptr || slot->side == battle::state::kNeutralSide ||
        unseen(*slot->object))
        return nullptr;
    return slot;
}

// `point` picks the fighter and px, py place the box. Downwards from py come the digits, the bar
// at 12, the name at 20 and the icons at 35.
Status drawHoverInfo(GameUi& ui, SDL_Renderer* renderer, world::state::World& world, world::state::Vec2 point,
                     float px, float py, std::uint32_t upscale) {
    if (ui.fighterInfo.textures.size() < kFighterInfoFrames) return {};
    const battle::state::FighterSlot* slot = hoverFighter(world, point);
    if (slot == nullptr) return {};
    script::runtime::ScriptObject& fighter = *slot->object;
    const std::int32_t classicId = script::runtime::classicIdValue(fighter);
    const std::string_view name =
        core::textByIdIn(classic::currentClassicTexts(), static_cast<std::uint32_t>(classicId), fighter.name);
    // The box is as wide as the name but not below the minimum. The width serves only to keep it
    // off the right edge.
    const float width =
        ui.smallFont != nullptr ? std::max(static_cast<float>(measureText(*ui.smallFont, name).width), kHoverBoxMinWidth)
                                : kHoverBoxMinWidth;
    const std::int32_t hp = world::hpValue(fighter), maxHp = world::maxHpValue(fighter);
    const float left = hoverBoxLeft(px, width);
    const data::BitmapFont* digitsFont = ui.systemFont != nullptr ? ui.systemFont : ui.smallFont;
    HV_TRY(drawCachedText(ui.textCache, renderer, digitsFont, left + 2.0f, py, hoverHealthDigits(hp, maxHp),
                          kDigitsColour, false, true));
    HV_TRY(drawSpriteFrame(ui.fighterInfo, renderer, 0, left, py + 12.0f, upscale));
    // Without a size for frame 1 the width is 0, and the bar is skipped.
    const std::uint32_t bar = hoverBarWidth(hp, maxHp, ui.fighterInfo.sizes.size() > 1 ? ui.fighterInfo.sizes[1].width : 0);
    if (bar > 0) HV_TRY(drawBarColumns(ui.fighterInfo, renderer, bar, left + 1.0f, py + 12.0f, upscale));
    HV_TRY(drawCachedText(ui.textCache, renderer, ui.smallFont, left, py + 20.0f, name, kNameColour, false, true));
    // For the heroes' side the box ends with the name. The icons below are for the other sides and
    // need the runtime to identify the fighter.
    if (slot->side == battle::state::kHeroSide || !world.runtime) return {};

    const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(*world.runtime, fighter);
    const battle::immunity::FighterIdentity identity{who.className, who.name, who.classicId};
    // The same identity without the name. Discoveries are looked up under it, so fighters sharing
    // class name and classic id share them, while the resistances themselves are read for the
    // named fighter.
    const battle::immunity::FighterIdentity kind{who.className, {}, who.classicId};
    world::state::ProtectionMemory& memory = *world.protection;
    std::int32_t armour = -1;
    // Needs both a value and the discovered bit; otherwise the -1 stays and hoverIconRow leaves
    // the armour cell empty.
    if (const std::optional<std::int32_t> value = battle::immunity::resistArmorClass(memory, identity);
        value && battle::immunity::resistProtectionBit(memory, kind, kArmourDiscoveredBit))
        armour = std::clamp(*value, 0, 2);
    std::uint32_t shown = 0;
    const std::uint16_t* discovered = battle::immunity::protectionEntry(memory, kind);
    // A kind is shown only when its bit is set among the discoveries and the fighter has a value
    // for it. Without an entry in the memory no bit is set and the row has no resistance icons.
    for (std::uint32_t k = 1; k <= 7; ++k)
        if (discovered != nullptr && (*discovered & (1u << k)) != 0 &&
            battle::immunity::resistRowValue(memory, identity, static_cast<rules::Resistance>(k)))
            shown |= 1u << k;
    const HoverIcons row = hoverIconRow(left, py + 35.0f, armour, shown);
    for (std::size_t i = 0; i < row.count; ++i)
        HV_TRY(drawSpriteFrame(ui.fighterInfo, renderer, row.icons[i].frame, row.icons[i].x, row.icons[i].y, upscale));
    return {};
}

Status drawSelectedHeroMarker(GameUi& ui, SDL_Renderer* renderer, const world::state::ScreenBox& box, float offsetX,
                              float offsetY, std::uint32_t upscale) {
    // The box is valid only when the caller has one to frame, and frame 3 is the last of the four
    // corners needed.
    if (box.valid == 0 || ui.border.textures.size() <= 3) return {};
    const float left = box.left - offsetX, top = box.top - offsetY, right = box.right - offsetX,
                bottom = box.bottom - offsetY;
    // The corners sit slightly inside the box: 5 pixels below its top and above its bottom, with
    // the right pair starting 7 pixels before the right edge. Frames 0 and 1 are the left pair, 2
    // and 3 the right.
    HV_TRY(drawSpriteFrame(ui.border, renderer, 0, left, top + 5.0f, upscale));
    HV_TRY(drawSpriteFrame(ui.border, renderer, 2, right - 7.0f, top + 5.0f, upscale));
    HV_TRY(drawSpriteFrame(ui.border, renderer, 1, left, bottom - 5.0f, upscale));
    return drawSpriteFrame(ui.border, renderer, 3, right - 7.0f, bottom - 5.0f, upscale);
}

// The play view's two passes.
Status drawHoverInfo(SDL_Renderer* renderer, const FrameSources& sources, world::state::Vec2 worldPoint) {
    if (!sources.screens.resources.game.present || !sources.gameView.world) return {};
    const world::state::ViewCamera& camera = sources.gameView.camera;
    return drawHoverInfo(sources.screens.resources.game, renderer, *sources.gameView.world, worldPoint, camera.pointer_x,
                         camera.pointer_y, spriteUpscaleOf(sources));
}

Status drawSelectedHeroMarker(SDL_Renderer* renderer, const FrameSources& sources, float offsetX, float offsetY) {
    if (!sources.screens.resources.game.present) return {};
    // While the hero panel is open, even just sliding, the marker is not drawn.
    if (sources.playView != nullptr && sources.playView->game_ui.hero_panel.shown != 0) return {};
    // The world-objects pass frames the selected hero where it drew it this frame.
    const render::ObjectPassState* pass = sources.gameView.view.objects_pass.state;
    // The box comes from the world-objects pass, so that pass has to run before this one; without
    // its state there is nothing to frame.
    if (pass == nullptr) return {};
    return drawSelectedHeroMarker(sources.screens.resources.game, renderer, pass->selected_box, offsetX, offsetY,
                                  spriteUpscaleOf(sources));
}

}  // namespace halvren::ui
