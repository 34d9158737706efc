/*
 * Draws the strip along the bottom of the game screen: its background, the party's portraits and
 * health, the turn number, the pressed button, the sliding shutters and the weapon slot.
 * drawBattlePanel first lets tickStrip bring the shutter positions in ui.hud up to the world's
 * tick; drawButtonShutters then only shows them, so it should follow in the same frame. Health
 * numbers take a detour: they are written into the pixel image ui.strip, which is cleared for each
 * frame and laid over the portraits as one texture. Everything else is drawn directly.
 */
#include "ui/hud/battle_panel.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/log.h"
#include "base/text.h"
#include "battle/controls/battle_panel.h"
#include "battle/rules/attack_zone.h"
#include "battle/rules/weapon_class.h"
#include "combat/ai/walk_budget.h"
#include "combat/strike_lookups.h"
#include "core/abilities/fighter_setup.h"
#include "core/item_queries.h"
#include "render/scene/sprite_frames.h"
#include "script/runtime/item_places.h"
#include "script/runtime/runtime.h"
#include "ui/hud/hero_panel.h"
#include "ui/hud/hud_text.h"
#include "ui/screens/frame_ops.h"
#include "ui/ui_assets.h"
#include "world/interact/click_support.h"
#include "world/interact/hook_calls.h"
#include "world/interact/object_vars.h"

namespace halvren::ui {

namespace {

using script::runtime::ScriptObject;

constexpr UiColor kNumberColour{210, 210, 192};
constexpr UiColor kShadowColour{10, 10, 10};
// The strip is 68 pixels high, so from 412 it reaches the bottom edge at 480. The rows' rectangles
// count from this line.
constexpr float kStripTop = 412.0f;
// The most ticks one step may catch up on; at 0.6 frames a tick a shutter moves at most 18 frames
// at once.
constexpr std::uint64_t kMostShutterTicks = 30;

// Both parts are tested, so world.battle may be dereferenced wherever this is true.
bool inBattle(const world::state::World& world) { return world.inBattle && world.battle != nullptr; }

ScriptObject* selectedHero(world::state::World& world) { return actorNamed(world, world.selected_hero); }

// Slots are matched by the object's address and not by name. Null means no battle or a hero
// without a slot in it.
battle::state::FighterSlot* slotOf(world::state::World& world, const ScriptObject& hero) {
    if (!inBattle(world)) return nullptr;
    for (battle::state::FighterSlot& slot : world.battle->fighters)
        if (slot.object == &hero) return &slot;
    return nullptr;
}

// Outside a battle a selected hero is enough. In one, it must be the player's phase with nothing
// busy and the hero's turn not done; a hero without a slot counts as able to act.
bool canAct(world::state::World& world) {
    ScriptObject* hero = selectedHero(world);
    if (hero == nullptr) return false;
    if (!inBattle(world)) return true;
    const battle::state::BattleState& b = *world.battle;
    if (b.busy() || b.phase != battle::state::BattlePhase::player) return false;
    const battle::state::FighterSlot* slot = slotOf(world, *hero);
    return slot == nullptr || !slot->done;
}

// A row's open and closed frames, NaN read as 0.
float shutterEnd(float value) { return std::isnan(value) ? 0.0f : value; }

// Runs once and puts each shutter on its open frame, so the strip does not begin with a movement.
void initShutters(HudStripState& hud, const battle::HudLayout& rows) {
    if (hud.shuttersReady) return;
    hud.shutters.fill(0.0f);
    for (std::size_t i = 0; i < rows.size() && i < kHudShutterRows; ++i)
        if (rows[i].hasShutter) hud.shutters[i] = shutterEnd(rows[i].shutter.x);
    hud.shuttersReady = true;
}

void tickStrip(GameUi& ui, world::state::World& world) {
    HudStripState& hud = ui.hud;
    // Several frames may be drawn within one tick; the shutters move with the ticks and not with
    // the frame rate.
    if (world.tick == hud.lastTick) return;
    const std::uint64_t n = std::min<std::uint64_t>(world.tick - hud.lastTick, kMostShutterTicks);
    hud.lastTick = world.tick;
    const bool now = canAct(world);
    // The first tick only records the state. Without canActKnown, it could sound as a change that
    // never took place.
    if (hud.canActKnown && now != hud.canAct)
        world::queueUiSound(world, now ? world::UiSound::inventory_open : world::UiSound::inventory_close);
    hud.canAct = now;
    hud.canActKnown = true;
    const battle::HudLayout rows = battle::hudLayout();
    initShutters(hud, rows);
    for (std::size_t i = 0; i < rows.size() && i < kHudShutterRows; ++i) {
        if (!rows[i].hasShutter) continue;
        const bool enabled = battle::battleButtonEnabled(world, static_cast<std::uint8_t>(rows[i].button));
        hud.shutters[i] = stepShutter(hud.shutters[i], rows[i].shutter.x, rows[i].shutter.y, enabled, n);
    }
}

// A frame index from a row's number: only a whole index below the set's count.
bool frameIndexOf(float value, const data::TextureSet& set, std::size_t& frame) {
    // Written as a negated comparison so that NaN is turned away too. The range is tested before
    // the cast because converting a float that does not fit an integer type is undefined. A
    // fraction is cut off: 3.7 gives frame 3.
    if (!(value >= 0.0f) || value >= static_cast<float>(set.textures.size())) return false;
    frame = static_cast<std::size_t>(value);
    return frame < set.textures.size();
}

Status drawMargins(GameUi& ui, SDL_Renderer* renderer, const HudFrame& frame) {
    if (ui.panel.textures.empty() || frame.marginX == 0.0f || !ui.plate) return {};
    if (!SDL_SetRenderViewport(renderer, nullptr)) return sdlFailed();
    const float mx = frame.marginX, my = frame.marginY;
    // These are coordinates of the whole target, 480 + 2 * my high, so the plates stand on its
    // bottom edge: with my = 0 they cover 428 to 480.
    const SDL_FRect sides[2] = {{0.0f, 2.0f * my + 428.0f, mx, 52.0f}, {mx + 640.0f, 2.0f * my + 428.0f, mx, 52.0f}};
    for (const SDL_FRect& side : sides) {
        // The corners keep their shape and the parts between them stretch: 33 by 45 source pixels
        // at scale 0.35 come out about 11.6 by 15.8.
        if (!SDL_RenderTexture9Grid(renderer, ui.plate.get(), nullptr, 33.0f, 33.0f, 45.0f, 45.0f, 0.35f, &side)) {
            logSdlError();
            // The viewport is put back on failure as well, or later drawing would land at the
            // target's corner. SDL's error is logged first, before another SDL call can replace
            // it.
            setFrameViewport(renderer, mx, my);
            return Error::Sdl;
        }
    }
    setFrameViewport(renderer, mx, my);
    return {};
}

// In a battle a hero who is done stays lit while at least 1 of the walk budget is left. Outside
// one, can_select alone decides, and a hero without an engine record is grey.
bool greyed(world::state::World& world, ScriptObject& hero) {
    if (!inBattle(world)) return hero.engine == nullptr || hero.engine->can_select == 0;
    const battle::state::FighterSlot* slot = slotOf(world, hero);
    if (slot == nullptr || !slot->done) return false;
    return combat::ai::walkBudget(world, *slot) < 1.0f;
}

// The number into the strip image, its shadow one pixel to the right.
void drawHealthNumber(GameUi& ui, ScriptObject& hero, float x0, float y0) {
    if (ui.smallFont == nullptr || ui.strip.pixels.empty()) return;
    std::array<char, 32> buffer{};
    const std::int32_t most = world::maxHpValue(hero);
    // A maximum below 2 is shown as 1, the same floor healthBarPixels uses, so the number and the
    // bar agree.
    const std::int32_t maxHp = most < 2 ? 1 : most;
    const int n = std::snprintf(buffer.data(), buffer.size(), "%d/%d", world::hpValue(hero), maxHp);
    if (n <= 0 || n >= static_cast<int>(buffer.size())) return;
    const std::string_view text(buffer.data(), static_cast<std::size_t>(n));
    const auto width = static_cast<std::int32_t>(measureText(*ui.smallFont, text).width);
    // Centred on x0 + 21: with x0 = 100 and a text 30 wide, it starts at 106. The top needs no
    // strip offset, because the image itself begins at the strip's top.
    const std::int32_t left = static_cast<std::int32_t>(std::trunc(x0)) - width / 2 + 21;
    const auto top = static_cast<std::int32_t>(y0 + 50.0f);
    // The shadow goes first so that the number covers it where they overlap.
    drawPlainText(*ui.smallFont, ui.strip, left + 1, top, text, kShadowColour);
    drawPlainText(*ui.smallFont, ui.strip, left, top, text, kNumberColour);
}

Status drawPortraits(GameUi& ui, SDL_Renderer* renderer, world::state::World& world, const battle::HudLayout& rows,
                     std::uint32_t upscale) {
    if (!world.runtime) return {};
    const std::vector<ScriptObject*> party = core::partyHeroes(world);
    for (std::size_t i = 0; i < party.size(); ++i) {
        const rules::PanelPlaceRow* row = nullptr;
        // Party member i belongs to the row whose button is kFirstPortraitButton + i, wherever
        // that row stands among those considered.
        for (std::size_t r = 0; r < rows.size() && r < battle::kPanelRowsConsidered; ++r)
            if (static_cast<std::size_t>(rows[r].button) == battle::kFirstPortraitButton + i) {
                row = &rows[r];
                break;
            }
        // The first hero without a row ends the loop, so those after him get no portrait, bar or
        // number either.
        if (row == nullptr) break;
        ScriptObject& hero = *party[i];
        const float x0 = row->rect.left, y0 = row->rect.top, x1 = row->rect.right, y1 = row->rect.bottom;
        const bool selected = text::equalsNoCase(hero.name, world.selected_hero);
        const bool grey = greyed(world, hero);
        const core::HeroDisplayInfo info = core::heroDisplayInfo(*world.runtime, hero);
        if (data::TextureSet* portrait = iconSpriteByName(ui, renderer, info.portrait);
            portrait != nullptr && portrait->textures.size() > 2) {
            // Frame 3 is the grey portrait; a set that has just three frames shows the normal one,
            // frame 2, instead.
            const std::size_t frame = grey && portrait->textures.size() > 3 ? 3 : 2;
            const data::TextureSize size = portrait->sizes[frame];
            HV_TRY(drawSpriteFrame(*portrait, renderer, frame,
                                   x0 + std::trunc((x1 - x0 - static_cast<float>(size.width)) / 2.0f),
                                   y0 + kStripTop + std::trunc((y1 - y0 - static_cast<float>(size.height)) / 2.0f),
                                   upscale));
        }
        if (selected && ui.panel.textures.size() > 3)
            HV_TRY(drawSpriteFrame(ui.panel, renderer, 3, x0 + 1.0f, y0 + kStripTop, upscale));
        if (ui.panel.textures.size() > 2) {
            // Only the first columns of the bar's frame are drawn, as many as healthBarPixels
            // grants for the hero's health.
            const std::int32_t width = healthBarPixels(world::hpValue(hero), world::maxHpValue(hero),
                                                       static_cast<std::int32_t>(ui.panel.sizes[2].width));
            HV_TRY(drawFrameColumns(ui.panel, renderer, 2, width, x0 + 2.0f, y0 + 462.0f, upscale));
        }
        drawHealthNumber(ui, hero, x0, y0);
    }
    return {};
}

Status drawPressedButton(GameUi& ui, SDL_Renderer* renderer, const world::state::GameUiState* state,
                         const battle::HudLayout& rows, std::uint32_t upscale) {
    // The button looks pressed only while the pointer is still over the one that was pressed;
    // sliding off lifts it without losing the press.
    if (state == nullptr || state->pressed.on == 0 || state->hovered.on == 0 || state->pressed.id != state->hovered.id)
        return {};
    for (std::size_t r = 0; r < rows.size() && r < battle::kPanelRowsConsidered; ++r) {
        if (static_cast<std::uint8_t>(rows[r].button) != state->pressed.id) continue;
        const rules::PanelPlaceRow& row = rows[r];
        std::size_t frame = 0;
        if (row.hasPressed && frameIndexOf(static_cast<float>(row.pressed.frame), ui.panel, frame))
            return drawSpriteFrame(ui.panel, renderer, frame, row.rect.left + row.pressed.dx, row.rect.top + 413.0f,
                                   upscale);
        return {};
    }
    return {};
}

// The count centred on x 109 over its background frame.
Status drawSlotCount(GameUi& ui, SDL_Renderer* renderer, std::size_t background, std::int64_t count, bool number,
                     std::uint32_t upscale) {
    // The background is drawn even without a number, which is how a recharging weapon that is
    // ready shows its mark.
    if (ui.panel.textures.size() > background)
        HV_TRY(drawSpriteFrame(ui.panel, renderer, background, 88.0f, 451.0f, upscale));
    if (!number) return {};
    std::array<char, 24> buffer{};
    return drawCachedText(ui.textCache, renderer, ui.smallFont, 109.0f, 460.0f, decimalText(buffer, count),
                          kNumberColour, true, false);
}

Status drawHandItem(GameUi& ui, SDL_Renderer* renderer, world::state::World& world, ScriptObject& hero,
                    ScriptObject& weapon, std::uint32_t upscale) {
    if (data::TextureSet* icon = iconSpriteByName(ui, renderer, iconValue(weapon)); icon != nullptr && !icon->empty()) {
        // Frame 1 is preferred and frame 0 stands in for it. The icon is centred in a box of 68 by
        // 55 at 85, 417: one of 32 by 40 lands at 103, 424.
        const std::size_t frame = icon->textures.size() > 1 ? 1 : 0;
        const data::TextureSize size = icon->sizes[frame];
        HV_TRY(drawIconFrame(*icon, renderer, frame, 85.0f + std::trunc((68.0f - static_cast<float>(size.width)) / 2.0f),
                             417.0f + std::trunc((55.0f - static_cast<float>(size.height)) / 2.0f), upscale));
    }
    const rules::MonsterAttackRow* pair = combat::findMonsterAttackRow(*world.runtime, hero, weapon);
    const std::int32_t turns = weapon.engine != nullptr ? weapon.engine->recharge_counter : 0;
    const bool recharges = (pair != nullptr && pair->rechargeTurns > 0) ||
                           battle::immunity::lookupWeaponClass(battle::immunity::classValue(weapon)).recharge > 0 ||
                           turns > 0;
    // Recharge comes before ammunition, so a weapon with both shows its turns. Frame 45 carries
    // the turns still to wait, frame 46 stands alone when there are none.
    if (recharges) return drawSlotCount(ui, renderer, turns > 0 ? 45 : 46, turns, turns > 0, upscale);
    // The value names the kind of ammunition, and the number shown is how many such items the hero
    // holds; values below 1 mean no count.
    if (const std::int32_t ammo = core::ammoValue(weapon); ammo >= 1)
        return drawSlotCount(ui, renderer, 44, core::countHeldItemsOf(world.runtime->objects, hero.name, ammo), true,
                             upscale);
    return {};
}

}  // namespace

// Enabled lowers the frame number and disabled raises it, 0.6 a tick, held between the two end
// frames. With open 0 and closed 5, a disabled shutter at 4 reaches 5.8 after 3 ticks and is held
// at 5. A position that is NaN starts again from the open frame.
float stepShutter(float position, float openFrame, float closedFrame, bool enabled, std::uint64_t ticks) {
    const float open = shutterEnd(openFrame), closed = shutterEnd(closedFrame);
    const float n = static_cast<float>(std::min<std::uint64_t>(ticks, kMostShutterTicks));
    float moved = (std::isnan(position) ? open : position) + (enabled ? -0.6f : 0.6f) * n;
    // A row may name its frames either way round; the clamp holds for both.
    moved = std::clamp(moved, std::min(open, closed), std::max(open, closed));
    return std::isnan(moved) ? open : moved;
}

// A full bar is 38 columns: 25 of 80 health gives 0.3125 * 38 = 11.875, so 11. Health below zero
// or above the maximum is clamped, and the result never exceeds the frame's width.
std::int32_t healthBarPixels(std::int32_t hp, std::int32_t maxHp, std::int32_t frameWidth) {
    const double most = maxHp < 2 ? 1.0 : static_cast<double>(maxHp);
    const double ratio = std::clamp(static_cast<double>(hp) / most, 0.0, 1.0);
    return std::min(static_cast<std::int32_t>(ratio * 38.0), std::max(frameWidth, 0));
}

Status drawBattlePanel(GameUi& ui, SDL_Renderer* renderer, world::state::World& world,
                       const world::state::GameUiState* input, const HudFrame& frame) {
    tickStrip(ui, world);
    HV_TRY(drawMargins(ui, renderer, frame));
    HV_TRY(drawSpriteFrame(ui.panel, renderer, 0, 0.0f, kStripTop, frame.upscale));
    // Last frame's numbers must be wiped first, or new digits would be drawn over the old ones.
    if (!ui.strip.pixels.empty()) std::fill(ui.strip.pixels.begin(), ui.strip.pixels.end(), std::uint8_t{0});
    const battle::HudLayout rows = battle::hudLayout();
    HV_TRY(drawPortraits(ui, renderer, world, rows, frame.upscale));
    if (!ui.strip.pixels.empty()) {
        // Uploaded only after drawPortraits has written the numbers into the image, which also
        // puts them on top of the health bars.
        HV_TRY_ASSIGN(SDL_Texture* strip, uploadImageTexture(renderer, ui.stripTexture, ui.strip));
        const SDL_FRect dst{0.0f, kStripTop, 640.0f, 68.0f};
        if (!SDL_RenderTexture(renderer, strip, nullptr, &dst)) return sdlFailed();
    }
    if (inBattle(world)) {
        std::array<char, 16> buffer{};
        HV_TRY(drawGlyphSpriteText(ui, renderer, decimalText(buffer, world.battle->turn), 547.0f, 465.0f, frame.upscale));
    }
    return drawPressedButton(ui, renderer, input, rows, frame.upscale);
}

Status drawButtonShutters(GameUi& ui, SDL_Renderer* renderer, const HudFrame& frame) {
    const battle::HudLayout rows = battle::hudLayout();
    // Repeated here so that shutters drawn before the first tick also start from their open
    // frames; once they are set the call does nothing.
    initShutters(ui.hud, rows);
    for (std::size_t i = 0; i < rows.size() && i < kHudShutterRows; ++i) {
        if (!rows[i].hasShutter) continue;
        std::size_t index = 0;
        // A shutter between two frames shows the lower one: 12.6 draws frame 12.
        if (frameIndexOf(std::trunc(ui.hud.shutters[i]), ui.panel, index))
            HV_TRY(drawSpriteFrame(ui.panel, renderer, index, rows[i].rect.left, rows[i].rect.top + kStripTop,
                                   frame.upscale));
    }
    return {};
}

Status drawWeaponSlot(GameUi& ui, SDL_Renderer* renderer, world::state::World& world, const HudFrame& frame) {
    ScriptObject* hero = selectedHero(world);
    if (hero == nullptr) return {};
    ScriptObject* weapon = core::findItemAt(world.runtime->objects, *hero, script::runtime::kHandPlace);
    if (weapon != nullptr) {
        const Status drawn = drawHandItem(ui, renderer, world, *hero, *weapon, frame.upscale);
        // The hidden mark still goes over the slot when the icon or count failed.
        if (!core::weaponShownFor(*world.runtime, *hero, *weapon) && ui.panel.textures.size() >= 44)
            HV_TRY(drawSpriteFrame(ui.panel, renderer, 43, 84.0f, 420.0f, frame.upscale));
        return drawn;
    }
    // An empty hand gets its own picture, frame 1, only in a battle and only for a hero who has
    // hands.
    if (!inBattle(world) || world::hasNoHands(*hero) || ui.panel.textures.size() <= 1) return {};
    const data::TextureSize size = ui.panel.sizes[1];
    return drawIconFrame(ui.panel, renderer, 1, 85.0f + std::trunc((68.0f - static_cast<float>(size.width)) / 2.0f),
                         417.0f + std::trunc((55.0f - static_cast<float>(size.height)) / 2.0f), frame.upscale);
}

}  // namespace halvren::ui
