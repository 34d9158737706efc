/*
 * Queues orders on actors, sets actors down on level points, and looks up areas, points and owned
 * items. The queue sits on the actor's engine record, while order runs and route resets only add
 * the actor's name to lists in the World. Placement writes the actor's position and angle slots
 * and marks the record placed. Name lookups ignore case and take the first match.
 */
#include "world/scriptlet_standins.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "script/runtime/runtime.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;

// Drops the fraction toward zero, so 10.9 gives 10 and -0.5 gives 0. NaN, infinities and
// magnitudes from 2^63 up give 0, because casting them to int64 would be undefined.
std::int64_t whole(float v) {
    if (!std::isfinite(v) || std::fabs(v) >= 9.2233720368547758e18f) return 0;
    return static_cast<std::int64_t>(v);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
std::size_t digitsFrom(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at])) ++at;
    return at;
}

// Clears the queue, wait and turn that isActorIdle reads; animation and route fields keep their
// values.
void stopActor(state::World& world, ScriptObject& actor, state::WorldObject& record) {
    record.orderQueue.clear();
    record.orderWait = 0;
    record.turning = 0;
    resetActorRoute(world, actor);
}

// A slot the actor lacks is skipped, yet the record still counts as placed. Height is not touched
// here; putActorOnPath sets it separately.
void standAt(ScriptObject& actor, state::WorldObject& record, float x, float y, float angle) {
    if (auto* slot = script::runtime::xSlot(actor)) script::runtime::setFloatByKind(*slot, x);
    if (auto* slot = script::runtime::ySlot(actor)) script::runtime::setFloatByKind(*slot, y);
    setAngleValue(actor, angle);
    record.placed = 1;
}

}  // namespace

Status appendActorOrder(std::vector<state::ActorOrder>& queue, state::ActorOrder order) {
    return withMemoryBoundary([&]() -> Status {
        queue.push_back(std::move(order));
        return {};
    });
}

Status runActorOrders(state::World& world, ScriptObject& actor) {
    return withMemoryBoundary([&]() -> Status {
        world.recordedOrderRuns.push_back({std::string(actor.name)});
        return {};
    });
}

// An actor without an engine record has nowhere to queue, so the order is dropped and the call
// succeeds. The append comes first, so that the run finds the new order in the queue.
Status tickActorOrders(state::World& world, ScriptObject& actor, state::ActorOrder order) {
    if (actor.engine == nullptr) return {};
    HV_TRY(appendActorOrder(actor.engine->orderQueue, std::move(order)));
    return runActorOrders(world, actor);
}

bool isActorIdle(const state::WorldObject& actor) {
    // An animation holds the actor only while it is blocking, unfinished, not async and not
    // frozen; one frozen halfway does not.
    const bool mustFinish = actor.animBlocking != 0 && actor.animDone == 0 && actor.animAsync == 0 && actor.frozen == 0;
    // An empty route counts as finished, since 0 >= 0.
    return !mustFinish && actor.route.nextPoint >= actor.route.points.size() && actor.orderQueue.empty() &&
           actor.orderWait == 0 && actor.turning == 0;
}

// A missing record, an unknown area or an area without points leaves the actor where it is and
// still reports success. Queued orders are kept, unlike in placeActorAtPoint.
Status putActorOnPath(state::World& world, ScriptObject& actor, std::string_view area, float height, std::int64_t start) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return {};
    const data::LevelArea* outline = findAreaOutline(world.geometry.areas, area);
    if (outline == nullptr || outline->points.empty()) return {};
    const std::size_t last = outline->points.size() - 1;
    // Clamps into the outline: with 4 points, -3 gives 0 and 9 gives 3. Negatives are handled
    // before the unsigned cast, which would turn them into huge values.
    const std::size_t first = start < 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(start), last);
    standAt(actor, *record, outline->points[first][0], outline->points[first][1], outline->points[first][2]);
    if (auto* slot = script::runtime::zSlot(actor)) script::runtime::setFloatByKind(*slot, height);
    return {};
}

// Even-odd test: each edge that crosses the point's row to its right flips the result. Coordinates
// are cut to whole numbers first, so in a square from 0 to 10 the point (5, 5) crosses only the
// edge at x = 10 and is inside, while x = 10.9 becomes 10 and falls outside.
bool pointInPolygon(std::span<const std::array<float, 3>> points, float x, float y) {
    const std::size_t n = points.size();
    if (n == 0) return false;
    const std::int64_t px = whole(x), py = whole(y);
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double ax = double(whole(points[i][0])), ay = double(whole(points[i][1]));
        const double bx = double(whole(points[j][0])), by = double(whole(points[j][1]));
        // The first condition drops horizontal edges, so by - ay is not zero in the division.
        if ((ay > double(py)) != (by > double(py)) && double(px) < (bx - ax) * (double(py) - ay) / (by - ay) + ax)
            inside = !inside;
    }
    return inside;
}

// The pointer leads into the given vector and holds only until that vector changes.
const data::LevelArea* findAreaOutline(const std::vector<data::LevelArea>& areas, std::string_view name) {
    for (const data::LevelArea& area : areas)
        if (text::equalsNoCase(area.name, name)) return &area;
    return nullptr;
}

FoundNamedEntry findNamedEntry(const std::vector<data::ScriptletPoint>& entries, std::string_view name) {
    for (const data::ScriptletPoint& entry : entries)
        if (text::equalsNoCase(entry.name, name)) return {{entry.name, entry.x, entry.y, entry.angle}, true};
    return {};
}

// Heroes are taken in the order of the runtime's objects, and i counts only those placed. With 2
// outline points and 3 heroes, the third stands at the control point with the first point's angle.
void placeActorsAtNamedPoints(state::World& world, std::string_view area, std::int32_t) {
    const data::LevelArea* outline = findAreaOutline(world.geometry.areas, area);
    if (outline == nullptr) return;
    std::size_t i = 0;
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& hero = *owned;
        if (hero.engine == nullptr || hero.engine->in_party == 0 || hero.active == 0) continue;
        stopActor(world, hero, *hero.engine);
        float x = outline->controlPoint[0], y = outline->controlPoint[1];
        float angle = outline->points.empty() ? 0.0f : outline->points[0][2];
        if (i < outline->points.size()) {
            x = outline->points[i][0];
            y = outline->points[i][1];
            angle = outline->points[i][2];
        }
        standAt(hero, *hero.engine, x, y, angle);
        ++i;
    }
}

void placeActorAtPoint(state::World& world, ScriptObject& actor, const NamedPoint& point) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return;
    stopActor(world, actor, *record);
    standAt(actor, *record, point.x, point.y, point.angle);
}

void setAngleValue(ScriptObject& object, float angle) {
    if (script::runtime::VarSlot* slot = script::runtime::angleSlot(object)) script::runtime::setFloatByKind(*slot, angle);
}

// Disabled records are passed over. An owner slot that is missing or holds no string compares as
// an empty text.
ScriptObject* findItemOfOwner(const std::vector<std::unique_ptr<ScriptObject>>& objects, std::string_view owner,
                              std::int32_t classicId, const ScriptObject* skipped) {
    for (const auto& held : objects) {
        ScriptObject* object = held.get();
        if (object == skipped || object->engine == nullptr) continue;
        const state::WorldObject& record = *object->engine;
        if (record.kind != state::ObjectKind::item && record.kind != state::ObjectKind::weapon) continue;
        if (record.disabled != 0 || script::runtime::classicIdValue(*object) != classicId) continue;
        const script::runtime::VarSlot* slot = script::runtime::ownerSlot(*object);
        const std::string_view text =
            slot != nullptr && slot->value.kind == script::ValueKind::string ? slot->value.payload.s : std::string_view();
        if (text::equalsNoCase(text, owner)) return object;
    }
    return nullptr;
}

// Reads blanks, one sign, digits and a fraction, then ignores the rest: "-3.5abc" gives -3.5, ".5"
// gives 0.5 and "1e3" gives 1. Text without digits, or a number out of range, gives 0.
float parseNumberPrefix(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    std::size_t end = start;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    const std::size_t integerEnd = digitsFrom(text, end);
    bool digits = integerEnd > end;
    end = integerEnd;
    if (end + 1 < text.size() && text[end] == '.' && isDigit(text[end + 1])) {
        end = digitsFrom(text, end + 1);
        digits = true;
    }
    if (!digits) return 0.0f;
    // std::from_chars accepts a minus but no leading plus.
    if (text[start] == '+') ++start;
    float value = 0.0f;
    const auto read = std::from_chars(text.data() + start, text.data() + end, value);
    return read.ec == std::errc() ? value : 0.0f;
}

void resetActorRoute(state::World& world, ScriptObject& actor) {
    world.recordedRouteResets.push_back({std::string(actor.name)});
}

}  // namespace halvren::world
