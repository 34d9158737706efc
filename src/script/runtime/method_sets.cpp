/*
 * Works out what a fighter object can do and what it is called. One part rebuilds an object's
 * method bits from its components and the roles it holds, and must run again whenever a role
 * changes, as the role setter does around its trait hooks. Another derives class names from
 * classic source entries or, failing those, from the class's file path, and caches the result on
 * the class. The rest answers symbol lookups and calls by name.
 */
#include <new>

#include "base/text.h"
#include "rules/rules.h"
#include "script/runtime/trait_calls.h"

namespace halvren::script::runtime {

namespace {

ClassicSourcesHook gClassicSources = nullptr;

// Bits lie 64 to a word: bit 70 is bit 6 of word 1. A bit at or past kMethodSetBits is dropped, so
// it cannot write outside the array.
void setBit(std::array<std::uint64_t, 4>& set, std::size_t bit) {
    if (bit < kMethodSetBits) set[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

// Both separators count, so "a/b\c.s" gives "c.s". The result is a view into the caller's text and
// lives no longer than it.
std::string_view baseName(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Cuts at the last dot only: "a.b.s" gives "a.b".
std::string_view stemOf(std::string_view base) {
    const std::size_t dot = base.rfind('.');
    return dot == std::string_view::npos ? base : base.substr(0, dot);
}

// Depth first, in entry order, stopping at the first directive whose file stem starts with one of
// the five prefixes in any letter case. `found` keeps the whole stem, prefix included, as a view
// into the entry's path, and is untouched when nothing matches.
bool walkSources(Span<const ClassicSourceEntry> entries, std::optional<std::string_view>& found) {
    for (const ClassicSourceEntry& entry : entries) {
        if (entry.isDirective) {
            std::string_view stem = stemOf(baseName(entry.directivePath));
            if (stem.size() < 3) continue;
            std::string_view prefix = stem.substr(0, 3);
            for (std::string_view wanted : {"cw_", "ca_", "ci_", "ft_", "wp_"})
                if (text::equalsNoCase(prefix, wanted)) {
                    found = stem;
                    return true;
                }
        } else if (entry.nested != nullptr) {
            if (walkSources({entry.nested, entry.nestedCount}, found)) return true;
        }
    }
    return false;
}

}  // namespace

// Starts from an empty set, so bits from a component that no longer applies disappear.
void recomputeMethodSet(ScriptRuntime& runtime, ScriptObject& object) {
    object.methodSet = {};
    const FoundationTables& tables = runtime.foundationTables();
    for (std::size_t c = 0; c < object.components.size(); ++c) {
        const ScriptObject* component = object.components[c];
        // A component that needs roles counts if the object holds at least one of them: needs
        // 0b110 against a mask of 0b010 passes, against 0b001 is skipped. Zero means it needs
        // none.
        if (component->neededRoles != 0 && (component->neededRoles & object.roleMask) == 0) continue;
        const ScriptClass* cls = component->cls;
        if (cls == nullptr) continue;
        for (std::size_t i = 0; i < object.methodSet.size(); ++i) object.methodSet[i] |= cls->methodSet[i];
        // Besides the bits stored on the class, each compiled function whose name equals a table
        // entry sets the bit at that entry's index.
        cls->functions.forEach([&](SymbolId, const FunctionSlot* slot) {
            if (slot->compiled == nullptr) return;
            for (std::size_t bit = 0; bit < tables.bitNames.size(); ++bit)
                if (tables.bitNames[bit] == slot->compiled->name) {
                    setBit(object.methodSet, bit);
                    break;
                }
        });
    }
}

// A call that changes nothing returns before any hook runs. The mask has eight bits, so `role`
// must be below 8; role 2 is bit 0b100.
Status setFighterRole(ScriptRuntime& runtime, ScriptObject& fighter, std::uint8_t role, bool grant) {
    static TraitHookCache gained;
    static TraitHookCache lost;
    const auto bit = static_cast<std::uint8_t>(1u << role);
    if (((fighter.roleMask & bit) != 0) == grant) return {};
    ScriptValue argument = ScriptValue::ofString(role == kHeroRole ? "Hero" : "Enemy");
    ScriptObject* hosts[] = {&fighter};
    if (grant) {
        // The role and its methods are in place before the gained hook runs, so components needing
        // the role already count for it.
        fighter.roleMask |= bit;
        recomputeMethodSet(runtime, fighter);
        HV_TRY(callTraitMethod(runtime, hosts, 1, hookMethod(gained, "Fighter.OnRoleGained"), &argument, 1));
        return {};
    }
    // The reverse order of granting: the hook runs while the role is still held, and only then are
    // the bit and its methods removed.
    HV_TRY(callTraitMethod(runtime, hosts, 1, hookMethod(lost, "Fighter.OnRoleLost"), &argument, 1));
    fighter.roleMask &= static_cast<std::uint8_t>(~bit);
    recomputeMethodSet(runtime, fighter);
    return {};
}

Result<CallResult> callObjectFunction(ScriptRuntime& runtime, ScriptObject& object, std::string_view name,
                                      const ScriptValue* args, std::uint32_t count) {
    std::optional<SymbolId> id = lookupSymbol(name);
    // A name with no symbol is answered with int 0 and a false flag, without attempting a call.
    if (!id) return CallResult{ScriptValue::ofInt(0), false};
    return callComponentFunction(runtime, object, *id, name, args, count);
}

void setClassicSourcesHook(ClassicSourcesHook hook) { gClassicSources = hook; }

ClassicSourcesHook classicSourcesHook() { return gClassicSources; }

std::optional<std::string_view> classNameFromSources(Span<const ClassicSourceEntry> entries) {
    std::optional<std::string_view> found;
    walkSources(entries, found);
    return found;
}

// Takes the stem found in the sources of the chain's `init` if there is one, else the stem of the
// class's own path. The answer is cached on the first class of the chain, so a hook installed
// later does not change it.
std::string_view objectClassName(ScriptRuntime& runtime, ScriptClass* chain) {
    if (chain == nullptr) return {};
    if (chain->classNameCached) return chain->cachedClassName;
    std::optional<std::string_view> name;
    if (std::optional<SymbolId> init = lookupSymbol("init")) {
        if (const FunctionSlot* slot = findFunctionInChain(chain, *init);
            slot != nullptr && slot->declaration != nullptr && gClassicSources != nullptr)
            name = classNameFromSources(gClassicSources(*slot->declaration));
    }
    if (!name) name = stemOf(baseName(chain->sourcePath));
    // The name may be a view into the source entries or the path, so the arena's copy is what the
    // cache keeps.
    chain->cachedClassName = runtime.arena.copyText(*name);
    chain->classNameCached = true;
    return chain->cachedClassName;
}

// True if any class in the chain has the file stem "combatlevel", matched in exact case. Trailing
// separators go first, else the base name would be empty.
bool isCombatLevel(const ScriptClass* chain) {
    for (const ScriptClass* cls = chain; cls != nullptr; cls = cls->parent) {
        std::string_view path = cls->sourcePath;
        while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
        std::string_view base = baseName(path);
        const std::size_t dot = base.rfind('.');
        std::string_view stem = dot == std::string_view::npos || dot == 0 ? base : base.substr(0, dot);
        if (stem == "combatlevel") return true;
    }
    return false;
}

ObjectIdentity objectIdentity(ScriptRuntime& runtime, ScriptObject& object) {
    ObjectIdentity identity;
    identity.classicId = static_cast<std::uint32_t>(classicIdValue(object));
    if (rules::projectMode()) {
        identity.className = objectClassName(runtime, object.cls);
        identity.name = object.name;
    }
    return identity;
}

std::string classScriptName(std::string_view name) { return text::cat(name, ".s"); }

std::string underscoreName(std::string_view first, std::string_view second) { return text::cat(first, "_", second); }

}  // namespace halvren::script::runtime

namespace halvren::script::runtime {

// Script names win over natives of the same name. Otherwise the symbol must have a native entry
// spelt exactly like `name`; a symbol alone is answered as not found.
SymbolAnswer lookupSymbolHook(const ScriptRuntime& runtime, std::string_view name) {
    SymbolAnswer answer;
    if (auto named = runtime.scriptNames.find(std::string(name)); named != runtime.scriptNames.end()) {
        answer.found = true;
        answer.id = named->second;
        if (const NativeEntry* entry = runtime.natives.find(named->second)) answer.signature = entry->descriptor.signature;
        return answer;
    }
    std::optional<SymbolId> id = lookupSymbol(name);
    if (!id) return answer;
    const NativeEntry* entry = runtime.natives.find(*id);
    if (entry == nullptr || entry->name != name) return answer;
    answer.found = true;
    answer.id = *id;
    answer.signature = entry->descriptor.signature;
    // An unlisted native is still found, but with its script name left blank.
    answer.scriptName = entry->descriptor.unlisted != 0 ? std::string_view() : entry->descriptor.scriptName;
    return answer;
}

}  // namespace halvren::script::runtime
