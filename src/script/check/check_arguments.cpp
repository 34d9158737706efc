/*
 * Checks a call's arguments against the parameters of what it reaches: a script function with a
 * parameter list, or a native known by its signature text. A function's parameters are compared by
 * name and position directly. A native's signature is cut at its commas, each named argument is
 * looked up in it and its position kept in a byte map, and the arguments are then held against the
 * type words at their positions. The first fault found ends the check and is returned to the
 * caller.
 */
#include "script/check/check_arguments.h"

#include <array>
#include <bitset>

#include "base/text.h"
#include "script/check/check_calls.h"

namespace halvren::script::runtime {

namespace {

// Positions the interpreter can place a named argument at.
constexpr std::uint32_t kNamedPositionLimit = 32;
// Positional arguments beyond this are not marked as taken.
constexpr std::uint32_t kTakenPositionLimit = 63;

// The printed names of the kinds 0 to 10.
constexpr std::array<std::string_view, 11> kSigilNames = {
    "none", "level", "scene", "dialog", "sound", "asset", "text", "character", "item", "weapon", "look",
};

// The text between the first "(" and the last ")"; none without both.
std::optional<std::string_view> parameterList(std::string_view signature) {
    // The last ")" ends the list, so brackets inside it stay part of it. "f(int a)" gives "int a";
    // in ")(" the closing bracket comes first and there is no list.
    const std::size_t open = signature.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    const std::size_t close = signature.rfind(')');
    if (close == std::string_view::npos || close < open) return std::nullopt;
    return signature.substr(open + 1, close - open - 1);
}

bool isStringLiteral(const ExprNode& node) {
    return node.kind == ExprKind::literal && node.ops.literal.kind == ValueKind::string;
}

}  // namespace

// Positional arguments fill the parameters from the left, so the rest must each be named or have a
// default. With f(a, b, c = 1), the call f(1, b = 2) passes: a is positional, b is named at
// position 1, and c has its default.
Status bindFunctionArguments(CheckContext& context, std::uint32_t line, const ExprNode& call,
                             const ScriptFunction& function) {
    const CallOps& ops = *call.ops.call;
    const std::uint32_t given = ops.args.count;
    const std::uint32_t count = function.params.count;
    if (count < given) return checkFault(context, line, formatArgCountError(ops.name, count));
    if (ops.named.count > 0) {
        if (count == 0)
            return checkFault(context, line, text::cat(ops.name, " has no parameter ", ops.named[0].name));
        for (std::uint32_t i = 0; i < ops.named.count; ++i) {
            const std::string_view name = ops.named[i].name;
            for (std::uint32_t j = 0; j < i; ++j)
                if (ops.named[j].name == name)
                    return checkFault(context, line, text::cat(ops.name, ": ", name, " given twice"));
            std::uint32_t position = 0;
            while (position < count && function.params[position].name != name) ++position;
            if (position == count) return checkFault(context, line, text::cat(ops.name, " has no parameter ", name));
            // Positions below the positional count already have a value: in f(1, a = 2), where a
            // is the first parameter, 0 < 1 is a fault.
            if (position < given) return checkFault(context, line, text::cat(ops.name, ": ", name, " given twice"));
        }
    }
    for (std::uint32_t position = given; position < count; ++position) {
        const ScriptParam& param = function.params[position];
        if (param.defaultValue != nullptr) continue;
        bool named = false;
        for (const NamedArg& arg : ops.named) named = named || arg.name == param.name;
        if (!named) return checkFault(context, line, text::cat(ops.name, ": no value for ", param.name));
    }
    return {};
}

// Works in three passes: place the named arguments, refuse holes between the taken positions, then
// check types. The map is filled completely before the type checks read it.
Result<Span<std::uint8_t>> bindNativeArguments(CheckContext& context, std::uint32_t line, const ExprNode& call,
                                               std::string_view signature) {
    const CallOps& ops = *call.ops.call;
    const std::string_view name = ops.name;
    if (ops.named.count == 0) {
        for (std::uint32_t i = 0; i < ops.args.count; ++i)
            HV_TRY(checkNativeArgument(context, line, name, signature, i, *ops.args[i]));
        return Span<std::uint8_t>{};
    }
    Span<std::uint8_t> map;
    map.data = static_cast<std::uint8_t*>(context.allocator->allocate(ops.named.count, 1));
    map.count = ops.named.count;
    std::bitset<kTakenPositionLimit + 1> taken;
    for (std::uint32_t i = 0; i < ops.args.count && i < kTakenPositionLimit; ++i) taken.set(i);
    for (std::uint32_t a = 0; a < ops.named.count; ++a) {
        const std::string_view argName = ops.named[a].name;
        const std::string noParameter = text::cat("builtin ", name, " has no parameter ", argName);
        if (!parameterList(signature)) return checkFault(context, line, noParameter);
        std::optional<std::uint32_t> position;
        // A parameter without a name gives no name but still counts, so only parameterPresent can
        // end the search. In "f(int, int n)" position 0 has no name, the search goes on, and n is
        // found at 1.
        for (std::uint32_t k = 0;; ++k) {
            const auto paramName = nativeParameterName(signature, k);
            if (!paramName.has_value() && !parameterPresent(signature, k)) break;
            if (paramName == argName) {
                position = k;
                break;
            }
        }
        if (!position) return checkFault(context, line, noParameter);
        // The limit is tested first, which keeps the bit test inside the bitset and lets the
        // position fit the map's byte.
        if (*position >= kNamedPositionLimit || taken.test(*position))
            return checkFault(context, line, text::cat(name, ": ", argName, " given twice"));
        map[a] = static_cast<std::uint8_t>(*position);
        taken.set(*position);
    }
    bool gap = false;
    // The taken positions must run from 0 without a hole. With 0 and 2 taken, k = 1 sets the gap
    // and k = 2 is the fault; free positions after the last taken one do no harm.
    for (std::size_t k = 0; k < taken.size(); ++k) {
        if (!taken.test(k)) gap = true;
        else if (gap) return checkFault(context, line, text::cat(name, ": the arguments before a named one are needed"));
    }
    for (std::uint32_t a = 0; a < ops.named.count; ++a)
        HV_TRY(checkNativeArgument(context, line, name, signature, map[a], *ops.named[a].value));
    for (std::uint32_t i = 0; i < ops.args.count; ++i)
        HV_TRY(checkNativeArgument(context, line, name, signature, i, *ops.args[i]));
    return map;
}

// Two type words matter here: "method" wants the name of a method of the component or trait being
// checked, and a sigil kind's word wants an argument of that kind. Other words put no demand on
// the argument.
Status checkNativeArgument(CheckContext& context, std::uint32_t line, std::string_view name,
                           std::string_view signature, std::uint32_t position, const ExprNode& argument) {
    const std::string_view word = paramTypeAt(signature, position);
    if (word == "method") {
        if (context.component == nullptr && context.trait == nullptr)
            return checkFault(context, line, text::cat(name, ": call it in a component's method"));
        // Only a literal's text is known here; a computed method name passes unchecked.
        if (!isStringLiteral(argument)) return {};
        const std::string_view method = argument.ops.literal.payload.s;
        if (context.component != nullptr) {
            for (const MethodBinding& binding : context.methods)
                if (binding.function != nullptr && binding.function->name == method) return {};
            return checkFault(context, line,
                              text::cat(name, ": ", formatNoMethodError(context.component->name, method)));
        }
        if (selfMethodArity(context, method)) return {};
        return checkFault(context, line, text::cat(name, ": ", formatNoMethodError(context.trait->name, method)));
    }
    // An argument without a sigil passes, even where the type word names a kind.
    if (argument.sigil == SigilKind::none) return {};
    const SigilKind wanted = sigilKindOfWord(word);
    if (wanted == SigilKind::none || wanted == argument.sigil) return {};
    return checkFault(context, line,
                      text::cat(name, ": argument ", position + 1, " is a ", word, ", not a ",
                                sigilKindName(argument.sigil)));
}

bool parameterPresent(std::string_view signature, std::uint32_t position) {
    const auto list = parameterList(signature);
    if (!list) return false;
    std::uint32_t commas = 0;
    for (char c : *list) commas += c == ',' ? 1 : 0;
    return position <= commas;
}

// For "f(level a, int n)" and position 1 the piece " int n" is trimmed to "int n", and the text
// after its last blank, "n", is the name.
std::optional<std::string_view> nativeParameterName(std::string_view signature, std::uint32_t position) {
    auto list = parameterList(signature);
    if (!list) return std::nullopt;
    std::string_view rest = *list;
    for (std::uint32_t index = 0;; ++index) {
        const std::size_t comma = rest.find(',');
        std::string_view piece = comma == std::string_view::npos ? rest : rest.substr(0, comma);
        if (index == position) {
            piece = text::trim(piece, " ");
            const std::size_t blank = piece.rfind(' ');
            if (blank == std::string_view::npos) return std::nullopt;
            return piece.substr(blank + 1);
        }
        if (comma == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(comma + 1);
    }
}

// The table index is the enum value, so the names must stay in the order of SigilKind.
SigilKind sigilKindOfWord(std::string_view word) {
    for (std::size_t kind = 1; kind < kSigilNames.size(); ++kind)
        if (kSigilNames[kind] == word) return static_cast<SigilKind>(kind);
    return SigilKind::none;
}

// A kind beyond the table prints as "none" instead of reading past its end.
std::string_view sigilKindName(SigilKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < kSigilNames.size() ? kSigilNames[index] : std::string_view("none");
}

}  // namespace halvren::script::runtime
