/*
 * Turns world and battle state into rectangles and short texts drawn with SDL over the scene.
 * World points are projected, then shifted by an x and y offset that playGeometry can supply,
 * while the battle line, letterbox, fade and notice sit at fixed target positions. Small helpers
 * work out sizes, words and alpha without drawing, and text is built in fixed buffers owned by the
 * caller, so the returned views last only as long as those buffers. Later draws cover earlier
 * ones, so the call order in drawWorldOverlays is also its layering. A notice has to go through
 * takeNotice before drawNoticeLine can show it.
 */
#include "ui/screens/play_overlays.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "app/config/tuning.h"
#include "base/log.h"
#include "base/text.h"
#include "combat/ai/walk_budget.h"
#include "core/item_queries.h"
#include "render/light_targets.h"
#include "render/scene/text_draw.h"
#include "render/scene/view_sync.h"
#include "rules/project.h"
#include "rules/rows/extra_store.h"
#include "ui/screens/frame_ops.h"
#include "script/runtime/runtime.h"
#include "script/value.h"
#include "world/interact/object_vars.h"
#include "world/state/view/projected_point.h"
#include "world/view/model_services.h"

namespace halvren::ui {

namespace {

using battle::state::BattlePhase;
using battle::state::FighterSlot;

// Fill width at full health; drawFighter's 34-pixel backdrop is this plus one pixel on each side,
// so change them together.
constexpr float kBarWidth = 32.0f;
// Used when the fighter has no model or its vertical bounds are unusable.
constexpr float kDefaultBarHeight = 90.0f;
constexpr std::int32_t kDefaultStunnedLevel = 8;

Status sdlFailed() {
    logSdlError();
    return Error::Sdl;
}

// Appends parts while they fit, keeping one byte for a terminating zero.
struct Writer {
    // put keeps `used` at or below `room`, so `room - used` can't wrap around.
    char* data;
    std::size_t room;
    std::size_t used = 0;
    bool full = false;
    void put(std::string_view part) {
        // Once a part is refused, `full` stays set, so a later, shorter part can't be appended
        // after a gap. With room 159 and 150 used, a 10-character part is refused whole, not cut.
        if (full || part.size() > room - used) {
            full = true;
            return;
        }
        part.copy(data + used, part.size());
        used += part.size();
    }
    void put(std::int64_t value) {
        // A 64-bit value needs at most 20 characters with its sign, so to_chars can't run out of
        // space and its error code is not checked.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    std::string_view text() const { return {data, used}; }
};

std::int32_t stunnedLevel() { return config::tunableInt("fighter_stunned_level", kDefaultStunnedLevel); }

// Gives the rise above the fighter's position at which the bar sits, in world units. A model 100
// high with actor scale 0.15, and size and world scale 1, gives 100 × 0.15 + 10 = 25.
float fighterHeight(const world::state::World& world, script::runtime::ScriptObject& fighter) {
    const data::Model* model = world::actorModel(world, fighter);
    // The negated comparison also catches NaN bounds, which a plain `<` would let through.
    if (model == nullptr || !(model->highestY >= model->lowestY)) return kDefaultBarHeight;
    // The service is a function pointer that may be unset, in which case 0.15 stands in.
    const auto scaleOf = world::modelServices().actorScaleValue;
    const float actorScale = scaleOf != nullptr ? scaleOf(&fighter) : 0.15f;
    const float k = world.projection.present != 0 ? world.projection.worldScale : 1.0f;
    return (model->highestY - model->lowestY) * actorScale * world::modelSize(*model) * k + 10.0f;
}

world::state::Vec2 projectFighter(const world::state::World& world, world::state::Vec3 point) {
    const world::state::ProjectedPoint p = world::state::projectWorldPoint(world.projection, point);
    return {p.x, p.y};
}

Status fillRect(SDL_Renderer* renderer, SDL_FRect rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                std::uint8_t a) {
    // An opaque fill needs no blending. The mode and colour stay set on the renderer afterwards,
    // so later draws must set their own.
    SDL_SetRenderDrawBlendMode(renderer, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    if (!SDL_RenderFillRect(renderer, &rect)) return sdlFailed();
    return {};
}

Status debugText(SDL_Renderer* renderer, float x, float y, std::string_view text, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b) {
    // SDL_RenderDebugText needs a terminated string, which a view doesn't promise, so the text is
    // copied and cut at 160 characters.
    char line[161];
    const std::size_t n = std::min(text.size(), sizeof line - 1);
    text.copy(line, n);
    line[n] = '\0';
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    if (!SDL_RenderDebugText(renderer, x, y, line)) return sdlFailed();
    return {};
}

Status drawFighter(SDL_Renderer* renderer, const BattleOverlaySources& s, const FighterSlot& slot) {
    // The slot's object, and its engine record read further down, must be non-null;
    // drawWorldOverlays skips slots without them.
    script::runtime::ScriptObject& fighter = *slot.object;
    const script::runtime::Point3 at = script::runtime::positionOf(fighter);
    const float h = fighterHeight(s.world, fighter);
    // The height is added before projecting, so the gap above the fighter follows the projection
    // instead of being a fixed number of pixels.
    const world::state::Vec2 p = projectFighter(s.world, {at.x, at.y, at.z + h});
    const float X = p.x - s.offsetX, Y = p.y - s.offsetY;
    if (s.hud) {
        // The backdrop starts one pixel left of and above the 32 by 3 fill, leaving a dark border
        // that also shows how much health is gone.
        HV_TRY(fillRect(renderer, {X - 17.0f, Y - 1.0f, 34.0f, 5.0f}, 0, 0, 0, 200));
        const float fill = healthBarWidth(world::hpValue(fighter), world::maxHpValue(fighter));
        if (slot.side == battle::state::kHeroSide)
            HV_TRY(fillRect(renderer, {X - 16.0f, Y, fill, 3.0f}, 80, 220, 90, 255));
        else
            HV_TRY(fillRect(renderer, {X - 16.0f, Y, fill, 3.0f}, 230, 70, 50, 255));
    }
    // `words` points into this buffer, so it has to live until the text is drawn.
    StateWords buffer{};
    const std::string_view words = fighterStateWords(buffer, slot, s.texts);
    if (words.empty()) return {};
    const world::state::ScreenBox& box = fighter.engine->screen_box;
    // Without a valid screen box the words hang from the projected bar point; with one they are
    // centred on the box and start from its top. A larger level puts them lower, as y grows
    // downwards.
    float x = X, y = p.y + static_cast<float>(stunnedLevel()) - s.offsetY;
    if (box.valid != 0) {
        x = (box.left + box.right) / 2.0f - s.offsetX;
        y = box.top + static_cast<float>(stunnedLevel()) - s.offsetY;
    }
    if (s.font != nullptr)
        return render::drawText(*s.font, renderer, words, x, y, 0.5f, {200.0f / 255.0f, 60.0f / 255.0f, 20.0f / 255.0f},
                                1.0f, render::additiveBlendMode(), true);
    // SDL's debug font is 8 pixels a character, so 4 per character centres the line:
    // "tranquilized" starts 48 pixels left of x.
    return debugText(renderer, x - 4.0f * static_cast<float>(words.size()), y, words, 200, 60, 20);
}

Status drawTimers(SDL_Renderer* renderer, const BattleOverlaySources& s) {
    if (s.font == nullptr || !s.world.runtime) return {};
    for (const auto& held : s.world.runtime->objects) {
        // Objects can lack an engine record, and one without a valid screen box has no place to
        // put the number.
        const world::state::WorldObject* record = held->engine;
        if (record == nullptr || record->device_shown == 0 || record->screen_box.valid == 0) continue;
        char line[160];
        // "time " and the longest number come to 25 characters, so this writer can't fill up.
        Writer out{line, sizeof line - 1};
        out.put("time ");
        out.put(record->device_number);
        HV_TRY(render::drawText(*s.font, renderer, out.text(), record->screen_box.left - s.offsetX,
                                record->screen_box.top - s.offsetY, 0.4f, {1.0f, 1.0f, 1.0f}, 1.0f,
                                SDL_BLENDMODE_BLEND, false));
    }
    return {};
}

}  // namespace

PlayGeometry playGeometry(const PlayGeometryInputs& in) {
    PlayGeometry g;
    // Both zooms must be nonzero, since the pointer is divided by their product below.
    g.zoom = in.zoom * in.worldZoom;
    g.layerFactor = render::modelLayerFactor(in.factor, g.zoom);
    g.offsetX = in.scrollX + in.viewOffset.x - in.marginX;
    g.offsetY = in.scrollY + in.viewOffset.y - in.marginY;
    // Zooming is undone about the centre point 320, 240, then the scroll is added. At zoom 2 and
    // scroll 100, pointer x 420 gives 100 / 2 + 320 + 100 = 470.
    g.pointer = {(in.pointer.x - 320.0f) / g.zoom + 320.0f + in.scrollX,
                 (in.pointer.y + in.marginY - 240.0f) / g.zoom + 240.0f + in.scrollY};
    return g;
}

const rules::PostChainRow* levelPostChain(std::string_view levelName) {
    const rules::RowView<rules::PostChainRow> rows = rules::extraRows<rules::PostChainRow>();
    for (const rules::PostChainRow& row : rows)
        if (text::equalsNoCase(row.level, levelName)) return &row;
    // Tried after the direct match, so a row under the battle's own name wins over one under its
    // paired folder.
    for (const rules::BattleLocation& pair : rules::battleLocations()) {
        if (!text::equalsNoCase(pair.battle, levelName)) continue;
        for (const rules::PostChainRow& row : rows)
            if (text::equalsNoCase(row.level, pair.folder)) return &row;
        // The first pairing for this battle decides; if its folder has no row, the search goes on
        // to the unnamed row, not to further pairings.
        break;
    }
    for (const rules::PostChainRow& row : rows)
        if (row.level.empty()) return &row;
    return nullptr;
}

std::string_view fighterStateWords(StateWords& buffer, const FighterSlot& slot, const classic::ClassicTextTable* table) {
    struct Word {
        bool holds;
        std::uint32_t id;
        std::string_view fallback;
    };
    // Table order is display order, and it also decides which words survive when space runs out.
    // Gas and bite have separate text ids although their fallback is the same.
    const Word words[] = {
        {slot.sleepTurns >= 1, 526, "tranquilized"}, {slot.gasTurns >= 1, 527, "poisoned"},
        {slot.bitten, 528, "poisoned"},             {slot.soakTurns >= 1, 529, "flammable"},
        {slot.rageTurns >= 1, 530, "enraged"},
    };
    std::size_t used = 0;
    for (const Word& word : words) {
        if (!word.holds) continue;
        const std::string_view text = core::textByIdIn(table, word.id, word.fallback);
        // The joint is measured together with its word, so the list can't end in a dangling " + ".
        // "tranquilized" then "poisoned" takes 12 + 3 + 8 = 23 of the 95 usable characters.
        const std::string_view joint = used == 0 ? std::string_view() : std::string_view(" + ");
        // The buffer keeps a byte for the terminating zero.
        if (used + joint.size() + text.size() > buffer.size() - 1) break;
        joint.copy(buffer.data() + used, joint.size());
        used += joint.size();
        text.copy(buffer.data() + used, text.size());
        used += text.size();
    }
    return {buffer.data(), used};
}

std::string_view debugBattleLine(BattleLineBuffer& buffer, world::state::World& world,
                                 const battle::state::BattleState& battle) {
    Writer out{buffer.data(), buffer.size() - 1};
    // Null unless the selection is set, in range and its slot has an object; the cases below rely
    // on this before reading the fighter.
    const FighterSlot* current = battle.selection.set && battle.selection.fighter < battle.fighters.size() &&
                                         battle.fighters[battle.selection.fighter].object != nullptr
                                     ? &battle.fighters[battle.selection.fighter]
                                     : nullptr;
    // Each case sets this short wording, so there is something to fall back on if the detailed
    // line overflows.
    std::string_view plain;
    switch (battle.phase) {
    case BattlePhase::appear: plain = "Enemies appear..."; out.put(plain); break;
    case BattlePhase::player: {
        plain = "Your turn";
        if (current == nullptr) {
            out.put(plain);
            break;
        }
        script::runtime::ScriptObject& fighter = *current->object;
        // A negative budget is shown as 0.
        const float move = std::max(0.0f, combat::ai::walkBudget(world, *current));
        std::string moveText;
        script::writeFloatValue(moveText, move);
        out.put("Turn ");
        out.put(battle.turn);
        out.put(": ");
        out.put(fighter.name);
        out.put(" hp ");
        out.put(world::hpValue(fighter));
        out.put("/");
        out.put(world::maxHpValue(fighter));
        out.put(" lv");
        out.put(core::levelValue(fighter));
        out.put(" move ");
        out.put(moveText);
        out.put(" ");
        out.put(current->weapon != nullptr ? current->weapon->name : std::string_view("-"));
        // Being frozen or asleep hides the done mark.
        if (current->freezeTurns >= 1 || current->sleepTurns >= 1)
            out.put(" (frozen/asleep)");
        else if (current->done)
            out.put(" (done)");
        // One tag at most is shown, in the order burning, gassed, soaked, defending; a fighter
        // both burning and soaked reads "[burning]".
        if (current->burnTurns >= 1) out.put(" [burning]");
        else if (current->gasTurns >= 1) out.put(" [gassed]");
        else if (current->soakTurns >= 1) out.put(" [soaked]");
        else if (current->defend != 0) out.put(" [defending]");
        out.put("  [Q]weapon [X]defend [E]end");
        break;
    }
    case BattlePhase::enemy:
        plain = "Enemies move";
        out.put("Turn ");
        out.put(battle.turn);
        out.put(": enemies move");
        break;
    case BattlePhase::counter:
        plain = "Counterattack!";
        if (current == nullptr) {
            out.put(plain);
            break;
        }
        out.put("COUNTERATTACK: ");
        out.put(current->object->name);
        out.put(" with ");
        out.put(current->weapon != nullptr ? current->weapon->name : std::string_view("-"));
        out.put(" - click an enemy, [E] skip");
        break;
    case BattlePhase::won: plain = "Victory!"; out.put(plain); break;
    case BattlePhase::lost: plain = "Defeat (Backspace to leave)"; out.put(plain); break;
    }
    if (!out.full) return out.text();
    // Starts again at the beginning of the same buffer, overwriting the partial line.
    Writer fallback{buffer.data(), buffer.size() - 1};
    fallback.put(plain);
    return fallback.text();
}

// A maximum below 1 counts as 1, which avoids dividing by zero, and the share is clamped so the
// fill stays inside the backdrop: 25 of 100 gives 8 pixels, 120 of 100 gives 32.
float healthBarWidth(std::int32_t hp, std::int32_t maxHp) {
    const float share = static_cast<float>(hp) / static_cast<float>(std::max(maxHp, 1));
    return kBarWidth * std::clamp(share, 0.0f, 1.0f);
}

Status drawWorldOverlays(SDL_Renderer* renderer, const BattleOverlaySources& s) {
    world::state::World& world = s.world;
    // A battle object still held while inBattle is false is ignored.
    const battle::state::BattleState* battle = world.inBattle ? world.battle.get() : nullptr;
    if (battle != nullptr) {
        for (const FighterSlot& slot : battle->fighters) {
            if (slot.object == nullptr || slot.object->engine == nullptr) continue;
            // Neutral fighters, those gone and those yet to appear get neither bar nor words.
            if (slot.side == battle::state::kNeutralSide || slot.gone || slot.appearLater != 0) continue;
            HV_TRY(drawFighter(renderer, s, slot));
        }
    }
    // Timers and the World's texts don't depend on a battle, so they are drawn outside one too.
    HV_TRY(drawTimers(renderer, s));
    if (s.font != nullptr)
        for (const world::state::TextEffect& text : world.combat_texts)
            HV_TRY(render::drawCombatText(world, renderer, *s.font, render::combatTextOf(text), s.offsetX, s.offsetY));
    // The battle's popups ("Out of range" and the like) after the World's texts.
    if (s.font != nullptr && battle != nullptr)
        for (const world::state::TextEffect& text : battle->text_effects)
            HV_TRY(render::drawCombatText(world, renderer, *s.font, render::combatTextOf(text), s.offsetX, s.offsetY));
    if (battle != nullptr && s.hud) {
        BattleLineBuffer buffer{};
        const std::string_view line = debugBattleLine(buffer, world, *battle);
        // The strip spans y 396 to 410; 8-pixel text at 399 leaves 3 pixels above and below.
        HV_TRY(fillRect(renderer, {0.0f, 396.0f, 640.0f, 14.0f}, 0, 0, 0, 170));
        HV_TRY(debugText(renderer, 4.0f, 399.0f, line, 255, 230, 160));
    }
    return {};
}

std::uint8_t fadeAlpha(float fade) {
    // Clamped first: 1.01 × 255 taken mod 256 would be nearly clear.
    const float clamped = std::isnan(fade) ? 0.0f : std::clamp(fade, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::trunc(clamped * 255.0f));
}

Status drawLetterboxAndFade(SDL_Renderer* renderer, const world::state::World& world, float width, float height) {
    if (world.panorama_on != 0) {
        // A negative height would give an inverted rectangle, so it counts as 0.
        const float b = std::max(world.panorama_height, 0.0f);
        HV_TRY(fillRect(renderer, {0.0f, 0.0f, width, b}, 0, 0, 0, 255));
        // Starts one pixel higher and is one pixel taller than the top bar: at height 480 with b
        // 40 it runs from 439 to 480.
        HV_TRY(fillRect(renderer, {0.0f, height - 1.0f - b, width, b + 1.0f}, 0, 0, 0, 255));
    }
    // Drawn after the bars, so it covers them as well. At 1 or more the alpha is 255 and the fill
    // is opaque.
    if (world.fade_level > 0.0f) HV_TRY(fillRect(renderer, {0.0f, 0.0f, width, height}, 0, 0, 0, fadeAlpha(world.fade_level)));
    return {};
}

void takeNotice(world::state::World& world, StatusMessage& notice, std::uint64_t nowMs) {
    // No new request leaves the current notice and its deadline alone; a new one replaces the text
    // and restarts the time.
    if (world.notice.empty()) return;
    notice.text = std::move(world.notice);
    // A moved-from string has no guaranteed content, so without this the same notice could be
    // taken again next frame and never expire.
    world.notice.clear();
    notice.until = nowMs + 2000;
}

Status drawNoticeLine(SDL_Renderer* renderer, const StatusMessage& notice, std::uint64_t nowMs) {
    // The deadline itself is excluded: a notice taken at 1000 shows at 2999 but not at 3000. Both
    // functions must be given the same clock.
    if (notice.text.empty() || nowMs >= notice.until) return {};
    // Half of 8 pixels per character is taken off the centre, so 20 characters start at x 240.
    drawDebugLine(renderer, 320.0f - 4.0f * static_cast<float>(notice.text.size()), 380.0f, notice.text);
    return {};
}

}  // namespace halvren::ui
