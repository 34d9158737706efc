// Compiled as if it were part of the data floor: the screens sit higher, so
// this include must not be found.
#include "ui/draw_frame.h"
