#pragma once

// What the dialogue box asks of the world: the speaker's shown name and the
// pictures standing on the box.

#include <string_view>

#include "data/image/texture_set.h"

struct SDL_Renderer;

namespace halvren::world::state {
struct World;
}

namespace halvren::ui {

struct GameUi;

// An actor's name is the text of its classic id ("Not Defined" when the
// table lacks one); any other name is shown as it is.
std::string_view speakerDisplayName(world::state::World& world, std::string_view name);

struct DialogPortraits {
    const data::TextureSet* portrait = nullptr;
    const data::TextureSet* arrow = nullptr;
};

// Nothing while no dialogue is open. Otherwise the speaker's portrait (an
// actor's own, else the first Speaker row that names it) from the HUD's
// icons, and the box's continue arrow.
DialogPortraits dialogPortraits(GameUi& ui, SDL_Renderer* renderer, world::state::World& world);

}  // namespace halvren::ui
