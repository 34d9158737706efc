/*
 * Parses one trait declaration, its head and then its params and methods, into an arena record.
 * The foundation text may use more syntax, such as kinds, host kinds, descriptions and method
 * modifiers; what that yields goes into separate engine records, whose pointers stay null for
 * other scripts. While the body is parsed, flags in the shared ParserState are changed for
 * parseFunction and parseField, and they are put back on every way out.
 */
#include "base/text.h"
#include "script/parse_lists.h"
#include "script/script_file.h"

namespace halvren::script {

namespace {


// These words are not reserved by this check; parseTrait asks it only in the foundation text,
// right where a method's modifiers may stand.
bool isCombineWord(std::string_view word) {
    return word == "chain" || word == "veto" || word == "first" || word == "handled" || word == "sum" || word == "all";
}

constexpr std::string_view kNoState = "a trait has no state (var): only param and fn";

}  // namespace

Result<TraitDecl*> parseTrait(ParserState& s, std::string_view moduleName) {
    const bool foundation = s.foundation;
    TraitDecl* decl = s.arena.make<TraitDecl>();
    decl->module = moduleName;
    decl->sourceFile = s.fileName;
    decl->line = s.current.line;
    TraitKind kind = TraitKind::trait;
    if (foundation && (atName(s, "role") || atName(s, "mark"))) {
        kind = s.current.text == "role" ? TraitKind::role : TraitKind::mark;
        HV_TRY(advanceToken(s));
    }
    // Skipped without a check: parseModule calls this only at the word trait, or at role or mark
    // after peeking that trait follows.
    HV_TRY(advanceToken(s));  // trait
    HV_TRY_ASSIGN(decl->name, expectName(s, "trait name"));
    HV_TRY_ASSIGN(decl->supertraits, parseTraitList(s));
    TraitEngineInfo* engine = nullptr;
    if (foundation) {
        engine = s.arena.make<TraitEngineInfo>();
        engine->kind = kind;
        if (atName(s, "for")) {
            HV_TRY(advanceToken(s));
            HV_TRY_ASSIGN(engine->hostKind, expectName(s, "host kind"));
        }
        if (s.current.kind == TokenKind::string) {
            HV_TRY_ASSIGN(DocText text, parseDocText(s, "trait"));
            engine->description = text.text;
            engine->descriptionCopy = text.copy;
        }
    }
    if (s.current.kind != TokenKind::lbrace) return parseFail(s, "expected { after the trait's name");
    HV_TRY(advanceToken(s));

    // Takes the old values before the two assignments below and restores them in its destructor,
    // because the loop has many early returns.
    struct Flags {
        ParserState& s;
        bool body, bodiless;
        ~Flags() {
            s.inComponentBody = body;
            s.bodilessMethods = bodiless;
        }
    } restore{s, s.inComponentBody, s.bodilessMethods};
    s.inComponentBody = true;
    s.bodilessMethods = true;

    StackedList<TraitMethodDecl> methods;
    StackedList<FieldDecl> params;
    // Param names that differ only by case clash, while method names compare exactly, as in
    // components.
    NameSet paramNames(true);
    NameSet methodNames;
    while (s.current.kind != TokenKind::rbrace) {
        if (s.current.kind == TokenKind::semicolon) {
            HV_TRY(advanceToken(s));
            continue;
        }
        // A method's modifiers come as [native] [live] [combine] fn, each at most once.
        bool isNative = false;
        bool isLive = false;
        // The default, so a plain fn and an all fn record the same combine word.
        std::string_view combine = "all";
        bool modified = false;
        if (atName(s, "native")) {
            if (!foundation) return parseFail(s, "native is the engine's (engine.hvs)");
            HV_TRY(advanceToken(s));
            isNative = modified = true;
        }
        if (foundation && atName(s, "live")) {
            HV_TRY(advanceToken(s));
            if (s.current.kind != TokenKind::name) return parseFail(s, kNoState);
            isLive = modified = true;
        }
        if (foundation && s.current.kind == TokenKind::name && isCombineWord(s.current.text)) {
            combine = s.current.text;
            HV_TRY(advanceToken(s));
            modified = true;
        }
        // Modifiers belong to methods alone, so native param x is refused here before the param
        // branch can accept it.
        if (modified && !atName(s, "fn")) return parseFail(s, kNoState);
        if (atName(s, "param")) {
            HV_TRY(advanceToken(s));
            HV_TRY_ASSIGN(FieldDecl* field, parseField(s, false, false));
            if (!paramNames.insert(field->name)) return parseFail(s, text::cat("param ", field->name, " declared twice"));
            params.push_back(*field);
            continue;
        }
        if (atName(s, "fn")) {
            TraitMethodTexts texts;
            texts.combine = combine;
            texts.live = isLive ? 1 : 0;
            // texts lives on the C++ stack of this loop pass and is lent to parseFunction through
            // the state.
            s.traitMethodTarget = foundation ? &texts : nullptr;
            // Kept as a Result and tested two lines down, not unwrapped with HV_TRY_ASSIGN, so
            // that the pointer to texts is cleared on failure too.
            auto fn = parseFunction(s, nullptr);
            s.traitMethodTarget = nullptr;
            if (!fn) return fn.error();
            if (!methodNames.insert((*fn)->name)) return parseFail(s, text::cat("method ", (*fn)->name, " defined twice"));
            TraitMethodDecl method;
            method.function = *fn;
            // Copied to the arena only now, after parseFunction has returned, since the local
            // texts ends with this pass.
            method.texts = foundation ? s.arena.make<TraitMethodTexts>(texts) : nullptr;
            // The flag describes the function parsed last, so it has to be read before the next
            // one is parsed.
            method.hasBody = s.lastHadNoBody ? 0 : 1;
            method.isNative = isNative ? 1 : 0;
            methods.push_back(method);
            continue;
        }
        return parseFail(s, kNoState);
    }
    HV_TRY(advanceToken(s));
    decl->methods = methods.copyTo(s.arena);
    decl->params = params.copyTo(s.arena);
    decl->engine = engine;
    return decl;
}

}  // namespace halvren::script
