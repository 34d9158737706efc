#pragma once

// Opens and releases the asset providers (sounds, models, textures) an App draws on.

#include <string>

#include "base/result.h"
#include "data/level/model_source.h"

namespace halvren::app {

struct App;

// The model source over the data folder's common/other.dat, the texture
// source over its state and the render resources with the effect blend modes.
// When the archive cannot be opened (or memory runs out) none of the three
// exists, without a message.
void openProviders(App& app);

// The model source over the data folder, with the loaded project folder's
// assets searched first (a project's models and textures, as its levels'
// backgrounds are).
Result<data::ModelSource> openRunModelSource(const std::string& dataFolder);

// The render resources, the texture source, then the model source; each only
// when it exists.
void releaseProviders(App& app);

}  // namespace halvren::app
