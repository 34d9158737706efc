#include "ui/ui_natives.h"

namespace halvren::ui {

// The interface modes' natives act on the World and live in its floor; none is left here yet.
void registerUiNatives() {}

}  // namespace halvren::ui
