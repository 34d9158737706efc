// Seams: the decoders and the screens these load for are not built yet.
#include "app/startup_assets.h"

namespace halvren::app {

void loadStartupTexts(App&) {}

void loadStartupAssets(App&) {}

}  // namespace halvren::app
