/*
 * Turns ai_profile blocks into AiScoring rows, and blocks that pick a profile into AiProfile rows.
 * buildAiProfileMap has to run over the parsed files first, because a base or a picked profile may
 * be declared after its user. appendAiProfileRows then takes one block at a time, and
 * resolveAiProfileBlock flattens the profile's base chain into one list of fields. That list is
 * split by isScoringField's names between the two rows. The map points at the parsed blocks, which
 * must outlive it.
 */
#include "rules/load/ai_profiles.h"

#include <string>
#include <unordered_map>

#include "base/log.h"
#include "rules/rules.h"

namespace halvren::rules {

using script::ExprKind;
using script::ExprNode;

namespace {

// Beyond this many bases a chain counts as broken, which also ends a cycle.
constexpr int kMaxBaseDepth = 16;

const AiProfileEntry* findProfile(const AiProfileMap& map, std::string_view name) {
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

bool isNameNode(const ExprNode* node) {
    return node && (node->kind == ExprKind::name || node->kind == ExprKind::qualifiedName);
}
// The two kinds keep their text in different members of ops, so call this only after isNameNode
// has accepted the node.
std::string_view nameOf(const ExprNode& node) {
    return node.kind == ExprKind::name ? node.ops.name.name : node.ops.text.name;
}
// Tests kind before payload is read; a null node, as from a field without a value, simply fails.
bool isLiteralOf(const ExprNode* node, script::ValueKind kind) {
    return node && node->kind == ExprKind::literal && node->ops.literal.kind == kind;
}

// The fields the AiScoring row reads; the AiProfile row leaves them out.
bool isScoringField(std::string_view name) {
    // Keep these names in step with the branches of appendScoringRow: a field handled there but
    // missing here would land in both rows.
    return name == "weapons" || name == "follow_lock" || name == "score" || name == "wakeful" || name == "near";
}

Status appendScoringRow(script::Arena& arena, const AiProfileMap& map, std::string_view qualified, PendingRows& rows) {
    std::vector<ResolvedField> fields;
    // The name is already qualified, so no default module is given.
    HV_TRY_ASSIGN(bool found, resolveAiProfileBlock(arena, map, qualified, {}, 0, fields));
    (void)found;  // the map holds every declared profile

    std::vector<RowArg> args{{"eval", makeStringNode(arena, qualified)}};
    bool followLock = true;
    bool scored = false;
    std::string_view score;
    for (const ResolvedField& field : fields) {
        const ExprNode* value = field.value;
        if (field.name == "weapons") {
            args.push_back({"keep", field.value});
        } else if (field.name == "wakeful") {
            // True or a non-zero integer counts as awake; any other value gives 0.
            bool awake = (isLiteralOf(value, script::ValueKind::bool_) && value->ops.literal.payload.b) ||
                         (isLiteralOf(value, script::ValueKind::int_) && value->ops.literal.payload.i != 0);
            args.push_back({"wakeful", makeIntNode(arena, awake ? 1 : 0)});
        } else if (field.name == "near") {
            std::string_view text;
            if (isLiteralOf(value, script::ValueKind::string)) text = value->ops.literal.payload.s;
            else if (value && value->kind == ExprKind::objectRef) text = value->ops.text.name;
            args.push_back({"near", makeStringNode(arena, text)});
        } else if (field.name == "follow_lock") {
            // A value that is not a bool leaves the default of true.
            if (isLiteralOf(value, script::ValueKind::bool_)) followLock = value->ops.literal.payload.b;
        } else if (field.name == "score") {
            scored = isLiteralOf(value, script::ValueKind::string);
            score = scored ? value->ops.literal.payload.s : std::string_view{};
        }
    }
    // A score wins over follow_lock: with both a score and follow_lock false the occupant is
    // "none", and without the score it is "no_lock".
    std::string_view occupant = scored ? "none" : followLock ? "generic" : "no_lock";
    args.push_back({"occupant", makeStringNode(arena, occupant)});
    if (scored) args.push_back({"script", makeStringNode(arena, score)});
    return rows.append(makeCallNode(arena, "AiScoring", args));
}

Status appendPickedProfileRow(script::Arena& arena, const AiProfileMap& map, std::string_view moduleName,
                              const script::DataBlock& block, const ExprNode* value, PendingRows& rows) {
    std::string_view reference;
    if (isLiteralOf(value, script::ValueKind::string)) reference = value->ops.literal.payload.s;
    else if (isNameNode(value)) reference = nameOf(*value);

    std::vector<ResolvedField> fields;
    HV_TRY_ASSIGN(bool found, resolveAiProfileBlock(arena, map, reference, {}, 0, fields));
    // An unknown profile costs the block its row but not the load: the warning is logged and the
    // status stays good.
    if (!found) {
        logWarningf(block.kind, " ", block.name, ": ai_profile ", reference, ": no such ai_profile block");
        return {};
    }
    std::vector<RowArg> args;
    // A game block names no fighter, so its row goes without that argument.
    if (block.kind != "game") {
        std::string_view fighter = qualifiedBlockName(rulesArena(), moduleName, block.name);
        args.push_back({"fighter", makeStringNode(arena, fighter, script::SigilKind::character, block.line)});
    }
    for (const ResolvedField& field : fields)
        if (!isScoringField(field.name)) args.push_back({field.name, field.value});
    // The lookup had no default module, so reference is itself a key of the map, the same
    // qualified form that AiScoring rows carry in eval.
    args.push_back({"scoring", makeStringNode(arena, reference)});
    args.push_back({"profile", makeStringNode(arena, reference)});
    return rows.append(makeCallNode(arena, "AiProfile", args));
}

}  // namespace

Status buildAiProfileMap(script::Arena& arena, const std::vector<ParsedFile>& files, AiProfileMap& map) {
    for (const ParsedFile& file : files) {
        for (const script::ScriptModule* module : file.file.modules) {
            if (!module) continue;
            for (const script::DataBlock& block : module->blocks) {
                if (block.kind != "ai_profile") continue;
                // When two blocks share a qualified name, the later one replaces the earlier.
                map.insert_or_assign(qualifiedBlockName(arena, module->name, block.name), AiProfileEntry{module->name, &block});
            }
        }
    }
    return {};
}

// Appends to fields with the base first and the profile's own values over it. A base of a=1, b=2
// under a profile of b=3, c=4 gives a=1, b=3, c=4. False means that the reference itself was not
// resolved; a missing base further down only logs a warning.
Result<bool> resolveAiProfileBlock(script::Arena& arena, const AiProfileMap& map, std::string_view reference,
                                   std::string_view defaultModule, int depth, std::vector<ResolvedField>& fields) {
    const AiProfileEntry* entry = findProfile(map, reference);
    // The name as written is tried first, then the one in the referring module: "base" used in
    // module "m" is looked up as "base", then as "m::base".
    if (!entry && !defaultModule.empty()) {
        std::string name;
        name.reserve(defaultModule.size() + 2 + reference.size());
        name.append(defaultModule).append("::").append(reference);
        entry = findProfile(map, name);
    }
    // Depths 0 to 16 resolve, so a chain holds at most 17 profiles. In a cycle the innermost call
    // fails and the outer ones still apply their fields, which only sets the same values again.
    if (!entry || depth > kMaxBaseDepth) return false;

    const script::DataBlock& block = *entry->block;
    if (!block.archetype.empty()) {
        // This must come before the block's own fields are applied, or the base would override
        // them. The base's own references are resolved against the module that declared this
        // profile, not the first caller's.
        HV_TRY_ASSIGN(bool found, resolveAiProfileBlock(arena, map, block.archetype, entry->module, depth + 1, fields));
        if (!found) logWarningf("ai_profile ", block.name, ": base ", block.archetype, ": no such ai_profile block");
    }
    // Indexed, so that a profile of very many fields stays linear.
    std::unordered_map<std::string_view, std::size_t> at;
    at.reserve(fields.size() + block.fields.count);
    for (std::size_t i = 0; i < fields.size(); ++i) at.try_emplace(fields[i].name, i);
    for (const script::BlockField& field : block.fields) {
        ExprNode* value = field.value;
        // A bare name is passed on as a string node that keeps its source line; the parsed block
        // itself stays unchanged.
        if (isNameNode(value)) value = makeStringNode(arena, nameOf(*value), script::SigilKind::none, value->line);
        // fields.size() is the index that a new field is about to take. A name already present
        // keeps its place in the list and gets the new value, so within one block the last
        // duplicate wins.
        auto [slot, added] = at.try_emplace(field.name, fields.size());
        if (added) fields.push_back({field.name, value});
        else fields[slot->second].value = value;
    }
    return true;
}

Status appendAiProfileRows(script::Arena& arena, const AiProfileMap& map, std::string_view moduleName,
                           const script::DataBlock& block, PendingRows& rows) {
    if (block.kind == "ai_profile")
        return appendScoringRow(arena, map, qualifiedBlockName(rulesArena(), moduleName, block.name), rows);
    // Other kinds of block, and those without an ai_profile field, add no row and count as
    // success.
    if (block.kind != "fighter" && block.kind != "hero" && block.kind != "game") return {};
    const script::BlockField* pick = findField(block, "ai_profile");
    if (!pick) return {};
    return appendPickedProfileRow(arena, map, moduleName, block, pick->value, rows);
}

}  // namespace halvren::rules
