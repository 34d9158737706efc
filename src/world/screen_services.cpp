/*
 * Keeps one shared ScreenServices, made on first use; setting it overwrites it in place.
 */
#include "world/screen_services.h"

namespace halvren::world {

ScreenServices& screenServices() {
    static ScreenServices services;
    return services;
}

void setScreenServices(const ScreenServices& services) { screenServices() = services; }

}  // namespace halvren::world
