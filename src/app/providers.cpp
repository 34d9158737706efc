/*
 * Opens the data sources and render resources as a chain, each built over the earlier ones, and
 * releases them in reverse.
 */
#include "app/providers.h"

#include <new>

#include "app/app.h"
#include "app/window.h"

namespace halvren::app {

void openProviders(App& app) {
    try {
        auto models = data::openModelSource(app.dataFolder);
        // Without models nothing else is opened, and play goes on with all three empty.
        if (!models) return;
        app.models = std::move(*models);
        app.textures = data::textureSourceOver(*app.models);
        app.renderResources = render::makeRenderResources(app.renderer, *app.models, *app.textures, effectBlendModes());
    } catch (const std::bad_alloc&) {
        // No provider, and play goes on without it.
        releaseProviders(app);
    }
}

// Each part is tested by itself, so a chain that broke off halfway can be released too.
void releaseProviders(App& app) {
    if (app.renderResources) {
        render::releaseRenderResources(*app.renderResources);
        app.renderResources.reset();
    }
    if (app.textures) {
        data::releaseTextureSourceCache(*app.textures);
        app.textures.reset();
    }
    if (app.models) {
        data::releaseModelSource(*app.models);
        app.models.reset();
    }
}

}  // namespace halvren::app
