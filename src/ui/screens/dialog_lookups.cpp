/*
 * Turns the speaker's name of the current dialogue line into what the box shows: a readable name
 * and a set of pictures. Both lookups first ask the script runtime for an actor of that name. A
 * speaker who is no actor keeps the name as given, and the portrait then comes from the speaker
 * rows. Nothing is changed in the world here.
 */
#include "ui/screens/dialog_lookups.h"

#include "base/text.h"
#include "classic/classic_texts.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scene_rows.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/runtime/runtime_types.h"
#include "ui/text/icon_cache.h"
#include "ui/ui_assets.h"
#include "world/state/world.h"

namespace halvren::ui {

namespace {

// Gives null for an object of another kind too, so a door or an item that shares the speaker's
// name is treated like an unknown name.
script::runtime::ScriptObject* dialogActorNamed(world::state::World& world, std::string_view name) {
    if (!world.runtime) return nullptr;
    script::runtime::ScriptObject* object = script::runtime::objectByName(*world.runtime, name);
    if (object == nullptr || object->engine == nullptr || object->engine->kind != world::state::ObjectKind::actor)
        return nullptr;
    return object;
}

// A hero's portrait: its `portrait` text, else its own name.
std::string_view portraitOf(script::runtime::ScriptObject& hero) {
    // The cache is static, so one variable-name lookup serves the calls for different heroes.
    static script::runtime::VarNameCache portrait;
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(hero, portrait, "portrait");
    // A variable of another kind, or an empty string, falls back to the name.
    if (slot != nullptr && slot->value.kind == script::ValueKind::string && !slot->value.payload.s.empty())
        return slot->value.payload.s;
    return hero.name;
}

// A row names the speaker by the start of the name, or by the whole name
// when it has no prefix; its name is the portrait when it has one.
std::string_view speakerRowPortrait(std::string_view speaker) {
    for (const rules::SpeakerRow& row : rules::extraRows<rules::SpeakerRow>()) {
        // A row with prefix "guard" matches the speaker "Guard Captain". An empty speaker matches
        // only a row whose name is empty.
        const bool match = speaker.empty() ? row.name.empty()
                           : row.prefix.empty() ? text::equalsNoCase(speaker, row.name)
                                                : text::startsWithNoCase(speaker, row.prefix);
        // The first match decides: if it has no portrait, the later rows are not tried.
        if (match) return row.portrait ? row.name : std::string_view();
    }
    return {};
}

}  // namespace

std::string_view speakerDisplayName(world::state::World& world, std::string_view name) {
    script::runtime::ScriptObject* actor = dialogActorNamed(world, name);
    if (actor == nullptr) return name;
    const classic::ClassicTextTable* table = classic::currentClassicTexts();
    if (table == nullptr) return "Not Defined";
    const auto found = table->texts.find(script::runtime::classicIdValue(*actor));
    if (found == table->texts.end() || found->second.empty()) return "Not Defined";
    return found->second;
}

DialogPortraits dialogPortraits(GameUi& ui, SDL_Renderer* renderer, world::state::World& world) {
    if (world.dialog_text_shown == 0) return {};
    const std::string_view speaker = world.dialog_line.speaker;
    script::runtime::ScriptObject* actor = dialogActorNamed(world, speaker);
    const std::string_view portrait = actor != nullptr ? portraitOf(*actor) : speakerRowPortrait(speaker);
    DialogPortraits found;
    if (!portrait.empty()) found.portrait = iconSpriteByName(ui, renderer, portrait);
    // The arrow is set even when the speaker has no portrait.
    found.arrow = &ui.dialogBox;
    return found;
}

}  // namespace halvren::ui
