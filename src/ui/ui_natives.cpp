#include "ui/ui_natives.h"

#include <cstdint>
#include <string_view>

#include "script/runtime/native_bodies.h"

namespace halvren::ui {

namespace {

using script::ScriptValue;

// The natives whose work this floor does not do yet: they answer 0.
Result<ScriptValue> notYetBuilt(void*, script::runtime::ScriptRuntime&, script::runtime::ScriptObject*, const ScriptValue*,
                                std::uint32_t) {
    return ScriptValue::ofInt(0);
}

constexpr std::string_view kNotYetBuilt[] = {
    "GUI_Panorama", "GUI_SelectMode", "GUI_Disable",
};

}  // namespace

void registerUiNatives() {
    for (std::string_view name : kNotYetBuilt) script::runtime::addNativeBody(name, notYetBuilt);
}

}  // namespace halvren::ui
