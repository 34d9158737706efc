#include "ui/ui_natives.h"

#include <string_view>

#include "script/runtime/native_bodies.h"

namespace halvren::ui {

namespace {

// Natives this floor will run; until then they answer 0.
constexpr std::string_view kNotYetBuilt[] = {
    "GUI_Panorama", "GUI_SelectMode", "GUI_Disable",
};

}  // namespace

void registerUiNatives() {
    script::runtime::addNotYetBuiltNatives(kNotYetBuilt);
}

}  // namespace halvren::ui
