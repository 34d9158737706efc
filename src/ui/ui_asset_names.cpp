#include "ui/ui_asset_names.h"

namespace halvren::ui {

const UiAssetNames& activeUiAssetNames() {
    static const UiAssetNames builtIn;
    return builtIn;
}

}  // namespace halvren::ui
