/*
 * Checks the defaults and type texts of declared fields. Each default expression is checked on its
 * own and then against the field's type text, and that text is resolved to a reference stored in
 * the field's TypeRef. The first fault ends the loop, so later fields stay unresolved.
 */
#include "script/check/check_types.h"

#include "base/text.h"
#include "script/check/check_expressions.h"
#include "script/check/check_traits.h"
#include "script/check/check_values.h"

namespace halvren::script::runtime {

Status checkFieldDeclarations(CheckContext& context, Span<FieldDecl> fields, std::string_view owner) {
    for (FieldDecl& field : fields) {
        if (field.defaultValue != nullptr) {
            HV_TRY(checkExpression(context, field.defaultValue));
            HV_TRY(checkValueType(context, field.typeText, text::cat(owner, ".", field.name), field.defaultValue,
                                  false));
        }
        if (field.typeRef != nullptr) {
            HV_TRY_ASSIGN(TraitRef ref, resolveTypeName(context, field.typeText, field.line));
            field.typeRef->name = ref.name;
            field.typeRef->kind = static_cast<std::uint8_t>(ref.kind);
            field.typeRef->declaration = ref.declaration;
        }
    }
    return {};
}

Result<TraitRef> resolveTypeName(CheckContext& context, std::string_view type, std::uint32_t line) {
    if (type.size() >= 5 && type.substr(0, 5) == "list<") return TraitRef{};
    // Declared types come before traits, so a struct or enum hides a trait of the same name.
    if (findTypeDeclaration(*context.registry, context.module, type)) return TraitRef{};
    // A qualified name such as `foundation::x` does not count as bare, so it takes the trait path,
    // where an unknown name is a fault.
    const bool lowerBare = !type.empty() && type[0] >= 'a' && type[0] <= 'z' && type.find("::") == std::string_view::npos;
    if (!lowerBare) {
        const Span<std::string_view> uses = context.module != nullptr ? context.module->uses : Span<std::string_view>{};
        if (auto ref = lookupTrait(context, moduleName(context), uses, type)) return *ref;
        if (context.registry->types.count(text::cat("foundation::", type)) != 0)
            return checkFault(context, line, text::cat("no type ", type, foundationHint(*context.registry, type)));
        return resolveTraitName(context, "", type, line);
    }
    // A misspelt lower-case type is no fault here: only host kinds mean traits.
    if (const TraitRecord* trait = findFoundationTraitByHost(type)) {
        // The reference carries the trait's name from the table, not the host kind that was
        // written.
        TraitRef ref;
        ref.kind = TraitRefKind::named;
        ref.name = trait->name;
        return ref;
    }
    return TraitRef{};
}

}  // namespace halvren::script::runtime
