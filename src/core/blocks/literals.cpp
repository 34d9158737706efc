/*
 * Reads a number out of an expression node without evaluating it. Both public functions share one
 * template that strips leading negations, counts them as a sign flip, and accepts only a literal
 * underneath. Names, calls and other operators give none, so the caller can tell them from a
 * number.
 */
#include "core/blocks/literals.h"

#include <type_traits>

namespace halvren::core {
namespace {

// Walks the chain of negations with a loop: a block value is outside input.
template <class T>
std::optional<T> negatedLiteral(const script::ExprNode& node, bool allowFloat) {
    const script::ExprNode* at = &node;
    bool negate = false;
    while (at->kind == script::ExprKind::unary && at->ops.unary.op == script::UnaryOp::negate) {
        if (at->ops.unary.operand == nullptr) return std::nullopt;
        // Signs cancel in pairs: two negations around 5 give 5, three give -5.
        negate = !negate;
        at = at->ops.unary.operand;
    }
    if (at->kind != script::ExprKind::literal) return std::nullopt;
    const script::ScriptValue& v = at->ops.literal;
    if (v.kind == script::ValueKind::int_) {
        if constexpr (std::is_same_v<T, float>) {
            float f = static_cast<float>(v.payload.i);
            return negate ? -f : f;
        } else {
            // -INT_MIN has no int form; wrap as script arithmetic does.
            return negate ? static_cast<std::int32_t>(static_cast<std::uint32_t>(0) - static_cast<std::uint32_t>(v.payload.i))
                          : v.payload.i;
        }
    }
    if (allowFloat && v.kind == script::ValueKind::float_) {
        if constexpr (std::is_same_v<T, float>) return negate ? -v.payload.f : v.payload.f;
    }
    return std::nullopt;
}

}  // namespace

std::optional<float> literalAsFloat(const script::ExprNode& node) { return negatedLiteral<float>(node, true); }

// With floats not allowed, 2.0 gives none instead of being cut to 2.
std::optional<std::int32_t> literalAsInt(const script::ExprNode& node) { return negatedLiteral<std::int32_t>(node, false); }

}  // namespace halvren::core
