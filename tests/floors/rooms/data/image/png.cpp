#include "data/image/png.h"
