#pragma once

// The camera: world points on the background, and one step of scroll and zoom.

#include <cstdint>

#include "script/runtime/object.h"
#include "world/state/view/camera_projection.h"
#include "world/state/view/view_camera.h"
#include "world/state/world.h"

namespace halvren::battle::state {
struct BattleState;
}

namespace halvren::world {

// The keys a camera step reads: the four arrows and two modifiers.
struct KeyboardState {
    bool left = false, right = false, up = false, down = false;
    bool ctrl = false;        // either Ctrl key
    bool left_shift = false;  // the left Shift alone
};
// Seam: the shell reads SDL's keyboard; tests hand in their own keys.
using KeyboardStateReader = KeyboardState (*)();
void setKeyboardStateReader(KeyboardStateReader reader);
KeyboardStateReader keyboardStateReader();

// What a camera step reads beside the camera and the World: the frame's
// margins and world zoom, the background, and the switches of the view,
// the HUD and the console.
struct CameraFrame {
    float margin_x = 0.0f, margin_y = 0.0f;
    float world_zoom = 1.0f;
    std::uint32_t background_width = 0, background_height = 0;  // 0: no background
    bool hud_shown = false;     // a game interface exists and the player shows its HUD
    bool follow_hero = true;    // the view's switch
    bool console_open = false;
};

// A world point on the background, through the World's projection when it
// is on, else the isometric mapping; the height is raised by 160 × the
// level object's actor scale.
state::Vec2 worldToScreen(const state::World& world, float x, float y, float z);

struct ScreenOffset {
    float x = 0.0f, y = 0.0f;
    bool found = false;
};

// The scroll that puts a placed object 10 pixels below the view's centre;
// not found for an object that was never placed.
ScreenOffset objectScreenOffset(const state::World& world, script::runtime::ScriptObject& object);

// objectScreenOffset of the selected hero, when it names an actor.
ScreenOffset focusedObjectScreenOffset(const state::World& world);

// The fighter the battle's camera looks at: the acting enemy in the enemy
// phase, the fighter placed last in the appear phase, else none.
script::runtime::ScriptObject* focusedFighter(const battle::state::BattleState& battle);

// The batch modes' start: the selected hero, when it is an actor with a
// model, 10 pixels below the view's centre, clamped to the background;
// the scroll stays otherwise.
void scrollToSelectedHero(state::ViewCamera& camera, const state::World& world, std::uint32_t backgroundWidth,
                          std::uint32_t backgroundHeight);

// One camera step: takes up the World's camera requests, eases the zoom,
// moves the scroll (pan, follow, edges, keys) and clamps it to the
// background. A running scriptlet and the open console keep the keys out.
// Allocates nothing but in a cutscene, which gathers the party.
void updateCamera(state::ViewCamera& camera, state::World& world, const CameraFrame& frame);

}  // namespace halvren::world
