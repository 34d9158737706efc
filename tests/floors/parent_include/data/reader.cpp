// Looked up beside this file first, the screens above are reached.
#include "../ui/draw_frame.h"
