// One frame of the menu screen as the program draws it, on the renderer the
// program opens (a hidden window of the offscreen driver unless one is
// chosen): the main page with a title model of 2,000 triangles beside the
// same page without the model, and the credits page scrolling 40 lines
// beside the page without the model. The sample game's menu assets are
// loaded as start-up loads them, the model and the credits text replaced.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classic/classic_texts.h"
#include "data/level/model_source.h"
#include "render/model_cache.h"
#include "side_by_side.h"
#include "support/level_fixtures.h"
#include "support/sample_archives.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"
#include "ui/menu_pages.h"
#include "ui/screens/menu_screen.h"
#include "ui/ui_asset_names.h"
#include "ui/ui_assets.h"

namespace {

using namespace halvren;

constexpr std::uint32_t kColumns = 25, kRows = 20;  // 25 × 20 quads: 1,000 triangles a part

// A flat grid part of the title model, its corners at (left, bottom) and
// (right, top) in model units, every vertex on the one bone.
testing::MeshSpec gridPart(std::string name, float left, float bottom, float right, float top, std::string texture) {
    testing::MeshSpec mesh;
    mesh.name = std::move(name);
    for (std::uint32_t j = 0; j <= kRows; ++j)
        for (std::uint32_t i = 0; i <= kColumns; ++i) {
            const float u = static_cast<float>(i) / kColumns, v = static_cast<float>(j) / kRows;
            mesh.vertices.push_back({left + (right - left) * u, top - (top - bottom) * v, 0.1f * u * v, u, v});
        }
    for (std::uint32_t k = 0; k < mesh.vertices.size(); ++k) {
        mesh.weightRanges.push_back({k, k + 1});
        mesh.weights.push_back({0, 100});
    }
    const std::uint32_t stride = kColumns + 1;
    for (std::uint32_t j = 0; j < kRows; ++j)
        for (std::uint32_t i = 0; i < kColumns; ++i) {
            const std::uint32_t a = j * stride + i;
            mesh.triangles.push_back({a, a + 1, a + stride});
            mesh.triangles.push_back({a + 1, a + stride + 1, a + stride});
        }
    mesh.textureName = std::move(texture);
    return mesh;
}

std::string titleModelBytes() {
    testing::ModelSpec spec;
    spec.name = "menu";
    spec.bones = {{0, 0, 0}};
    spec.meshes = {gridPart("emblem", -2.2f, -3.2f, 2.2f, 3.2f, "gfx_3d\\textures\\menu_emblem.3df"),
                   gridPart("bar", -3.4f, -0.35f, 3.4f, 0.35f, "menu_bar.3df")};
    return testing::mshBytes(spec);
}

// Forty lines, every fourth a title line (it holds a colon).
std::string creditsText() {
    std::string text = "#1\n";
    for (int i = 0; i < 40; ++i)
        text += i % 4 == 0 ? "section " + std::to_string(i / 4) + ":\n" : "a name of the team " + std::to_string(i) + "\n";
    return text;
}

// The sample game with the benchmark's model and credits, its menu loaded
// for a renderer, and the model cache the menu looks the title model up in.
struct MenuRig {
    testing::TempDir dir;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    data::ModelSource source;
    render::ModelCache models;
    ui::MenuResources menu;
    world::state::ScreenState screen;
    std::string error;

    MenuRig() {
        std::vector<testing::SampleArchiveEntry> entries = testing::sampleGameEntries();
        for (testing::SampleArchiveEntry& e : entries) {
            if (e.entryName == "gfx_3d\\menu.msh") e.bytes = titleModelBytes();
            if (e.entryName == "gfx_3d\\menu.bfr") e.bytes = testing::bfrBytes(30, 1);
            if (e.entryName == "credits.inf") e.bytes = creditsText();
        }
        const std::string dat = dir.file("dat");
        testing::writeSampleArchives(dat, entries);
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
        if (!SDL_Init(SDL_INIT_VIDEO) ||
            !SDL_CreateWindowAndRenderer("menu frame", 640, 480, SDL_WINDOW_HIDDEN, &window, &renderer)) {
            error = SDL_GetError();
            return;
        }
        auto opened = data::openModelSource(dat);
        if (!opened) {
            error = "the model source did not open";
            return;
        }
        source = std::move(*opened);
        models.source = &source;
        ui::loadMenuResources(menu, renderer, dat, ui::activeUiAssetNames(), classic::editionLanguage());
        if (!menu.present) {
            error = "the menu resources did not load";
            return;
        }
        // The title model is multiplied in: a renderer without custom blend modes leaves it out.
        SDL_Texture* probe = menu.textures[0].get();
        if (probe == nullptr || !SDL_SetTextureBlendMode(probe, menu.blendModes[3])) {
            error = std::string("the renderer (") + SDL_GetRendererName(renderer) + ") takes no custom blend mode";
            return;
        }
        const data::Model* model = render::modelByName(models, "menu");
        std::size_t triangles = 0;
        if (model != nullptr)
            for (const data::ModelMesh& mesh : model->meshes) triangles += mesh.triangles.size();
        if (triangles != 2000) {
            error = "the title model has " + std::to_string(triangles) + " triangles, not 2,000";
            return;
        }
        ui::takeMenuGlyphs(screen, menu.menuFont);
        screen.menu_open = 1;
        screen.menu_screen = world::state::MenuScreen::main;
    }
    ~MenuRig() {
        ui::releaseMenuResources(menu);
        models.models.clear();
        data::releaseModelSource(source);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // The frame's drawing waited out: one pixel read back.
    void finish() {
        const SDL_Rect one{0, 0, 1, 1};
        SDL_Surface* pixel = SDL_RenderReadPixels(renderer, &one);
        benchmark::DoNotOptimize(pixel);
        SDL_DestroySurface(pixel);
    }
    void pageFrame(std::uint64_t now, bool withModel) {
        screen.menu_screen = world::state::MenuScreen::main;
        ui::runMenuSteps(screen, 330.0f, 160.0f, now);
        (void)ui::drawMenuPage(renderer, menu, withModel ? &models : nullptr, screen, 330.0f, 160.0f, now);
        finish();
    }
    // The credits between 20 and 28 seconds in: 15 of the 40 lines on the screen.
    void creditsFrame(std::uint64_t frame) {
        screen.menu_screen = world::state::MenuScreen::credits;
        screen.previous_screen = world::state::MenuScreen::main;
        screen.credits_start = 0;
        screen.credits_offset = 0;
        (void)ui::drawCredits(renderer, menu, screen, 20000 + (frame * 33) % 8000);
        finish();
    }
};

MenuRig* rigOf(benchmark::State& state) {
    static std::unique_ptr<MenuRig> rig = std::make_unique<MenuRig>();
    if (!rig->error.empty()) {
        state.SkipWithError(rig->error.c_str());
        return nullptr;
    }
    return rig.get();
}

void menuPageWithTitleModel(benchmark::State& state) {
    MenuRig* rig = rigOf(state);
    if (rig == nullptr) return;
    std::uint64_t now = 1000;
    for (int i = 0; i < 3; ++i) rig->pageFrame(now += 33, true);
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.measured([&] { rig->pageFrame(now += 33, true); });
        timing.reference([&] { rig->pageFrame(now += 33, false); });
    }
    timing.report(state, 1, 1e-6, "us");
}
BENCHMARK(menuPageWithTitleModel)->Unit(benchmark::kMillisecond);

void creditsOfFortyLines(benchmark::State& state) {
    MenuRig* rig = rigOf(state);
    if (rig == nullptr) return;
    std::uint64_t now = 1000, frame = 0;
    for (int i = 0; i < 3; ++i) rig->creditsFrame(frame++);
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.measured([&] { rig->creditsFrame(frame++); });
        timing.reference([&] { rig->pageFrame(now += 33, false); });
    }
    timing.report(state, 1, 1e-6, "us");
}
BENCHMARK(creditsOfFortyLines)->Unit(benchmark::kMillisecond);

}  // namespace
