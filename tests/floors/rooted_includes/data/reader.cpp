#include "data/reader.h"
#include "stb_image_checked.h"
