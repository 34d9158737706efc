/*
 * Flattens the fields of a block into row calls appended to a PendingRows list; nothing is
 * dispatched here. appendGameBlockRows works in three steps: field rows first, then the campaign
 * and the rows that go with it, then the settings of record literals. Row nodes are made in the
 * caller's arena or are the parsed nodes themselves, while flattened texts go to the rules arena
 * because they outlast the row calls. A value of the wrong form is passed over, in some cases with
 * a warning, and a failed append ends the work.
 */
#include "rules/load/game_block.h"

#include <initializer_list>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/log.h"
#include "rules/rules.h"
#include "rules/load/record_literal.h"
#include "rules/rows/value_row.h"

namespace halvren::rules {

using script::ExprKind;
using script::ExprNode;

namespace {

bool isList(const ExprNode* node) { return node && node->kind == ExprKind::listLiteral; }
bool isCall(const ExprNode* node) { return node && node->kind == ExprKind::call; }
bool isIntLiteral(const ExprNode* node) {
    return node && node->kind == ExprKind::literal && node->ops.literal.kind == script::ValueKind::int_;
}

// Flattens a node by recursion: list items are joined with spaces, a call gives only its "name"
// argument, and a qualified name keeps the part after its last "::". A null node, a number or
// another kind adds nothing. For example, [a::b, Video(name: "c")] becomes "b c".
void appendNodeText(std::string& out, const ExprNode* node) {
    if (!node) return;
    switch (node->kind) {
        case ExprKind::listLiteral: {
            bool first = true;
            for (const ExprNode* item : node->ops.list.items) {
                if (!first) out += ' ';
                first = false;
                appendNodeText(out, item);
            }
            return;
        }
        case ExprKind::literal:
            if (node->ops.literal.kind == script::ValueKind::string) out += node->ops.literal.payload.s;
            return;
        case ExprKind::call:
            for (const script::NamedArg& arg : node->ops.call->named) {
                if (arg.name == "name") {
                    appendNodeText(out, arg.value);
                    return;
                }
            }
            return;
        case ExprKind::objectRef: out += node->ops.text.name; return;
        case ExprKind::name:
        case ExprKind::qualifiedName: {
            std::string_view name = node->kind == ExprKind::name ? node->ops.name.name : node->ops.text.name;
            std::size_t at = name.rfind("::");
            out += at == std::string_view::npos ? name : name.substr(at + 2);
            return;
        }
        default: return;
    }
}

// The text a Campaign argument or music value takes from a node, kept in
// the rules arena with the rows.
std::string_view nodeText(const ExprNode* node) {
    std::string out;
    appendNodeText(out, node);
    return rulesArena().copyText(out);
}

// Null gives an empty string literal rather than no argument, so a row can carry a field the block
// leaves out.
ExprNode* textNode(script::Arena& arena, const ExprNode* node) {
    return makeStringNode(arena, nodeText(node));
}

// Row arguments where a later one of a name replaces the earlier in place;
// indexed, so a call with very many arguments stays linear.
class ArgList {
public:
    // The starting arguments are defaults: they go through set() too, so a later value takes over
    // their slot instead of adding a second one.
    ArgList(std::initializer_list<RowArg> first) {
        for (const RowArg& arg : first) set(arg.name, arg.value);
    }
    void set(std::string_view name, ExprNode* value) {
        // The offered index is the slot push_back would fill; try_emplace keeps the stored one
        // when the name is known. Starting from x, y, double, setting y changes slot 1 and setting
        // name opens slot 3. Keys are views, so the names must outlive the list.
        auto [at, added] = index_.try_emplace(name, args_.size());
        if (added) args_.push_back({name, value});
        else args_[at->second].value = value;
    }
    const std::vector<RowArg>& args() const { return args_; }

private:
    std::vector<RowArg> args_;
    std::unordered_map<std::string_view, std::size_t> index_;
};

bool isGameNameNode(const ExprNode* node) {
    return node && (node->kind == ExprKind::name || node->kind == ExprKind::qualifiedName);
}
std::string_view gameNameOf(const ExprNode& node) {
    return node.kind == ExprKind::name ? node.ops.name.name : node.ops.text.name;
}

// `party_order`'s names that are in the party, then the rest of the party.
std::string_view panelOrder(const ExprNode* party, const ExprNode* order) {
    if (!isList(party)) return {};
    std::unordered_set<std::string_view> members;
    for (const ExprNode* item : party->ops.list.items)
        if (isGameNameNode(item)) members.insert(gameNameOf(*item));
    std::vector<const ExprNode*> taken;
    // Shared by both loops, so a name is taken once: party [a, b, c] with order [c, x, c] gives "c
    // a b". Names are compared as written, qualifier included, although the output drops the
    // qualifier.
    std::unordered_set<std::string_view> added;
    if (isList(order)) {
        for (const ExprNode* item : order->ops.list.items)
            if (isGameNameNode(item) && members.count(gameNameOf(*item)) && added.insert(gameNameOf(*item)).second)
                taken.push_back(item);
    }
    for (const ExprNode* item : party->ops.list.items)
        if (isGameNameNode(item) && added.insert(gameNameOf(*item)).second) taken.push_back(item);
    std::string out;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (i) out += ' ';
        appendNodeText(out, taken[i]);
    }
    return rulesArena().copyText(out);
}

// The argument word a tunable takes from its value's form, looking
// through negation; empty for a form no tunable takes.
std::string_view settingArgument(const ExprNode* value) {
    // Only the word is chosen here; the caller sends the value with its negation. So -5 gives int
    // and -1.5 gives float.
    while (value && value->kind == ExprKind::unary && value->ops.unary.op == script::UnaryOp::negate)
        value = value->ops.unary.operand;
    if (!value) return {};
    if (value->kind == ExprKind::listLiteral) return "rgba";
    if (value->kind != ExprKind::literal) return {};
    if (value->ops.literal.kind == script::ValueKind::int_) return "int";
    if (value->ops.literal.kind == script::ValueKind::float_) return "float";
    return {};
}

bool hasNamedArg(const ExprNode& call, std::string_view name) {
    for (const script::NamedArg& arg : call.ops.call->named)
        if (arg.name == name) return true;
    return false;
}

Status appendFieldRows(script::Arena& arena, const script::DataBlock& block, PendingRows& rows) {
    for (const script::BlockField& field : block.fields) {
        ExprNode* value = field.value;
        const bool isValueKey = valueKeyWords().find(field.name) != nullptr;
        if (field.name == "exp_levels") {
            if (!isList(value)) {
                logWarningf("settings ", block.name, ": exp_levels: expected [exp, \u2026]");
                continue;
            }
            // Levels count from 0 by position: [0, 100, 300] gives ExpLevel rows 0, 1 and 2 with
            // those values.
            std::int32_t level = 0;
            for (ExprNode* item : value->ops.list.items)
                HV_TRY(rows.append(makeCallNode(arena, "ExpLevel", {{"level", makeIntNode(arena, level++)}, {"exp", item}})));
            continue;
        }
        // Other fields make no row in this step; the campaign and literal steps look for theirs
        // themselves.
        if (field.name != "hero_attack" && !isValueKey) continue;
        if (isCall(value)) {
            // A HeroAttack without a weapon argument gets weapon 0 ahead of its own arguments;
            // with one, the parsed call itself is the row.
            if (value->ops.call->name == "HeroAttack" && !hasNamedArg(*value, "weapon")) {
                auto* row = arena.make<ExprNode>();
                *row = *value;
                // The copied node still points at the parsed CallOps, so it needs its own before
                // named is replaced; otherwise the block's tree would change.
                row->ops.call = arena.make<script::CallOps>(*value->ops.call);
                script::Span<script::NamedArg> named = value->ops.call->named;
                auto* args = static_cast<script::NamedArg*>(
                    arena.allocate(sizeof(script::NamedArg) * (named.count + 1), alignof(script::NamedArg)));
                // The arena hands out raw storage, so the arguments are constructed in place: with
                // two written, weapon takes slot 0 and they move to 1 and 2.
                new (args) script::NamedArg{"weapon", makeIntNode(arena, 0), 0};
                for (std::uint32_t i = 0; i < named.count; ++i) new (args + i + 1) script::NamedArg(named[i]);
                row->ops.call->named = {args, named.count + 1};
                HV_TRY(rows.append(row));
            } else {
                HV_TRY(rows.append(value));
            }
        } else if (isValueKey) {
            HV_TRY(rows.append(makeCallNode(arena, "Value", {{"name", makeStringNode(arena, field.name)}, {"value", value}})));
        } else {
            // Only hero_attack gets this far, as a plain value rather than a call: 3 becomes
            // Setting(name: "hero_attack", int: 3).
            std::string_view argument = settingArgument(value);
            if (argument.empty()) {
                logWarningf("settings ", block.name, ": ", field.name, ": expected a number or [r, g, b]");
                continue;
            }
            HV_TRY(rows.append(makeCallNode(arena, "Setting", {{"name", makeStringNode(arena, field.name)}, {argument, value}})));
        }
    }
    return {};
}

// Makes an ExeVideo row for each Video call in the list, in list order; other items are passed
// over, and a missing or non-list field makes no rows.
Status appendVideoRows(script::Arena& arena, const ExprNode* list, PendingRows& rows) {
    if (!isList(list)) return {};
    for (const ExprNode* item : list->ops.list.items) {
        if (!isCall(item) || item->ops.call->name != "Video") continue;
        // Rebuilt for each item so that one video's values do not reach the next. Video(name: "a",
        // x: 10) gives x 10, y 0, double false, then name.
        ArgList args{{"x", makeIntNode(arena, 0)}, {"y", makeIntNode(arena, 0)}, {"double", makeBoolNode(arena, false)}};
        for (const script::NamedArg& arg : item->ops.call->named) args.set(arg.name, arg.value);
        HV_TRY(rows.append(makeCallNode(arena, "ExeVideo", args.args())));
    }
    return {};
}

const ExprNode* fieldValue(const script::DataBlock& block, std::string_view name) {
    const script::BlockField* field = findField(block, name);
    return field ? field->value : nullptr;
}

// Without a start field nothing is appended here, so the music, anims, holds and videos of such a
// block make no rows in this step either.
Status appendCampaignRows(script::Arena& arena, const script::DataBlock& block, PendingRows& rows) {
    const ExprNode* start = fieldValue(block, "start");
    if (!start) return {};

    std::string_view panelFirst = panelOrder(fieldValue(block, "party"), fieldValue(block, "party_order"));

    // The music step below writes menu_music and credits_music by position, 9 and 10, so an entry
    // added or moved ahead of them needs those indexes changed.
    std::vector<RowArg> campaign{
        {"level", textNode(arena, start)},
        {"leader", textNode(arena, fieldValue(block, "leader"))},
        {"area", textNode(arena, fieldValue(block, "start_area"))},
        {"scene", textNode(arena, fieldValue(block, "start_scene"))},
        {"intro", textNode(arena, fieldValue(block, "intro"))},
        {"startup", textNode(arena, fieldValue(block, "startup"))},
        {"menu_logo", textNode(arena, fieldValue(block, "menu_logo"))},
        {"credits", textNode(arena, fieldValue(block, "credits"))},
        {"credits_video", textNode(arena, fieldValue(block, "credits_video"))},
        {"menu_music", makeStringNode(arena, {})},
        {"credits_music", makeStringNode(arena, {})},
    };

    const ExprNode* music = fieldValue(block, "music");
    if (isCall(music)) {
        ArgList exeMusic{{"level_up", makeStringNode(arena, {})}, {"battle_enter", makeStringNode(arena, {})}};
        for (const script::NamedArg& arg : music->ops.call->named) {
            ExprNode* text = textNode(arena, arg.value);
            if (arg.name == "menu") campaign[9].value = text;
            else if (arg.name == "credits") campaign[10].value = text;
            else exeMusic.set(arg.name, text);
        }
        // One named argument is enough for an ExeMusic row, even if it was menu or credits;
        // level_up and battle_enter then go out as empty texts.
        if (!music->ops.call->named.empty()) HV_TRY(rows.append(makeCallNode(arena, "ExeMusic", exeMusic.args())));
    }

    for (auto [field, kind] : {std::pair<std::string_view, std::string_view>{"anims", "ExeAnims"}, {"holds", "HoldPoints"}}) {
        const ExprNode* call = fieldValue(block, field);
        if (!isCall(call)) continue;
        std::vector<RowArg> args;
        // Named arguments are passed on as written, repeats included, and the field decides the
        // row kind whatever the call is named.
        for (const script::NamedArg& arg : call->ops.call->named) args.push_back({arg.name, arg.value});
        HV_TRY(rows.append(makeCallNode(arena, kind, args)));
    }

    HV_TRY(appendVideoRows(arena, fieldValue(block, "intro"), rows));
    HV_TRY(appendVideoRows(arena, fieldValue(block, "startup"), rows));

    const ExprNode* point = fieldValue(block, "start_point");
    // Only a bare int literal counts; a missing field or another form gives 0.
    campaign.push_back({"point", makeIntNode(arena, isIntLiteral(point) ? point->ops.literal.payload.i : 0)});
    campaign.push_back({"party", makeStringNode(arena, {})});
    campaign.push_back({"panel_first", makeStringNode(arena, panelFirst)});
    return rows.append(makeCallNode(arena, "Campaign", campaign));
}

}  // namespace

Status appendGameBlockRows(script::Arena& arena, const script::DataBlock& block, PendingRows& rows) {
    HV_TRY(appendFieldRows(arena, block, rows));
    HV_TRY(appendCampaignRows(arena, block, rows));
    for (const script::BlockField& field : block.fields) {
        // Literals are recognized by the call's type name, not by the field's name. The empty
        // weapon key makes settings without a weapon argument.
        if (isCall(field.value) && isGameBlockLiteralType(field.value->ops.call->name))
            HV_TRY(applyRecordLiteral(arena, *field.value, rows, {}));
    }
    return {};
}

}  // namespace halvren::rules
