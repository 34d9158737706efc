#pragma once

// Warnings of rule rows and data blocks, with their file and line.

#include <cstdint>
#include <string_view>

namespace halvren::rules {

// Where a row failed and why; the block fields only for rows made from a
// data block.
struct RowDiagnostic {
    std::string_view file;
    std::uint32_t line = 0;
    std::string_view blockKind;
    std::string_view blockName;
    std::string_view rowKind;
    std::string_view message;
};

// "warning: rules <file>:<line>: <row kind>: <message>"; nothing at log none.
void logRowWarning(const RowDiagnostic& d);
// "warning: rules <file>:<line>: <block kind> <block name>: <row kind>: <message>".
void logBlockRowWarning(const RowDiagnostic& d);

}  // namespace halvren::rules
