/*
 * Draws the current speech page each frame, back to front: a dark panel, the portrait, the text
 * image and the continue arrow. The name and pictures come from the dialogue lookups, and the text
 * is rendered into an image on the CPU and kept as a texture until its speaker, speech or page
 * changes. Without a dialogue font the whole box is replaced by plain debug text at the bottom of
 * the screen. Layout uses fixed coordinates of a 640 by 480 canvas.
 */
#include "ui/screens/dialogue_box.h"

#include <SDL3/SDL.h>

#include <algorithm>

#include "base/log.h"
#include "data/image/texture_set.h"
#include "ui/draw_frame.h"
#include "ui/screens.h"
#include "ui/screens/dialog_lookups.h"
#include "ui/screens/frame_ops.h"
#include "ui/screens/frame_view.h"
#include "ui/screens/play_pieces.h"
#include "ui/text/cached_text.h"
#include "ui/ui_assets.h"
#include "world/levels/game_view.h"
#include "world/state/world.h"

namespace halvren::ui {

namespace {

constexpr UiColor kNameColour{3, 167, 175};
constexpr UiColor kSpeechColour{181, 181, 181};
constexpr std::size_t kNameLineBytes = 64;
constexpr std::size_t kFallbackNameBytes = 128;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view withoutTrailingBlanks(std::string_view line) {
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    return line;
}

// A row's range of the speech, cut to the text.
std::string_view rowOf(std::string_view text, std::uint32_t start, std::uint32_t end) {
    // Both offsets come from the page data and may lie past the text. A start beyond the end or an
    // empty range gives an empty row, which also keeps substr from throwing.
    if (start >= text.size() || end <= start) return {};
    return text.substr(start, std::min<std::size_t>(end, text.size()) - start);
}

Status fillRect(SDL_Renderer* renderer, SDL_FRect rect, std::uint8_t alpha) {
    // Blending has to be on, or the alpha would not let the scene show through the panel.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    if (!SDL_SetRenderDrawColor(renderer, 0, 0, 0, alpha) || !SDL_RenderFillRect(renderer, &rect)) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

Status debugText(SDL_Renderer* renderer, float x, float y, std::string_view text, UiColor colour) {
    // The debug font reads a terminated copy.
    std::array<char, kFallbackNameBytes> line{};
    // One byte stays free for the terminator, which the zero-filled array supplies: at most 127
    // bytes are drawn.
    const std::size_t kept = std::min(text.size(), line.size() - 1);
    std::copy_n(text.data(), kept, line.data());
    if (!SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, 255) ||
        !SDL_RenderDebugText(renderer, x, y, line.data())) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

Status drawFallback(SDL_Renderer* renderer, world::state::World& world) {
    const FallbackLines split = splitFallbackSpeech(world.dialog_line.text);
    // The block grows upward from row 470, ten pixels for each line and the name. Two lines give y
    // 440 with the speech at 450 and 460, and the panel reaches from 436 to 480.
    const float y = 470.0f - 10.0f * static_cast<float>(split.count + 1);
    HV_TRY(fillRect(renderer, SDL_FRect{0.0f, y - 4.0f, 640.0f, 480.0f - y + 4.0f}, 170));
    const std::string name = fallbackNameLine(speakerDisplayName(world, world.dialog_line.speaker));
    HV_TRY(debugText(renderer, 8.0f, y, name, UiColor{255, 210, 120}));
    for (std::size_t i = 0; i < split.count; ++i)
        HV_TRY(debugText(renderer, 8.0f, y + 10.0f * static_cast<float>(i + 1), split.lines[i], UiColor{235, 235, 235}));
    return {};
}

}  // namespace

float dialogueBoxTop(const world::state::World& world) {
    // The panorama is tested first, so it also decides for a "dialog" run.
    if (world.panorama_on != 0) return 388.0f;
    if (world.scriptlet_run.running != 0 && world.scriptlet_run.name == "dialog") return 338.0f;
    return 348.0f;
}

std::string dialogueNameLine(std::string_view shownName, std::string_view speaker) {
    // The name, ":" and the terminator must fit.
    if (shownName.size() + 2 <= kNameLineBytes) return std::string(shownName) + ":";
    return std::string(speaker);
}

std::string fallbackNameLine(std::string_view shownName) {
    std::string line = std::string(shownName) + ":";
    // Cut to 127 bytes, the most that debugText can show.
    if (line.size() > kFallbackNameBytes - 1) line.resize(kFallbackNameBytes - 1);
    return line;
}

Result<data::RgbaImage> renderDialoguePage(const data::BitmapFont& font, std::string_view nameLine,
                                           std::string_view text, const world::state::DialogPage& page) {
    HV_TRY_ASSIGN(data::RgbaImage image, data::makeRgbaImage(kDialogueTextWidth, kDialogueTextHeight));
    drawShadowedText(font, image, 70, 6, nameLine, kNameColour);
    const std::string_view rows[2] = {rowOf(text, page.first_start, page.first_end),
                                      rowOf(text, page.second_start, page.second_end)};
    std::int32_t y = 24;
    // The count is capped at 2 because only two ranges exist, whatever the page says.
    for (std::uint8_t row = 0; row < std::min<std::uint8_t>(page.rows, 2); ++row) {
        drawShadowedText(font, image, 110, y, withoutTrailingBlanks(rows[row]), kSpeechColour);
        // With a tallest glyph of 14 the rows start at y 24 and 39.
        y += static_cast<std::int32_t>(font.tallest) + 1;
    }
    return image;
}

FallbackLines splitFallbackSpeech(std::string_view text) {
    FallbackLines split;
    std::string_view rest = text;
    while (!rest.empty() && split.count < kFallbackLines) {
        if (rest.size() <= kFallbackLineBytes) {
            split.lines[split.count++] = rest;
            break;
        }
        const std::string_view head = rest.substr(0, kFallbackLineBytes);
        std::size_t cut = head.find_last_of(' ');
        // Without a blank the word is split at 76 bytes. If the only blank is the first byte, the
        // cut is 0: an empty line is stored, and skipping that blank below keeps the loop moving.
        if (cut == std::string_view::npos) cut = kFallbackLineBytes;
        split.lines[split.count++] = rest.substr(0, cut);
        rest.remove_prefix(cut);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    return split;
}

DialoguePageShown shownDialoguePage(const world::state::DialogBox& box) {
    // The stored count may exceed the array, so it is capped before it serves as a bound. With 3
    // pages and current page 5, page 2 is shown without an arrow.
    const std::uint32_t count = std::min<std::uint32_t>(box.page_count, static_cast<std::uint32_t>(box.pages.size()));
    // Leaving here on zero keeps count - 1 from wrapping round.
    if (count == 0) return {};
    const std::uint32_t page = std::min(box.current_page, count - 1);
    return {page, page + 1 < count};
}

Status drawDialogueBox(SDL_Renderer* renderer, const FrameSources& sources) {
    if (!sources.gameView.world) return {};
    world::state::World& world = *sources.gameView.world;
    const DialogueFont& dialogue = sources.screens.resources.shared.dialogueFont;
    if (!dialogue.present || dialogue.font == nullptr) return drawFallback(renderer, world);

    const world::state::DialogBox& box = world.dialog_box;
    const std::string& text = world.dialog_line.text;
    // A box without pages or speech draws nothing, not even the panel. It also guarantees a speech
    // for the page lookup below.
    if (box.page_count == 0 || text.empty()) return {};
    const float top = dialogueBoxTop(world);
    HV_TRY(fillRect(renderer, SDL_FRect{55.0f, top, 530.0f, 63.0f}, 180));

    GameUi* ui = sources.screens.resources.game.present ? &sources.screens.resources.game : nullptr;
    DialogPortraits pictures;
    // Without the HUD's assets the pictures stay null and the box shows text only.
    if (ui != nullptr) pictures = dialogPortraits(*ui, renderer, world);
    const std::uint32_t upscale = spriteUpscaleOf(sources);
    if (pictures.portrait != nullptr && !pictures.portrait->empty() && !pictures.portrait->sizes.empty()) {
        const float height = static_cast<float>(pictures.portrait->sizes[0].height);
        // The portrait stands on the panel's bottom edge and may rise above it: 100 pixels high
        // with top 348, it starts at y 311.
        HV_TRY(drawSpriteFrame(const_cast<data::TextureSet&>(*pictures.portrait), renderer, 0, 55.0f,
                               top + 63.0f - height, upscale));
    }

    const DialoguePageShown shown = shownDialoguePage(box);
    const std::uint32_t page = shown.page;
    DialogueTextCache& cache = sources.screens.dialogueText;
    // The speech is compared by content, so a new line of the same speaker on the same page number
    // is rendered again.
    if (!cache.texture || cache.page != page || cache.text != text || cache.speaker != world.dialog_line.speaker) {
        // Dropped before the rebuild, and the key is stored only after it succeeds. A failed step
        // therefore leaves no texture, and the next frame tries again.
        cache.texture.reset();
        const std::string name =
            dialogueNameLine(speakerDisplayName(world, world.dialog_line.speaker), world.dialog_line.speaker);
        HV_TRY_ASSIGN(const data::RgbaImage image, renderDialoguePage(dialogue.font->font, name, text, box.pages[page]));
        HV_TRY_ASSIGN(cache.texture, data::createTextureFromRgba(renderer, image));
        cache.speaker = world.dialog_line.speaker;
        cache.text = text;
        cache.page = page;
    }
    const SDL_FRect at{55.0f, top, static_cast<float>(kDialogueTextWidth), static_cast<float>(kDialogueTextHeight)};
    if (!SDL_RenderTexture(renderer, cache.texture.get(), nullptr, &at)) {
        logSdlError();
        return Error::Sdl;
    }
    // The arrow is frame 1 of its set, so two textures are required.
    if (pictures.arrow != nullptr && pictures.arrow->textures.size() >= 2 && shown.arrow)
        HV_TRY(drawSpriteFrame(const_cast<data::TextureSet&>(*pictures.arrow), renderer, 1, 564.0f, top + 41.0f, upscale));
    return {};
}

}  // namespace halvren::ui
