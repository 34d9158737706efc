#pragma once

// Two small overlays that follow the world: the info box of the fighter
// under the pointer in battle (name, health as digits and a bar, and for
// enemies the armour and the resistances the player has discovered), and
// the brackets framing the selected hero outside battle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "world/state/world.h"

struct SDL_Renderer;

namespace halvren::battle::state {
struct FighterSlot;
}

namespace halvren::ui {

struct GameUi;

inline constexpr float kHoverBoxMinWidth = 70.0f;

// The box's left edge: 40 right of the pointer, moved left so that it ends by x 638.
float hoverBoxLeft(float pointerX, float boxWidth);
// "hp/max": hp not below 0, a max below 2 taken as 1.
std::string hoverHealthDigits(std::int32_t hp, std::int32_t maxHp);
// The bar's width of its 60 pixels (cut toward zero, at most the frame's width); 0 draws none.
std::uint32_t hoverBarWidth(std::int32_t hp, std::int32_t maxHp, std::uint32_t frameWidth);

// One icon of the row under the box: a frame of the fighter-info set and its place.
struct HoverIcon {
    std::size_t frame = 0;
    float x = 0.0f, y = 0.0f;
};
struct HoverIcons {
    std::array<HoverIcon, 8> icons{};
    std::size_t count = 0;
};
// The armour icon (class 0 to 2, or below 0 for none) at (L, y), then one
// icon per resistance kind 1 to 7 set in `shown` (bit k), three to a row
// from (L + 17, y).
HoverIcons hoverIconRow(float left, float y, std::int32_t armourClass, std::uint32_t shown);

// The fighter whose box the pointer shows: in battle, on a tile inside the
// grid, neither gone nor neutral, and seen if it starts unseen; else none.
const battle::state::FighterSlot* hoverFighter(world::state::World& world, world::state::Vec2 worldPoint);

// The fighter under the world point (world coordinates of the pointer) and
// its box at the pointer; nothing outside battle or without the sets.
Status drawHoverInfo(GameUi& ui, SDL_Renderer* renderer, world::state::World& world, world::state::Vec2 worldPoint,
                     float pointerX, float pointerY, std::uint32_t upscale);

// The four brackets at the rectangle's corners (its background coordinates
// less the offset), each at its own size.
Status drawSelectedHeroMarker(GameUi& ui, SDL_Renderer* renderer, const world::state::ScreenBox& box, float offsetX,
                              float offsetY, std::uint32_t upscale);

}  // namespace halvren::ui
