#include "classic/build_entity_table.h"

#include "base/log.h"
#include "classic/entity_table.h"
#include "rules/rules.h"

namespace halvren::classic {

void buildEntityTable() {
    if (!rules::projectMode()) return;
    const Status installed = installEntityTable({});
    if (!installed) logWarningf("entities: ", errorName(installed.error()));
}

}  // namespace halvren::classic
