// "frame PATH [F]": one frame of the tool's records composed as the program
// composes it (the UI loaded as the start-up loads it, the pointer of the
// "pointer" step, an arena shown as a loaded view without a background, the
// menu while a menu step holds it open), written as a PNG file. What the
// frames keep between them: "ui" (the UI loaded now, the dialogue font's
// widths given to the view and its World as the start-up gives them),
// "clock N" (the World's tick counter N ticks on, nothing ticked),
// "phaseticks N" (the ticks since the battle's outcome: its end count and
// the level flow's counter), "card" (prints the battle report's state),
// "card close" (closed as its Close button does), "card row N", "points
// HERO N" (level points waiting), "levelup" (the level-up prompt once),
// "panel close" (the hero panel gone), "tally FIGHTER CLASS ID" (a kill of
// that kind counted for the fighter) and "earned FIGHTER N" (experience
// earned in the battle).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/config/settings.h"
#include "app/hosts/level_up_sheet.h"
#include "battle/state/battle_state.h"
#include "battle/strike/experience.h"
#include "base/text.h"
#include "console/console.h"
#include "data/video/video_queue.h"
#include "render/frame_target.h"
#include "render/scene/draw_context.h"
#include "render/scene/view_sync.h"
#include "classic/classic_texts.h"
#include "ui/draw_frame.h"
#include "ui/menu_pages.h"
#include "ui/frame_png.h"
#include "ui/screen_resources.h"
#include "ui/screens.h"
#include "world/state/view/play_view.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {

namespace {

// What the frames draw with beside the tool's view; it goes before the host's renderer.
struct FrameState {
    ui::Screens screens;
    render::FrameTarget target;
    console::Console console;
    data::VideoPlayback video;
    platform::TextureHandle transitionCapture;
    std::vector<std::string> archives;
    bool menuLoaded = false;
    std::string levelUpResumeTrack;
    ~FrameState() {
        ui::releaseScreenResources(screens.resources);
        render::destroyFrameTextures(target);
    }
};

FrameState& frameState(Tool& tool) {
    if (!tool.frameState) {
        auto state = std::make_shared<FrameState>();
        ui::loadScreenResources(state->screens.resources, tool.host.renderer.get(), tool.dataFolder, false);
        state->screens.debugOverlays = config::Settings{}.debug;
        if (const ui::DialogueFont& dialogue = state->screens.resources.shared.dialogueFont; dialogue.present) {
            tool.view.dialog_glyph_widths = &dialogue.widths;
            if (tool.view.world) tool.view.world->dialog_glyph_widths = &dialogue.widths;
        }
        tool.frameState = state;
    }
    return *static_cast<FrameState*>(tool.frameState.get());
}

Status drawToolFrame(Tool& tool, std::string_view path, std::uint32_t factor) {
    HV_TRY(openViewHost(tool));
    // As the program's window draws.
    SDL_SetRenderDrawBlendMode(tool.host.renderer.get(), SDL_BLENDMODE_BLEND);
    FrameState& state = frameState(tool);
    world::GameView& view = tool.view;
    // An arena has no level view: it is shown as a loaded one without a background.
    const bool bare = view.world && !view.view_loaded;
    if (bare) view.view_loaded = true;
    const config::Settings settings;
    state.target.requested = factor;
    const render::SceneSize scene{view.view_loaded, view.backgroundWidth, view.backgroundHeight};
    render::beginFrame(tool.host.renderer.get(), state.target,
                       render::FrameSettings{settings.scaling, settings.upscale, settings.hires}, scene);
    render::SceneOptions options;
    options.factor = state.target.factor;
    options.zoom = view.camera.zoom;
    options.worldZoom = state.target.worldZoom;
    options.margins = render::Margins{state.target.marginX, state.target.marginY};
    options.drawContext = toolDrawContext(tool);
    if (view.view_loaded) render::syncViewTargets(view.view, options);
    // The menu, once a step opened it: its resources loaded as play mode loads them.
    world::state::ScreenState* menu = tool.screen.menu_open != 0 ? &tool.screen : nullptr;
    if (menu != nullptr && !state.menuLoaded) {
        ui::loadMenuResources(state.screens.resources.menu, tool.host.renderer.get(), tool.dataFolder,
                              ui::activeUiAssetNames(), classic::editionLanguage());
        ui::takeMenuGlyphs(tool.screen, state.screens.resources.menu.menuFont);
        state.menuLoaded = true;
    }
    ui::FrameSources sources{state.screens, view, state.console, state.video, menu, data::AudioOutput{}};
    // The play view the click and HUD steps change.
    sources.playView = &toolPlayView();
    sources.grid = &tool.gridDisplay;
    sources.frame = &state.target;
    sources.transition = ui::TransitionFrame{&state.transitionCapture, 0, false};
    sources.marginX = state.target.marginX;
    sources.marginY = state.target.marginY;
    sources.levelArchives = &tool.host.archives;
    sources.menuModels = tool.host.modelCache ? &*tool.host.modelCache : nullptr;
    const Status drawn = ui::drawFrame(tool.host.renderer.get(), sources);
    if (bare) view.view_loaded = false;
    HV_TRY(drawn);
    return ui::saveFramePng(tool.host.renderer.get(), std::string(path));
}

Status cardStep(Tool& tool, std::string_view rest) {
    world::state::HeroCard& card = toolPlayView().game_ui.hero_card;
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() == 1 && parts[0] == "close") {
        card.open = 0;
        card.closed = 1;
    } else if (parts.size() == 2 && parts[0] == "row") {
        HV_TRY_ASSIGN(const std::int32_t row, intArgument(parts[1]));
        if (row < 0) return Error::BadArgs;
        card.first_row = static_cast<std::uint32_t>(row);
    } else if (!parts.empty()) {
        return Error::BadArgs;
    }
    tool.out += text::cat("card open ", int(card.open), " closed ", int(card.closed), " first ", card.first_row, "\n");
    return {};
}

Status keptStep(Tool& tool, world::state::World& w, std::string_view word, std::string_view rest) {
    const std::vector<std::string_view> parts = words(rest);
    if (word == "clock" || word == "phaseticks") {
        if (parts.size() != 1) return Error::BadArgs;
        HV_TRY_ASSIGN(const std::int32_t n, intArgument(parts[0]));
        if (n < 0) return Error::BadArgs;
        if (word == "clock") {
            w.tick += static_cast<std::uint64_t>(n);
            return {};
        }
        if (!w.inBattle || w.battle == nullptr) return Error::NotFound;
        w.battle->outcome_ticks = n;
        w.battle->phase_ticks = static_cast<std::uint32_t>(n);
        return {};
    }
    if (word == "tally" || word == "earned") {
        if (!w.inBattle || w.battle == nullptr) return Error::NotFound;
        if (parts.size() != (word == "tally" ? 3u : 2u)) return Error::BadArgs;
        HV_TRY_ASSIGN(const std::uint16_t index, fighterIndex(w, parts[0]));
        battle::state::FighterSlot& slot = w.battle->fighters[index];
        HV_TRY_ASSIGN(const std::int32_t n, intArgument(parts.back()));
        if (word == "earned") slot.pending_exp = n;
        else battle::addKillToTally(slot, parts[1], n);
        return {};
    }
    if (word == "panel") {
        if (parts.size() != 1 || parts[0] != "close") return Error::BadArgs;
        toolPlayView().game_ui.hero_panel = {};
        return {};
    }
    if (word == "points") {
        if (parts.size() != 2) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject* hero, namedObject(w, parts[0]));
        HV_TRY_ASSIGN(hero->engine->level_up_points, intArgument(parts[1]));
        return {};
    }
    // levelup
    if (!parts.empty()) return Error::BadArgs;
    FrameState& state = frameState(tool);
    // A bare arena is shown as a loaded view, as the frames show it.
    const bool bare = !tool.view.view_loaded;
    tool.view.view_loaded = true;
    app::openLevelUpSheet(app::LevelUpSources{state.screens.resources.game.present, tool.view, toolPlayView().game_ui,
                                              state.levelUpResumeTrack});
    if (bare) tool.view.view_loaded = false;
    const world::state::HeroPanelState& panel = toolPlayView().game_ui.hero_panel;
    tool.out += text::cat("panel ", panel.shown != 0 ? std::string_view(panel.hero) : std::string_view("-"), " level_up ",
                          int(panel.level_up), " points ", panel.points, "\n");
    return {};
}

std::optional<Status> runFrameFamily(Tool& tool, std::string_view word, std::string_view rest) {
    if (word == "ui" && rest.empty()) {
        HV_TRY(openViewHost(tool));
        frameState(tool);
        return Status();
    }
    if (word == "card") {
        HV_TRY(openViewHost(tool));
        return cardStep(tool, rest);
    }
    const bool kept = word == "clock" || word == "phaseticks" || word == "points" || word == "tally" ||
                      word == "earned" || (word == "panel" && rest == "close");  // "panel HERO": the HUD's step
    if (word == "levelup" || (kept && !rest.empty())) {
        if (word != "clock" && word != "phaseticks" && word != "points" && word != "tally" && word != "earned")
            HV_TRY(openViewHost(tool));
        return printingChanges(tool, [&](world::state::World& w) { return keptStep(tool, w, word, rest); });
    }
    if (word != "frame" || rest.empty()) return std::nullopt;
    // "frame PATH F": the supersampling factor as --hires F gives it.
    const std::vector<std::string_view> parts = words(rest);
    std::uint32_t factor = 0;
    if (parts.size() == 2) {
        const auto given = text::parseU64(parts[1]);
        if (!given || *given < 1 || *given > 4) return Status(Error::BadArgs);
        factor = static_cast<std::uint32_t>(*given);
        return drawToolFrame(tool, parts[0], factor);
    }
    return drawToolFrame(tool, rest, factor);
}

const StepFamily kFrame{"frame",
                        "\"frame PATH [F]\" \"ui\" \"clock N\" \"phaseticks N\" \"card [close|row N]\" "
                        "\"points HERO N\" \"levelup\" \"panel close\" \"tally FIGHTER CLASS ID\" "
                        "\"earned FIGHTER N\"",
                        runFrameFamily, nullptr, nullptr};
[[maybe_unused]] const bool registered = addStepFamily(kFrame);

}  // namespace

}  // namespace halvren::world_tool
