/*
 * Finds script functions by symbol on an object or its components and runs them, and replays the
 * recorded constant start of init-like functions. callComponentFunction looks in the object's own
 * class chain first and asks the components only through componentCallFallback. runRecordedInit
 * keeps records in runtime.initRecords by function slot and class: buildRecord splits a body into
 * effects and a residual, replayEffects applies the effects, and invokeFunction then runs the
 * residual. The effects have to come first, because they stand for statements ahead of the ones
 * that still run.
 */
#include <new>
#include <string>

#include "base/text.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_call_boundary.h"
#include "script/traits.h"

namespace halvren::script::runtime {

// A slot with a declaration passes on its symbol alone. One with only a compiled function must
// also match the name byte for byte, so `Init` does not answer for `init`, and a slot with neither
// never matches.
bool functionSlotNameMatches(const FunctionSlot& slot, std::string_view name) {
    if (slot.declaration != nullptr) return true;
    if (slot.compiled == nullptr) return false;
    const std::string_view own = slot.compiled->name;
    // Names read from the same source text compare by address first; the
    // rest are short, so a loop beats a call to memcmp.
    if (own.size() != name.size()) return false;
    // The sizes are known to be equal here, so a shared start means the same text. Without the
    // size test, `on` cut from the front of `onHit` would pass as `onHit`.
    if (own.data() == name.data()) return true;
    for (std::size_t i = 0; i < own.size(); ++i)
        if (own[i] != name[i]) return false;
    return true;
}

// Takes the first match in the order of the list. Objects that are not components of a declared
// kind are passed over, and a null `exclude` leaves out no object.
std::optional<ComponentFunction> findSiblingFunction(const std::vector<ScriptObject*>& objects, SymbolId id,
                                                     const ScriptObject* exclude) {
    for (ScriptObject* object : objects) {
        if (object == exclude || object->cls == nullptr || object->cls->component == nullptr) continue;
        if (FunctionSlot* slot = findFunctionInChain(object->cls, id)) return ComponentFunction{object, slot};
    }
    return std::nullopt;
}

// Names of live methods are refused before the components are searched, so a component's function
// cannot stand in for them. The game table is compared without regard to case, the fighter table
// exactly.
std::optional<ComponentFunction> componentCallFallback(ScriptRuntime& runtime, ScriptObject& object, SymbolId id,
                                                       std::string_view name) {
    const FoundationTables& tables = runtime.foundationTables();
    for (const TraitMethod& method : tables.gameLiveMethods)
        if (text::equalsNoCase(method.name, name)) return std::nullopt;
    for (const TraitMethod& method : tables.fighterLiveMethods)
        if (method.name == name) return std::nullopt;
    return findSiblingFunction(object.components, id, nullptr);
}

// The object's own chain has precedence over its components. When no function is found the answer
// is a default CallResult and not an error, so callers tell the two apart by the result's
// contents.
Result<CallResult> callComponentFunction(ScriptRuntime& runtime, ScriptObject& object, SymbolId id,
                                         std::string_view name, const ScriptValue* args, std::uint32_t count) {
    return atScriptCallBoundary(runtime, [&]() -> Result<CallResult> {
        if (FunctionSlot* slot = findFunctionInChain(object.cls, id)) {
            // A slot whose symbol matches but whose name does not ends the search: the call counts
            // as unanswered and the components are not asked.
            if (!functionSlotNameMatches(*slot, name)) return CallResult{};
            return runFunction(runtime, &object, *slot, args, count);
        }
        if (auto pair = componentCallFallback(runtime, object, id, name))
            return runFunction(runtime, pair->object, *pair->slot, args, count);
        return CallResult{};
    });
}

namespace {

// Accepts int, float and string literals and a minus before an int or float literal. Other
// literals, such as bools, are refused, and so is `-(-1)`, whose operand is itself a unary node.
bool isConstant(const ExprNode* node) {
    if (node->kind == ExprKind::literal) {
        ValueKind kind = node->ops.literal.kind;
        return kind == ValueKind::int_ || kind == ValueKind::float_ || kind == ValueKind::string;
    }
    if (node->kind == ExprKind::unary && node->ops.unary.op == UnaryOp::negate) {
        const ExprNode* operand = node->ops.unary.operand;
        return operand->kind == ExprKind::literal &&
               (operand->ops.literal.kind == ValueKind::int_ || operand->ops.literal.kind == ValueKind::float_);
    }
    return false;
}

// Call only where isConstant said yes: anything but a literal is read as a negated number without
// a check.
ScriptValue constantValue(const ExprNode* node) {
    if (node->kind == ExprKind::literal) return node->ops.literal;
    ScriptValue v = node->ops.unary.operand->ops.literal;
    // Negated as unsigned, because negating the smallest int overflows in signed arithmetic. Here
    // -2147483648 wraps round to itself.
    if (v.kind == ValueKind::int_) return ScriptValue::ofInt(static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v.payload.i)));
    return ScriptValue::ofFloat(-v.payload.f);
}

// What is known of a local at the statement buildRecord has reached. The kind is kept so that
// later constants are coerced as a store to that local would need.
struct KnownLocal {
    bool known = false;
    VarKind kind = VarKind::any;
    ScriptValue value;
};

// Builds the record of an init-like function: the constant prefix as
// effects, the rest as the residual function.
Status buildRecord(ScriptRuntime& runtime, ScriptObject* self, const ScriptClass* cls, const ScriptFunction& function,
                   InitRecord& record) {
    // Stays false on every early way out, and the caller then runs the function whole.
    record.valid = false;
    record.effects.clear();
    // Recorded effects hold fixed values, so a function that takes parameters is not recorded.
    if (function.params.count > 0) return {};
    std::vector<KnownLocal> locals(function.localCount);
    // Declarations and constant assignments of locals are followed here but also kept for the
    // residual, whose later statements may still read those locals.
    std::vector<ScriptStatement> kept;
    std::uint32_t at = 0;
    for (; at < function.body.count; ++at) {
        const ScriptStatement& statement = function.body[at];
        if (statement.kind == StatementKind::localDeclaration) {
            const LocalDeclOps& decl = statement.ops.localDecl;
            // A declared local starts at the zero of its kind, so a setup call that reads it
            // before any assignment records that zero.
            if (decl.slot < locals.size()) locals[decl.slot] = {true, decl.kind, zeroOfKind(decl.kind)};
            kept.push_back(statement);
            continue;
        }
        if (statement.kind == StatementKind::assignment && statement.ops.assign.op == AssignOp::set &&
            statement.ops.assign.targetKind == AssignTarget::local && isConstant(statement.ops.assign.value)) {
            std::uint16_t slot = statement.ops.assign.target.local.slot;
            if (slot < locals.size() && locals[slot].known) {
                HV_TRY_ASSIGN(locals[slot].value, coerceValue(constantValue(statement.ops.assign.value), locals[slot].kind, runtime.arena));
                kept.push_back(statement);
                continue;
            }
        }
        if (runtime.classicCompiler != nullptr && cls != nullptr) {
            HV_TRY_ASSIGN(auto init, runtime.classicCompiler->findClassVarInitializer(runtime, *cls, statement));
            if (init) {
                HV_TRY_ASSIGN(SymbolId id, internName(init->name));
                // The kind comes from the object at hand. replayEffects coerces again for the
                // object it runs on, since the record serves other objects of the class too.
                VarSlot* slot = self != nullptr ? findObjectVariable(*self, id) : nullptr;
                HV_TRY_ASSIGN(ScriptValue value, coerceValue(init->value, slot != nullptr ? slot->kind : VarKind::any, runtime.arena));
                // The record outlives this call, so its values and names go into runtime.arena and
                // not into scratch memory.
                HV_TRY_ASSIGN(value, cloneScriptValue(value, runtime.arena));
                InitEffect effect;
                effect.name = runtime.arena.copyText(init->name);
                effect.symbol = id;
                effect.value = value;
                record.effects.push_back(std::move(effect));
                continue;
            }
        }
        if (statement.kind == StatementKind::expressionStatement && statement.ops.expr->kind == ExprKind::call) {
            const CallOps& call = *statement.ops.expr->ops.call;
            const bool unlinked = call.target == nullptr || call.target->kind == CallTargetKind::unlinked;
            // Only an unlinked call with plain arguments within the limits, to a native marked as
            // setup, can become an effect.
            if (unlinked && call.named.count == 0 && call.name.size() <= kMaxNameBytes && call.args.count <= kMaxPositionalArgs &&
                nativeCallInfo(runtime, call.symbol).setup) {
                InitEffect effect;
                effect.isNative = true;
                effect.name = call.name;
                effect.symbol = call.symbol;
                bool allConstant = true;
                for (const ExprNode* arg : call.args) {
                    if (isConstant(arg)) {
                        effect.args.push_back(constantValue(arg));
                    } else if (arg->kind == ExprKind::local && arg->ops.local.slot < locals.size() &&
                               locals[arg->ops.local.slot].known) {
                        // The local's value is taken as it stands at this point: after `a = 2`,
                        // `setup(a)` records 2 even if a later statement changes `a`.
                        effect.args.push_back(locals[arg->ops.local.slot].value);
                    } else {
                        // One argument that is not known spoils the whole effect. It is dropped
                        // unrecorded, and the statement ends the prefix below.
                        allConstant = false;
                        break;
                    }
                }
                if (allConstant) {
                    for (ScriptValue& value : effect.args) {
                        HV_TRY_ASSIGN(value, cloneScriptValue(value, runtime.arena));
                    }
                    record.effects.push_back(std::move(effect));
                    continue;
                }
            }
        }
        // The first statement of another form ends the prefix, because moving a later one ahead of
        // it would change the order of what the script does. `at` still points to it, so it is
        // copied into the residual.
        break;
    }
    if (record.effects.empty()) return {};
    for (; at < function.body.count; ++at) kept.push_back(function.body[at]);
    // The copy keeps the function's other fields, such as its local count, and only the body is
    // replaced. From `local a; a = 2; setup(a); if ...` come one effect, setup(2), and the
    // residual `local a; a = 2; if ...`.
    record.residual = function;
    record.residual.body = runtime.arena.copySpan(kept);
    record.valid = true;
    return {};
}

// Applies the effects in recorded order and stops at the first failure; those already applied are
// not undone.
Status replayEffects(ScriptRuntime& runtime, ScriptObject* self, const InitRecord& record) {
    for (const InitEffect& effect : record.effects) {
        if (effect.isNative) {
            HV_TRY(callByName(runtime, self, effect.symbol, effect.name, effect.args.data(),
                              static_cast<std::uint32_t>(effect.args.size())));
            continue;
        }
        auto index = self != nullptr ? self->vars.indexOf(effect.symbol) : std::nullopt;
        // A variable the object does not have, or a missing object, is only counted. The replay
        // goes on with the next effect.
        if (!index) {
            countUnknownName(runtime, effect.name);
            continue;
        }
        VarSlot& slot = self->vars.slotAt(*index);
        // Worked on as a copy, so that the record stays as built for the next replay.
        ScriptValue value = effect.value;
        bool named = false;
        // Text meant for an int variable is offered to nameToNumber first. Where that gives a
        // number, the ordinary coercion is skipped.
        if (slot.kind == VarKind::int_ && value.kind == ValueKind::string && runtime.nameToNumber != nullptr) {
            if (auto number = runtime.nameToNumber(runtime.nameToNumberContext, symbolName(effect.symbol), value.payload.s)) {
                value = ScriptValue::ofInt(*number);
                named = true;
            }
        }
        if (!named) {
            HV_TRY_ASSIGN(value, coerceValue(value, slot.kind, runtime.scratch));
        }
        HV_TRY(storeVariable(runtime, *self, *index, value));
    }
    return {};
}

}  // namespace

// Builds the record on first use or when the slot's generation has moved on, replays it and runs
// the residual. A function without a valid record runs whole through invokeFunction.
Result<CallResult> runRecordedInit(ScriptRuntime& runtime, ScriptObject* self, FunctionSlot& slot,
                                   const ScriptFunction& function, const ScriptValue* args, std::uint32_t count) {
    const ScriptClass* cls = self != nullptr ? self->cls : nullptr;
    InitRecord* record = nullptr;
    // A record is kept only once it is whole; an empty place left by a
    // failed build is built again on the next call.
    auto& byClass = runtime.initRecords[&slot];
    auto& kept = byClass[cls];
    if (!kept || kept->generation != slot.generation) {
        auto fresh = std::make_unique<InitRecord>();
        fresh->generation = slot.generation;
        // The initializers are looked up in the class that owns the slot, if it has one, while the
        // record is filed under the object's own class.
        Status built = buildRecord(runtime, self, slot.owner != nullptr ? slot.owner : self != nullptr ? self->cls : nullptr,
                                   function, *fresh);
        if (!built) return built.error();
        kept = std::move(fresh);
    }
    record = kept.get();
    if (!record->valid) return invokeFunction(runtime, self, function, args, count);
    Status replayed = [&] {
        // The guard lives only inside this lambda, so the callDepth test below sees the depth of
        // the callers alone.
        CallDepthGuard depth(runtime);
        return replayEffects(runtime, self, *record);
    }();
    if (!replayed) {
        // Temporaries are dropped only when no outer call is running, as that one may still hold
        // values among them.
        if (runtime.callDepth == 0) {
            dropTopLevelTemporaries(runtime);
        }
        return replayed.error();
    }
    return invokeFunction(runtime, self, record->residual, args, count);
}

}  // namespace halvren::script::runtime
