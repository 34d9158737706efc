/*
 * Parses one block, from its kind and name to the closing brace, and calls itself for blocks
 * nested inside. Each member is chosen by its first word and, past `var` and `fn`, by the token
 * after it; members gather in temporary lists that are copied to the arena at the end. Functions
 * and injected traits make the block carry a component of its own, which is also added to the
 * parser's shared list. Parser flags and the block path change while the body is read and are put
 * back on every way out.
 */
#include "base/text.h"
#include "script/parse_lists.h"
#include "script/script_file.h"

namespace halvren::script {

namespace {

constexpr std::string_view kMemberExpected = "expected a field, attach, a block or }";

// Saves the enclosing block's settings and restores them in the destructor, so an error return
// from the middle of a body restores them too.
struct BlockScope {
    ParserState& s;
    bool bareNames;
    bool inComponentBody;
    std::string_view blockPath;
    explicit BlockScope(ParserState& state)
        : s(state), bareNames(state.bareNames), inComponentBody(state.inComponentBody), blockPath(state.blockPath) {}
    ~BlockScope() {
        s.bareNames = bareNames;
        s.inComponentBody = inComponentBody;
        s.blockPath = blockPath;
    }
};

}  // namespace

Result<DataBlock> parseBlockDecl(ParserState& s) {
    // Nested blocks recurse, so the depth is checked before anything is read.
    NestingGuard guard(s);
    if (!guard.ok()) return nestingFail(s);
    DataBlock block;
    // Taken before the kind is read, as each token taken moves `current` on.
    block.line = s.current.line;
    block.start = s.current.start;
    HV_TRY_ASSIGN(block.kind, expectName(s, "kind"));
    if (s.current.kind == TokenKind::string) {
        block.name = unescapeString(s.arena, s.current.text);
        HV_TRY(advanceToken(s));
    } else {
        HV_TRY_ASSIGN(block.name, expectName(s, "name"));
    }
    if (s.current.kind == TokenKind::colon) {
        HV_TRY(advanceToken(s));
        HV_TRY_ASSIGN(block.archetype, parseQualifiedName(s, "archetype"));
    }
    HV_TRY(expectToken(s, TokenKind::lbrace, "expected {"));

    // Must be made before the three settings change, or it would save this block's values instead
    // of the enclosing ones.
    BlockScope scope(s);
    s.bareNames = true;
    // An outermost block's path is just its name; a nested one adds its name to the path of the
    // block around it.
    s.blockPath = s.blockPath.empty() ? block.name : joinPath(s.arena, s.blockPath, block.name);
    const std::string_view path = s.blockPath;
    const bool commandsAllowed = block.kind == "scene" || block.kind == "dialog";

    StackedList<BlockField> fields;
    StackedList<BlockAttach> attaches;
    StackedList<FieldDecl> vars;
    StackedList<DataBlock> nested;
    StackedList<ExprNode*> commands;
    StackedList<std::uint64_t> commandSpans;
    StackedList<std::string_view> injected;
    StackedList<ScriptFunction*> functions;
    ComponentDecl* component = nullptr;
    bool hasImport = false;
    NameSet functionNames;

    while (s.current.kind != TokenKind::rbrace) {
        if (s.current.kind == TokenKind::semicolon) {
            HV_TRY(advanceToken(s));
            continue;
        }
        // The end of the text lands here as well, so a missing closing brace gives this error and
        // the loop can't run on.
        if (s.current.kind != TokenKind::name) return parseFail(s, kMemberExpected);
        const std::uint32_t memberStart = s.current.start;
        const std::string_view word = s.current.text;
        enum class Made { none, field, attach, command } made = Made::none;

        if (word == "var") {
            HV_TRY(advanceToken(s));
            HV_TRY_ASSIGN(FieldDecl* field, parseField(s, true, false));
            vars.push_back(*field);
            continue;  // parseField took the ;
        }
        if (word == "fn") {
            // Made at the first function because parseFunction needs it; the rest of its members
            // are filled in after the closing brace, when the whole block is known.
            if (component == nullptr) component = s.arena.make<ComponentDecl>();
            // A function body is read under other settings than the block's members. They are
            // switched back before the result is checked, so the next member is read as a block
            // member again.
            s.inComponentBody = true;
            s.bareNames = false;
            auto fn = parseFunction(s, component);
            s.inComponentBody = scope.inComponentBody;
            s.bareNames = true;
            if (!fn) return fn.error();
            if (!functionNames.insert((*fn)->name)) return parseFail(s, text::cat("method ", (*fn)->name, " defined twice"));
            functions.push_back(*fn);
            continue;
        }
        // Looks one token ahead without taking it, as the first word alone doesn't tell a field, a
        // nested block and a command apart.
        HV_TRY_ASSIGN(Token next, peekToken(s));
        if (word == "injects") {
            HV_TRY(advanceToken(s));
            for (;;) {
                HV_TRY_ASSIGN(std::string_view trait, parseQualifiedName(s, "trait"));
                injected.push_back(trait);
                HV_TRY_ASSIGN(bool comma, acceptToken(s, TokenKind::comma));
                if (!comma) break;
            }
        } else if (word == "import" && (next.kind == TokenKind::name || next.kind == TokenKind::string)) {
            if (hasImport) return parseFail(s, "a block imports one block (import \xE2\x80\xA6 once)");
            HV_TRY(advanceToken(s));
            BlockField field;
            // An import is stored as a field named same_as, so it takes its place among the fields
            // in written order.
            field.name = "same_as";
            field.value = s.arena.make<ExprNode>();
            field.value->line = s.current.line;
            if (next.kind == TokenKind::name) {
                HV_TRY_ASSIGN(std::string_view name, parseQualifiedName(s, "block"));
                if (s.current.kind == TokenKind::lt) {
                    HV_TRY(advanceToken(s));
                    HV_TRY_ASSIGN(std::string_view kind, expectName(s, "block kind"));
                    HV_TRY(expectToken(s, TokenKind::gt, "expected > after the block kind"));
                    // The kind is put back into the name as text: `import a::b<hero>` gives the
                    // value "a::b<hero>".
                    name = concat(s.arena, {name, "<", kind, ">"});
                }
                field.value->kind = ExprKind::qualifiedName;
                field.value->ops.text.name = name;
            } else {
                field.value->kind = ExprKind::literal;
                field.value->ops.literal = ScriptValue::ofString(unescapeString(s.arena, s.current.text));
                HV_TRY(advanceToken(s));
            }
            hasImport = true;
            fields.push_back(field);
            made = Made::field;
        } else if (word == "attach") {
            BlockAttach attach;
            attach.line = s.current.line;
            HV_TRY(advanceToken(s));
            HV_TRY_ASSIGN(attach.component, parseQualifiedName(s, "component"));
            if (s.current.kind != TokenKind::lparen) return parseFail(s, "expected ( after the component");
            HV_TRY_ASSIGN(CallArgs args, parseCallArgs(s));
            // Positional arguments are refused, since only the named ones are kept.
            if (args.args.count > 0) return parseFail(s, "attach takes named parameters (p = value)");
            attach.args = args.named;
            attaches.push_back(attach);
            made = Made::attach;
        } else if (!isKeyword(word) && (next.kind == TokenKind::string || next.kind == TokenKind::name)) {
            HV_TRY_ASSIGN(DataBlock child, parseBlockDecl(s));
            nested.push_back(child);
            continue;
        } else if (next.kind == TokenKind::assign) {
            // Import is the only way to make this field; writing it by hand would get round the
            // check for a single import.
            if (word == "same_as")
                return parseFail(s, "write import: import characters::c_nato; import \"03_museum/card\";");
            HV_TRY(advanceToken(s));
            HV_TRY(advanceToken(s));
            BlockField field;
            field.name = word;
            HV_TRY_ASSIGN(field.value, parseExpression(s));
            fields.push_back(field);
            made = Made::field;
        } else if (next.kind == TokenKind::coloncolon || next.kind == TokenKind::lparen) {
            if (!commandsAllowed) return parseFail(s, "commands are in scene and dialog blocks only");
            HV_TRY_ASSIGN(ExprNode* command, parseExpression(s));
            // The lookahead also lets through something like `a::b;`, which is an expression but
            // not a call.
            if (command->kind != ExprKind::call) return parseFail(s, "expected a command");
            commands.push_back(command);
            made = Made::command;
        } else {
            return parseFail(s, kMemberExpected);
        }
        HV_TRY(expectToken(s, TokenKind::semicolon, "expected ;"));
        // The end is known only once the semicolon has been taken, so the positions are filled in
        // here, on the item just added. The span covers the semicolon as well.
        const std::uint32_t memberEnd = s.previousEnd;
        if (made == Made::field) {
            fields.back().start = memberStart;
            fields.back().end = memberEnd;
        } else if (made == Made::attach) {
            attaches.back().start = memberStart;
            attaches.back().end = memberEnd;
        } else if (made == Made::command) {
            // Start in the low 32 bits, end in the high 32: 5 and 12 pack to 51539607557. One span
            // is added for each command, so both lists share their indices.
            commandSpans.push_back(static_cast<std::uint64_t>(memberStart) | (static_cast<std::uint64_t>(memberEnd) << 32));
        }
    }
    // One past the brace, read before the brace is taken because `current` then moves on.
    block.end = s.current.start + 1;
    HV_TRY(advanceToken(s));

    // A block with neither functions nor injected traits gets no component.
    if (!functions.empty() || !injected.empty()) {
        if (component == nullptr) component = s.arena.make<ComponentDecl>();
        component->name = path;
        component->module = s.moduleName;
        // Code in a hero block is hosted by the kind `fighter`; other blocks host theirs under
        // their own kind.
        std::string_view host = block.kind == "hero" ? std::string_view("fighter") : block.kind;
        component->hostKinds = s.arena.copySpan(&host, 1);
        component->traits = injected.copyTo(s.arena);
        component->functions = functions.copyTo(s.arena);
        component->line = block.line;
        component->start = block.start;
        component->end = block.end;
        component->bodyStart = 0;
        component->isInline = 1;
        // Nested blocks finish first, so their components stand before this one in the list.
        s.blockComponents.push_back(component);
        block.component = component;
    }
    block.fields = fields.copyTo(s.arena);
    block.attaches = attaches.copyTo(s.arena);
    block.vars = vars.copyTo(s.arena);
    block.blocks = nested.copyTo(s.arena);
    block.commands = commands.copyTo(s.arena);
    block.commandSpans = commandSpans.copyTo(s.arena);
    return block;
}

}  // namespace halvren::script
