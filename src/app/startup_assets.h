#pragma once

namespace halvren::app {

struct App;

// The texts, the classes and the entity table at start.
void loadStartupTexts(App& app);

// The fonts, images and UI records of the screens; failures are warnings.
void loadStartupAssets(App& app);

}  // namespace halvren::app
