/*
 * Holds the one table of entries that all callers share.
 */
#include "battle/turns/turn_services.h"

namespace halvren::battle {

TurnServices& turnServices() {
    static TurnServices services;
    return services;
}

}  // namespace halvren::battle
