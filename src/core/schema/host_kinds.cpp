/*
 * Finds a host kind's row and turns its family into a schema, null when there is none.
 */
#include "core/schema/host_kinds.h"

namespace halvren::core {

const ClassicClassSchema* blockFieldSchema(std::string_view hostKind) {
    for (const HostKindRow& row : kHostKinds) {
        if (row.hostKind != hostKind) continue;
        if (row.family.empty()) return nullptr;
        // Obstacle and look are missing from blockKindSchema's table, so that call would return
        // null.
        if (row.family == "obstacle") return &obstacleSchema();
        if (row.family == "look") return &lookSchema();
        return blockKindSchema(row.family);
    }
    return nullptr;
}

}  // namespace halvren::core
