#pragma once

// The report of a won battle: some seconds after the victory a panel lists
// each party fighter's portrait, name, the experience it earned and the
// enemies it killed, three rows at a time, with a "Close" caption.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "platform/sdl_handles.h"
#include "world/state/view/game_ui_state.h"

struct SDL_Renderer;

namespace halvren::classic {
struct ClassicTextTable;
}
namespace halvren::world::state {
struct World;
}

namespace halvren::ui {

struct GameUi;

inline constexpr std::uint32_t kReportOpenTicks = 241;
inline constexpr std::size_t kReportFighters = 8;
inline constexpr std::uint32_t kReportRows = 3;

// The party's fighters of the battle in slot order: the hero side without
// those outside the party, at most 8.
struct ReportFighters {
    std::array<const battle::state::FighterSlot*, kReportFighters> slots{};
    std::size_t count = 0;
};
ReportFighters reportFighters(const battle::state::BattleState& battle);

// A row's experience line, "Experience +e", only when e is above 0.
std::string reportExperienceLine(const classic::ClassicTextTable* texts, std::int32_t experience);
// A kill's label: the text of its classic id, else "?", then " x" and its count.
std::string reportKillLabel(const classic::ClassicTextTable* texts, const battle::state::KillTallyEntry& kill);

// Opens the report when it is due (a battle won 241 ticks ago, not open or
// dismissed yet): its first row 0 and the statistics music queued once.
// Outside battle it is neither open nor dismissed. True while it is open.
bool openBattleReport(world::state::HeroCard& card, world::state::World& world, bool haveFrames);

// The panel with its texts in the overlay image, uploaded into `overlay`.
Status drawBattleReport(GameUi& ui, SDL_Renderer* renderer, world::state::World& world,
                        const classic::ClassicTextTable* texts, world::state::HeroCard& card,
                        platform::TextureHandle& overlay, std::uint32_t upscale);

}  // namespace halvren::ui
