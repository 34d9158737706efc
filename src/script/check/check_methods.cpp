/*
 * Holds a method's name and parameter count against the method tables of the foundation's traits.
 * An exact match among the traits of the closure decides at once. Failing that, a method without a
 * host kind is searched for in the whole foundation, while one with a host kind is only compared
 * for near misses, which add a warning and never a fault. The context's named closure and host
 * kind must be filled in before the call.
 */
#include "script/check/check_methods.h"

#include <algorithm>

#include "base/text.h"
#include "script/check/check_traits.h"

namespace halvren::script::runtime {

namespace {

// Names at or beyond this length are never taken for near misses.
constexpr std::size_t kNearMissBytes = 32;

std::uint32_t parameterCount(std::string_view text) {
    if (text.empty()) return 0;
    // Counts separators: "a, b, c" has two commas and gives 3. A comma inside a single parameter
    // would count as well, so the table's texts must not contain one.
    return static_cast<std::uint32_t>(std::count(text.begin(), text.end(), ',')) + 1;
}

std::string_view plural(std::uint32_t n) { return n == 1 ? "" : "s"; }

// Case counts, and ordinary words such as "Once" or "Cancel" match too. That is tolerable because
// the answer only opens the way to a possible warning.
bool looksLikeEvent(std::string_view name) { return name.starts_with("On") || name.starts_with("Can"); }

}  // namespace

std::uint32_t boundedEditDistance(std::string_view a, std::string_view b, std::uint32_t limit) {
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    // Each insertion or deletion changes the length by one, so the distance is at least the gap
    // and the table needn't be built.
    if (gap > limit) return limit + 1;
    // One row serves for the whole table: after round i, row[j] is the distance between the first
    // i bytes of `a` and the first j bytes of `b`.
    std::vector<std::uint32_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<std::uint32_t>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::uint32_t diagonal = row[0];
        row[0] = static_cast<std::uint32_t>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, since the next column needs the previous round's
            // value as its diagonal.
            const std::uint32_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0u : 1u)});
            diagonal = above;
        }
    }
    // Swapped neighbours cost two substitutions: "OnHit" against "OnHti" gives 2, which a limit of
    // 2 still admits.
    return std::min(row[b.size()], limit + 1);
}

std::string engineEventTraitMessage(std::string_view trait, std::string_view method, std::string_view foundationTrait) {
    return text::cat("trait ", trait, ": ", method, " is an engine event: name the host (trait ", trait,
                     ": foundation::", foundationTrait, ")");
}

std::string engineEventHostMessage(std::string_view component, std::string_view method, std::string_view host) {
    return text::cat(component, ": ", method, " is an engine event: name the host (for ", host, ")");
}

Status checkEngineMethod(CheckContext& context, std::string_view owner, bool ownerIsTrait,
                         const ScriptFunction& method) {
    const std::string_view name = method.name;
    const std::uint32_t count = method.params.count;
    for (const TraitRef& entry : context.namedClosure) {
        if (entry.kind != TraitRefKind::named) continue;
        const TraitRecord* record = findFoundationTrait(entry.name);
        if (record == nullptr) continue;
        for (const TraitMethod& event : record->methods) {
            // The first trait of the closure that has the name settles the matter, either with a
            // fault or by accepting the method; later entries aren't consulted.
            if (event.name != name) continue;
            if (event.native)
                return checkFault(context, method.line,
                                  text::cat(name, " is the engine's (", record->name, "): a component can't define it"));
            // For an event listed with "a, b", a method of one parameter is told that it takes 2
            // parameters, not 1.
            const std::uint32_t expected = parameterCount(event.parameterText);
            if (expected == count) return {};
            return checkFault(context, method.line,
                              text::cat(name, " takes ", expected, " parameter", plural(expected), " (",
                                        event.parameterText, "), not ", count));
        }
    }
    // Without a host kind no engine event can be tied to a host, so any event name in the
    // foundation is a fault. Native names are skipped here, and a name found nowhere is an
    // ordinary method.
    if (context.hostKind.empty()) {
        for (const TraitRecord& record : loadFoundation().traits)
            for (const TraitMethod& event : record.methods) {
                if (event.native || event.name != name) continue;
                if (ownerIsTrait) return checkFault(context, method.line, engineEventTraitMessage(owner, name, record.name));
                // A trait without a host kind of its own is proposed by its own name.
                return checkFault(context, method.line,
                                  engineEventHostMessage(owner, name, record.hostKind.empty() ? record.name : record.hostKind));
            }
        return {};
    }
    // Other names are taken for the script's own methods. The length limit also keeps each
    // comparison to at most 31 by 31 bytes.
    if (!looksLikeEvent(name) || name.size() >= kNearMissBytes) return {};
    for (const TraitRef& entry : context.namedClosure) {
        if (entry.kind != TraitRefKind::named) continue;
        const TraitRecord* record = findFoundationTrait(entry.name);
        if (record == nullptr) continue;
        for (const TraitMethod& event : record->methods) {
            if (event.native || event.name.size() >= kNearMissBytes || event.name == name) continue;
            // A difference in case alone always counts, however large the distance: "ONHITTAKEN"
            // is 7 substitutions away from "OnHitTaken" and still matches.
            if (!text::equalsNoCase(event.name, name) && boundedEditDistance(name, event.name, 2) > 2) continue;
            // Built apart from the context's diagnostic, which is kept for faults. The notes carry
            // the method, the host kind and the suggested event, in that order.
            ScriptDiagnostic warning;
            warning.file = context.file;
            warning.line = method.line;
            warning.message = text::cat(name, ": no event of ", context.hostKind, " (", event.name, "?)");
            warning.notes[0] = std::string(name);
            warning.notes[1] = std::string(context.hostKind);
            warning.notes[2] = std::string(event.name);
            context.registry->warnings.push_back(std::move(warning));
            // The first near miss ends the search, so a method gets at most one warning.
            return {};
        }
    }
    return {};
}

Status checkOverrideArity(CheckContext& context, std::string_view owner, const ScriptFunction& method,
                          std::string_view otherTrait, std::uint32_t expected, std::uint32_t line) {
    // The fault is placed at `line`, which the caller chooses and which need not be the method's
    // own.
    const std::uint32_t count = method.params.count;
    if (count == expected) return {};
    return checkFault(context, line,
                      text::cat(owner, ".", method.name, " takes ", expected, " parameter", plural(expected), " (as ",
                                otherTrait, ".", method.name, "), not ", count));
}

}  // namespace halvren::script::runtime
