/*
 * Builds the App's chain of asset providers and takes it down again. The model source comes first,
 * the texture source and draw context are made from it, and the draw context and game view then
 * point at the model cache. Release therefore runs from the users back to the source.
 */
#include "app/start/providers.h"

#include "app/app.h"
#include "app/loop/window.h"
#include "base/memory_boundary.h"
#include "rules/project.h"

namespace halvren::app {

void openProviders(App& app) {
    // A boundary of its own: out of memory leaves no provider, and play goes
    // on without it.
    Status opened = withMemoryBoundary([&]() -> Status {
        HV_TRY_ASSIGN(data::ModelSource models, openRunModelSource(app.dataFolder));
        // Moved into the App first, because the steps below build on *app.models and the local
        // ends with the lambda.
        app.models = std::move(models);
        app.textures = data::textureSourceOver(*app.models);
        app.drawContext = render::makeDrawContext(app.renderer, *app.models, *app.textures);
        app.modelCache.emplace().source = &*app.models;
        if (!app.workerPool) app.workerPool = std::make_unique<platform::WorkerPool>(platform::defaultWorkerCount());
        app.drawContext->modelCache = &*app.modelCache;
        app.drawContext->pool = app.workerPool.get();
        app.gameView.model_cache = &*app.modelCache;
        return {};
    });
    // A failed open returns before app.models is set, leaving nothing to undo; running out of
    // memory can stop halfway, so the finished parts are released.
    if (!opened && opened.error() == Error::OutOfMemory) releaseProviders(app);
}

Result<data::ModelSource> openRunModelSource(const std::string& dataFolder) {
    HV_TRY_ASSIGN(data::ModelSource models, data::openModelSource(dataFolder));
    const rules::LoadedProject* project = rules::loadedProject();
    if (project != nullptr && project->loaded && !project->description.isPackage && project->description.assetsFolder)
        models.roots.roots.insert(models.roots.roots.begin(), data::FolderRoot{*project->description.assetsFolder});
    return models;
}

void releaseProviders(App& app) {
    if (app.drawContext) {
        render::releaseDrawContext(*app.drawContext);
        app.drawContext.reset();
    }
    if (app.textures) {
        data::releaseTextureSourceCache(*app.textures);
        app.textures.reset();
    }
    // Cleared before the cache goes, or the game view would keep a dangling pointer. The worker
    // pool stays for a later open.
    app.gameView.model_cache = nullptr;
    app.modelCache.reset();
    if (app.models) {
        data::releaseModelSource(*app.models);
        app.models.reset();
    }
}

}  // namespace halvren::app
