#include "script/check/check_arguments.h"

namespace halvren::script {

Status bindFunctionArguments(CheckContext&, std::uint32_t, const ExprNode&, const ScriptFunction&) { return {}; }

Result<Span<std::uint8_t>> bindNativeArguments(CheckContext&, std::uint32_t, const ExprNode&, std::string_view) {
    return Span<std::uint8_t>{};
}

Status checkNativeArgument(CheckContext&, std::uint32_t, std::string_view, std::string_view, std::uint32_t,
                           const ExprNode&) {
    return {};
}

std::optional<std::string_view> nativeParameterName(std::string_view, std::uint32_t) { return std::nullopt; }

SigilKind sigilKindOfWord(std::string_view) { return SigilKind::none; }

std::string_view sigilKindName(SigilKind) { return "none"; }

}  // namespace halvren::script
