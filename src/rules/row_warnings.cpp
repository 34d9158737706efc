/*
 * Formats row failures as one log line each, the second form adding the data block the row was
 * made from.
 */
#include "rules/row_warnings.h"

#include "base/log.h"

namespace halvren::rules {

void logRowWarning(const RowDiagnostic& d) {
    logWarningf("rules ", d.file, ":", d.line, ": ", d.rowKind, ": ", d.message);
}

void logBlockRowWarning(const RowDiagnostic& d) {
    logWarningf("rules ", d.file, ":", d.line, ": ", d.blockKind, " ", d.blockName, ": ", d.rowKind, ": ", d.message);
}

}  // namespace halvren::rules
