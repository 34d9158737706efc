// Seam: the window, the run modes and the run loop are not built yet. The run
// settles the saves folder and the options in play mode, and ends.
#include "app/session.h"

#include "app/options_file.h"

namespace halvren::app {

Status runSession(SessionInputs& inputs) {
    if (inputs.options.play) {
        OptionValues values;
        readOptionsFile(findSavesFolder(), values);
    }
    return {};
}

}  // namespace halvren::app
