#pragma once

// The checker's working record for one file, the hooks the level start hands
// through it to the expression, call and data-block checks, and the small
// helpers every pass shares.
//
// Allocation failures inside the passes surface as std::bad_alloc (as the
// arena's do); checkModule and checkRegisteredFiles turn them into
// OutOfMemory at their boundaries.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "script/arena.h"
#include "script/declarations.h"
#include "script/diagnostics.h"
#include "script/registry.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/syntax.h"

namespace halvren::script::runtime {

// What the host-kind schema hook answers for (block kind, field name).
enum class SchemaAnswer : std::uint8_t { noSuchKind = 0, noSchema = 1, noSuchField = 2, field = 3 };

// A schema field's validator: a message when the value does not fit.
using SchemaValidator = std::optional<std::string_view> (*)(const ExprNode& value);

struct SchemaField {
    std::string_view name;      // as the schema spells it
    std::string_view typeName;  // empty when none
    SchemaValidator validator = nullptr;
    VarKind kind = VarKind::any;
    SigilKind names = SigilKind::none;  // what a value of the field refers to
    bool rowLink = false;
};

struct SchemaLookup {
    SchemaAnswer answer = SchemaAnswer::noSuchKind;
    SchemaField field;  // answer field only
};

// `table` is the hook record's table pointer, passed back unchanged.
using HostKindSchemaHook = SchemaLookup (*)(const void* table, std::string_view kind, std::string_view field);

// Whether a reference literal names something of the project's data.
struct ReferenceAnswer {
    bool found = false;
    bool answered = false;
};
using ReferenceLiteralHook = ReferenceAnswer (*)(void* data, SigilKind kind, std::string_view text);

using SymbolLookupHook = SymbolAnswer (*)(const void* context, std::string_view name);

// The symbol lookup over a ScriptRuntime's natives (`context` is the runtime).
SymbolAnswer runtimeSymbolLookup(const void* context, std::string_view name);

// The lookup hooks, passed through the checker unchanged.
struct CheckHooks {
    SymbolLookupHook symbolLookup = nullptr;
    const void* symbolContext = nullptr;
    // Absent when the level start calls the checker.
    ReferenceLiteralHook referenceLiteral = nullptr;
    void* referenceData = nullptr;
    HostKindSchemaHook hostKindSchema = nullptr;
    const void* hostKindTable = nullptr;
    std::uint32_t hostKindTableCount = 0;
    // The engine's native components by name: a trait test may name one.
    std::span<const std::string_view> nativeComponents;
};

// What one checking pass learns of the registry's project traits, so that a
// chain of traits is resolved and walked once instead of once per check. It
// holds while the registry is not rebuilt.
// The members of a closure's project traits, in closure order, each with the
// number of its name; per number, the places of the members of that name.
struct ClosureMembers {
    struct Member {
        const TraitMethodDecl* member;
        const TraitDecl* trait;
        std::uint32_t name;
    };
    std::vector<Member> inOrder;
    std::vector<std::vector<std::uint32_t>> byName;
    std::unordered_map<std::string_view, std::uint32_t> names;
};

struct TraitPass {
    struct Closure {
        std::vector<TraitRef> entries;
        std::unordered_set<const TraitDecl*> declarations;
        // Made when a component that injects only this trait first asks.
        std::unique_ptr<ClosureMembers> members;
    };
    std::unordered_map<const TraitDecl*, std::vector<TraitRef>> supertraits;
    // Closures asked for by components and calls, kept with their membership.
    std::unordered_map<const TraitDecl*, Closure> closures;
    // What is read off the closure of a declaration from which no supertrait
    // cycle is reached (present only for those): its host kind and its
    // foundation traits in closure order, each found from its supertraits'.
    struct Acyclic {
        std::string_view hostKind;
        std::vector<TraitRef> named;
    };
    std::unordered_map<const TraitDecl*, Acyclic> acyclic;
    // Per member name, the registered trait declarations that declare it,
    // each with its parameter count.
    std::unordered_map<std::string_view, std::vector<std::pair<const TraitDecl*, std::uint32_t>>> membersByName;
    bool membersIndexed = false;
    // Work counts: supertrait names resolved, and closures walked out of the
    // supertrait graph.
    std::size_t supertraitLookups = 0;
    std::size_t closureWalks = 0;
};

struct CheckContext {
    PackageRegistry* registry = nullptr;
    Arena* allocator = nullptr;
    const CheckHooks* hooks = nullptr;
    ScriptDiagnostic* diagnostic = nullptr;
    const ScriptModule* module = nullptr;
    const ComponentDecl* component = nullptr;
    std::string_view file;
    std::vector<TraitRef> closure;
    // While a trait is checked: the trait whose closure `closure` stands for
    // until it is first read (traitClosure walks it then), so that what
    // needs no closure costs no walk.
    const TraitDecl* pendingClosure = nullptr;
    // The closure's foundation traits, in closure order.
    std::vector<TraitRef> namedClosure;
    std::string_view hostKind;
    std::vector<MethodBinding> methods;
    const TraitDecl* trait = nullptr;
    const ScriptFunction* function = nullptr;
    // Absent: every trait question is answered afresh.
    TraitPass* traitPass = nullptr;
};

// Forgets the trait being checked: its closure, host kind and methods.
void clearTraitScope(CheckContext& context);

// Fills the diagnostic out (the context's file, `line`, `message`, empty
// notes) and gives LinkError.
Error checkFault(CheckContext& context, std::uint32_t line, std::string message);
// The same for a diagnostic and file of the caller's choosing.
Error placeCheckFault(ScriptDiagnostic& out, std::string_view file, std::uint32_t line, std::string message);

// A text that lives as long as the context's allocator.
std::string_view keepText(CheckContext& context, std::string_view text);

// The module's qualified name, or empty without a module.
std::string_view moduleName(const CheckContext& context);

}  // namespace halvren::script::runtime
