// Found beside this file, past the floor's link folder.
#include "reader.h"
