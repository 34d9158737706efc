/*
 * Turns a press and a release on the keypad into digits, and eight digits into a code for the
 * safe's scripts. pressSafeKey arms a key in the screen state; enterSafeCode types only when the
 * release lands on that same key, and edits the digits kept there. The eighth digit empties the
 * buffer and passes the number to checkCode, which takes the target safe out of the world, runs
 * two script handlers and may queue the box opening.
 */
#include "world/interact/safe_keypad.h"

#include <cmath>
#include <cstdlib>

#include "app/config/tuning.h"
#include "base/text.h"
#include "script/runtime/trait_calls.h"
#include "world/interact/area_actions.h"
#include "world/interact/click_support.h"
#include "world/interact/object_vars.h"

namespace halvren {
void writeLogLine(std::string_view prefix, std::string_view message);
}

namespace halvren::world {

using script::ScriptValue;
using script::runtime::ScriptObject;

namespace {

constexpr float kSafeOriginX = 210.0f;
constexpr float kSafeOriginY = 100.0f;

[[noreturn]] void stopWithoutMethod(std::string_view name) {
    writeLogLine("", text::cat("foundation/traits.hvs has no method ", name));
    std::exit(1);
}

const script::TraitMethod& areaOnCode() {
    // The lookup runs once, on the first code, and the pointer is kept for later ones.
    static const script::TraitMethod* method = &areaOnCodeIn(script::loadFoundation());
    return *method;
}

// The eight digits as a decimal number; 0 when they do not read.
std::int32_t codeNumber(const state::SafeScreen& screen) {
    // Eight digits reach 99999999 at most, which fits the int. Leading zeros vanish: 00001234
    // becomes 1234.
    std::int32_t value = 0;
    for (std::size_t i = 0; i < state::kSafeCodeDigits; ++i) {
        const char c = screen.code[i];
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

Status checkCode(state::World& world, std::int32_t code) {
    ScriptObject* safe = world.safe_target;
    if (safe == nullptr) return {};
    // Cleared before the scripts run, so a failing script leaves no target behind either.
    world.safe_target = nullptr;
    const ScriptValue argument = ScriptValue::ofInt(code);
    HV_TRY(script::runtime::callObjectFunction(*world.runtime, *safe, "CheckCode", &argument, 1));
    ScriptValue args[] = {ScriptValue::ofInt(code)};
    ScriptObject* hosts[] = {safe};
    HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1, areaOnCode(), args, 1));
    // Item count and action are read after both handlers, so changes the scripts made to them
    // count.
    if (cntItmValue(*safe) > 0) {
        const rules::ActionRow* row = actionRowOf(actionValue(*safe));
        ScriptObject* hero = selectedActor(world);
        if (row != nullptr && row->autoOpen && hero != nullptr) queueBoxOpening(world, *safe, *hero);
    }
    return {};
}

}  // namespace

const script::TraitMethod& areaOnCodeIn(const script::FoundationTables& foundation) {
    const script::TraitMethod* method = foundation.findMethod("Area.OnCode");
    if (method == nullptr) stopWithoutMethod("Area.OnCode");
    return *method;
}

std::optional<std::int32_t> safeKeyAt(float x, float y) {
    const float width = static_cast<float>(config::tunableInt("safe_key_width", 42));
    const float height = static_cast<float>(config::tunableInt("safe_key_height", 42));
    if (!(width > 0.0f) || !(height > 0.0f)) return std::nullopt;
    const float column = (x - kSafeOriginX - static_cast<float>(config::tunableInt("safe_key_start_x", 49))) / width;
    const float row = (y - kSafeOriginY - static_cast<float>(config::tunableInt("safe_key_start_y", 24))) / height;
    // Written as a negated range so that a coordinate that is not a number is refused before the
    // casts below.
    if (!(column >= 0.0f && column < 3.0f && row >= 0.0f && row < 4.0f)) return std::nullopt;
    // With the default tunables the keys start at (259, 124). The point (310, 260) gives column
    // 1.2 and row 3.2, so key 3 * 3 + 1 = 10, which types 0.
    return static_cast<std::int32_t>(row) * 3 + static_cast<std::int32_t>(column);
}

void pressSafeKey(state::SafeScreen& screen, float x, float y) {
    const std::optional<std::int32_t> key = safeKeyAt(x, y);
    // Key 0 is a real key, so only armed tells it from a press off the keys.
    screen.pressed_key = key.value_or(0);
    screen.armed = key ? 1 : 0;
}

Result<bool> enterSafeCode(state::SafeScreen& screen, state::World& world, float x, float y) {
    const bool armed = screen.armed != 0;
    const std::int32_t pressed = screen.pressed_key;
    // Disarmed before any return, so one press serves one release at most, even one that misses.
    screen.armed = 0;
    screen.pressed_key = 0;
    if (!armed) return false;
    const std::optional<std::int32_t> key = safeKeyAt(x, y);
    if (!key || *key != pressed) return false;
    if (*key == kSafeClearKey) {
        screen.code = {};
        screen.digits = 0;
        return true;
    }
    if (*key == kSafeDeleteKey) {
        if (screen.digits > 0) screen.code[--screen.digits] = '\0';
    } else if (screen.digits < state::kSafeCodeDigits) {
        // Key 4 types '1' + 4, the digit 5.
        screen.code[screen.digits++] = static_cast<char>(*key == kSafeZeroKey ? '0' : '1' + *key);
    }
    if (screen.digits == state::kSafeCodeDigits) {
        const std::int32_t code = codeNumber(screen);
        // Emptied after the number is read but before the scripts run, so an error still leaves a
        // blank keypad.
        screen.code = {};
        screen.digits = 0;
        HV_TRY(checkCode(world, code));
    }
    return true;
}

}  // namespace halvren::world
