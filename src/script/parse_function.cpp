/*
 * Parses function and field declarations together with the type names they use. A declaration is
 * built in a local object and copied to the arena once it has parsed completely. parseFunction
 * gives the function a LocalNames table of its own, fills it with the parameters, then parses the
 * body against it, so the defaults and body resolve names there. For a trait method it also stores
 * the descriptive strings in the target the caller left in the state.
 */
#include "script/parse_lists.h"
#include "script/declarations.h"
#include "script/parser.h"

namespace halvren::script {

namespace {

bool isBuiltInType(std::string_view type) {
    return type == "int" || type == "float" || type == "string" || type == "object" || type == "bool" || type == "any";
}

}  // namespace

// No type, any, list<...> and names of other types share VarKind::any, so the kind alone cannot
// tell them apart.
VarKind varKindOfType(std::string_view type) {
    if (type == "int") return VarKind::int_;
    if (type == "float") return VarKind::float_;
    if (type == "string") return VarKind::string;
    if (type == "object") return VarKind::object;
    if (type == "bool") return VarKind::bool_;
    return VarKind::any;
}

Result<std::string_view> parseTypeArgs(ParserState& s, std::string_view base) {
    // Without `<` the base comes back unchanged, so callers can pass a type name through here
    // unconditionally.
    if (s.current.kind != TokenKind::lt) return base;
    if (base != "list") {
        std::string message(base);
        message += " takes no type argument (list<T> does)";
        return parseFail(s, message);
    }
    // Nested lists recurse here without going through parseExpression, hence a separate guard.
    NestingGuard guard(s);
    if (!guard.ok()) return nestingFail(s);
    HV_TRY(advanceToken(s));
    HV_TRY_ASSIGN(std::string_view element, parseQualifiedName(s, "type"));
    HV_TRY_ASSIGN(element, parseTypeArgs(s, element));
    HV_TRY(expectToken(s, TokenKind::gt, "expected > after list<T>'s type"));
    // The text is rebuilt without spaces. For list<list<int>> the inner call returns list<int> and
    // this one wraps it again.
    return concat(s.arena, {"list<", element, ">"});
}

// Null means the type needs no reference: it is absent, built in or a list.
TypeRef* typeRefFor(ParserState& s, std::string_view type) {
    if (type.empty() || isBuiltInType(type) || type.substr(0, 5) == "list<") return nullptr;
    return s.arena.make<TypeRef>();
}

Result<FieldDecl*> parseField(ParserState& s, bool isVar, bool typeRequired) {
    FieldDecl field;
    field.line = s.current.line;
    field.isVar = isVar ? 1 : 0;
    // May be the type or the field's name; the next token decides. In int hp; a name follows, so
    // int is the type, while in hp = 5; it is the name and the type stays empty.
    HV_TRY_ASSIGN(std::string_view first, parseQualifiedName(s, "field name"));
    if (s.current.kind == TokenKind::name) {
        field.typeText = first;
        HV_TRY_ASSIGN(field.name, expectName(s, "field name"));
    } else if (s.current.kind == TokenKind::lt) {
        HV_TRY_ASSIGN(field.typeText, parseTypeArgs(s, first));
        HV_TRY_ASSIGN(field.name, expectName(s, "field name"));
    } else {
        if (typeRequired) return parseFail(s, "expected the field's type and name");
        // Without a type the word is the name itself, which must be a single segment.
        if (first.find("::") != std::string_view::npos) return parseFail(s, "expected field name");
        field.name = first;
    }
    if (s.current.kind == TokenKind::assign) {
        HV_TRY(advanceToken(s));
        HV_TRY_ASSIGN(field.defaultValue, parseExpression(s));
    }
    // A label comes after the default, as in int hp = 5 "Health";. For a var the string is left in
    // place and fails at the semicolon check.
    if (!isVar && s.current.kind == TokenKind::string) {
        field.label = unescapeString(s.arena, s.current.text);
        HV_TRY(advanceToken(s));
    }
    HV_TRY(expectToken(s, TokenKind::semicolon, "expected ; after the field"));
    HV_TRY_ASSIGN(field.symbol, internName(field.name));
    field.kind = varKindOfType(field.typeText);
    field.typeRef = typeRefFor(s, field.typeText);
    return s.arena.make<FieldDecl>(field);
}

Result<DocText> parseDocText(ParserState& s, std::string_view what) {
    if (s.current.kind != TokenKind::string) {
        std::string message = "expected the ";
        message += what;
        message += "'s text";
        return parseFail(s, message);
    }
    std::string_view text = unescapeString(s.arena, s.current.text);
    HV_TRY(advanceToken(s));
    return DocText{text, text};
}

Result<ScriptFunction*> parseFunction(ParserState& s, const ComponentDecl* owner) {
    ScriptFunction fn;
    fn.line = s.current.line;
    fn.start = s.current.start;
    fn.owner = owner;
    fn.sourceFile = s.fileName;
    HV_TRY(advanceToken(s));  // fn
    HV_TRY_ASSIGN(fn.name, expectName(s, "function name"));
    HV_TRY(expectToken(s, TokenKind::lparen, "expected ( after the function name"));

    LocalNames locals;
    LocalNames* outerLocals = s.locals;
    TraitMethodTexts* target = s.traitMethodTarget;
    s.locals = &locals;
    // Cleared so that a function parsed within this one does not write to the same target. Restore
    // puts back locals only; this stays null after the return.
    s.traitMethodTarget = nullptr;
    struct Restore {
        ParserState& s;
        LocalNames* outer;
        // Runs on the error returns too. Being declared after locals, it is destroyed first, so
        // s.locals does not outlive the table it points to.
        ~Restore() { s.locals = outer; }
    } restore{s, outerLocals};

    StackedList<ScriptParam> params;
    StackedList<TextPair> meanings;
    if (s.current.kind != TokenKind::rparen) {
        for (;;) {
            HV_TRY_ASSIGN(std::string_view name, expectName(s, "parameter name"));
            if (locals.find(name)) {
                std::string message = "parameter ";
                message += name;
                message += " twice";
                return parseFail(s, message);
            }
            ScriptParam param;
            param.name = name;
            if (s.current.kind == TokenKind::colon) {
                HV_TRY(advanceToken(s));
                HV_TRY_ASSIGN(std::string_view type, parseQualifiedName(s, "parameter type"));
                HV_TRY_ASSIGN(param.typeText, parseTypeArgs(s, type));
                param.kind = varKindOfType(param.typeText);
            }
            if (s.current.kind == TokenKind::assign) {
                HV_TRY(advanceToken(s));
                // Parsed before the parameter is declared: in fn f(a, b = a) the default sees a,
                // but a default does not see its own parameter as a local.
                HV_TRY_ASSIGN(param.defaultValue, parseExpression(s));
            }
            param.typeRef = typeRefFor(s, param.typeText);
            // Built-in and list types lose their text here, so the kind must be derived from it
            // beforehand.
            if (param.typeRef == nullptr) param.typeText = {};
            HV_TRY_ASSIGN(param.slot, declareLocal(s, name));
            params.push_back(param);
            if (target != nullptr && s.current.kind == TokenKind::string) {
                HV_TRY_ASSIGN(DocText meaning, parseDocText(s, "parameter"));
                meanings.push_back({meaning.text, meaning.copy});
            }
            if (s.current.kind == TokenKind::comma) {
                HV_TRY(advanceToken(s));
                // Unlike in a call, a trailing comma is refused: fn f(a,) fails.
                if (s.current.kind == TokenKind::rparen) return parseFail(s, "expected parameter name");
                continue;
            }
            if (s.current.kind == TokenKind::rparen) break;
            return parseFail(s, "expected )");
        }
    }
    HV_TRY(advanceToken(s));  // )
    if (target != nullptr) {
        // Meanings are matched to parameters by position, so two parameters with one meaning fail.
        if (!meanings.empty() && meanings.size() != params.size())
            return parseFail(s, "every parameter has its meaning, or none");
        target->meanings = meanings.copyTo(s.arena);
        if (s.current.kind == TokenKind::string) {
            HV_TRY_ASSIGN(DocText when, parseDocText(s, "method"));
            target->when = {when.text, when.copy};
        }
        if (atName(s, "default")) {
            // Looks ahead before consuming, so `default` without a string after it is left for the
            // body.
            HV_TRY_ASSIGN(Token next, peekToken(s));
            if (next.kind == TokenKind::string) {
                HV_TRY(advanceToken(s));
                HV_TRY_ASSIGN(DocText text, parseDocText(s, "default"));
                target->defaultText = {text.text, text.copy};
                target->hasDefault = 1;
            }
        }
    }
    fn.bodyStart = s.current.start;
    if (s.bodilessMethods && s.current.kind == TokenKind::semicolon) {
        HV_TRY(advanceToken(s));
        s.lastHadNoBody = true;
    } else {
        s.lastHadNoBody = false;
        HV_TRY_ASSIGN(fn.body, parseBlock(s));
    }
    // Read after the body or `;` is consumed, so it marks the end of the declaration's last token.
    fn.end = s.previousEnd;
    fn.params = params.copyTo(s.arena);
    // Taken after the body, so the names declared there are included with the parameters. The copy
    // is needed because the table goes away with this call.
    fn.localNames = s.arena.copySpan(locals.names());
    fn.localCount = static_cast<std::uint16_t>(locals.size());
    fn.script = 1;
    return s.arena.make<ScriptFunction>(fn);
}

}  // namespace halvren::script
