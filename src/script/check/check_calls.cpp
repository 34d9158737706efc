#include "script/check/check_calls.h"

namespace halvren::script {

Result<CallTarget> checkCall(CheckContext&, std::uint32_t, const ExprNode&) { return CallTarget{}; }

Result<CallTarget> checkTraitCall(CheckContext&, std::uint32_t, const ExprNode&, const TraitRef&, std::string_view) {
    return CallTarget{};
}

std::optional<std::uint32_t> closureMethodArity(std::span<const TraitRef>, std::string_view) { return std::nullopt; }

std::optional<std::string_view> foundationTraitOfMethod(std::span<const TraitRef>, std::string_view) {
    return std::nullopt;
}

const ScriptFunction* foundationDefaultBody(const PackageRegistry&, std::string_view, std::string_view) {
    return nullptr;
}

}  // namespace halvren::script
