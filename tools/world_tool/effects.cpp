// Morphs and the World's effect lists: "morph OBJECT NAME [MESH [EXTRA]]"
// starts a morph as the scriptlets' ACTOR_MORPH does; the dump shows the
// morphs, flights and trails, the screen shake and each object's pending
// change and area inside set (a box opening that waits is a click line).
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "world/tick/morph.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {

namespace {

std::optional<Status> runEffectFamily(Tool& tool, std::string_view word, std::string_view rest) {
    if (word != "morph" || rest.empty()) return std::nullopt;
    return printingChanges(tool, [&](world::state::World& w) -> Status {
        const std::vector<std::string_view> parts = words(rest);
        if (parts.size() < 2 || parts.size() > 4) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject * object, namedObject(w, parts[0]));
        const std::string_view mesh = parts.size() > 2 ? parts[2] : std::string_view();
        const std::string_view extra = parts.size() > 3 ? parts[3] : std::string_view();
        return world::startMorph(w, *object, parts[1], mesh, extra);
    });
}

void effectLines(Lines& out, world::state::World& w) {
    for (const world::state::MorphState& m : w.morphs)
        out.push_back(text::cat("morph_state ", objectPart(m.object), " ", quoted(m.mesh), " ", quoted(m.extra), " delay ",
                                m.delay, " life ", m.life, " level ", m.level, " growth ", number(m.growth)));
    for (const world::state::Projectile& p : w.projectiles)
        out.push_back(text::cat("flight ", p.id, " at ", number(p.position.x), " ", number(p.position.y), " ",
                                number(p.position.z), " arrived ", int(p.arrived), " resting ", int(p.resting)));
    for (const world::state::Trail& t : w.trails) out.push_back(text::cat("trail ", t.projectile, " ", int(t.fill)));
    if (w.shake_x != 0.0f || w.shake_y != 0.0f) out.push_back(text::cat("shake ", number(w.shake_x), " ", number(w.shake_y)));
}

void objectEffectLines(Lines& out, world::state::World&, const ScriptObject& object) {
    if (object.engine == nullptr) return;
    const world::state::WorldObject& r = *object.engine;
    const world::state::PendingArchetype& a = r.pending_archetype;
    if (a.present != 0)
        out.push_back(text::cat(object.name, " archetype ", quoted(a.archetype), " ", quoted(a.meshmorph), " ",
                                quoted(a.animation), " keep_hp ", int(a.keep_hp), " set ", int(a.set)));
    if (r.morph_pending != 0) out.push_back(text::cat(object.name, " morph_pending ", r.second_stage_life));
    for (const ScriptObject* inside : r.inside)
        if (inside != nullptr) out.push_back(text::cat(object.name, " inside ", objectPart(inside)));
}

const StepFamily kEffects{"effects", "\"morph OBJECT NAME [MESH [EXTRA]]\"", runEffectFamily, effectLines,
                          objectEffectLines};
[[maybe_unused]] const bool registered = addStepFamily(kEffects);

}  // namespace

}  // namespace halvren::world_tool
