#include "app/audio_feed.h"

#include "app/app.h"
#include "data/audio_output.h"

namespace halvren::app {

void feedAudio(data::Mixer& mixer, float* stereo, std::size_t frames) { data::mixAudio(mixer, stereo, 2 * frames); }

void playUiClick(App& app, std::string_view name) {
    data::playUiClick(data::AudioOutput{app.soundOn, app.soundCache.get(), &app.mixer}, name);
}

}  // namespace halvren::app
