#pragma once

// The play view's state that giving items reads and writes: the item held
// on the cursor and the inventory screen's quantity prompt.

#include <cstdint>

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::world::state {

// The inventory state above which a stack's give asks how many.
inline constexpr std::int32_t kQuantityPromptState = 4;

struct QuantityPrompt {
    std::uint8_t open = 0;
    script::runtime::ScriptObject* giver = nullptr;
    script::runtime::ScriptObject* receiver = nullptr;
    script::runtime::ScriptObject* item = nullptr;
    std::int32_t maximum = 0;
    std::int32_t value = 0;
};

struct PlayView {
    std::uint8_t play_screen_up = 0;
    script::runtime::ScriptObject* held_item = nullptr;
    std::int32_t inventory_state = 0;
    QuantityPrompt quantity_prompt;
};

}  // namespace halvren::world::state
