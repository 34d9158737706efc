#include "data/reader.h"
#include "ui/draw_frame.h"
