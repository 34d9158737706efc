#pragma once

// Where the program's battles write their log: the file HALVREN_BATTLE_LOG names (appended), "-" standard output.

namespace halvren::app {

// Opens the named log once; without the variable (or empty) battles keep no
// log. A file that cannot be opened logs a warning and keeps no log.
void openBattleLogFromEnvironment();

}  // namespace halvren::app
