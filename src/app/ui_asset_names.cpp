/*
 * Hands out one default-made name set, built on first use.
 */
#include "app/ui_asset_names.h"

namespace halvren::app {

const UiAssetNames& activeUiAssetNames() {
    static const UiAssetNames builtIn;
    return builtIn;
}

}  // namespace halvren::app
