#include "rules/load/game_block.h"

namespace halvren::rules {

Status appendGameBlockRows(script::Arena&, const script::DataBlock&, PendingRows&) { return {}; }

}  // namespace halvren::rules
