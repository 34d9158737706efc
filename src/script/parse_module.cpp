/*
 * Parses the text of one script file into module records held by an arena. parseScriptFile sets up
 * the ParserState and runs parseModule over the whole text as one unnamed module; parseModule
 * picks a parser by the word it stands at and calls itself for nested modules. The declaration
 * parsers here start with their keyword as the current token and consume their closing brace,
 * while parseModule leaves its closing token to the caller. Records gather on StackedLists and are
 * copied to the arena once the closing token is reached. A failure returns early, and scope
 * objects then put the shared state back.
 */
#include <new>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "script/parse_lists.h"
#include "script/script_file.h"

namespace halvren::script {

namespace {

// Restores a context flag of the state when a body ends, also on failure.
struct FlagScope {
    bool& flag;
    bool saved;
    // The old value is read in the initializer, before the body overwrites the flag, so nested
    // scopes unwind to the right value.
    FlagScope(bool& f, bool value) : flag(f), saved(f) { flag = value; }
    ~FlagScope() { flag = saved; }
};

// Peeks without consuming, so a struct, host or enum that no name follows can still be taken by
// the later branches of parseModule.
Result<bool> nextIsName(ParserState& s) {
    HV_TRY_ASSIGN(Token next, peekToken(s));
    return next.kind == TokenKind::name;
}

// Structs and hosts share this record and this parser. Only a host may name a parent after a
// colon, and only a struct refuses fn with a message of its own.
Result<TypeDecl*> parseTypeDecl(ParserState& s, std::string_view moduleName, bool isHost) {
    // Built on the C++ stack and copied to the arena at the very end, so a failed declaration
    // leaves no TypeDecl there.
    TypeDecl decl;
    decl.module = moduleName;
    decl.sourceFile = s.fileName;
    decl.line = s.current.line;
    decl.isHost = isHost ? 1 : 0;
    HV_TRY(advanceToken(s));
    HV_TRY_ASSIGN(decl.name, expectName(s, isHost ? "host name" : "struct name"));
    if (isHost && s.current.kind == TokenKind::colon) {
        HV_TRY(advanceToken(s));
        HV_TRY_ASSIGN(decl.parent, expectName(s, "parent host"));
    }
    HV_TRY(expectToken(s, TokenKind::lbrace, isHost ? "expected { after the host's name" : "expected { after the struct's name"));
    StackedList<FieldDecl> fields;
    // Compares case exactly, unlike the field set of a component: hp and Hp are two fields here.
    NameSet seen;
    while (s.current.kind != TokenKind::rbrace) {
        if (s.current.kind == TokenKind::semicolon) {
            HV_TRY(advanceToken(s));
            continue;
        }
        if (!isHost && atName(s, "fn")) return parseFail(s, "a struct is data: no fn");
        HV_TRY_ASSIGN(FieldDecl* field, parseField(s, false, true));
        if (!seen.insert(field->name)) return parseFail(s, text::cat("field ", field->name, " declared twice"));
        fields.push_back(*field);
    }
    HV_TRY(advanceToken(s));
    decl.fields = fields.copyTo(s.arena);
    return s.arena.make<TypeDecl>(decl);
}

// An entry is a name, then optionally = and a number, then optionally a label string, as in { A =
// 3 "Three", B, }.
Result<EnumDecl*> parseEnum(ParserState& s, std::string_view moduleName) {
    EnumDecl decl;
    decl.module = moduleName;
    decl.sourceFile = s.fileName;
    decl.line = s.current.line;
    HV_TRY(advanceToken(s));
    HV_TRY_ASSIGN(decl.name, expectName(s, "enum name"));
    HV_TRY(expectToken(s, TokenKind::lbrace, "expected { after the enum's name"));
    StackedList<EnumValue> values;
    NameSet seen;
    while (s.current.kind != TokenKind::rbrace) {
        EnumValue value;
        HV_TRY_ASSIGN(value.name, expectName(s, "enum value"));
        if (!seen.insert(value.name)) return parseFail(s, text::cat("value ", value.name, " declared twice"));
        if (s.current.kind == TokenKind::assign) {
            HV_TRY(advanceToken(s));
            HV_TRY_ASSIGN(bool negative, acceptToken(s, TokenKind::minus));
            if (s.current.kind != TokenKind::integer) return parseFail(s, "expected a number");
            // The sum is 64-bit and checked after each digit, so it cannot overflow however long
            // the token is. For 2147483648 the first nine digits give 214748364, the tenth gives
            // 2147483648, and that is refused. The limit is on the digits before the sign is
            // applied, so the lowest value is -2147483647.
            std::int64_t number = 0;
            for (char c : s.current.text) {
                number = number * 10 + (c - '0');
                if (number > 2147483647) return parseFail(s, "integer too large");
            }
            value.value = static_cast<std::int32_t>(negative ? -number : number);
            // Tells a written 0 from no number at all; an entry without a number is not given one
            // here.
            value.hasValue = 1;
            HV_TRY(advanceToken(s));
        }
        if (s.current.kind == TokenKind::string) {
            value.label = unescapeString(s.arena, s.current.text);
            HV_TRY(advanceToken(s));
        }
        values.push_back(value);
        HV_TRY_ASSIGN(bool comma, acceptToken(s, TokenKind::comma));
        // The loop condition looks for } again, so a comma after the last entry is accepted.
        if (comma) continue;
        if (s.current.kind != TokenKind::rbrace) return parseFail(s, "expected , or } in the enum");
    }
    HV_TRY(advanceToken(s));
    decl.values = values.copyTo(s.arena);
    return s.arena.make<EnumDecl>(decl);
}

Result<ComponentDecl*> parseComponent(ParserState& s, std::string_view moduleName) {
    // Made in the arena before anything is parsed because parseFunction gets its address as the
    // owner. While the functions are parsed, the traits are already set, but hostKinds, fields and
    // functions are not: they are filled after the closing brace.
    ComponentDecl* decl = s.arena.make<ComponentDecl>();
    decl->module = moduleName;
    decl->line = s.current.line;
    decl->start = s.current.start;
    HV_TRY(advanceToken(s));
    HV_TRY_ASSIGN(decl->name, expectName(s, "component name"));
    StackedList<std::string_view> hostKinds;
    // The host kinds come before the traits, as in: component Door for Prop, Wall : Solid { }.
    if (atName(s, "for")) {
        HV_TRY(advanceToken(s));
        for (;;) {
            HV_TRY_ASSIGN(std::string_view kind, expectName(s, "host kind"));
            hostKinds.push_back(kind);
            HV_TRY_ASSIGN(bool comma, acceptToken(s, TokenKind::comma));
            if (!comma) break;
        }
    }
    HV_TRY_ASSIGN(decl->traits, parseTraitList(s));
    // Checked by hand instead of with expectToken, since the offset of the brace has to be taken
    // before the brace is consumed.
    if (s.current.kind != TokenKind::lbrace) return parseFail(s, "expected { after the component's name");
    decl->bodyStart = s.current.start;
    HV_TRY(advanceToken(s));
    FlagScope body(s.inComponentBody, true);
    StackedList<FieldDecl> fields;
    StackedList<ScriptFunction*> functions;
    // Params and vars go into this one set, so a param and a var cannot share a name, nor can
    // Speed and speed. Method names are kept apart from them and compare case exactly.
    NameSet fieldNames(true);
    NameSet functionNames;
    while (s.current.kind != TokenKind::rbrace) {
        if (s.current.kind == TokenKind::semicolon) {
            HV_TRY(advanceToken(s));
        } else if (atName(s, "param") || atName(s, "var")) {
            // Read before the advance, which replaces the current token.
            bool isVar = s.current.text == "var";
            HV_TRY(advanceToken(s));
            HV_TRY_ASSIGN(FieldDecl* field, parseField(s, isVar, false));
            if (!fieldNames.insert(field->name))
                return parseFail(s, text::cat("field ", field->name, " declared twice (names apart only by case clash)"));
            fields.push_back(*field);
        } else if (atName(s, "fn")) {
            HV_TRY_ASSIGN(ScriptFunction* fn, parseFunction(s, decl));
            if (!functionNames.insert(fn->name)) return parseFail(s, text::cat("method ", fn->name, " defined twice"));
            functions.push_back(fn);
        } else if (atName(s, "native")) {
            return parseFail(s, "native is the engine's (engine.hvs)");
        } else {
            return parseFail(s, "expected param, var, fn or }");
        }
    }
    // One past the closing brace, so start up to but not including end covers the declaration from
    // its keyword on. A brace at offset 120 gives 121. It must be taken while the brace is still
    // the current token.
    decl->end = s.current.start + 1;
    HV_TRY(advanceToken(s));
    decl->hostKinds = hostKinds.copyTo(s.arena);
    decl->fields = fields.copyTo(s.arena);
    decl->functions = functions.copyTo(s.arena);
    return decl;
}

}  // namespace

// Serves components and traits alike. With no colon it consumes nothing and gives an empty span;
// after a colon, and after each comma, a name has to follow.
Result<Span<std::string_view>> parseTraitList(ParserState& s) {
    StackedList<std::string_view> names;
    if (s.current.kind == TokenKind::colon) {
        HV_TRY(advanceToken(s));
        for (;;) {
            HV_TRY_ASSIGN(std::string_view name, parseQualifiedName(s, "trait"));
            names.push_back(name);
            HV_TRY_ASSIGN(bool comma, acceptToken(s, TokenKind::comma));
            if (!comma) break;
        }
    }
    return names.copyTo(s.arena);
}

// Expects the first token of the body as the current one and stops at `closing` without consuming
// it. A nested call stops at } and the calling loop steps over it; the outermost call stops at the
// end of the text.
Status parseModule(ParserState& s, std::string_view qualifiedName, TokenKind closing) {
    NestingGuard guard(s);
    if (!guard.ok()) return nestingFail(s);
    ScriptModule* module = s.arena.make<ScriptModule>();
    module->name = qualifiedName;
    // Added before the body is parsed, so an outer module precedes its inner ones: module a {
    // module b { } } gives the unnamed module, then a, then the one inside a.
    s.modules.push_back(module);
    // blockComponents is one stack for the whole parse. Entries below this mark belong to the
    // enclosing modules and must not be taken here.
    const std::size_t componentsAtStart = s.blockComponents.size();
    const std::string_view outerModuleName = s.moduleName;
    s.moduleName = qualifiedName;
    // A nested module changes s.moduleName, and the early returns below would otherwise leave the
    // inner name in place for the outer module.
    struct RestoreName {
        ParserState& s;
        std::string_view name;
        ~RestoreName() { s.moduleName = name; }
    } restoreName{s, outerModuleName};

    // Shares its stack with the host kinds of parseComponent and the names of parseTraitList. That
    // works because those lists are destroyed before their parsers return, so they are gone by the
    // next push here.
    StackedList<std::string_view> uses;
    StackedList<ScriptFunction*> functions;
    StackedList<ComponentDecl*> components;
    StackedList<TraitDecl*> traits;
    StackedList<TypeDecl*> types;
    StackedList<EnumDecl*> enums;
    StackedList<DataBlock> blocks;
    StackedList<ExprNode*> calls;

    while (s.current.kind != closing) {
        if (s.current.kind == TokenKind::semicolon) {
            HV_TRY(advanceToken(s));
            continue;
        }
        // Matters for nested modules, which wait for } and would otherwise run on past the end of
        // the text. For the outermost module the loop condition has already stopped at this token.
        if (s.current.kind == TokenKind::end) return parseFail(s, "expected }");
        if (s.current.kind == TokenKind::name) {
            const std::string_view word = s.current.text;
            if (word == "module") {
                HV_TRY(advanceToken(s));
                HV_TRY_ASSIGN(std::string_view name, parseQualifiedName(s, "module name"));
                // A nested module is recorded under its full name. The outermost name is empty, so
                // a module directly below it keeps its name as written.
                if (!qualifiedName.empty()) name = joinQualifiedName(s.arena, qualifiedName, name);
                HV_TRY(expectToken(s, TokenKind::lbrace, "expected { after the module name"));
                HV_TRY(parseModule(s, name, TokenKind::rbrace));
                HV_TRY(advanceToken(s));
                continue;
            }
            if (word == "use") {
                HV_TRY(advanceToken(s));
                HV_TRY_ASSIGN(std::string_view name, parseQualifiedName(s, "namespace"));
                uses.push_back(name);
                HV_TRY(expectToken(s, TokenKind::semicolon, "expected ; after use"));
                continue;
            }
            if (word == "component") {
                HV_TRY_ASSIGN(ComponentDecl* component, parseComponent(s, qualifiedName));
                components.push_back(component);
                continue;
            }
            if (word == "trait") {
                HV_TRY_ASSIGN(TraitDecl* trait, parseTrait(s, qualifiedName));
                traits.push_back(trait);
                continue;
            }
            // role and mark have a meaning only in the foundation text and only right before
            // trait. Nothing is consumed here, since parseTrait reads the word again to choose the
            // kind.
            if ((word == "role" || word == "mark") && s.foundation) {
                HV_TRY_ASSIGN(Token next, peekToken(s));
                if (next.kind == TokenKind::name && next.text == "trait") {
                    HV_TRY_ASSIGN(TraitDecl* trait, parseTrait(s, qualifiedName));
                    traits.push_back(trait);
                    continue;
                }
            }
            if (word == "struct" || word == "host" || word == "enum") {
                HV_TRY_ASSIGN(bool named, nextIsName(s));
                if (named) {
                    if (word == "enum") {
                        HV_TRY_ASSIGN(EnumDecl* decl, parseEnum(s, qualifiedName));
                        enums.push_back(decl);
                    } else {
                        HV_TRY_ASSIGN(TypeDecl* decl, parseTypeDecl(s, qualifiedName, word == "host"));
                        types.push_back(decl);
                    }
                    continue;
                }
            }
            if (word == "native") return parseFail(s, "native is the engine's (engine.hvs)");
            if (word == "fn") {
                HV_TRY_ASSIGN(ScriptFunction* fn, parseFunction(s, nullptr));
                functions.push_back(fn);
                continue;
            }
            // Has to come after the declaration words, because component Door is also a name
            // followed by a name. A word followed by anything else, such as the ( of a call, goes
            // on to the expression below.
            if (!isKeyword(word)) {
                HV_TRY_ASSIGN(Token next, peekToken(s));
                if (next.kind == TokenKind::string || next.kind == TokenKind::name) {
                    HV_TRY_ASSIGN(DataBlock block, parseBlockDecl(s));
                    blocks.push_back(block);
                    continue;
                }
            }
        }
        ExprNode* call = nullptr;
        {
            // The flag holds for the expression alone and is put back before the semicolon is
            // read; call is declared outside the braces to outlive this scope.
            FlagScope bare(s.bareNames, true);
            HV_TRY_ASSIGN(call, parseExpression(s));
        }
        // Looks at the top node of the tree, so a call that is merely an operand, as in f(1) + 2,
        // is refused.
        if (call->kind != ExprKind::call) return parseFail(s, "expected a declaration or a call");
        calls.push_back(call);
        HV_TRY(expectToken(s, TokenKind::semicolon, "expected ;"));
    }

    // Components made for this module's data blocks follow its own, in the
    // order their blocks closed; nested modules keep theirs.
    for (std::size_t i = componentsAtStart; i < s.blockComponents.size(); ++i) components.push_back(s.blockComponents[i]);
    // Drops what was just taken, so the enclosing module does not take it again. With 2 entries at
    // the start and 5 now, entries 2 to 4 went to this module and 2 remain for the outer ones.
    s.blockComponents.resize(componentsAtStart);

    module->uses = uses.copyTo(s.arena);
    module->functions = functions.copyTo(s.arena);
    module->components = components.copyTo(s.arena);
    module->traits = traits.copyTo(s.arena);
    module->types = types.copyTo(s.arena);
    module->enums = enums.copyTo(s.arena);
    module->blocks = blocks.copyTo(s.arena);
    module->calls = calls.copyTo(s.arena);
    return {};
}

Result<ScriptFile> parseScriptFile(Arena& arena, std::string_view text, std::string_view fileName,
                                   ParseDiagnostic& diagnostic, bool foundation) {
    // Token and record offsets are 32-bit.
    if (text.size() >= 0xFFFFFFFFu) return Error::FileTooBig;
    // The parser state is created inside the boundary too, so its own allocations are covered
    // along with those of the records.
    return withMemoryBoundary([&]() -> Result<ScriptFile> {
        ParserState s(arena);
        s.foundation = foundation;
        HV_TRY(beginParse(s, text, fileName, &diagnostic));
        HV_TRY(parseModule(s, {}, TokenKind::end));
        ScriptFile file;
        file.fileName = fileName;
        // s.modules is a vector that dies with the parser state, so the list of pointers needs a
        // copy in the arena to stay usable after the return.
        file.modules = arena.copySpan(s.modules);
        file.foundation = foundation;
        return file;
    });
}

}  // namespace halvren::script
