#pragma once

// What the scene derives once from a loaded model: its base rotation, height range and weld maps.

#include "base/result.h"
#include "data/level/model.h"

namespace halvren::render::raster {

// Base rotation M = Rx(a) · Ry(-b) · Rz(c) of the base angles (a, b, c), row by
// row; the lowest and highest y of all vertices (a NaN y left out); per mesh
// the weld map, each vertex's entry the first vertex at exactly its position
// (-0 equal to +0, NaN matching nothing). OutOfMemory when the maps cannot
// be made.
Status completeModel(data::Model& model);

}  // namespace halvren::render::raster
