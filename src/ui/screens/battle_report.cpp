/*
 * Opens and draws the panel shown after a won battle. Each draw first lets openBattleReport update
 * the hero card, then collects the party's fighters and draws up to three rows from the card's
 * first row. Panel, portraits and kill icons go straight to the renderer, while the texts are
 * written into the shared image ui.frame. That image is uploaded and drawn last, so the texts lie
 * over the sprites.
 */
#include "ui/screens/battle_report.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/log.h"
#include "base/text.h"
#include "classic/classic_texts.h"
#include "classic/object_row_cache.h"
#include "core/item_queries.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/music_rows.h"
#include "script/runtime/object.h"
#include "ui/draw_frame.h"
#include "ui/hud/hero_panel.h"
#include "ui/screens.h"
#include "ui/screens/frame_ops.h"
#include "ui/screens/frame_view.h"
#include "ui/screens/play_pieces.h"
#include "ui/text/cached_text.h"
#include "ui/text/icon_cache.h"
#include "ui/ui_assets.h"
#include "world/levels/game_view.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"

namespace halvren::ui {

namespace {

constexpr UiColor kNameColour{177, 177, 149};
constexpr UiColor kExperienceColour{255, 255, 255};
constexpr UiColor kCaptionColour{210, 210, 192};
constexpr std::uint32_t kCloseText = 2, kExperienceText = 350;

std::string_view statisticsTrack() {
    // Without a row, or with an empty name in it, the track is "statistics". The view may point
    // into the rule row, so the caller copies it into a string before queueing it.
    const rules::ExeMusicRow* row = rules::currentExtraRow<rules::ExeMusicRow>();
    return row != nullptr && !row->statistics.empty() ? row->statistics : std::string_view("statistics");
}

// Gives the left edge for a text that must end at `right`: a name 40 wide with right 150 starts at
// 110.
std::int32_t textLeft(const data::BitmapFont& font, std::string_view text, std::int32_t right) {
    return right - static_cast<std::int32_t>(measureText(font, text).width);
}

// Gives the left edge for a text centred on a column: a caption 30 wide around 313 starts at 298.
std::int32_t textCentred(const data::BitmapFont& font, std::string_view text, std::int32_t centre) {
    return centre - static_cast<std::int32_t>(measureText(font, text).width / 2);
}

// Holds references only, so it must not outlive the fonts of the GameUi it was built from.
struct ReportFonts {
    const data::BitmapFont& main;   // the system font, else the small one
    const data::BitmapFont& small;
};

Status drawRow(GameUi& ui, SDL_Renderer* renderer, world::state::World& world, const classic::ClassicTextTable* texts,
               const battle::state::FighterSlot& fighter, std::int32_t y, const ReportFonts& fonts,
               std::uint32_t upscale) {
    // The object is not tested here, because reportFighters lets no slot with a null object
    // through.
    script::runtime::ScriptObject& hero = *fighter.object;
    if (world.runtime) {
        const core::HeroDisplayInfo info = core::heroDisplayInfo(*world.runtime, hero);
        // A missing portrait is skipped and the row goes on; only a failed draw ends it with an
        // error.
        if (data::TextureSet* portrait = iconSpriteByName(ui, renderer, info.portrait);
            portrait != nullptr && !portrait->textures.empty())
            HV_TRY(drawSpriteFrame(*portrait, renderer, 0, 27.0f, static_cast<float>(y + 3), upscale));
    }
    // The hero's own name stands in when the table has no text for its classic id.
    const std::string_view name =
        core::textByIdIn(texts, static_cast<std::uint32_t>(script::runtime::classicIdValue(hero)), hero.name);
    drawShadowedText(fonts.main, ui.frame, textLeft(fonts.main, name, 150), y, name, kNameColour);
    if (const std::string line = reportExperienceLine(texts, fighter.pending_exp); !line.empty())
        drawShadowedText(fonts.small, ui.frame, 77, static_cast<std::int32_t>(std::trunc(static_cast<float>(y) + 80.0f)),
                         line, kExperienceColour);
    // The count is capped at the tally array's size, so a larger count cannot index past its end.
    const std::size_t kills = std::min<std::size_t>(fighter.kill_tally_count, fighter.kill_tally.size());
    for (std::size_t l = 0; l < kills; ++l) {
        const battle::state::KillTallyEntry& kill = fighter.kill_tally[l];
        const classic::FighterRowSet rows =
            classic::pickResistRows({kill.name, {}, static_cast<std::uint32_t>(kill.classic_id)});
        // Each kill takes a column 85 wide: the first icon stands at x 164 with its label centred
        // on 210, the second at 249 and 295. A kill without an icon still gets its label.
        if (!rows.killIcon.empty())
            if (data::TextureSet* icon = iconSpriteByName(ui, renderer, rows.killIcon);
                icon != nullptr && !icon->textures.empty())
                HV_TRY(drawSpriteFrame(*icon, renderer, 0, 164.0f + 85.0f * static_cast<float>(l),
                                       static_cast<float>(y + 6), upscale));
        const std::string label = reportKillLabel(texts, kill);
        const auto centre = static_cast<std::int32_t>(std::trunc(210.0f + 85.0f * static_cast<float>(l)));
        drawShadowedText(fonts.main, ui.frame, textCentred(fonts.main, label, centre), y, label, kCaptionColour);
    }
    return {};
}

}  // namespace

std::string reportExperienceLine(const classic::ClassicTextTable* texts, std::int32_t experience) {
    if (experience <= 0) return {};
    return text::cat(core::textByIdIn(texts, kExperienceText, "Experience"), " +", experience);
}

std::string reportKillLabel(const classic::ClassicTextTable* texts, const battle::state::KillTallyEntry& kill) {
    return text::cat(core::textByIdIn(texts, static_cast<std::uint32_t>(kill.classic_id), "?"), " x", kill.count);
}

ReportFighters reportFighters(const battle::state::BattleState& battle) {
    ReportFighters found;
    for (const battle::state::FighterSlot& slot : battle.fighters) {
        // Stops at the array's capacity, so further party fighters are left out. The stored
        // pointers lead into battle.fighters and hold only while that container is unchanged.
        if (found.count == kReportFighters) break;
        if (slot.side != battle::state::kHeroSide || slot.object == nullptr ||
            script::runtime::outsidePartyValue(*slot.object) != 0)
            continue;
        found.slots[found.count++] = &slot;
    }
    return found;
}

bool openBattleReport(world::state::HeroCard& card, world::state::World& world, bool haveFrames) {
    // Clearing both flags outside battle is what lets the next victory open its report again.
    if (!world.inBattle || world.battle == nullptr) {
        card.open = 0;
        card.closed = 0;
        return false;
    }
    const battle::state::BattleState& battle = *world.battle;
    // Testing for at least the due tick, not for exactly that one, still opens the report when the
    // frames become available late. The open and closed flags keep it from opening, and its music
    // from being queued, a second time in the same battle.
    if (battle.phase == battle::state::BattlePhase::won && battle.outcome_ticks >= static_cast<std::int32_t>(kReportOpenTicks) && card.open == 0 &&
        card.closed == 0 && haveFrames) {
        card.open = 1;
        card.first_row = 0;
        world.music_queue.push_back({std::string(statisticsTrack()), 0});
    }
    return card.open != 0;
}

Status drawBattleReport(GameUi& ui, SDL_Renderer* renderer, world::state::World& world,
                        const classic::ClassicTextTable* texts, world::state::HeroCard& card,
                        platform::TextureHandle& overlay, std::uint32_t upscale) {
    // openBattleReport runs before the check for frames, so the card is also reset when there is
    // nothing to draw. The second check covers a card that was already open while the frames are
    // missing.
    if (!openBattleReport(card, world, !ui.report.textures.empty()) || ui.report.textures.empty()) return {};
    HV_TRY(drawSpriteFrame(ui.report, renderer, 0, 10.0f, 50.0f, upscale));
    // Without a text image or the small font the panel stays on screen with no rows.
    if (ui.frame.pixels.empty() || ui.smallFont == nullptr) return {};
    // The image is reused from draw to draw, so texts left in it would show through the new ones.
    std::fill(ui.frame.pixels.begin(), ui.frame.pixels.end(), std::uint8_t{0});
    const ReportFonts fonts{ui.systemFont != nullptr ? *ui.systemFont : *ui.smallFont, *ui.smallFont};
    const std::string_view close = core::textByIdIn(texts, kCloseText, "Close");
    drawShadowedText(fonts.main, ui.frame, textCentred(fonts.main, close, 313), 409, close, kCaptionColour);

    const ReportFighters fighters = reportFighters(*world.battle);
    const std::uint32_t rows = static_cast<std::uint32_t>(fighters.count);
    // The clamped value is written back to the card: with 5 fighters the first row is at most 2,
    // with 3 or fewer it is 0.
    card.first_row = std::min(card.first_row, rows > kReportRows ? rows - kReportRows : 0u);
    HV_TRY(drawScrollbar(ScrollbarGeometry{kReportRows, 85.0f, 268.0f}, renderer, ui.scrollbar, 601.0f, card.first_row,
                         rows, upscale));
    // Rows are 102 apart, at y 72, 174 and 276; the second condition ends the loop early when
    // fewer fighters remain.
    for (std::uint32_t i = 0; i < kReportRows && card.first_row + i < rows; ++i)
        HV_TRY(drawRow(ui, renderer, world, texts, *fighters.slots[card.first_row + i],
                       static_cast<std::int32_t>(72 + 102 * i), fonts, upscale));

    // The upload must follow the last text call, since texts written to ui.frame afterwards would
    // be missing from this frame.
    HV_TRY_ASSIGN(SDL_Texture* texture, uploadImageTexture(renderer, overlay, ui.frame));
    if (!SDL_RenderTexture(renderer, texture, nullptr, nullptr)) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

Status drawBattleReport(SDL_Renderer* renderer, const FrameSources& sources) {
    // Before the game UI, the world or the play view exists there is nothing to report, which
    // counts as success.
    if (!sources.screens.resources.game.present || !sources.gameView.world || sources.playView == nullptr) return {};
    return drawBattleReport(sources.screens.resources.game, renderer, *sources.gameView.world,
                            classic::currentClassicTexts(), sources.playView->game_ui.hero_card,
                            sources.screens.reportOverlay, spriteUpscaleOf(sources));
}

}  // namespace halvren::ui
