/*
 * Turns the tokens of a script expression into a tree of arena-allocated nodes by recursive
 * descent. parseExpression enters at the loosest operator, `or`, and descends one binding level
 * per function to parsePrimary, which re-enters parseExpression for bracketed parts. The functions
 * share the ParserState: s.current is the token not yet consumed, and success leaves it on the
 * first token after the construct. NestingGuard bounds the parser's own recursion, while setDepth
 * and setDepthOf bound the height of the finished tree. Names resolve against s.locals and the
 * flags in the state, so those must be in place before parsing starts.
 */
#include <charconv>
#include <cmath>
#include <limits>

#include "script/parse_lists.h"
#include "script/parser.h"

namespace halvren::script {

namespace {

// Sets just the kind and line. The caller fills the member of ops that matches the kind and, for a
// node with children, calls setDepth or setDepthOf once they are parsed; a leaf keeps the depth it
// was made with.
ExprNode* newNode(ParserState& s, ExprKind kind, std::uint32_t line) {
    ExprNode* node = s.arena.make<ExprNode>();
    node->kind = kind;
    node->line = line;
    return node;
}

// Gives the node its height over the children; too tall a tree fails.
Status setDepth(ParserState& s, ExprNode* node, std::initializer_list<const ExprNode*> children) {
    // Null children add no height. Children of depth 3 and 5 give the node 6, and a node without
    // children gets 1.
    unsigned depth = 0;
    for (const ExprNode* child : children)
        if (child != nullptr && child->depth > depth) depth = child->depth;
    // Tested on the wide unsigned value, before the narrowing to uint16_t below.
    if (depth + 1 > kMaxExprDepth) return nestingFail(s);
    node->depth = static_cast<std::uint16_t>(depth + 1);
    return {};
}

// The same rule for a list of children, which must not hold null. atLeast is the depth of the
// tallest child kept outside the list, such as a receiver or a named argument: list depths 1 and 2
// with atLeast 4 give 5.
Status setDepthOf(ParserState& s, ExprNode* node, Span<ExprNode*> children, unsigned atLeast = 0) {
    unsigned depth = atLeast;
    for (const ExprNode* child : children)
        if (child->depth > depth) depth = child->depth;
    if (depth + 1 > kMaxExprDepth) return nestingFail(s);
    node->depth = static_cast<std::uint16_t>(depth + 1);
    return {};
}

Result<SymbolId> intern(std::string_view name) { return internName(name); }

// Without a table of locals, as outside a function, no name is local. slot is written on a hit
// alone, so the caller's value survives a miss.
bool isLocalName(const ParserState& s, std::string_view name, std::uint16_t* slot = nullptr) {
    if (s.locals == nullptr) return false;
    auto found = s.locals->find(name);
    if (!found) return false;
    if (slot != nullptr) *slot = *found;
    return true;
}

Result<ExprNode*> parseOr(ParserState& s);
Result<ExprNode*> parseUnary(ParserState& s);

Result<ExprNode*> makeBinary(ParserState& s, ExprNode* left, ExprNode* right, BinaryOp op, std::uint32_t line) {
    ExprNode* node = newNode(s, ExprKind::binary, line);
    node->ops.binary = {left, right, op};
    HV_TRY(setDepth(s, node, {left, right}));
    return node;
}

// One row of a precedence level: operators in the same table bind equally tightly, and moving a
// row to another table changes how scripts group.
struct OpEntry {
    TokenKind token;
    BinaryOp op;
};

constexpr OpEntry kEquality[] = {{TokenKind::eq, BinaryOp::eq}, {TokenKind::ne, BinaryOp::ne}};
constexpr OpEntry kComparison[] = {
    {TokenKind::lt, BinaryOp::lt}, {TokenKind::le, BinaryOp::le}, {TokenKind::gt, BinaryOp::gt}, {TokenKind::ge, BinaryOp::ge}};
constexpr OpEntry kAdditive[] = {{TokenKind::plus, BinaryOp::add}, {TokenKind::minus, BinaryOp::sub}};
constexpr OpEntry kMultiplicative[] = {
    {TokenKind::star, BinaryOp::mul}, {TokenKind::slash, BinaryOp::div}, {TokenKind::percent, BinaryOp::mod}};

template <std::size_t N>
const OpEntry* findOp(const OpEntry (&table)[N], TokenKind kind) {
    // The result points into a namespace-scope table, so entry->op can still be read after the
    // operator token is consumed. Null is what ends the callers' loops.
    for (const OpEntry& entry : table)
        if (entry.token == kind) return &entry;
    return nullptr;
}

// Looping, not recursing on the right, groups to the left: 8 / 4 / 2 is (8 / 4) / 2, which is 1,
// not 4.
Result<ExprNode*> parseMultiplicative(ParserState& s) {
    HV_TRY_ASSIGN(ExprNode* left, parseUnary(s));
    while (const OpEntry* entry = findOp(kMultiplicative, s.current.kind)) {
        // Read before advancing, so the node carries the operator's line and not that of its right
        // operand.
        std::uint32_t line = s.current.line;
        HV_TRY(advanceToken(s));
        HV_TRY_ASSIGN(ExprNode* right, parseUnary(s));
        // The old left becomes a child of the new one. A long chain thus gains height without
        // recursion, where NestingGuard does not see it; the depth check in makeBinary is what
        // stops it.
        HV_TRY_ASSIGN(left, makeBinary(s, left, right, entry->op, line));
    }
    return left;
}

// Operands come from the tighter level, so in 1 + 2 * 3 the right operand is the whole product.
Result<ExprNode*> parseAdditive(ParserState& s) {
    HV_TRY_ASSIGN(ExprNode* left, parseMultiplicative(s));
    while (const OpEntry* entry = findOp(kAdditive, s.current.kind)) {
        std::uint32_t line = s.current.line;
        HV_TRY(advanceToken(s));
        HV_TRY_ASSIGN(ExprNode* right, parseMultiplicative(s));
        HV_TRY_ASSIGN(left, makeBinary(s, left, right, entry->op, line));
    }
    return left;
}

Result<ExprNode*> makeTraitTest(ParserState& s, ExprNode* operand, std::string_view trait, TraitTestMode mode,
                                std::uint32_t line) {
    ExprNode* node = newNode(s, ExprKind::traitTest, line);
    // The trait is stored as text beside a freshly made TraitRef; nothing here checks that such a
    // trait exists. The name is no child node, so the operand alone decides the depth.
    node->ops.traitTest = s.arena.make<TraitTestOps>(TraitTestOps{operand, trait, s.arena.make<TraitRef>(), mode});
    HV_TRY(setDepth(s, node, {operand}));
    return node;
}

Result<ExprNode*> parseComparison(ParserState& s) {
    HV_TRY_ASSIGN(ExprNode* left, parseAdditive(s));
    for (;;) {
        // Taken at the top of the loop because both branches consume their operator before
        // building a node.
        std::uint32_t line = s.current.line;
        // Comparisons chain to the left like the other levels: a < b < c compares the result of a
        // < b with c.
        if (const OpEntry* entry = findOp(kComparison, s.current.kind)) {
            HV_TRY(advanceToken(s));
            HV_TRY_ASSIGN(ExprNode* right, parseAdditive(s));
            HV_TRY_ASSIGN(left, makeBinary(s, left, right, entry->op, line));
        } else if (atName(s, "is")) {
            HV_TRY(advanceToken(s));
            // What follows `is` is a qualified name, not an expression. As `is` binds more loosely
            // than +, a + b is T tests the sum.
            HV_TRY_ASSIGN(std::string_view trait, parseQualifiedName(s, "trait"));
            HV_TRY_ASSIGN(left, makeTraitTest(s, left, trait, TraitTestMode::is, line));
        } else {
            return left;
        }
    }
}

// Looser than comparison, so a < b == c groups as (a < b) == c.
Result<ExprNode*> parseEquality(ParserState& s) {
    HV_TRY_ASSIGN(ExprNode* left, parseComparison(s));
    while (const OpEntry* entry = findOp(kEquality, s.current.kind)) {
        std::uint32_t line = s.current.line;
        HV_TRY(advanceToken(s));
        HV_TRY_ASSIGN(ExprNode* right, parseComparison(s));
        HV_TRY_ASSIGN(left, makeBinary(s, left, right, entry->op, line));
    }
    return left;
}

Result<ExprNode*> makeLogical(ParserState& s, ExprNode* left, ExprNode* right, LogicalMode mode, std::uint32_t line) {
    ExprNode* node = newNode(s, ExprKind::logical, line);
    node->ops.logical = {left, right, mode};
    HV_TRY(setDepth(s, node, {left, right}));
    return node;
}

Result<ExprNode*> parseAnd(ParserState& s) {
    HV_TRY_ASSIGN(ExprNode* left, parseEquality(s));
    // The word and the symbol give the same node, so scripts may mix them freely at one
    // precedence.
    while (s.current.kind == TokenKind::andAnd || atName(s, "and")) {
        std::uint32_t line = s.current.line;
        HV_TRY(advanceToken(s));
        HV_TRY_ASSIGN(ExprNode* right, parseEquality(s));
        HV_TRY_ASSIGN(left, makeLogical(s, left, right, LogicalMode::and_, line));
    }
    return left;
}

// `or` takes whole `and` chains as operands: a or b and c groups as a or (b and c).
Result<ExprNode*> parseOr(ParserState& s) {
    HV_TRY_ASSIGN(ExprNode* left, parseAnd(s));
    while (s.current.kind == TokenKind::orOr || atName(s, "or")) {
        std::uint32_t line = s.current.line;
        HV_TRY(advanceToken(s));
        HV_TRY_ASSIGN(ExprNode* right, parseAnd(s));
        HV_TRY_ASSIGN(left, makeLogical(s, left, right, LogicalMode::or_, line));
    }
    return left;
}

// Tries the trait-test forms x.as(T), x.get(T), x.all(T); the current token
// is the `(` after the word. Gives null (state restored) when it is no test.
Result<ExprNode*> tryTraitTestCall(ParserState& s, ExprNode* receiver, TraitTestMode mode, std::uint32_t line) {
    // Saved while `(` is still current, because the caller parses the same tokens again as call
    // arguments when this turns out to be no test.
    SavedState saved = saveState(s);
    HV_TRY(advanceToken(s));  // (
    // A local as the first word means a value is being passed, so x.get(Key) with a local Key
    // stays an ordinary method call.
    if (s.current.kind == TokenKind::name && !isKeyword(s.current.text) && !isLocalName(s, s.current.text)) {
        std::vector<std::string_view> segments{s.current.text};
        HV_TRY(advanceToken(s));
        bool wellFormed = true;
        while (s.current.kind == TokenKind::coloncolon) {
            HV_TRY(advanceToken(s));
            // A malformed name is not an error here; it leads to the restore below, and the
            // ordinary argument parser then judges the tokens. Errors from advanceToken, in
            // contrast, are returned at once.
            if (s.current.kind != TokenKind::name || isKeyword(s.current.text)) {
                wellFormed = false;
                break;
            }
            segments.push_back(s.current.text);
            HV_TRY(advanceToken(s));
        }
        std::string_view last = segments.back();
        // The last segment must start with an ASCII capital and be directly followed by `)`. So
        // x.as(game::Door) is a test, while x.as(door) and x.get(Door, 1) fall back to a method
        // call.
        if (wellFormed && !last.empty() && last[0] >= 'A' && last[0] <= 'Z' && s.current.kind == TokenKind::rparen) {
            HV_TRY(advanceToken(s));
            return makeTraitTest(s, receiver, joinQualifiedSegments(s.arena, segments), mode, line);
        }
    }
    restoreState(s, saved);
    return static_cast<ExprNode*>(nullptr);
}

Result<ExprNode*> parsePrimary(ParserState& s);

// Each round wraps the node so far, so a.b[0].c() nests with the call outermost. Suffixes bind
// tighter than the unary operators, which makes -a.b the negation of a.b.
Result<ExprNode*> parsePostfix(ParserState& s) {
    HV_TRY_ASSIGN(ExprNode* node, parsePrimary(s));
    for (;;) {
        std::uint32_t line = s.current.line;
        if (s.current.kind == TokenKind::lbracket) {
            HV_TRY(advanceToken(s));
            // A full expression is allowed inside the brackets, since `]` delimits it.
            HV_TRY_ASSIGN(ExprNode* index, parseExpression(s));
            HV_TRY(expectToken(s, TokenKind::rbracket, "expected ]"));
            ExprNode* indexNode = newNode(s, ExprKind::index, line);
            indexNode->ops.index = {node, index};
            HV_TRY(setDepth(s, indexNode, {node, index}));
            node = indexNode;
        } else if (s.current.kind == TokenKind::dot) {
            HV_TRY(advanceToken(s));
            if (s.current.kind != TokenKind::name) return parseFail(s, "expected a field after .");
            // Saved before advancing, because s.current is then replaced by the token that tells a
            // field from a call.
            std::string_view name = s.current.text;
            HV_TRY(advanceToken(s));
            HV_TRY_ASSIGN(SymbolId symbol, intern(name));
            // The words as, get and all have no special meaning without `(`: x.all alone is a
            // field.
            if (s.current.kind == TokenKind::lparen && (name == "as" || name == "get" || name == "all")) {
                TraitTestMode mode = name == "as" ? TraitTestMode::as : name == "get" ? TraitTestMode::get : TraitTestMode::all;
                HV_TRY_ASSIGN(ExprNode* test, tryTraitTestCall(s, node, mode, line));
                // Null means the state is back on `(`, so control falls through to the method call
                // branch with the same name and symbol.
                if (test != nullptr) {
                    node = test;
                    continue;
                }
            }
            if (s.current.kind == TokenKind::lparen) {
                HV_TRY_ASSIGN(CallArgs args, parseCallArgs(s));
                MethodCall* call = s.arena.make<MethodCall>(node, name, args.args, args.named, symbol);
                ExprNode* callNode = newNode(s, ExprKind::methodCall, line);
                callNode->ops.methodCall = call;
                // Receiver, positional and named values all count as children, but setDepthOf
                // takes one list; the tallest of the others goes in as atLeast. Receiver 2,
                // positional 1 and named 4 make a call of depth 5.
                unsigned namedDepth = 0;
                for (const NamedArg& arg : args.named) namedDepth = std::max<unsigned>(namedDepth, arg.value->depth);
                HV_TRY(setDepthOf(s, callNode, args.args, std::max<unsigned>(namedDepth, node->depth)));
                node = callNode;
            } else {
                ExprNode* field = newNode(s, ExprKind::field, line);
                field->ops.field = {node, name, symbol};
                HV_TRY(setDepth(s, field, {node}));
                node = field;
            }
        } else {
            return node;
        }
    }
}

Result<ExprNode*> parseUnary(ParserState& s) {
    if (s.current.kind == TokenKind::minus || s.current.kind == TokenKind::bang || atName(s, "not")) {
        // A run such as - - - x recurses through this function without passing parseExpression, so
        // it needs a guard of its own.
        NestingGuard guard(s);
        if (!guard.ok()) return nestingFail(s);
        std::uint32_t line = s.current.line;
        // `!` and `not` are the same operator at the same level, so not a == b groups as (not a)
        // == b.
        UnaryOp op = s.current.kind == TokenKind::minus ? UnaryOp::negate : UnaryOp::not_;
        HV_TRY(advanceToken(s));
        // The minus is a node over its operand and is not folded into a literal here.
        HV_TRY_ASSIGN(ExprNode* operand, parseUnary(s));
        ExprNode* node = newNode(s, ExprKind::unary, line);
        node->ops.unary = {operand, op};
        HV_TRY(setDepth(s, node, {operand}));
        return node;
    }
    return parsePostfix(s);
}

Result<ExprNode*> parseIntegerLiteral(ParserState& s) {
    std::uint64_t value = 0;
    for (char c : s.current.text) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so value is at most 2147483647 before the next multiplication
        // and the 64-bit sum cannot wrap. 2147483647 passes and 2147483648 fails; a leading minus
        // is a separate node and does not widen the range. The token text must consist of digits
        // only.
        if (value > 2147483647u) return parseFail(s, "integer too large");
    }
    ExprNode* node = newNode(s, ExprKind::literal, s.current.line);
    node->ops.literal = ScriptValue::ofInt(static_cast<std::int32_t>(value));
    HV_TRY(advanceToken(s));
    return node;
}

}  // namespace

// The float reader: a float rejected for size is a bad number; one too
// small to represent reads as the nearest float (zero or subnormal).
bool readFloat(std::string_view text, float& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto result = std::from_chars(first, last, out);
    // Stopping early is also a failure: the whole text has to be the number.
    if (result.ec == std::errc() && result.ptr == last) return true;
    // from_chars gives this one code for both too large and too small and leaves out unchanged, so
    // the text is read again as a double to tell the two apart.
    if (result.ec != std::errc::result_out_of_range) return false;
    double wide = 0;
    auto wideResult = std::from_chars(first, last, wide);
    if (wideResult.ec != std::errc() || wideResult.ptr != last) return false;
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, and is refused. 1e-50 passes
    // this test and the cast below turns it into 0.
    if (std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(wide);
    return true;
}

namespace {

Result<ExprNode*> parseFloatLiteral(ParserState& s) {
    float value = 0;
    if (!readFloat(s.current.text, value)) return parseFail(s, "bad number");
    ExprNode* node = newNode(s, ExprKind::literal, s.current.line);
    node->ops.literal = ScriptValue::ofFloat(value);
    HV_TRY(advanceToken(s));
    return node;
}

Result<ExprNode*> parseListLiteral(ParserState& s) {
    ExprNode* node = newNode(s, ExprKind::listLiteral, s.current.line);
    // Past `[`; the node already holds that token's line.
    HV_TRY(advanceToken(s));
    StackedList<ExprNode*> items;
    while (s.current.kind != TokenKind::rbracket) {
        HV_TRY_ASSIGN(ExprNode* item, parseExpression(s));
        items.push_back(item);
        HV_TRY_ASSIGN(bool comma, acceptToken(s, TokenKind::comma));
        // Going back to the loop test lets a trailing comma stand: [1, 2,] has two items. [,]
        // fails, because parseExpression finds no value at the comma.
        if (comma) continue;
        if (s.current.kind != TokenKind::rbracket) return parseFail(s, "expected ]");
    }
    HV_TRY(advanceToken(s));
    // The number of items is known only now, so they are gathered first and copied to the arena as
    // one span.
    node->ops.list.items = items.copyTo(s.arena);
    HV_TRY(setDepthOf(s, node, node->ops.list.items));
    return node;
}

Result<ExprNode*> parseMapLiteral(ParserState& s) {
    ExprNode* node = newNode(s, ExprKind::mapLiteral, s.current.line);
    HV_TRY(advanceToken(s));
    // Keys and values in turns: two lists of one stack would interleave.
    StackedList<ExprNode*> entries;
    while (s.current.kind != TokenKind::rbrace) {
        // The key is a full expression, so a bare word is looked up as a name and is not taken as
        // text. Repeated keys are kept as written.
        HV_TRY_ASSIGN(ExprNode* key, parseExpression(s));
        HV_TRY(expectToken(s, TokenKind::colon, "expected : in the map"));
        HV_TRY_ASSIGN(ExprNode* value, parseExpression(s));
        // A key and its value are pushed together, after both have parsed, so the list has an even
        // length and entry i sits at 2i and 2i + 1.
        entries.push_back(key);
        entries.push_back(value);
        HV_TRY_ASSIGN(bool comma, acceptToken(s, TokenKind::comma));
        if (comma) continue;
        if (s.current.kind != TokenKind::rbrace) return parseFail(s, "expected }");
    }
    HV_TRY(advanceToken(s));
    const std::size_t count = entries.size() / 2;
    Span<ExprNode*> keys;
    Span<ExprNode*> values;
    // An empty map skips the allocation and keeps two default spans.
    if (count > 0) {
        keys = {static_cast<ExprNode**>(s.arena.allocate(sizeof(ExprNode*) * count, alignof(ExprNode*))),
                static_cast<std::uint32_t>(count)};
        values = {static_cast<ExprNode**>(s.arena.allocate(sizeof(ExprNode*) * count, alignof(ExprNode*))),
                  static_cast<std::uint32_t>(count)};
        // Splits the pairs: {"a": 1, "b": 2} was gathered as "a", 1, "b", 2 and becomes keys "a",
        // "b" and values 1, 2, with matching indexes.
        for (std::size_t i = 0; i < count; ++i) {
            keys[static_cast<std::uint32_t>(i)] = entries[2 * i];
            values[static_cast<std::uint32_t>(i)] = entries[2 * i + 1];
        }
    }
    node->ops.map.keys = keys;
    node->ops.map.values = values;
    // Keys are children too; their greatest depth goes in as atLeast beside the list of values.
    unsigned keyDepth = 0;
    for (const ExprNode* key : node->ops.map.keys) keyDepth = std::max<unsigned>(keyDepth, key->depth);
    HV_TRY(setDepthOf(s, node, node->ops.map.values, keyDepth));
    return node;
}

Result<ExprNode*> parseObjectRef(ParserState& s) {
    // Made before the advance so that the node has the line of the @.
    ExprNode* node = newNode(s, ExprKind::objectRef, s.current.line);
    HV_TRY(advanceToken(s));
    if (s.current.kind == TokenKind::name) {
        std::vector<std::string_view> segments{s.current.text};
        HV_TRY(advanceToken(s));
        // Each `::` must be followed by a name, so @a:: is an error rather than a reference to a.
        while (s.current.kind == TokenKind::coloncolon) {
            HV_TRY(advanceToken(s));
            HV_TRY_ASSIGN(std::string_view next, expectName(s, "a name"));
            segments.push_back(next);
        }
        node->ops.text.name = joinQualifiedSegments(s.arena, segments);
    } else if (s.current.kind == TokenKind::string) {
        // The quoted form can hold text that would not read as a name, such as one with spaces.
        node->ops.text.name = unescapeString(s.arena, s.current.text);
        HV_TRY(advanceToken(s));
    } else {
        return parseFail(s, "expected a name after @");
    }
    return node;
}

Result<ExprNode*> parseSigilString(ParserState& s) {
    std::uint32_t line = s.current.line;
    HV_TRY(advanceToken(s));
    // The position of a letter gives its SigilKind: index 0 becomes value 1, index 2 becomes value
    // 3. The order here must match the enum, and the loop bound of 10 must match the number of
    // letters.
    static constexpr char kLetters[] = "ledsatciwk";
    SigilKind sigil = SigilKind::none;
    if (s.current.kind == TokenKind::name && s.current.text.size() == 1) {
        for (int i = 0; i < 10; ++i)
            if (s.current.text[0] == kLetters[i]) sigil = static_cast<SigilKind>(i + 1);
    }
    // Reached for a word longer than one letter, an unlisted letter or a token that is no name;
    // the word is added to the message only if there is one.
    if (sigil == SigilKind::none) {
        std::string message = "unknown sigil ~";
        if (s.current.kind == TokenKind::name) message += s.current.text;
        return parseFail(s, message);
    }
    HV_TRY(advanceToken(s));
    if (s.current.kind != TokenKind::string) return parseFail(s, "expected a string after the sigil");
    ExprNode* node = newNode(s, ExprKind::literal, line);
    node->ops.literal = ScriptValue::ofString(unescapeString(s.arena, s.current.text));
    // The result is an ordinary string literal, unescaped like the others; the sigil field alone
    // tells them apart.
    node->sigil = sigil;
    HV_TRY(advanceToken(s));
    return node;
}

std::string joinText(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) out += part;
    return out;
}

// classic::<name>(...), entered on the `::` after "classic".
Result<ExprNode*> parseClassicForm(ParserState& s, std::uint32_t line) {
    HV_TRY(advanceToken(s));  // ::
    if (s.current.kind != TokenKind::name) return parseFail(s, "expected classic::<name>");
    std::string_view name = s.current.text;
    HV_TRY(advanceToken(s));
    if (s.current.kind != TokenKind::lparen) return parseFail(s, joinText({"classic::", name, " is no value"}));
    HV_TRY_ASSIGN(CallArgs args, parseCallArgs(s));
    // None of the forms below reads args.named, so named arguments are refused here instead of
    // being dropped.
    if (args.named.count > 0) return parseFail(s, "classic::* takes no named arguments");
    if (name == "name" || name == "maybe") {
        // The order of the tests matters: the count before args[0] is read, and the node kind
        // before its literal. A variable holding a string is refused, because the text is needed
        // while parsing.
        if (args.args.count != 1 || args.args[0]->kind != ExprKind::literal ||
            args.args[0]->ops.literal.kind != ValueKind::string)
            return parseFail(s, "classic::name(\"x\")");
        std::string_view text = args.args[0]->ops.literal.payload.s;
        ExprNode* node = newNode(s, ExprKind::classicName, line);
        HV_TRY_ASSIGN(SymbolId symbol, intern(text));
        ClassicNameOps ops{text, symbol, 0, 0, 0};
        // The size test keeps the four reads in range. Setting bit 0x20 lowers an ASCII capital,
        // 'T' 0x54 to 't' 0x74, so This and THIS count as well.
        ops.isThis = text.size() == 4 && (text[0] | 0x20) == 't' && (text[1] | 0x20) == 'h' && (text[2] | 0x20) == 'i' &&
                     (text[3] | 0x20) == 's';
        // classic::name leaves slot and hasLocal unset; classic::maybe must find a local or fail.
        if (name == "maybe") {
            if (s.locals == nullptr) return parseFail(s, "classic::maybe outside a function");
            bool found = false;
            const auto& locals = s.locals->names();
            // Compares without regard to ASCII case and stops at the first hit. The index in
            // names() serves as the slot, so with Foo at 0 and foo at 3, the text "FOO" gives slot
            // 0.
            for (std::size_t i = 0; i < locals.size() && !found; ++i) {
                if (locals[i].size() != text.size()) continue;
                bool same = true;
                for (std::size_t k = 0; k < text.size() && same; ++k) {
                    char a = locals[i][k], b = text[k];
                    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
                    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
                    same = a == b;
                }
                if (same) {
                    found = true;
                    ops.slot = static_cast<std::uint16_t>(i);
                    ops.hasLocal = 1;
                }
            }
            if (!found) return parseFail(s, joinText({"classic::maybe: no local ", text}));
        }
        node->ops.classicName = ops;
        return node;
    }
    // Other names are looked up as opcodes, and the argument count must equal the opcode's arity
    // exactly.
    auto op = script::opcodeByName(name);
    if (!op) return parseFail(s, joinText({"unknown classic::", name}));
    int arity = script::classicOpArity(*op);
    if (static_cast<int>(args.args.count) != arity)
        return parseFail(s, joinText({"classic::", name, " takes ", arity == 1 ? "1" : "2", " arguments"}));
    ExprNode* node = newNode(s, ExprKind::classicOp, line);
    node->ops.classicOp = {args.args, *op};
    HV_TRY(setDepthOf(s, node, args.args));
    return node;
}

Result<ExprNode*> parseNamePrimary(ParserState& s) {
    const std::uint32_t line = s.current.line;
    const std::string_view word = s.current.text;
    // One token of lookahead picks the form before anything is consumed, as parseQualifiedName and
    // parseClassicForm start at different tokens.
    HV_TRY_ASSIGN(Token next, peekToken(s));
    if (next.kind == TokenKind::coloncolon) {
        if (word == "classic") {
            HV_TRY(advanceToken(s));
            return parseClassicForm(s, line);
        }
        HV_TRY_ASSIGN(std::string_view name, parseQualifiedName(s, "function"));
        // With `(` this is a call; otherwise the qualified name itself is the value.
        if (s.current.kind == TokenKind::lparen) return parseCallNode(s, line, name, false);
        ExprNode* node = newNode(s, ExprKind::qualifiedName, line);
        node->ops.text.name = name;
        return node;
    }
    HV_TRY(advanceToken(s));
    // Tested before literals, keywords and locals, so a word followed by `(` is a call even when a
    // local has the same name.
    if (next.kind == TokenKind::lparen) return parseCallNode(s, line, word, false);

    if (word == "nil" || word == "true" || word == "false") {
        ExprNode* node = newNode(s, ExprKind::literal, line);
        node->ops.literal = word == "nil" ? ScriptValue::nil() : ScriptValue::ofBool(word == "true");
        return node;
    }
    const bool keyword = isKeyword(word);
    // In this mode a plain word stays text in a qualifiedName node and locals are not consulted.
    // Keywords go on to the branches below.
    if (s.bareNames && !keyword) {
        ExprNode* node = newNode(s, ExprKind::qualifiedName, line);
        node->ops.text.name = word;
        return node;
    }
    // super is no value of its own: it must lead to a method call, whose node then has isSuper
    // set.
    if (word == "super") {
        HV_TRY(expectToken(s, TokenKind::dot, "expected . after super"));
        HV_TRY_ASSIGN(std::string_view method, expectName(s, "method"));
        if (s.current.kind != TokenKind::lparen) return parseFail(s, "expected ( after super's method");
        return parseCallNode(s, line, method, true);
    }
    if (word == "host" || word == "self") {
        if (!s.inComponentBody) return parseFail(s, joinText({word, " outside a component"}));
        return newNode(s, word == "host" ? ExprKind::host : ExprKind::self, line);
    }
    if (keyword) return parseFail(s, joinText({"unexpected ", word}));
    std::uint16_t slot = 0;
    // Locals come first, so a local hides a component name spelled the same.
    if (isLocalName(s, word, &slot)) {
        ExprNode* node = newNode(s, ExprKind::local, line);
        node->ops.local.slot = slot;
        return node;
    }
    // Inside a component an unknown word is no error at this point; the node keeps its text and
    // symbol. Elsewhere nothing else could supply the name, and parsing fails.
    if (s.inComponentBody) {
        HV_TRY_ASSIGN(SymbolId symbol, intern(word));
        ExprNode* node = newNode(s, ExprKind::name, line);
        node->ops.name = {word, symbol};
        return node;
    }
    return parseFail(s, joinText({"unknown name ", word}));
}

Result<ExprNode*> parsePrimary(ParserState& s) {
    switch (s.current.kind) {
        case TokenKind::integer: return parseIntegerLiteral(s);
        case TokenKind::float_: return parseFloatLiteral(s);
        case TokenKind::string: {
            ExprNode* node = newNode(s, ExprKind::literal, s.current.line);
            node->ops.literal = ScriptValue::ofString(unescapeString(s.arena, s.current.text));
            HV_TRY(advanceToken(s));
            return node;
        }
        case TokenKind::lparen: {
            HV_TRY(advanceToken(s));
            HV_TRY_ASSIGN(ExprNode* inner, parseExpression(s));
            HV_TRY(expectToken(s, TokenKind::rparen, "expected )"));
            // Parentheses leave no node behind: (a) gives the same node as a, and grouping shows
            // only in the shape of the tree.
            return inner;
        }
        case TokenKind::lbrace: return parseMapLiteral(s);
        case TokenKind::lbracket: return parseListLiteral(s);
        case TokenKind::at: return parseObjectRef(s);
        case TokenKind::tilde: return parseSigilString(s);
        case TokenKind::name: return parseNamePrimary(s);
        default: return parseFail(s, "expected a value");
    }
}

}  // namespace

// Parentheses, lists, maps, indexes and arguments all recurse through here, so this guard covers
// them. It must live until parseOr returns, and ok() has to be checked before going deeper.
Result<ExprNode*> parseExpression(ParserState& s) {
    NestingGuard guard(s);
    if (!guard.ok()) return nestingFail(s);
    return parseOr(s);
}

// Starts on `(` and ends past `)`. A trailing comma is accepted, and f() gives two empty lists.
Result<CallArgs> parseCallArgs(ParserState& s) {
    if (s.current.kind != TokenKind::lparen) return parseFail(s, "expected (");
    HV_TRY(advanceToken(s));
    StackedList<ExprNode*> args;
    StackedList<NamedArg> named;
    while (s.current.kind != TokenKind::rparen) {
        bool isNamed = false;
        if (s.current.kind == TokenKind::name) {
            HV_TRY_ASSIGN(Token next, peekToken(s));
            // A name followed by `:` or `=` labels an argument. In f(a == b) the next token is a
            // different kind, so the argument is positional.
            isNamed = next.kind == TokenKind::colon || next.kind == TokenKind::assign;
        }
        if (isNamed) {
            std::string_view name = s.current.text;
            // Two steps: past the name, then past the `:` or `=`.
            HV_TRY(advanceToken(s));
            HV_TRY(advanceToken(s));
            HV_TRY_ASSIGN(ExprNode* value, parseExpression(s));
            named.push_back(NamedArg{name, value, 0});
        } else {
            // f(a, b: 1) is accepted and f(b: 1, a) is not, so the positional arguments form an
            // unbroken prefix. Repeated names are not checked here.
            if (!named.empty()) return parseFail(s, "a positional argument after a named one");
            HV_TRY_ASSIGN(ExprNode* value, parseExpression(s));
            args.push_back(value);
        }
        HV_TRY_ASSIGN(bool comma, acceptToken(s, TokenKind::comma));
        if (comma) continue;
        if (s.current.kind != TokenKind::rparen) return parseFail(s, "expected )");
    }
    HV_TRY(advanceToken(s));
    return CallArgs{args.copyTo(s.arena), named.copyTo(s.arena)};
}

// Expects s.current on `(`, with the name already consumed by the caller, which also passes the
// line because the token that had it is gone.
Result<ExprNode*> parseCallNode(ParserState& s, std::uint32_t line, std::string_view name, bool isSuper) {
    HV_TRY_ASSIGN(CallArgs args, parseCallArgs(s));
    HV_TRY_ASSIGN(SymbolId symbol, intern(name));
    ExprNode* node = newNode(s, ExprKind::call, line);
    // The call holds its name as text and symbol plus a fresh CallTarget; whether the function
    // exists is not looked up here.
    node->ops.call = s.arena.make<CallOps>(
        CallOps{name, args.args, args.named, s.arena.make<CallTarget>(), symbol, static_cast<std::uint8_t>(isSuper)});
    // Named values are not in args.args, so their depth is passed separately.
    unsigned namedDepth = 0;
    for (const NamedArg& arg : args.named) namedDepth = std::max<unsigned>(namedDepth, arg.value->depth);
    HV_TRY(setDepthOf(s, node, args.args, namedDepth));
    return node;
}

}  // namespace halvren::script
