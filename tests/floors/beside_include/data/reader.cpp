// Meant for the ui floor, found beside this file first.
#include "ui/draw_frame.h"
