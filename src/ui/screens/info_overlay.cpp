/*
 * Builds the two text lines of the info overlay and draws them on a dark band. The line functions
 * write into a buffer of the caller and return a view, so the buffer has to live as long as the
 * text is used. Missing archives, entries or worlds give shorter or empty parts instead of an
 * error.
 */
#include "ui/screens/info_overlay.h"

#include <SDL3/SDL.h>

#include <cmath>

#include "base/log.h"
#include "ui/draw_frame.h"
#include "ui/screens.h"
#include "ui/text/line_writer.h"
#include "world/levels/game_view.h"

namespace halvren::ui {

namespace {

// A frame past the size list gives a default size instead of a read outside it.
data::TextureSize shownSize(const ArchiveViewer& viewer) {
    const std::size_t frame = viewer.shownFrame;
    return frame < viewer.image.sizes.size() ? viewer.image.sizes[frame] : data::TextureSize{};
}

// Cut toward zero; a value no integer holds shows as 0.
std::int64_t truncated(float v) {
    // The limit lies just under 2^63, about 9.22e18, so the cast cannot overflow; NaN and the
    // infinities fail the first test.
    return std::isfinite(v) && std::fabs(v) < 9.0e18f ? static_cast<std::int64_t>(v) : 0;
}

}  // namespace

std::string_view infoEntryLine(LineBuffer& buffer, const FrameSources& sources) {
    LineWriter<256> out(buffer);
    // Without an archive list the count is 0 and no name follows, so index 0 reads "[1/0] ".
    const std::size_t count = sources.levelArchives != nullptr ? sources.levelArchives->size() : 0;
    const std::size_t index = sources.screens.viewer.archiveIndex;
    out.text("[").number(index + 1).text("/").number(count).text("] ");
    if (index < count) out.text((*sources.levelArchives)[index]);
    return out.cut();
}

std::string_view viewerCaptionLine(CaptionBuffer& buffer, const ArchiveViewer& viewer, bool autoplay) {
    const std::size_t count = viewer.viewable.size();
    // Leaving here on an empty list also keeps count - 1 below from wrapping.
    if (count == 0 || !viewer.archiveOpen) return viewerNoImages(buffer);
    // A position past the end falls back to the last image: 9 of 4 becomes 3 and is shown as 4.
    const std::size_t position = viewer.position < count ? viewer.position : count - 1;
    const std::uint64_t entry = viewer.viewable[position];
    const std::string_view name = entry < viewer.archive.entries.size() ? viewer.archive.entries[entry].name : "";
    Result<std::string_view> caption =
        viewer.error ? viewerErrorCaption(buffer, position + 1, count, name, *viewer.error)
                     : viewerCaption(buffer, position + 1, count, name, viewer.shownFrame + 1,
                                     viewer.image.textures.size(), shownSize(viewer).width, shownSize(viewer).height,
                                     autoplay ? "  >" : "");
    // A caption too long for its buffer is shown cut.
    return caption ? *caption : std::string_view(buffer.data());
}

std::string_view levelLine(LineBuffer& buffer, const FrameSources& sources) {
    LineWriter<256> out(buffer);
    const world::GameView& view = sources.gameView;
    const world::state::World* world = view.world.get();
    out.text("level ").text(world ? std::string_view(world->level_name) : "").text(": tick ").number(world ? world->tick : 0);
    if (view.clock.paused) out.text(" (paused)");
    if (view.clock.speed >= 2) out.text(" >>");
    out.text("  scroll ").number(truncated(view.camera.scroll_x)).text(",");
    out.number(truncated(view.camera.scroll_y));
    // The scale is shown in whole percent, so 1.25 reads 125%.
    out.text("  model scale ").number(truncated(sources.modelScale * 100.0f)).text("%  hero ");
    out.text(world ? std::string_view(world->selected_hero) : "");
    return out.cut();
}

Status drawInfoOverlay(SDL_Renderer* renderer, std::string_view first, std::string_view second) {
    const SDL_FRect band{0.0f, 0.0f, 640.0f, 22.0f};
    // SDL_RenderDebugText needs text ending in a zero byte, which a string_view does not promise,
    // so both lines are copied first.
    LineBuffer one{}, two{};
    LineWriter<256>(one).text(first);
    LineWriter<256>(two).text(second);
    // The chain stops at the first failing call, so one failure is logged once and the rest of the
    // overlay is left out.
    if (!SDL_SetRenderDrawColor(renderer, 0, 0, 0, 180) || !SDL_RenderFillRect(renderer, &band) ||
        !SDL_SetRenderDrawColor(renderer, 255, 220, 120, 255) || !SDL_RenderDebugText(renderer, 4.0f, 2.0f, one.data()) ||
        !SDL_RenderDebugText(renderer, 4.0f, 12.0f, two.data())) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

}  // namespace halvren::ui
