/*
 * Draws the launcher's laid-out render commands with SDL and runs its scrollbars. Rounded shapes
 * are built as triangle meshes from roundedOutline, with a thin band fading to transparent that
 * smooths their edges. The scrollbar functions share state.scroll: registerScrollContainer lists
 * containers, collectScrollbars turns that list into bar rectangles, and updateScrollbarDrag moves
 * the dragged container, remembers the positions and empties the list. Containers must therefore
 * be registered again between updateScrollbarDrag and drawRenderCommands, or no bars are drawn.
 */
#include "launcher/draw.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvren::launcher {

namespace {

using layout::Color;
using layout::CornerRadius;
using layout::Rect;
using layout::Vec2;

// Only its address matters: drawImage compares a command's userData with it to tell icons from
// other pictures.
int iconMarkerTarget = 0;

// Colour channels run from 0 to 255, but `alpha` is already 0 to 1 and replaces the colour's own,
// so that one colour can serve both the solid and the faded edge of a shape.
SDL_FColor fcolor(Color c, float alpha) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha}; }

SDL_FRect frect(Rect r) { return {r.x, r.y, r.width, r.height}; }

bool anyRadius(const CornerRadius& r) { return r.topLeft > 0 || r.topRight > 0 || r.bottomLeft > 0 || r.bottomRight > 0; }

// Writes outlinePointCount vertices from `to` on. The texture coordinates stay zero because these
// meshes are drawn without a texture.
void setOutline(SDL_Vertex* to, const std::array<Vec2, outlinePointCount>& points, SDL_FColor color) {
    for (int i = 0; i < outlinePointCount; ++i) to[i] = SDL_Vertex{{points[i].x, points[i].y}, color, {0, 0}};
}

// Two triangles per step between outline `inner` and outline `outer`.
int addBand(int* indices, int at, int inner, int outer) {
    for (int i = 0; i < outlinePointCount; ++i) {
        // The last point joins back to the first, which closes the ring.
        const int j = (i + 1) % outlinePointCount;
        const int a = inner + i, b = inner + j, c = outer + i, d = outer + j;
        indices[at++] = a, indices[at++] = c, indices[at++] = b;
        indices[at++] = b, indices[at++] = c, indices[at++] = d;
    }
    return at;
}

void fillRect(SDL_Renderer* renderer, Rect r, Color c) {
    // Lets callers pass empty sides: a border width of 0 draws nothing.
    if (r.width <= 0 || r.height <= 0) return;
    // Blending follows the renderer's draw blend mode, which this code leaves as it finds it.
    SDL_SetRenderDrawColorFloat(renderer, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    const SDL_FRect f = frect(r);
    SDL_RenderFillRect(renderer, &f);
}

// A quad whose alpha runs from `left` to `right` (horizontal) or `top` to `bottom`.
void gradientQuad(SDL_Renderer* renderer, Rect r, Color rgb, float a0, float a1, bool horizontal) {
    const SDL_FColor c0 = fcolor(rgb, a0), c1 = fcolor(rgb, a1);
    const SDL_Vertex v[4] = {
        {{r.x, r.y}, c0, {0, 0}},
        {{r.x + r.width, r.y}, horizontal ? c1 : c0, {0, 0}},
        {{r.x + r.width, r.y + r.height}, c1, {0, 0}},
        {{r.x, r.y + r.height}, horizontal ? c0 : c1, {0, 0}},
    };
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, v, 4, indices, 6);
}

void drawBorder(SDL_Renderer* renderer, const layout::RenderCommand& c) {
    const layout::BorderWidth& w = c.borderWidth;
    const Rect& b = c.box;
    // The mesh has one thickness all the way round, so it needs four equal widths other than 0.
    // Other borders, and those with square corners, are drawn as four straight bars.
    if (anyRadius(c.cornerRadius) && w.left == w.right && w.left == w.top && w.left == w.bottom && w.left != 0) {
        const float alpha = c.color.a / 255.0f;
        SDL_Vertex vertices[outlinePointCount * 4];
        // Four outlines from the outside in, with alphas 0, full, full, 0. For a width of 2 their
        // offsets are 0.3, -0.3, -1.7 and -2.3: a solid ring between two fades of 0.6 pixels, each
        // centred on an edge of the border.
        setOutline(vertices, roundedOutline(b, c.cornerRadius, 0.3f), fcolor(c.color, 0));
        setOutline(vertices + outlinePointCount, roundedOutline(b, c.cornerRadius, -0.3f), fcolor(c.color, alpha));
        setOutline(vertices + outlinePointCount * 2, roundedOutline(b, c.cornerRadius, 0.3f - w.left),
                   fcolor(c.color, alpha));
        setOutline(vertices + outlinePointCount * 3, roundedOutline(b, c.cornerRadius, -w.left - 0.3f),
                   fcolor(c.color, 0));
        // Three bands of 6 indices per point: the outer fade, the solid ring and the inner fade.
        int indices[outlinePointCount * 6 * 3];
        int n = addBand(indices, 0, 0, outlinePointCount);
        n = addBand(indices, n, outlinePointCount, outlinePointCount * 2);
        n = addBand(indices, n, outlinePointCount * 2, outlinePointCount * 3);
        SDL_RenderGeometry(renderer, nullptr, vertices, outlinePointCount * 4, indices, n);
        return;
    }
    fillRect(renderer, {b.x, b.y, b.width, w.top}, c.color);
    fillRect(renderer, {b.x, b.y + b.height - w.bottom, b.width, w.bottom}, c.color);
    fillRect(renderer, {b.x, b.y, w.left, b.height}, c.color);
    fillRect(renderer, {b.x + b.width - w.right, b.y, w.right, b.height}, c.color);
}

void drawImage(SDL_Renderer* renderer, const layout::RenderCommand& c) {
    auto* texture = static_cast<SDL_Texture*>(c.texture);
    float tw = 0, th = 0;
    if (!SDL_GetTextureSize(texture, &tw, &th) || tw <= 0 || th <= 0) return;
    // The smaller ratio fits the whole picture in the box and keeps its shape. A 200×100 texture
    // in a 100×100 box gets scale 0.5, so it is drawn 100×50 and starts 25 down.
    const float scale = std::min(c.box.width / tw, c.box.height / th);
    const SDL_FRect target{c.box.x + (c.box.width - tw * scale) / 2, c.box.y + (c.box.height - th * scale) / 2,
                           tw * scale, th * scale};
    const bool icon = c.userData == iconMarker();
    if (icon) SDL_SetTextureColorModFloat(texture, c.color.r / 255.0f, c.color.g / 255.0f, c.color.b / 255.0f);
    SDL_RenderTexture(renderer, texture, nullptr, &target);
    // The tint belongs to the texture, not to this one draw, so it is set back to white for later
    // uses of the same texture.
    if (icon) SDL_SetTextureColorModFloat(texture, 1, 1, 1);
}

void drawBackgroundArt(const LauncherState& state, const layout::RenderCommand& c) {
    SDL_Renderer* renderer = state.renderer;
    const Rect& b = c.box;
    // An opaque base, which stands alone when there is no art and shows through when the art is
    // faint.
    fillRect(renderer, b, {17, 20, 17, 255});
    float aw = 0, ah = 0;
    if (state.homeArt && SDL_GetTextureSize(state.homeArt.get(), &aw, &ah) && aw > 0 && ah > 0) {
        // The larger ratio covers the whole box, unlike drawImage. The art is held to the right
        // edge and centred vertically, so spare width runs out on the left: 1600×900 art in a
        // 900×900 box keeps scale 1 and starts 700 to the left of the box.
        const float scale = std::max(b.width / aw, b.height / ah);
        const SDL_FRect target{b.x + b.width - aw * scale, b.y + (b.height - ah * scale) / 2, aw * scale, ah * scale};
        // Full strength on the home page and 0.23 behind anything else. Like the icon tint, the
        // alpha stays with the texture and has to be put back.
        SDL_SetTextureAlphaModFloat(state.homeArt.get(), c.customTag == homeBackgroundTag ? 1.0f : 0.23f);
        SDL_RenderTexture(renderer, state.homeArt.get(), nullptr, &target);
        SDL_SetTextureAlphaModFloat(state.homeArt.get(), 1.0f);
    }
    if (c.customTag == settingsBackgroundTag) {
        const Color shade{20, 22, 19, 255};
        // Solid over the left 35 percent, then easing to 0.87 at the right edge; both parts have
        // alpha 1 where they meet, so no seam shows.
        fillRect(renderer, {b.x, b.y, b.width * 0.35f, b.height}, shade);
        gradientQuad(renderer, {b.x + b.width * 0.35f, b.y, b.width * 0.65f, b.height}, shade, 1.0f, 0.87f, true);
    } else if (c.customTag == homeBackgroundTag) {
        const Color shade{17, 20, 17, 255};
        const float stops[4] = {0.0f, 0.28f, 0.57f, 1.0f};
        const float alphas[4] = {1.0f, 0.96f, 0.6f, 0.2f};
        // Three strips side by side, each starting with the alpha the one before ended on. The
        // shade thins from solid at the left to 0.2 at the right, where the art shows most.
        for (int i = 0; i < 3; ++i) {
            gradientQuad(renderer, {b.x + b.width * stops[i], b.y, b.width * (stops[i + 1] - stops[i]), b.height}, shade,
                         alphas[i], alphas[i + 1], true);
        }
        // Darkens the lowest 32 percent, from nothing at its top to 0.91 at the bottom edge.
        gradientQuad(renderer, {b.x, b.y + b.height * 0.68f, b.width, b.height * 0.32f}, {14, 16, 13, 255}, 0.0f, 0.91f,
                     false);
    }
}

// The scrollbar's track and thumb lengths and its reach, along one axis.
struct BarMetrics {
    float start, track, thumb, reach;
};

// The track stops 2 short of the box at both ends. The thumb takes the visible share of the track,
// but at least 24 and never more than the track. A box of 204 at 0, showing 204 of 816, gives
// start 2, track 200, thumb 50 and reach 612. Callers make sure that the content is more than 1
// longer than the visible part, which keeps both `content` and `reach` usable as divisors.
BarMetrics barMetrics(float boxStart, float boxLength, float visible, float content) {
    const float track = boxLength - 4;
    const float thumb = std::min(std::max(visible * track / content, 24.0f), track);
    return {boxStart + 2, track, thumb, content - visible};
}

}  // namespace

void* iconMarker() { return &iconMarkerTarget; }

// The outline of `rect` moved outwards by `offset`, or inwards when it is negative. The four
// corners give 9 points each, 36 in all, and outlinePointCount has to agree with that. A square
// corner also gets its 9 points, all in one place, so that any two outlines can be joined by
// addBand.
std::array<Vec2, outlinePointCount> roundedOutline(Rect rect, CornerRadius radii, float offset) {
    const Rect r{rect.x - offset, rect.y - offset, rect.width + 2 * offset, rect.height + 2 * offset};
    const float cap = std::max(0.0f, std::min(r.width, r.height) / 2);
    // Radii change with the offset so that the curves stay concentric: a radius of 8 moved in by
    // 2.3 becomes 5.7. A radius of 0 stays square even when moved outwards, and one that is used
    // up becomes 0. The cap of half the shorter side keeps neighbouring corners from overlapping.
    const auto grown = [&](float radius) {
        const float v = radius > 0 && radius + offset > 0 ? radius + offset : 0.0f;
        return std::min(v, cap);
    };
    // Clockwise from the top left, so the bottom right comes before the bottom left. The centres
    // below and the starting angles follow the same order.
    const float rs[4] = {grown(radii.topLeft), grown(radii.topRight), grown(radii.bottomRight), grown(radii.bottomLeft)};
    const Vec2 centres[4] = {
        {r.x + rs[0], r.y + rs[0]},
        {r.x + r.width - rs[1], r.y + rs[1]},
        {r.x + r.width - rs[2], r.y + r.height - rs[2]},
        {r.x + rs[3], r.y + r.height - rs[3]},
    };
    std::array<Vec2, outlinePointCount> points;
    // An eighth of a quarter turn: 9 points take 8 steps, so each corner includes both of its end
    // points.
    constexpr float step = std::numbers::pi_v<float> / 16;
    for (int corner = 0; corner < 4; ++corner) {
        // Clockwise on screen: top left from the left side up to the top.
        const float first = std::numbers::pi_v<float> * (1.0f + 0.5f * static_cast<float>(corner));
        for (int i = 0; i < 9; ++i) {
            const float angle = first + step * static_cast<float>(i);
            points[static_cast<std::size_t>(corner * 9 + i)] = {centres[corner].x + rs[corner] * std::cos(angle),
                                                                centres[corner].y + rs[corner] * std::sin(angle)};
        }
    }
    return points;
}

// A fan of triangles around the centre fills the shape, which works because the outline is convex.
// A ring 0.6 wide outside it fades to nothing, so the colour reaches slightly past `rect`.
void fillRoundedRect(SDL_Renderer* renderer, Rect rect, CornerRadius radii, Color color) {
    const float alpha = color.a / 255.0f;
    SDL_Vertex vertices[1 + outlinePointCount * 2];
    vertices[0] = SDL_Vertex{{rect.x + rect.width / 2, rect.y + rect.height / 2}, fcolor(color, alpha), {0, 0}};
    setOutline(vertices + 1, roundedOutline(rect, radii, 0), fcolor(color, alpha));
    setOutline(vertices + 1 + outlinePointCount, roundedOutline(rect, radii, 0.6f), fcolor(color, 0));
    // 3 indices per point for the fan and 6 for the fading ring.
    int indices[outlinePointCount * 9];
    int n = 0;
    for (int i = 0; i < outlinePointCount; ++i) {
        indices[n++] = 0, indices[n++] = 1 + i, indices[n++] = 1 + (i + 1) % outlinePointCount;
    }
    n = addBand(indices, n, 1, 1 + outlinePointCount);
    SDL_RenderGeometry(renderer, nullptr, vertices, 1 + outlinePointCount * 2, indices, n);
}

// Puts the container on the list for scrollbars and answers the offset to lay it out with. The
// position remembered by updateScrollbarDrag comes first, and the layout's own offset is used only
// for a container not remembered yet. When the list is full the container gets no scrollbar, but
// its offset is still answered.
layout::Vec2 registerScrollContainer(LauncherState& state, layout::ElementId id) {
    ScrollState& s = state.scroll;
    if (s.registeredCount < maxRegisteredScrollContainers) s.registered[s.registeredCount++] = id;
    for (std::uint32_t i = 0; i < s.rememberedCount; ++i) {
        if (s.remembered[i].id == id) return s.remembered[i].position;
    }
    return state.layout ? state.layout->scrollOffset(id) : Vec2{};
}

// Rebuilds the bars from the registered containers, the vertical one before the horizontal.
// Containers the layout does not find are left out, and collecting stops once maxScrollbars are
// filled.
std::uint32_t collectScrollbars(LauncherState& state) {
    ScrollState& s = state.scroll;
    s.barCount = 0;
    if (!state.layout) return 0;
    for (std::uint32_t i = 0; i < s.registeredCount; ++i) {
        const layout::ElementId id = s.registered[i];
        const layout::ScrollContainerData data = state.layout->scrollContainerData(id);
        const layout::ElementData element = state.layout->elementData(id);
        if (!data.found || !element.found) continue;
        const Rect& b = element.box;
        for (int axis = 0; axis < 2; ++axis) {
            const bool vertical = axis == 0;
            const float visible = vertical ? data.visible.height : data.visible.width;
            const float content = vertical ? data.content.height : data.content.width;
            // An overflow of 1 or less gets no bar, which also keeps the division by `reach` below
            // away from zero.
            if (!(vertical ? data.vertical : data.horizontal) || content - visible <= 1) continue;
            if (s.barCount == maxScrollbars) return s.barCount;
            const BarMetrics m = vertical ? barMetrics(b.y, b.height, visible, content)
                                          : barMetrics(b.x, b.width, visible, content);
            const float position = vertical ? data.scrollPosition.y : data.scrollPosition.x;
            // Scroll positions run from 0 down to -reach. With track 200, thumb 50 and reach 612,
            // a position of -306 puts the thumb 75 after the start of the track, half of its free
            // 150.
            const float scrolled = std::clamp(-position, 0.0f, m.reach);
            const float thumbStart = m.start + (m.track - m.thumb) * scrolled / m.reach;
            ScrollbarRecord& bar = s.bars[s.barCount++];
            bar.container = id;
            bar.vertical = vertical;
            if (vertical) {
                // 6 wide and 8 in from the edge, which leaves a gap of 2.
                bar.track = {b.x + b.width - 8, m.start, 6, m.track};
                bar.thumb = {b.x + b.width - 8, thumbStart, 6, m.thumb};
            } else {
                bar.track = {m.start, b.y + b.height - 8, m.track, 6};
                bar.thumb = {thumbStart, b.y + b.height - 8, m.thumb, 6};
            }
            bar.dragged = s.drag.dragging && s.drag.container == id && s.drag.vertical == vertical;
        }
    }
    return s.barCount;
}

// Starts, follows and ends a drag of a scrollbar, then saves the scroll positions of the
// registered containers. It works on the containers registered since its last call and empties
// their list at the end.
void updateScrollbarDrag(LauncherState& state) {
    ScrollState& s = state.scroll;
    ScrollbarDrag& drag = s.drag;
    const Vec2 p = state.pointer;
    if (!state.pointerDown) drag.dragging = false;
    // Only the moment the button goes down can start a drag, so a pointer that is already pressed
    // when it reaches a track does not catch it.
    if (state.pointerDown && !drag.buttonWasDown) {
        const std::uint32_t count = collectScrollbars(state);
        for (std::uint32_t i = 0; i < count; ++i) {
            const ScrollbarRecord& bar = s.bars[i];
            const Rect& t = bar.track;
            if (p.x < t.x || p.x > t.x + t.width || p.y < t.y || p.y > t.y + t.height) continue;
            const float along = bar.vertical ? p.y : p.x;
            const float thumbStart = bar.vertical ? bar.thumb.y : bar.thumb.x;
            const float thumbLength = bar.vertical ? bar.thumb.height : bar.thumb.width;
            drag.dragging = true;
            drag.container = bar.container;
            drag.vertical = bar.vertical;
            // On the thumb, the spot that was grabbed stays under the pointer. Elsewhere on the
            // track, half the thumb's length is used, so the thumb jumps to centre on the pointer
            // as far as the track allows.
            drag.grabOffset =
                along >= thumbStart && along <= thumbStart + thumbLength ? along - thumbStart : thumbLength / 2;
            break;
        }
    }
    if (drag.dragging && state.layout) {
        // Sizes are read anew on each call, so the drag follows content that grows or shrinks
        // meanwhile. If the container is not found, nothing moves, but the drag lasts until the
        // button is released.
        const layout::ScrollContainerData data = state.layout->scrollContainerData(drag.container);
        const layout::ElementData element = state.layout->elementData(drag.container);
        const float visible = drag.vertical ? data.visible.height : data.visible.width;
        const float content = drag.vertical ? data.content.height : data.content.width;
        if (data.found && element.found && content - visible > 1) {
            const Rect& b = element.box;
            const BarMetrics m = drag.vertical ? barMetrics(b.y, b.height, visible, content)
                                               : barMetrics(b.x, b.width, visible, content);
            const float along = drag.vertical ? p.y : p.x;
            // The reverse of the thumb placement in collectScrollbars. With start 2, track 200 and
            // thumb 50, a pointer at 87 that grabbed the thumb 10 in gives (87 - 10 - 2) / 150 =
            // 0.5, and a reach of 612 then gives position -306. The lower bound of 1 avoids
            // dividing by zero when the thumb fills the track.
            const float f = std::clamp((along - drag.grabOffset - m.start) / std::max(m.track - m.thumb, 1.0f), 0.0f, 1.0f);
            Vec2 position = data.scrollPosition;
            (drag.vertical ? position.y : position.x) = -f * m.reach;
            state.layout->setScrollPosition(drag.container, position);
        }
    }
    drag.buttonWasDown = state.pointerDown;

    // Comes after the drag step, so that positions are read once the drag has been applied. A
    // container that the layout does not find keeps the position remembered earlier.
    for (std::uint32_t i = 0; i < s.registeredCount && state.layout; ++i) {
        const layout::ScrollContainerData data = state.layout->scrollContainerData(s.registered[i]);
        if (!data.found) continue;
        std::uint32_t at = 0;
        while (at < s.rememberedCount && !(s.remembered[at].id == s.registered[i])) ++at;
        if (at == s.rememberedCount) {
            // With the table full, a new container is passed over, while those already in it are
            // still updated.
            if (s.rememberedCount == maxRegisteredScrollContainers) continue;
            ++s.rememberedCount;
        }
        s.remembered[at] = {s.registered[i], data.scrollPosition};
    }
    s.registeredCount = 0;
}

// Commands are drawn in the order given, later ones over earlier ones. Text is skipped without a
// font atlas, and so are images without a texture.
void drawRenderCommands(LauncherState& state, std::span<const layout::RenderCommand> commands) {
    SDL_Renderer* renderer = state.renderer;
    if (!renderer) return;
    const std::uint32_t barCount = collectScrollbars(state);

    struct Clip {
        SDL_Rect rect;
        layout::ElementId id;
    };
    Clip stack[maxClipDepth];
    int depth = 0;
    // Counting them keeps starts and ends paired: the innermost ends use up this count first and
    // leave the stored clips in place.
    int unpushed = 0;  // clip starts past the stack's depth, ended without a pop

    for (const layout::RenderCommand& c : commands) {
        switch (c.type) {
        case layout::CommandType::rectangle:
            if (anyRadius(c.cornerRadius)) {
                fillRoundedRect(renderer, c.box, c.cornerRadius, c.color);
            } else {
                fillRect(renderer, c.box, c.color);
            }
            break;
        case layout::CommandType::border:
            drawBorder(renderer, c);
            break;
        case layout::CommandType::text:
            if (state.fontAtlas) {
                drawLauncherText(*state.fontAtlas, renderer, c.box, c.text, launcherFontOf(c.textConfig.fontId),
                                 c.textConfig.fontSize, c.textConfig.letterSpacing, c.textConfig.color);
            }
            break;
        case layout::CommandType::image:
            if (c.texture) drawImage(renderer, c);
            break;
        case layout::CommandType::clipStart: {
            SDL_Rect rect{static_cast<int>(std::floor(c.box.x)), static_cast<int>(std::floor(c.box.y)),
                          static_cast<int>(std::ceil(c.box.width)), static_cast<int>(std::ceil(c.box.height))};
            // A nested clip can only narrow the one around it; when the two do not meet, the area
            // becomes empty.
            if (depth > 0) {
                SDL_Rect both;
                rect = SDL_GetRectIntersection(&rect, &stack[depth - 1].rect, &both) ? both : SDL_Rect{rect.x, rect.y, 0, 0};
            }
            if (depth < maxClipDepth) {
                stack[depth++] = {rect, c.id};
            } else {
                ++unpushed;
            }
            SDL_SetRenderClipRect(renderer, &rect);
            break;
        }
        case layout::CommandType::clipEnd:
            if (unpushed > 0) {
                --unpushed;
            } else if (depth > 0) {
                --depth;
            }
            SDL_SetRenderClipRect(renderer, depth > 0 ? &stack[depth - 1].rect : nullptr);
            // The container's bars are drawn after its content, so they lie on top, and after its
            // clip has ended, so only the enclosing clip still cuts them.
            for (std::uint32_t i = 0; i < barCount; ++i) {
                const ScrollbarRecord& bar = state.scroll.bars[i];
                if (!(bar.container == c.id)) continue;
                fillRoundedRect(renderer, bar.track, layout::radius(3), {255, 255, 255, 14});
                fillRoundedRect(renderer, bar.thumb, layout::radius(3), {255, 255, 255, bar.dragged ? 150.0f : 70.0f});
            }
            break;
        case layout::CommandType::custom:
            drawBackgroundArt(state, c);
            break;
        }
    }
    // Clip starts left without an end would otherwise go on cutting whatever is drawn next.
    if (depth > 0 || unpushed > 0) SDL_SetRenderClipRect(renderer, nullptr);
}

}  // namespace halvren::launcher
