#pragma once

// The menus' music and the credits videos, kept going by the run loop.

#include <cstdint>
#include <string>

namespace halvren::app {

struct App;

struct MenuMusicState {
    std::uint32_t id = 0;
    bool playing = false;
    std::string name;            // the track it was started with
    bool creditsQueued = false;  // the credits videos queued on this visit
};

// One frame's step (sound set up and a ScreenState only): the credits videos
// once per visit of the credits page, then the wanted track (credits music on
// the credits, menu music on the other pages while no level is loaded, none
// while a video plays or the menu is closed), kept while its name matches and
// its sound still plays.
void keepMenuMusic(App& app);

}  // namespace halvren::app
