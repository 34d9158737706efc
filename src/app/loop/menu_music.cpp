/*
 * Works out once per frame which menu track should be heard and makes the mixer match it. The
 * names come from the first campaign row, with built-in ones where the row leaves a track blank.
 * What was started last is remembered in the App's MenuMusicState, so an unchanged menu needs a
 * comparison and no restart.
 */
#include "app/loop/menu_music.h"

#include "app/app.h"
#include "app/hosts/video_host.h"
#include "base/text.h"
#include "data/sound/mixer.h"
#include "data/sound/sound_cache.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"

namespace halvren::app {

namespace {

struct MenuTracks {
    std::string_view menu = "menu", credits = "credits", creditsVideo;
};

MenuTracks menuTracks() {
    MenuTracks tracks;
    const auto campaigns = rules::activeRules().view<rules::CampaignRow>();
    if (campaigns.empty()) return tracks;
    const rules::CampaignRow& row = campaigns[0];
    if (!row.menuMusic.empty()) tracks.menu = row.menuMusic;
    if (!row.creditsMusic.empty()) tracks.credits = row.creditsMusic;
    // The video has no fallback: without a campaign, or with a blank value, no credits video is
    // queued.
    tracks.creditsVideo = row.creditsVideo;
    return tracks;
}

}  // namespace

void keepMenuMusic(App& app) {
    if (!app.audio.on || !app.audio.cache || !app.screenState) return;
    const world::state::ScreenState& screen = *app.screenState;
    MenuMusicState& music = app.menuMusic;
    const MenuTracks tracks = menuTracks();
    const bool credits = screen.menu_open != 0 && screen.menu_screen == world::state::MenuScreen::credits;
    if (!credits) {
        music.creditsQueued = false;
    } else if (!tracks.creditsVideo.empty() && !music.creditsQueued) {
        music.creditsQueued = true;
        data::queueVideos(app.video, nullptr, tracks.creditsVideo);
        data::VideoHost host = videoHostOf(app);
        data::playNextVideo(app.video, host);
    }
    // Decided after the credits videos have had their chance to start, since a running player
    // silences the music.
    std::string_view wanted;
    if (!app.video.player && screen.menu_open != 0) {
        if (credits) wanted = tracks.credits;
        else if (!app.gameView.view_loaded) wanted = tracks.menu;
    }
    if (music.playing) {
        if (!wanted.empty() && text::equalsNoCase(wanted, music.name) &&
            data::findPlayingSound(app.audio.mixer, music.id) != nullptr)
            return;
        data::stopSound(app.audio.mixer, music.id);
        // The queued flag outlives this reset; clearing it would queue the credits videos again on
        // the same visit.
        music = MenuMusicState{0, false, {}, music.creditsQueued};
    }
    if (wanted.empty()) return;
    const data::Sound* sound = app.audio.cache->getSound(data::SoundArchive::voice, wanted, ".mp3");
    // Neither failure marks anything as playing, so the next frame tries again.
    if (sound == nullptr) return;
    auto started = data::startSound(app.audio.mixer, data::SoundCategory::music, *sound, 1.0f, 0.0f, true);
    if (!started) return;
    music.id = *started;
    music.playing = true;
    music.name = std::string(wanted);
}

}  // namespace halvren::app
