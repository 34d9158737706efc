#include "script/check/check_values.h"

namespace halvren::script {

Status checkValueType(CheckContext&, std::string_view, std::string_view, ExprNode*, bool) { return {}; }

Result<const TypeDecl*> checkRecordLiteral(CheckContext&, std::string_view, std::uint32_t, ExprNode&, bool) {
    return static_cast<const TypeDecl*>(nullptr);
}

std::optional<RegisteredType> lookupTypeDeclaration(const PackageRegistry&, const ScriptModule*, std::string_view,
                                                    bool) {
    return std::nullopt;
}

std::optional<RegisteredType> findTypeDeclaration(const PackageRegistry&, const ScriptModule*, std::string_view) {
    return std::nullopt;
}

std::optional<RegisteredType> lookupTypePrefix(const CheckContext&, std::string_view, std::size_t, bool) {
    return std::nullopt;
}

std::string typeDisplayText(std::string_view type, bool) { return std::string(type); }

std::string labelPrefix(std::string_view label) { return std::string(label) + ": "; }

std::string joinFieldNames(Span<FieldDecl>) { return {}; }

}  // namespace halvren::script
