/*
 * Ignores its arguments and gives back a default-made Status at once.
 */
#include "app/startup.h"

namespace halvren::app {

Status runMain(const std::vector<std::string>& args) {
    (void)args;
    return {};
}

}  // namespace halvren::app
