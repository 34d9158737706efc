// The scene's frame: "scene PATH [F]" draws the view as the play view does,
// at supersampling factor F (1 to 4, upscaled sprites from 2), and writes it
// as PNG (an arena gets a bare view with light targets); "debug cells|
// objects|areas|walk VALUE" sets a debug layer, "debug shadows|shadow-debug|
// depth|cache VALUE" the world-objects pass's switches (depth 0 and cache 0
// as --no-depth and --no-layer-cache); "pick BX BY" prints the
// battle tile under a background point ("tile C R" or "none"); "project X Y
// Z" prints a world point's background point and depth.
#include <SDL3/SDL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "data/image/png_writer.h"
#include "battle/controls/tile_placement.h"
#include "render/frame_target.h"
#include "render/light_targets.h"
#include "render/scene/draw_context.h"
#include "render/scene/view_sync.h"
#include "ui/frame_png.h"
#include "ui/screens/play_scene.h"
#include "world/state/view/projected_point.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {

namespace {

// The scene options the debug steps set, kept across steps.
render::SceneOptions& toolSceneOptions() {
    // Built on the first call and handed out by reference, so what setDebugLayer changes here is
    // still set when a later step draws.
    static render::SceneOptions options;
    return options;
}

// The scene at the factor into a fresh target, handed to `save` while it is the render target.
template <class Save>
Status drawToolScene(Tool& tool, std::uint32_t factor, Save&& save) {
    // This may open the view host, so the renderer is fetched only afterwards.
    HV_TRY(readySceneView(tool));
    SDL_Renderer* renderer = tool.host.renderer.get();
    render::FrameTarget frame;
    frame.factor = factor;
    frame.spriteUpscale = factor;
    // The target grows with the factor: 2 gives 1280 by 960 pixels. A failed creation returns
    // before any renderer state has changed.
    frame.target.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                         static_cast<int>(640 * factor), static_cast<int>(480 * factor)));
    if (!frame.target) return Error::Sdl;
    // A copy, so the factor, zoom and draw context of this one shot do not stick in the options
    // kept across steps. It must be complete before syncViewTargets reads it.
    render::SceneOptions options = toolSceneOptions();
    options.factor = factor;
    options.zoom = tool.view.camera.zoom;
    options.drawContext = toolDrawContext(tool);
    render::syncViewTargets(tool.view.view, options);
    // The drawing sits in a lambda so that an early return leaves only the lambda. The target and
    // scale are then reset below even when drawing or saving failed, and before the frame's
    // texture is destroyed.
    Status shot = [&]() -> Status {
        if (!SDL_SetRenderTarget(renderer, frame.target.get())) return Error::Sdl;
        // The scene can be drawn in 640 by 480 units whatever the factor: at factor 3 a shape at x
        // 100 lands on pixel 300.
        SDL_SetRenderScale(renderer, static_cast<float>(factor), static_cast<float>(factor));
        // A new texture has no defined contents, so it is cleared to opaque black first.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        // As the program's renderer: shapes drawn without a texture blend over the frame.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        HV_TRY(ui::drawPlayScene(renderer, ui::PlaySceneSources{tool.view.view, tool.view, frame, &tool.play, &tool.gridDisplay}));
        // Called while the frame is still the render target, which is what lets the callback read
        // its pixels back.
        return save(renderer);
    }();
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderScale(renderer, 1.0f, 1.0f);
    return shot;
}

// A missing factor means 1. The range test refuses 0, which would ask for an empty texture, and
// caps the target at 2560 by 1920.
Result<std::uint32_t> factorArgument(const std::vector<std::string_view>& parts) {
    if (parts.size() < 2) return 1u;
    HV_TRY_ASSIGN(const std::uint32_t factor, text::parseU32(parts[1]));
    if (factor < 1 || factor > 4) return Error::BadArgs;
    return factor;
}

Status drawSceneShot(Tool& tool, std::string_view rest) {
    const std::vector<std::string_view> parts = words(rest);
    if (parts.empty() || parts.size() > 2) return Error::BadArgs;
    // The factor is checked before anything is drawn, so a bad one leaves no file behind.
    HV_TRY_ASSIGN(const std::uint32_t factor, factorArgument(parts));
    HV_TRY(drawToolScene(tool, factor, [&](SDL_Renderer* renderer) {
        return ui::saveFramePng(renderer, std::string(parts[0]));
    }));
    // Printed only once the PNG is saved, with the size in pixels: factor 2 prints "1280 960".
    tool.out += text::cat("scene ", parts[0], " ", 640 * factor, " ", 480 * factor, "\n");
    return {};
}

// Writes one layer's RGBA pixels as PNG.
Status writeLayerPng(const std::string& path, const world::state::PixelLayer& layer) {
    // A layer with no pixel buffer gives NotFound, and no file is written.
    const auto* pixels = static_cast<const std::uint8_t*>(layer.buffer.data);
    if (pixels == nullptr) return Error::NotFound;
    std::vector<std::uint8_t> copy(pixels, pixels + layer.buffer.bytes);
    return data::writePngFile(path, data::PngPixels{layer.width, layer.height, copy});
}

// The first four names set flags on the level view. The others go to the options from
// toolSceneOptions and so outlast a change of view.
Status setDebugLayer(Tool& tool, std::string_view rest) {
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() != 2) return Error::BadArgs;
    // Must come before the flags are set: preparing a bare view replaces the whole LevelView and
    // would wipe them.
    HV_TRY(readySceneView(tool));
    HV_TRY_ASSIGN(const std::uint32_t value, text::parseU32(parts[1]));
    world::state::LevelView& view = tool.view.view;
    render::SceneOptions& options = toolSceneOptions();
    // "walk" takes 0 to 2. A larger value fails that test, matches no later name and ends in
    // BadArgs. "depth" is stored inverted: "depth 0" sets noDepth to true.
    if (parts[0] == "cells") view.cells = value != 0;
    else if (parts[0] == "objects") view.objects = value != 0;
    else if (parts[0] == "areas") view.areas = value != 0;
    else if (parts[0] == "walk" && value <= 2) view.walk_layer = static_cast<std::uint8_t>(value);
    else if (parts[0] == "shadows") options.shadows = value != 0;
    else if (parts[0] == "shadow-debug") options.shadowDebug = value != 0;
    else if (parts[0] == "depth") options.noDepth = value == 0;
    else if (parts[0] == "cache") options.layerCache = value != 0;
    else return Error::BadArgs;
    return {};
}

std::optional<Status> runSceneFamily(Tool& tool, std::string_view word, std::string_view rest) {
    // "scene" and "debug" come before the World test because readySceneView makes its own. With
    // nothing after the word they fall through to nullopt.
    if (word == "scene" && !rest.empty()) return drawSceneShot(tool, rest);
    if (word == "debug" && !rest.empty()) return setDebugLayer(tool, rest);
    if (word != "pick" && word != "project") return std::nullopt;
    if (!tool.view.world) return Status(Error::NotFound);
    const world::state::World& w = *tool.view.world;
    if (word == "pick") {
        auto at = floatArguments(rest, 2);
        if (!at) return Status(at.error());
        // The two numbers are taken as background coordinates already, so no zoom or scroll is
        // applied here.
        const battle::TileRef tile = battle::tileAtScreenPoint(w, (*at)[0], (*at)[1]);
        tool.out += tile.found ? text::cat("tile ", tile.column, " ", tile.row, "\n") : std::string("none\n");
        return Status();
    }
    auto at = floatArguments(rest, 3);
    if (!at) return Status(at.error());
    const world::state::ProjectedPoint p = world::state::projectWorldPoint(w.projection, {(*at)[0], (*at)[1], (*at)[2]});
    tool.out += text::cat("project ", number(p.x), " ", number(p.y), " ", number(p.depth), "\n");
    return Status();
}

const StepFamily kScene{"scene", "\"scene PATH [F]\", \"debug cells|objects|areas|walk|shadows|shadow-debug|depth|cache VALUE\", \"pick BX BY\", \"project X Y Z\"",
                        runSceneFamily, nullptr, nullptr};
[[maybe_unused]] const bool registered = addStepFamily(kScene);

}  // namespace

// Builds the context on the first call that finds both models and textures loaded. Until then it
// returns null and the next call tries again; afterwards the same context is returned.
render::DrawContext* toolDrawContext(Tool& tool) {
    std::optional<render::DrawContext>& drawContext = tool.host.drawContext;
    if (!drawContext && tool.host.models && tool.host.textures) {
        drawContext = render::makeDrawContext(tool.host.renderer.get(), *tool.host.models, *tool.host.textures);
        // The context only borrows the model cache and the worker pool. Both live in tool.host, so
        // replacing either one later means updating the pointers set here.
        tool.host.modelCache.emplace().source = &*tool.host.models;
        tool.host.pool = std::make_unique<platform::WorkerPool>(platform::defaultWorkerCount());
        drawContext->modelCache = &*tool.host.modelCache;
        drawContext->pool = tool.host.pool.get();
    }
    return drawContext ? &*drawContext : nullptr;
}

// Makes sure there is a view to draw into. A loaded view is kept as it is, a World with a level
// name goes through enterToolView, and a World without one gets a bare view built here.
Status readySceneView(Tool& tool) {
    if (tool.view.view_loaded) return {};
    if (!tool.view.world) return Error::NotFound;
    if (!tool.view.world->level_name.empty()) return enterToolView(tool);
    HV_TRY(openViewHost(tool));
    world::state::LevelView& view = tool.view.view;
    // Starting from an empty view drops whatever an earlier one held, so the renderer and the
    // World have to be set again after it.
    view = world::state::LevelView{};
    view.renderer = tool.host.renderer.get();
    view.world = tool.view.world.get();
    HV_TRY(render::createLightTargets(view, 1, 640, 480));
    // Set last: if the light targets fail, the view still counts as not loaded and the next call
    // builds it afresh.
    tool.view.view_loaded = true;
    return {};
}

// The model layers are filled as a by-product of drawing the scene, so a whole frame is drawn at
// factor 1 and its picture dropped: the callback saves nothing.
Status drawModelLayer(Tool& tool, std::string_view rest) {
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() != 1) return Error::BadArgs;
    HV_TRY(drawToolScene(tool, 1, [](SDL_Renderer*) { return Status{}; }));
    const world::state::ModelLayer& layer = tool.view.view.light_layers;
    const std::string path(parts[0]);
    HV_TRY(writeLayerPng(path, layer.colour));
    // The extra files are named after the path without its ending: "out.png" gives "out.add.png"
    // and "out.screen.png". A path without ".png" is used whole.
    std::string base = path.ends_with(".png") ? path.substr(0, path.size() - 4) : path;
    // The additive and screen layers are written only when their flags say they were drawn, and
    // the printed line names them by the same flags.
    if (layer.add_drawn != 0) HV_TRY(writeLayerPng(base + ".add.png", layer.additive));
    if (layer.screen_drawn != 0) HV_TRY(writeLayerPng(base + ".screen.png", layer.screen));
    tool.out += text::cat("layer ", path, " ", layer.colour.width, " ", layer.colour.height,
                          layer.add_drawn != 0 ? " add" : "", layer.screen_drawn != 0 ? " screen" : "", "\n");
    return {};
}

}  // namespace halvren::world_tool
