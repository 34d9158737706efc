#pragma once

// The planner's buffers live in the battle record; the AI names them as its own.

#include "battle/state/ai_buffers.h"

namespace halvren::combat::ai {

using battle::state::AiBuffers;
using battle::state::freeAiBuffers;
using battle::state::kDecoyCache;
using battle::state::kDecoyRoom;
using battle::state::kDistanceCaches;
using battle::state::kGuardCache;
using battle::state::kNearCache;
using battle::state::kOpponentRoom;
using battle::state::kSearchMarksPerTile;
using battle::state::PathQueueEntry;
using battle::state::SearchMark;
using battle::state::StrikeOption;

}  // namespace halvren::combat::ai
