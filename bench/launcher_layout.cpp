// One layout pass of a 200-element tree shaped like the launcher's settings
// pane (header, tabs, a scroll pane of setting rows with wrapped explanations
// and chips, footer), with a fixed-advance measurer and with the real fonts.
// Each figure is printed beside a reference measured in the same run (sorting
// 10,000 integers) and the ratio of the two.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "launcher/fonts.h"
#include "launcher/layout.h"

namespace {

using namespace halvren::launcher;
using namespace halvren::launcher::layout;

// Gives the yardstick for the ratio: 200 rounds of filling and sorting, averaged. Refilling is
// part of the measured time, and the fixed seed makes the work the same in every run.
double referenceNanoseconds() {
    std::vector<std::uint32_t> values(10000);
    std::mt19937 random(7);
    constexpr int rounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (std::uint32_t& v : values) v = random();
        std::sort(values.begin(), values.end());
        benchmark::DoNotOptimize(values.data());
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / rounds;
}

// Measures by byte count without touching a font, so this variant shows the layout's own cost.
// "DONE" at size 14 gives 0.55 * 14 * 4 = 30.8 wide and 16.8 high.
Dimensions fixedAdvance(std::string_view text, const TextConfig& config, void*) {
    return {0.55f * config.fontSize * static_cast<float>(text.size()), config.fontSize * 1.2f};
}

// Declares the settings tree into a borrowed Layout and counts what it declares, texts included.
// Elements nest by call order, so every open needs its own close; a missing one would put later
// siblings inside the wrong parent.
struct Tree {
    Layout& l;
    int elements = 0;

    void open(ElementDeclaration d) {
        l.openElement(d);
        ++elements;
    }
    void close() { l.closeElement(); }
    void text(std::string_view s, float size, TextWrap wrap = TextWrap::none, float lineHeight = 0) {
        TextConfig c;
        c.fontId = 0;
        c.fontSize = size;
        c.lineHeight = lineHeight;
        c.color = {233, 231, 222, 255};
        c.wrap = wrap;
        l.text(s, c);
        ++elements;
    }
    // Only fills in a declaration, which the caller may still change before passing it to open.
    // Despite the name it also serves for columns, through the direction.
    ElementDeclaration row(SizingAxis w, SizingAxis h, Direction d = Direction::leftToRight, float gap = 0) {
        ElementDeclaration e;
        e.layout.sizing = {w, h};
        e.layout.direction = d;
        e.layout.childGap = gap;
        return e;
    }

    // Declares one setting: a column with title and explanation, then the chips. That is six
    // elements plus two for each chip, so 16 with five chips and 12 with three.
    void settingRow(std::uint32_t index, int chips) {
        ElementDeclaration frame = row(grow(), fit(), Direction::leftToRight, 18);
        frame.id = idOf("row", index);
        frame.layout.padding = {0, 0, 13, 13};
        frame.layout.childAlignment.y = AlignY::center;
        frame.border = {{52, 55, 49, 255}, {0, 0, 0, 1}};
        open(frame);
        open(row(grow(), fit(), Direction::topToBottom, 5));
        text("Background frame rate", 15);
        open(row(grow(560), fit()));
        // This text wraps by words, so its height depends on the width it is given, which the
        // unwrapped labels avoid.
        text("When the window loses focus. A minimized or fully covered window is not drawn at all.", 12,
             TextWrap::words, 17);
        close();
        close();
        open(row(fit(), fit(), Direction::leftToRight, 4));
        for (int c = 0; c < chips; ++c) {
            ElementDeclaration chip = row(fit(), fit());
            // Eight numbers are set aside per row, so ids stay distinct for up to eight chips:
            // chip 3 of row 2 gets 2 * 8 + 3 = 19.
            chip.id = idOf("chip", index * 8 + static_cast<std::uint32_t>(c));
            chip.layout.padding = {12, 12, 9, 9};
            chip.backgroundColor = {26, 28, 25, 255};
            chip.cornerRadius = radius(3);
            chip.border = {{72, 75, 67, 255}, outside(1)};
            open(chip);
            text("Stretch", 13);
            close();
        }
        close();
        close();
    }

    // Declares the whole pane, 203 elements: 7 for root and header, 7 for the tabs, 1 for the
    // scroll pane, 184 for its rows and 4 for the footer.
    void build(float paneScroll) {
        ElementDeclaration root = row(grow(), grow(), Direction::topToBottom);
        root.id = idOf("settings");
        root.layout.padding = {31, 31, 22, 18};
        root.customTag = 2;
        open(root);
        open(row(grow(), fit()));
        text("SETTINGS", 32);
        // An empty element that grows takes the spare width and so pushes the back button to the
        // right edge.
        open(row(grow(), fit()));
        close();
        ElementDeclaration back = row(fit(), fit(), Direction::leftToRight, 6);
        back.id = idOf("back");
        open(back);
        ElementDeclaration icon = row(fixed(15), fixed(15));
        // The commands of a pass are counted but not drawn here, so the tree's own address is
        // enough as a texture pointer.
        icon.image.texture = this;
        open(icon);
        close();
        text("BACK TO LAUNCHER", 13);
        close();
        close();
        ElementDeclaration tabs = row(grow(), fit(), Direction::leftToRight, 25);
        tabs.border = {{68, 70, 62, 255}, {0, 0, 0, 1}};
        open(tabs);
        for (std::uint32_t t = 0; t < 3; ++t) {
            ElementDeclaration tab = row(fit(), fit());
            tab.id = idOf("tab", t);
            tab.layout.padding = {2, 2, 0, 12};
            open(tab);
            text("DISPLAY", 14);
            close();
        }
        close();
        ElementDeclaration pane = row(grow(), grow(), Direction::topToBottom);
        pane.id = idOf("pane");
        pane.layout.padding = {0, 14, 6, 6};
        // Clips and scrolls vertically only. The offset comes from the layout's own scroll state,
        // passed in by runPass.
        pane.clip = {false, true, {0, paneScroll}};
        open(pane);
        // Seven rows with five chips and six with three: 7 * 16 + 6 * 12 = 184 elements.
        for (std::uint32_t r = 0; r < 13; ++r) settingRow(r, r % 2 == 0 ? 5 : 3);
        close();
        open(row(grow(), fit()));
        text("SETTINGS ARE SAVED WHEN YOU PRESS PLAY", 11);
        ElementDeclaration done = row(fit(), fit());
        done.id = idOf("done");
        done.layout.padding = {30, 30, 12, 12};
        open(done);
        text("DONE", 14);
        close();
        close();
        close();
    }
};

// Shared body of both benchmarks, which differ only in the measurer and its user data. The loop
// runs complete passes over one Layout, so scroll state carries over from pass to pass.
void runPass(benchmark::State& state, MeasureTextFn measure, void* userData) {
    std::vector<std::byte> arena(Layout::minMemorySize());
    Layout layout;
    if (!layout.init(arena, {900, 620}, {}).ok()) {
        state.SkipWithError("arena");
        return;
    }
    layout.setMeasureTextFunction(measure, userData);
    int elements = 0;
    std::size_t commands = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        layout.setPointerState({400, 300}, false);
        // Pointer and scroll input are applied before beginLayout, so the offset read for this
        // pass already includes the movement.
        layout.updateScrollContainers({0, -30}, 1.0f / 60);
        layout.beginLayout();
        // A new Tree for each pass restarts the element count at zero.
        Tree tree{layout};
        // The id must be the one build gives the scroll pane, or the offset would belong to
        // another element.
        tree.build(layout.scrollOffset(idOf("pane")).y);
        const auto out = layout.endLayout();
        // Both counts are overwritten on every pass, so the counters report the last one.
        commands = out.size();
        elements = tree.elements;
        benchmark::DoNotOptimize(out.data());
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    const double perPass = elapsed.count() / static_cast<double>(state.iterations());
    const double reference = referenceNanoseconds();
    state.counters["elements"] = elements;
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["pass_ns"] = perPass;
    state.counters["reference_ns"] = reference;
    state.counters["ratio"] = perPass / reference;
}

void settingsPaneLayoutFixedAdvance(benchmark::State& state) { runPass(state, fixedAdvance, nullptr); }
BENCHMARK(settingsPaneLayoutFixedAdvance);

// The renderer exists because baking needs one; nothing is drawn on the 8 × 8 surface. Both
// branches fall through to the same cleanup.
void settingsPaneLayoutLauncherFonts(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    auto atlas = std::make_unique<FontAtlas>();
    if (!renderer || !bakeLauncherFonts(*atlas, renderer, 1).ok()) {
        state.SkipWithError("bake");
    } else {
        runPass(state, measureTextCallback, atlas.get());
    }
    // The atlas was baked with this renderer, so it is released while the renderer still exists.
    releaseFontAtlas(*atlas);
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
}
BENCHMARK(settingsPaneLayoutLauncherFonts);

}  // namespace
