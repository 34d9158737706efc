// Compiled as if it were part of the data floor: its own and lower headers
// are found.
#include "base/result.h"
#include "data/archive/dat_archive.h"
