/*
 * Declares the launcher's reusable controls as small groups of layout elements and answers their
 * clicks in the same call. Hover and clicks are tested by id against the last finished frame, so a
 * control must keep its id from frame to frame and cannot be hit before it has been laid out once.
 * Setting rows are built in two steps: a frame function declares the label side and leaves an
 * element open, and the caller adds its control and closes it. Icon textures are loaded on first
 * use and kept in the state. Texts are passed on as views, so their storage must last until the
 * frame is drawn.
 */
#include "launcher/widgets.h"

#include <SDL3/SDL.h>
#include <stb_image.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "base/embedded.h"
#include "launcher/draw.h"
#include "launcher/folder_check.h"

namespace halvren::launcher {

using layout::AlignX;
using layout::AlignY;
using layout::Color;
using layout::Direction;
using layout::ElementDeclaration;
using layout::ElementId;

namespace {

constexpr Color rowRule{52, 55, 49, 255};
constexpr Color explanationGrey{147, 149, 140, 255};

// Both need state.layout to be set; only pointerOver checks for that.
void open(LauncherState& state, const ElementDeclaration& d) { state.layout->openElement(d); }
void close(LauncherState& state) { state.layout->closeElement(); }

// The size is left at fit, so the box is its content plus the padding unless the caller sets a
// size afterwards, as iconButton does.
ElementDeclaration centredBox(ElementId id, layout::Padding padding, float radius, Color background, Color border) {
    ElementDeclaration d;
    d.id = id;
    d.layout.padding = padding;
    d.layout.childAlignment = {AlignX::center, AlignY::center};
    d.backgroundColor = background;
    d.cornerRadius = layout::radius(radius);
    d.border = {border, layout::outside(1)};
    return d;
}

// The explanation line of a setting row, wrapped in a box of at most 560.
void explanationText(LauncherState& state, std::string_view explanation, Color color) {
    ElementDeclaration box;
    box.layout.sizing = {layout::grow(560), layout::fit()};
    open(state, box);
    launcherText(state, explanation, {LauncherFont::text, 12, color, 0, 17, true});
    close(state);
}

}  // namespace

// Nothing is copied here: pass literals or buffers held by the state, not a string that dies
// before the render commands are drawn.
void launcherText(LauncherState& state, std::string_view text, const TextStyle& style) {
    layout::TextConfig config;
    config.fontId = static_cast<std::uint16_t>(style.font);
    config.fontSize = style.size;
    config.letterSpacing = style.letterSpacing;
    config.lineHeight = style.lineHeight;
    config.color = style.color;
    config.wrap = style.wrap ? layout::TextWrap::words : layout::TextWrap::none;
    state.layout->text(text, config);
}

// An element without children. With a growing width it takes the free space and pushes its
// siblings apart; with fixed sizes it is a plain gap.
void spacer(LauncherState& state, layout::SizingAxis width, layout::SizingAxis height) {
    ElementDeclaration d;
    d.layout.sizing = {width, height};
    open(state, d);
    close(state);
}

bool pointerOver(const LauncherState& state, ElementId id) { return state.layout && state.layout->pointerOver(id); }

bool clickedOn(const LauncherState& state, ElementId id) { return state.pointerPressed && pointerOver(state, id); }

// The pending check sits in the widget itself, so every text button goes dead while a folder
// dialog is open: no hover, greyed label, and false as the result.
bool textButton(LauncherState& state, ElementId id, std::string_view label) {
    const bool live = !state.folderDialogPending;
    const bool hover = live && pointerOver(state, id);
    open(state, centredBox(id, {14, 14, 10, 10}, 4, hover ? Color{47, 40, 28, 255} : Color{36, 32, 24, 255},
                           hover ? palette::accent : Color{106, 88, 64, 255}));
    launcherText(state, label, {LauncherFont::text, 13, live ? Color{243, 160, 66, 255} : palette::disabled});
    close(state);
    return live && clickedOn(state, id);
}

bool iconButton(LauncherState& state, ElementId id, int icon) {
    const bool hover = pointerOver(state, id);
    ElementDeclaration d = centredBox(id, {}, 5, {22, 24, 21, 176}, hover ? palette::accent : Color{90, 90, 82, 255});
    // Replaces the fit size, so the button stays 35 square and the alignment from centredBox puts
    // the icon of 18 in its middle.
    d.layout.sizing = {layout::fixed(35), layout::fixed(35)};
    open(state, d);
    iconImage(state, icon, 18, hover ? palette::accent : Color{221, 221, 221, 255});
    close(state);
    return clickedOn(state, id);
}

std::string_view iconAssetName(int icon) {
    static constexpr std::array<std::string_view, launcherIconCount> names = {
        "launcher/icon_gear.png",  "launcher/icon_info.png",    "launcher/icon_back.png",
        "launcher/icon_check.png", "launcher/icon_warning.png", "launcher/icon_play.png",
    };
    // Any number outside 1 to 5 falls back to entry 0, the gear. The upper bound is written out,
    // so a further icon needs it raised here and in iconImage.
    return names[static_cast<std::size_t>(icon >= 1 && icon <= 5 ? icon : 0)];
}

void iconImage(LauncherState& state, int icon, float size, Color tint) {
    // Must map numbers exactly as iconAssetName does, or a texture would be kept in another icon's
    // slot.
    const std::size_t slot = static_cast<std::size_t>(icon >= 1 && icon <= 5 ? icon : 0);
    platform::TextureHandle& texture = state.icons[slot];
    // Loads once and then reuses the handle. A failed load leaves the slot empty, so it is tried
    // again each time the icon is laid out.
    if (!texture && state.renderer) {
        if (auto bytes = findEmbeddedAsset(iconAssetName(icon))) texture = loadImageTexture(state, *bytes);
    }
    ElementDeclaration d;
    // The size does not depend on the texture, so an icon that could not be loaded still keeps its
    // place in the row.
    d.layout.sizing = {layout::fixed(size), layout::fixed(size)};
    d.image.texture = texture.get();
    // For an image element the background colour serves as the tint.
    d.backgroundColor = tint;
    d.userData = iconMarker();
    open(state, d);
    close(state);
}

// The index is part of the id, so it must differ between the chips of one frame. A selected or
// disabled chip neither hovers nor reports a click.
bool packageChip(LauncherState& state, std::uint32_t index, std::string_view label, bool selected, bool enabled) {
    const ElementId id = layout::idOf("game", index);
    const bool live = enabled && !selected;
    const bool hover = live && pointerOver(state, id);
    Color background{23, 26, 24, 187}, border{89, 90, 81, 255}, text{210, 207, 198, 255};
    // Selection is tested before the disabled state, so a chip that is both keeps the accent
    // border but gets the greyed text.
    if (selected) {
        background = {48, 35, 25, 255};
        border = palette::accent;
        text = enabled ? palette::accent : palette::disabled;
    } else if (!enabled) {
        text = palette::disabled;
    } else if (hover) {
        border = palette::accent;
    }
    open(state, centredBox(id, {15, 15, 11, 11}, 4, background, border));
    launcherText(state, label, {LauncherFont::text, 12, text});
    close(state);
    return live && clickedOn(state, id);
}

// Returns with the row still open: the caller declares its control next and then closes the row
// once. The label column grows, which pushes that control to the right edge. The enabled flag only
// changes colours here; ignoring clicks is up to the caller.
void settingRowFrame(LauncherState& state, ElementId id, std::string_view label, std::string_view explanation,
                     bool lastRow, bool enabled) {
    ElementDeclaration row;
    row.id = id;
    row.layout.sizing = {layout::grow(), layout::fit()};
    row.layout.padding = {0, 0, 13, 13};
    row.layout.childGap = 18;
    row.layout.childAlignment.y = AlignY::center;
    if (!lastRow) row.border = {rowRule, {0, 0, 0, 1}};
    open(state, row);
    ElementDeclaration column;
    column.layout.sizing = {layout::grow(), layout::fit()};
    column.layout.childGap = 5;
    column.layout.direction = Direction::topToBottom;
    open(state, column);
    launcherText(state, label, {LauncherFont::strong, 15, enabled ? palette::ink : palette::disabled});
    // An empty explanation declares no element, so the column's gap is not added below the label.
    if (!explanation.empty()) explanationText(state, explanation, enabled ? explanationGrey : palette::disabled);
    close(state);
}

// Leaves its column open so that the caller can put more below the explanation, and the caller
// must close it. Unlike a setting row, the explanation wraps at the column's full width instead of
// at 560.
void headingRow(LauncherState& state, std::string_view label, std::string_view explanation, bool lastRow) {
    ElementDeclaration column;
    column.layout.sizing = {layout::grow(), layout::fit()};
    column.layout.padding = {0, 0, 13, 13};
    column.layout.childGap = 5;
    column.layout.direction = Direction::topToBottom;
    if (!lastRow) column.border = {rowRule, {0, 0, 0, 1}};
    open(state, column);
    launcherText(state, label, {LauncherFont::strong, 15, palette::ink});
    launcherText(state, explanation, {LauncherFont::text, 12, explanationGrey, 0, 17, true});
}

void toggleRow(LauncherState& state, ElementId id, std::string_view label, std::string_view explanation, bool& flag,
               bool lastRow) {
    // The id belongs to the whole row, so a click on the label works as well as one on the switch.
    // Flipping before anything is declared lets this frame already show the new position.
    if (clickedOn(state, id)) flag = !flag;
    settingRowFrame(state, id, label, explanation, lastRow, true);
    ElementDeclaration track;
    track.layout.sizing = {layout::fixed(44), layout::fixed(25)};
    // Half the height of 25, which makes the ends round; the knob's 9.5 is likewise half of 19 and
    // makes it a circle.
    track.cornerRadius = layout::radius(12.5f);
    track.backgroundColor = flag ? palette::accent : Color{68, 70, 63, 255};
    open(state, track);
    ElementDeclaration knob;
    knob.layout.sizing = {layout::fixed(19), layout::fixed(19)};
    knob.cornerRadius = layout::radius(9.5f);
    knob.floating.attachTo = layout::AttachTo::parent;
    // Both positions leave a margin of 3: on the right 44 - 22 - 19 = 3, and below 25 - 3 - 19 =
    // 3.
    knob.floating.offset = flag ? layout::Vec2{22, 3} : layout::Vec2{3, 3};
    // Without this the floating knob would hide the row from the pointer, and a click on the knob
    // would not toggle.
    knob.floating.pointerPassThrough = true;
    knob.backgroundColor = flag ? Color{21, 21, 21, 255} : Color{221, 221, 221, 255};
    open(state, knob);
    // Closes the knob, the track and then the row that settingRowFrame left open.
    close(state);
    close(state);
    close(state);
}

// Reports a click but changes no setting: the caller stores the value for the index, and the new
// chip is marked in the next frame. The row takes the plain id and each chip the id with its
// index, so one string names them all.
ChoiceClick choiceRow(LauncherState& state, std::string_view id, std::string_view label, std::string_view explanation,
                      std::span<const std::string_view> choices, std::uint32_t selected, bool hasSelection,
                      bool enabled, bool lastRow) {
    ChoiceClick click;
    settingRowFrame(state, layout::idOf(id), label, explanation, lastRow, enabled);
    ElementDeclaration chips;
    chips.layout.childGap = 4;
    open(state, chips);
    for (std::uint32_t i = 0; i < choices.size(); ++i) {
        const ElementId chipId = layout::idOf(id, i);
        // A disabled row marks no chip, even when a value is set. A selected index past the last
        // chip marks none either.
        const bool isSelected = enabled && hasSelection && i == selected;
        const bool hover = enabled && !isSelected && pointerOver(state, chipId);
        if (hover && state.pointerPressed) click = {true, i};
        if (isSelected) {
            open(state, centredBox(chipId, {12, 12, 9, 9}, 3, palette::accent, palette::accent));
            launcherText(state, choices[i], {LauncherFont::strong, 13, {23, 19, 14, 255}});
        } else if (hover) {
            open(state, centredBox(chipId, {12, 12, 9, 9}, 3, {37, 39, 31, 255}, {106, 108, 98, 255}));
            launcherText(state, choices[i], {LauncherFont::text, 13, {193, 192, 184, 255}});
        } else {
            open(state, centredBox(chipId, {12, 12, 9, 9}, 3, {26, 28, 25, 255}, {72, 75, 67, 255}));
            launcherText(state, choices[i], {LauncherFont::text, 13, enabled ? Color{193, 192, 184, 255} : palette::disabled});
        }
        close(state);
    }
    // Ends the group of chips, then the row opened by settingRowFrame.
    close(state);
    close(state);
    return click;
}

// Keeps the end of the path, the part that tells folders apart. Cuts are tried from the left, so
// the first one that fits keeps the most: "/games/vardun" is tried as "…games/vardun", then
// "…ames/vardun" and so on. If no cut fits, the whole path is kept and shortened stays false.
void shortenPath(const FontAtlas* atlas, std::string_view path, float room, PathFieldDisplay& display) {
    display.shortened = false;
    const auto width = [&](std::string_view text) {
        // Font, size and spacing must match what pathField draws, or the cut would not fit the
        // field. Without an atlas every width is 0, so nothing is cut.
        return atlas ? measureLauncherText(*atlas, text, LauncherFont::text, 13, 0).width : 0.0f;
    };
    if (!path.empty() && width(path) > room) {
        static constexpr std::string_view ellipsis = "\xE2\x80\xA6";
        std::string candidate;
        for (std::size_t at = 1; at < path.size(); ++at) {
            // UTF-8 continuation bytes have the top bits 10, so no cut starts within a character:
            // in "é", the bytes C3 A9, A9 & C0 is 80 and is skipped.
            if ((static_cast<unsigned char>(path[at]) & 0xC0) == 0x80) continue;  // inside a character
            candidate.assign(ellipsis);
            candidate.append(path.substr(at));
            if (width(candidate) <= room && display.text.assign(candidate)) {
                display.shortened = true;
                return;
            }
        }
    }
    // If the buffer does not take the whole path either, the text is set to empty rather than left
    // at the previous path.
    if (!display.text.assign(path)) display.text.assign(path.substr(0, 0));
}

void pathField(LauncherState& state, std::string_view id, PathFieldDisplay& display, std::string_view path,
               std::string_view placeholder, float maxWidth) {
    const ElementId fieldId = layout::idOf(id);
    // The width comes from the last finished frame, so after a resize the cut follows one frame
    // later.
    const layout::ElementData last = state.layout->elementData(fieldId);
    // Before the first layout the field has no width yet: nothing is cut.
    const float room = last.found ? last.box.width - 20 : 1e9f;
    shortenPath(state.fontAtlas, path, room, display);
    ElementDeclaration field;
    field.id = fieldId;
    field.layout.sizing = {layout::grow(maxWidth), layout::fixed(37)};
    field.layout.padding = {11, 11, 0, 0};
    field.layout.childAlignment.y = AlignY::center;
    field.backgroundColor = {23, 25, 22, 255};
    field.cornerRadius = layout::radius(3);
    field.border = {{72, 75, 67, 255}, layout::outside(1)};
    // Keeps a text that is wider than the field, such as a path not cut yet, from running over its
    // neighbours.
    field.clip.horizontal = true;
    open(state, field);
    if (path.empty()) {
        launcherText(state, placeholder, {LauncherFont::text, 13, palette::disabled});
    } else {
        // The view points into the display, which therefore has to outlive the drawing of this
        // frame.
        launcherText(state, display.text.view(), {LauncherFont::text, 13, {213, 210, 200, 255}});
    }
    // The tip shows the full path, and only when the field shows a cut one. All fields share its
    // id, which relies on the pointer being over one field at a time.
    if (display.shortened && pointerOver(state, fieldId)) {
        ElementDeclaration tip;
        tip.id = layout::idOf("tooltip");
        tip.layout.padding = {10, 10, 6, 6};
        tip.floating.attachTo = layout::AttachTo::parent;
        // Puts the tip's top left corner on the field's bottom left corner, 4 lower by the offset.
        // Letting the pointer through keeps the controls beneath the tip usable.
        tip.floating.element = layout::AttachPoint::leftTop;
        tip.floating.parent = layout::AttachPoint::leftBottom;
        tip.floating.offset = {0, 4};
        tip.floating.zIndex = 10;
        tip.floating.pointerPassThrough = true;
        tip.backgroundColor = {37, 39, 31, 255};
        tip.cornerRadius = layout::radius(4);
        tip.border = {{68, 70, 62, 255}, layout::outside(1)};
        open(state, tip);
        launcherText(state, path, {LauncherFont::text, 13, palette::ink});
        close(state);
    }
    close(state);
}

platform::TextureHandle loadImageTexture(LauncherState& state, std::string_view encoded) {
    // stb_image takes the length as an int, so larger data is refused before the cast.
    if (!state.renderer || encoded.empty() || encoded.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so each row is width * 4 bytes; channels
    // receives the file's own count and is not used.
    stbi_uc* decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()),
                                             static_cast<int>(encoded.size()), &width, &height, &channels, 4);
    if (!decoded) return nullptr;
    // Frees the pixels on every return below. That is fine after success too, because
    // SDL_UpdateTexture copies them into the texture.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(decoded, stbi_image_free);
    platform::TextureHandle texture(
        SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height));
    if (!texture) return nullptr;
    if (!SDL_UpdateTexture(texture.get(), nullptr, pixels.get(), width * 4)) return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_SCALEMODE_LINEAR);
    return texture;
}

}  // namespace halvren::launcher
