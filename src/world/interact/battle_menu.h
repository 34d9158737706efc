#pragma once

// The battle panel's clicks: a released button does what it stands for,
// and a hero portrait selects its hero, takes a held item or a given one.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"

namespace halvren::world {

// What a panel click reaches beside the play view and the World.
struct PanelClickTargets {
    bool inventoryScreen = false;      // the App has the inventory screen's pictures
    std::uint8_t* follow = nullptr;    // the view's follow-selection flag
};

// The release of the left button over the panel. Only the armed button
// acts; the armed state is cleared by every release that reaches a button.
Status handleBattleMenuClick(state::PlayView& view, state::World& world, const PanelClickTargets& targets, float x,
                             float y);

// A portrait button was released.
Status clickHeroPortrait(state::PlayView& view, state::World& world, const PanelClickTargets& targets, float x, float y);


}  // namespace halvren::world
