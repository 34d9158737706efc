// "frame PATH [F]": one frame of the tool's records composed as the program
// composes it (the UI loaded as the start-up loads it, the pointer of the
// "pointer" step, an arena shown as a loaded view without a background, the
// menu while a menu step holds it open), written as a PNG file.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/config/settings.h"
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
    sources.playView = &toolPlayView();
    sources.grid = &tool.gridDisplay;
    sources.frame = &state.target;
    sources.transition = ui::TransitionFrame{&state.transitionCapture, 0, false};
    sources.marginX = state.target.marginX;
    sources.marginY = state.target.marginY;
    sources.levelArchives = &tool.host.archives;
    const Status drawn = ui::drawFrame(tool.host.renderer.get(), sources);
    if (bare) view.view_loaded = false;
    HV_TRY(drawn);
    return ui::saveFramePng(tool.host.renderer.get(), std::string(path));
}

std::optional<Status> runFrameFamily(Tool& tool, std::string_view word, std::string_view rest) {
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

const StepFamily kFrame{"frame", "\"frame PATH [F]\"", runFrameFamily, nullptr, nullptr};
[[maybe_unused]] const bool registered = addStepFamily(kFrame);

}  // namespace

}  // namespace halvren::world_tool
