#pragma once

namespace halvren::classic {

// With a project loaded: builds the texts and the entity table from the
// project's declarations and rows and installs them. Until the project's
// declarations reach this subsystem it installs the table of an empty
// project. Does nothing outside project mode.
void buildEntityTable();

}  // namespace halvren::classic
