// Sounds asked for by scripts, and ambient sound objects.
#include <array>
#include <string>

#include "base/memory_boundary.h"
#include "base/program_random.h"
#include "core/natives/native_args.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/runtime.h"
#include "world/natives/native_families.h"
#include "world/natives/native_values.h"
#include "world/view/screen_point.h"
#include "world/objects/world_objects.h"

namespace halvren::world {

using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

namespace {

// Sizes the fixed array in nativePlayRandomSound2D and stops the loop in splitPieces, so the two
// cannot disagree.
constexpr std::size_t kSoundPieces = 10;

// Shared by both sound natives. The request owns a copy of the name, because the views passed in
// point into script arguments, and the string copy and the queue growth both run inside the memory
// boundary.
Status queueSound(state::World& world, std::string_view name, state::Vec2 point, std::uint8_t flag) {
    return withMemoryBoundary([&]() -> Status {
        state::SoundRequest request;
        request.name = std::string(name);
        request.x = point.x;
        request.y = point.y;
        request.positional = flag;
        world.sound_queue.push_back(std::move(request));
        return {};
    });
}

Result<ScriptValue> nativePlaySound(void* context, ScriptRuntime&, ScriptObject* self, const ScriptValue* args,
                                    std::uint32_t count) {
    state::World& world = nativeWorld(context);
    // A missing, non-text or empty name is a quiet no-op that still returns 0.
    if (count == 0 || args[0].kind != ValueKind::string || args[0].payload.s.empty()) return ScriptValue::ofInt(0);
    // Only a non-zero int sets the flag; a second argument of another kind counts as not given.
    const bool flag = count >= 2 && args[1].kind == ValueKind::int_ && args[1].payload.i != 0;
    // The point is queued whatever the flag says. Without a calling object it is a default Vec2.
    const state::Vec2 point = self != nullptr ? objectAnchorPoint(world, *self) : state::Vec2{};
    HV_TRY(queueSound(world, args[0].payload.s, point, flag ? 1 : 0));
    return ScriptValue::ofInt(0);
}

// The pieces between commas, blanks kept; past the tenth they are dropped.
std::size_t splitPieces(std::string_view names, std::array<std::string_view, kSoundPieces>& pieces) {
    std::size_t n = 0;
    while (n < kSoundPieces) {
        const std::size_t comma = names.find(',');
        // When no comma is left, substr with npos takes the whole rest, so the last piece needs no
        // special case. "a, b" gives "a" and " b".
        pieces[n++] = names.substr(0, comma);
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
    }
    // At least 1 even for an empty text, which gives one empty piece. The caller divides by this
    // number and relies on that.
    return n;
}

Result<ScriptValue> nativePlayRandomSound2D(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                            std::uint32_t count) {
    state::World& world = nativeWorld(context);
    // The point and the list must have exactly these kinds; only the optional fourth argument goes
    // through a conversion.
    if (count < 3 || args[0].kind != ValueKind::int_ || args[1].kind != ValueKind::int_ || args[2].kind != ValueKind::string)
        return ScriptValue::ofInt(0);
    if (count >= 4) {
        const std::int32_t chance = script::valueAsInt(args[3]);
        // A chance of 4 lets through the draws divisible by 4, and a chance of 1 lets all of them
        // through. Zero and negative values skip the draw, so the sound goes ahead and there is no
        // division by zero.
        if (chance >= 1 && programRandomDraw() % chance != 0) return ScriptValue::ofInt(0);
    }
    // The same tick picks the same piece, whatever drew before.
    programRandomSeed(static_cast<std::uint32_t>(world.tick));
    std::array<std::string_view, kSoundPieces> pieces;
    const std::size_t n = splitPieces(args[2].payload.s, pieces);
    // This is the first draw after the seeding, so the tick and the number of pieces fix the
    // index: with 3 pieces a draw of 7 gives index 1. The cast to an unsigned type keeps the
    // remainder from being negative.
    const std::string_view piece = pieces[static_cast<std::size_t>(programRandomDraw()) % n];
    HV_TRY(queueSound(world, piece, {static_cast<float>(args[0].payload.i), static_cast<float>(args[1].payload.i)}, 1));
    return ScriptValue::ofInt(0);
}

// Every ambient object shares one code-less class.
Result<script::runtime::ScriptClass*> ambientClass(state::World& world, ScriptRuntime& runtime) {
    // Made on first use and kept on the world, so later calls get the same class back.
    if (world.ambient_class != nullptr) return world.ambient_class;
    return withMemoryBoundary([&]() -> Result<script::runtime::ScriptClass*> {
        script::runtime::ScriptClass* cls = runtime.newClass();
        cls->className = "ambient";
        cls->sourcePath = "ambient";
        // Stored only once both names are set. If an assignment fails before this, the field stays
        // null and the next call tries again.
        world.ambient_class = cls;
        return cls;
    });
}

Result<ScriptValue> nativeAmbientNew(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                     std::uint32_t count) {
    state::World& world = nativeWorld(context);
    if (count < 4 || args[0].kind != ValueKind::string || args[0].payload.s.empty()) return ScriptValue::ofInt(0);
    const std::string_view name = args[0].payload.s;
    // A name already in use keeps its object, so running the same call twice does not make a
    // second one.
    if (script::runtime::objectByName(runtime, name) != nullptr) return ScriptValue::ofInt(0);
    HV_TRY_ASSIGN(script::runtime::ScriptClass * cls, ambientClass(world, runtime));
    // Building the record copies the text argument into an owned string, so it runs inside the
    // memory boundary and a failure returns before any object is created.
    HV_TRY_ASSIGN(state::WorldObject record, withMemoryBoundary([&]() -> Result<state::WorldObject> {
                      state::WorldObject made = state::freshWorldObject();
                      made.kind = state::ObjectKind::ambient;
                      // The values follow the order of the record's fields and not that of the
                      // arguments: the text from argument 3 comes first, then the numbers from 1
                      // and 2.
                      made.ambient = {std::string(core::argText(args, count, 3)), core::argFloat(args, count, 1),
                                      core::argFloat(args, count, 2), 1};
                      return made;
                  }));
    HV_TRY(createObject(world, name, cls, record));
    return ScriptValue::ofInt(0);
}

}  // namespace

void registerSoundNatives() {
    script::runtime::addNativeBodies({
        {"PlaySound", needsWorld<nativePlaySound>},
        {"PlayRandomSound2D", needsWorld<nativePlayRandomSound2D>},
        {"Ambient_New", needsWorld<nativeAmbientNew>},
    });
}

}  // namespace halvren::world
