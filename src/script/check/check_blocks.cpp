/*
 * Checks a data block and, by recursion, the blocks inside it: its kind, base, imports, vars,
 * fields, attached components and commands, in that order. Field values go through the host's
 * schema when a hook supplies one, and then through a walk that resolves the records, enum values
 * and block references within them. Names are resolved against the registry and the context's
 * current module, which is switched for a while when an attached component comes from another
 * module. The context's file is switched in the same way, so that a message lands where the item
 * was written. The first fault stops the check, while an import chain that is too deep only adds a
 * warning to the registry.
 */
#include "script/check/check_blocks.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/text.h"
#include "script/check/check_module.h"
#include "script/check/check_values.h"
#include "script/import_chain.h"
#include "script/link.h"

namespace halvren::script::runtime {

namespace {

// The block kinds that can satisfy a reference, and the word for it in messages. Empty kinds do
// not mean that nothing fits: hasBlockNamed then accepts a block of any kind.
struct ReferenceRow {
    std::span<const std::string_view> kinds;
    std::string_view word;
};

constexpr std::string_view kLevelKinds[] = {"level", "battle"};
constexpr std::string_view kSceneKinds[] = {"scene"};
constexpr std::string_view kDialogKinds[] = {"dialog"};
constexpr std::string_view kCharacterKinds[] = {"fighter", "hero"};
constexpr std::string_view kItemKinds[] = {"item"};
constexpr std::string_view kWeaponKinds[] = {"weapon"};
constexpr std::string_view kLookKinds[] = {"look"};

// By SigilKind; row 0 (none) is never asked for.
const ReferenceRow kReferenceRows[] = {
    {{}, ""},
    {kLevelKinds, "level"},
    {kSceneKinds, "scene"},
    {kDialogKinds, "dialog"},
    {{}, "sound"},
    {{}, "asset"},
    {{}, "text"},
    {kCharacterKinds, "character"},
    {kItemKinds, "item"},
    {kWeaponKinds, "weapon"},
    {kLookKinds, "look"},
};

// The enum value is the row index, so a new SigilKind needs its row at the same place. Values past
// the table fall back to row 0.
const ReferenceRow& referenceRow(SigilKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return kReferenceRows[index < std::size(kReferenceRows) ? index : 0];
}

// A field name that an ai_profile refuses, with the advice its message gives. A row added here
// takes effect in both isAiProfileSpecial and checkAiProfileField.
struct AiProfileHint {
    std::string_view field;
    std::string_view hint;
};
constexpr AiProfileHint kAiProfileHints[] = {
    {"scoring",
     "a profile scores by its own fields (weapons, follow_lock, score, wakeful, near); share them by its base: "
     "ai_profile x : a"},
    {"scoring_rules", "write its fields in the profile: weapons = by_health; follow_lock = false; score = ai_scoring::Avenge;"},
    {"generic_ai", "a fighter names its profile: ai_profile = ai::x;"},
};

std::string_view varKindWord(VarKind kind) {
    switch (kind) {
        case VarKind::int_: return "int";
        case VarKind::float_: return "float";
        case VarKind::string: return "string";
        case VarKind::object: return "object";
        case VarKind::bool_: return "bool";
        case VarKind::any: break;
    }
    return "any";
}

// The hooks are used without a test, so hasSchemaHook must have been true first. An empty field
// name asks about the block kind itself.
SchemaLookup askSchema(const CheckContext& context, std::string_view kind, std::string_view field) {
    return context.hooks->hostKindSchema(context.hooks->hostKindTable, kind, field);
}

bool hasSchemaHook(const CheckContext& context) {
    return context.hooks != nullptr && context.hooks->hostKindSchema != nullptr;
}

std::string qualifiedIn(std::string_view module, std::string_view name) {
    return module.empty() ? std::string(name) : text::cat(module, "::", name);
}

// The import of step 3: one block of that name, found through the registry's
// index of block names rather than a walk over every key.
Status checkImport(CheckContext& context, const DataBlock& block, const ExprNode& value) {
    // A path may end in a kind. In "a::b<scene>" the "<" is at 4 of 11 characters, so the name is
    // "a::b" and the kind is the 11 - 4 - 2 = 5 characters after it, "scene". Without such an
    // ending the whole path is the name and blocks of every kind are candidates.
    const std::string_view path = value.ops.text.name;
    std::string_view name = path;
    std::string_view kind;
    bool kindGiven = false;
    const std::size_t open = path.rfind('<');
    if (path.size() >= 3 && path.back() == '>' && open != std::string_view::npos) {
        name = path.substr(0, open);
        kind = path.substr(open + 1, path.size() - open - 2);
        kindGiven = true;
    }
    const std::string_view module = moduleName(context);
    const std::string own = qualifiedIn(module, block.name);
    std::vector<std::string_view> candidates;
    auto gather = [&](const std::string& blockName) {
        auto found = context.registry->blockKindsByName.find(blockName);
        if (found == context.registry->blockKindsByName.end()) return;
        for (std::string_view k : found->second) {
            // A block is no candidate for its own import. A block of the same name but another
            // kind still is, so an item x may import a scene x.
            if (k == block.kind && blockName == own) continue;
            if (kindGiven && k != kind) continue;
            candidates.push_back(k);
        }
    };
    // The name is tried as written and then inside the current module, so in module m the path x
    // reaches both "x" and "m::x".
    gather(std::string(name));
    if (!module.empty()) gather(text::cat(module, "::", name));

    // Exactly one candidate is accepted. Several are not settled by precedence; the author of the
    // script has to name the kind.
    if (candidates.size() == 1) return {};
    if (candidates.empty())
        return checkFault(context, value.line,
                          kindGiven ? text::cat("import ", path, ": no ", kind, " there")
                                    : text::cat("import ", path, ": no block there"));
    // Sorting makes the message independent of the order in the index. With a scene and an item
    // found, it names item first and suggests "<item>".
    std::sort(candidates.begin(), candidates.end());
    return checkFault(context, value.line,
                      text::cat("import ", name, ": a ", candidates[0], " and a ", candidates[1],
                                " have this path, name one: import ", name, "<", candidates[0], ">;"));
}

// The block a block's same_as names, as making an object finds it.
std::optional<BlockMatch> importedBlock(const PackageRegistry& registry, std::string_view module, const DataBlock& block) {
    // Only the first same_as counts: when its value is missing or is no qualified name, the search
    // ends without looking at later ones. A kind at the end of the path is cut off, since the
    // lookup goes by the importing block's own kind. A block that finds itself has no import,
    // which ends the chain.
    for (const BlockField& field : block.fields) {
        if (field.name != "same_as") continue;
        if (field.value == nullptr || field.value->kind != ExprKind::qualifiedName) return std::nullopt;
        std::string_view name = field.value->ops.text.name;
        const std::size_t open = name.rfind('<');
        if (name.size() >= 3 && name.back() == '>' && open != std::string_view::npos) name = name.substr(0, open);
        auto found = findBlockOfKind(registry, module, block.kind, name);
        if (!found || found->block == &block) return std::nullopt;
        return found;
    }
    return std::nullopt;
}

// While an item of a block that several files define is checked, its
// messages are placed in the file that brought the item.
class ItemFile {
public:
    // Without a part the file stays as it is, so a block without recorded parts reports in the
    // file already set.
    ItemFile(CheckContext& context, const BlockPart* part) : context_(context), saved_(context.file) {
        if (part != nullptr) context.file = part->file;
    }
    ItemFile(CheckContext& context, const DataBlock& block, BlockList list, std::uint32_t index)
        : ItemFile(context, partOf(block, list, index)) {}
    // Runs on early returns too, so a fault inside an item does not leave the context in that
    // item's file. As a returned fault is built before this runs, it still sees the item's file.
    ~ItemFile() { context_.file = saved_; }
    ItemFile(const ItemFile&) = delete;
    ItemFile& operator=(const ItemFile&) = delete;

private:
    CheckContext& context_;
    std::string_view saved_;
};

// An object of a block whose chain of imports is longer than the limit
// cannot be made; the check only warns, as the chain may never be used.
void warnDeepImportChain(CheckContext& context, const DataBlock& block, std::uint32_t line) {
    // Follows the imports block by block, with the starting block as the first entry. If the limit
    // were 2, the chain a, b, c would pass: two imports are followed with sizes 1 and 2. A further
    // import from c meets size 3 and gives the warning.
    std::vector<const DataBlock*> chain{&block};
    std::string_view module = moduleName(context);
    const DataBlock* at = &block;
    while (auto next = importedBlock(*context.registry, module, *at)) {
        // This test comes before the one for the limit; otherwise a cycle would go round until it
        // was reported as a deep chain.
        if (std::find(chain.begin(), chain.end(), next->block) != chain.end()) return;  // a cycle: told elsewhere
        if (chain.size() > kImportChainLimit) {
            ScriptDiagnostic warning;
            warning.file = context.file;
            warning.line = line;
            warning.message = text::cat(block.kind, " ", block.name, ": import chain too deep");
            context.registry->warnings.push_back(std::move(warning));
            return;
        }
        chain.push_back(next->block);
        // The next import is written in the found block's module, so its name has to be resolved
        // from there and not from where the chain began.
        module = next->module != nullptr ? std::string_view(next->module->name) : std::string_view();
        at = next->block;
    }
}

// A field whose kind the schema fixes but which has neither a type name nor
// a validator.
Status checkFieldKind(CheckContext& context, const SchemaField& field, std::string_view label, const ExprNode& value) {
    // Accepts a literal, an object reference or a block name, with at most one sign in front of
    // it; other expressions do not fit.
    auto mismatch = [&] { return expectedTypeMessage(context, value.line, label, varKindWord(field.kind)); };
    const ExprNode* node = &value;
    bool negated = false;
    // One unary operator is looked through, so that -5 is judged as the literal 5. A "not", or a
    // second operator as in --5, is a mismatch for every field kind.
    if (node->kind == ExprKind::unary) {
        if (node->ops.unary.op == UnaryOp::not_) return mismatch();
        node = node->ops.unary.operand;
        negated = true;
        if (node == nullptr || node->kind == ExprKind::unary) return mismatch();
    }
    const VarKind kind = field.kind;
    switch (node->kind) {
        case ExprKind::literal: {
            const ValueKind literal = node->ops.literal.kind;
            bool fits = false;
            switch (kind) {
                // An int field also takes true and false.
                case VarKind::int_: fits = literal == ValueKind::int_ || literal == ValueKind::bool_; break;
                // Whole numbers widen: 3 fits a float field, but 3.5 does not fit an int field.
                case VarKind::float_: fits = literal == ValueKind::int_ || literal == ValueKind::float_; break;
                case VarKind::string:
                case VarKind::object:
                    // A string with a sign in front is refused. Nil is accepted only where the
                    // field refers to something, as it then stands for no reference.
                    fits = (literal == ValueKind::string && !negated) ||
                           (literal == ValueKind::nil && field.names != SigilKind::none);
                    break;
                case VarKind::bool_: fits = literal == ValueKind::bool_; break;
                case VarKind::any: fits = true; break;
            }
            return fits ? Status{} : mismatch();
        }
        case ExprKind::objectRef:
            if (kind == VarKind::string || kind == VarKind::object) return {};
            return mismatch();
        case ExprKind::qualifiedName:
            // A bare name makes sense only as a reference, so the field must say what it names;
            // the block found must be of one of that reference's kinds.
            if (field.names == SigilKind::none) return mismatch();
            if (hasBlockNamed(*context.registry, context.module, node->ops.text.name, referenceKinds(field.names)))
                return {};
            return noReferencedBlockMessage(context, value.line, label, field.names, node->ops.text.name);
        default: return mismatch();
    }
}

// Step 6: a field the schema knows.
Status checkTypedField(CheckContext& context, const SchemaField& field, ExprNode& value) {
    // The most exact rule the schema gives is used alone: a type name first, then a validator,
    // then the plain kind.
    const std::string_view label = field.name;
    const std::string_view type = field.typeName;
    // The prefix goes inside a list: "list<item>" is cut after its first 5 characters and becomes
    // "list<foundation::item>", while "item" becomes "foundation::item".
    if (!type.empty()) {
        // The engine's schema types are the foundation's declarations.
        std::string qualified = type.substr(0, 5) == "list<" ? text::cat("list<foundation::", type.substr(5))
                                                            : text::cat("foundation::", type);
        return checkValueType(context, qualified, label, &value, true);
    }
    if (field.validator != nullptr) {
        // The validator returns a message when it objects and nothing when the value is fine.
        if (auto message = field.validator(value)) return checkFault(context, value.line, text::cat(label, ": ", *message));
        return {};
    }
    return checkFieldKind(context, field, label, value);
}

// To be called only for names that isAiProfileSpecial accepts and with a value present. The hints
// refuse the names in their table, so what goes on below is score, whose value must name a
// component.
Status checkAiProfileField(CheckContext& context, const BlockField& field) {
    const ExprNode& value = *field.value;
    for (const AiProfileHint& row : kAiProfileHints)
        if (field.name == row.field)
            return checkFault(context, value.line, text::cat("ai_profile has no ", row.field, ": ", row.hint));
    if (value.kind != ExprKind::qualifiedName)
        return checkFault(context, value.line, "score: expected a component (score = ai_scoring::Avenge)");
    if (resolveDeclaration(context.registry->components, context.module, value.ops.text.name) == nullptr)
        return checkFault(context, value.line, text::cat("score: no component ", value.ops.text.name));
    return {};
}

// The names that checkAiProfileField handles in place of the general value walk. A special case
// added there must be accepted here as well, or it is not reached.
bool isAiProfileSpecial(std::string_view name) {
    if (name == "score") return true;
    for (const AiProfileHint& row : kAiProfileHints)
        if (name == row.field) return true;
    return false;
}

// Step 7: an attach names a component, and each argument one of its params.
Status checkAttach(CheckContext& context, const BlockAttach& attach) {
    const ComponentDecl* component =
        resolveDeclaration(context.registry->components, context.module, attach.component);
    if (component == nullptr) return noComponentMessage(context, attach.line, attach.component);
    if (attach.args.empty()) return {};
    // The component's own fields serve until a layout exists for it; the layout's params then
    // replace them.
    Span<FieldDecl> params = component->fields;
    auto layout = context.registry->componentLayouts.find(component);
    if (layout != context.registry->componentLayouts.end() && layout->second != nullptr) params = layout->second->params;

    // A param's type is written in the component's module, so its names must be looked up there.
    // The block's module is the fallback when the registry has no valid position for the
    // component.
    const ScriptModule* home = context.module;
    auto position = context.registry->declarationModules.find(component);
    if (position != context.registry->declarationModules.end() && position->second < context.registry->modules.size())
        home = &context.registry->modules[position->second];
    // Puts the block's module back on every way out, including a fault raised while the
    // component's module is set.
    struct RestoreModule {
        CheckContext& context;
        const ScriptModule* module;
        ~RestoreModule() { context.module = module; }
    } restore{context, context.module};

    for (const NamedArg& arg : attach.args) {
        const FieldDecl* param = nullptr;
        // Vars are passed over, so an argument that has the name of a var is reported as no param.
        for (const FieldDecl& field : params)
            if (field.isVar == 0 && field.name == arg.name) {
                param = &field;
                break;
            }
        if (param == nullptr)
            return checkFault(context, attach.line, text::cat(component->name, " has no param ", arg.name));
        context.module = home;
        HV_TRY(checkValueType(context, param->typeText, arg.name, arg.value, true));
        HV_TRY(checkBlockValue(context, arg.value, true));
        // Back to the block's module before the next argument, so that an unknown param is
        // reported from there.
        context.module = restore.module;
    }
    return {};
}

// The flag tells what the call syntax means. As a record, the call is a typed literal with named
// fields only; otherwise it is a command, whose positional arguments are values of their own.
// Named values are walked in both cases.
Status checkCallValue(CheckContext& context, ExprNode& node, bool record) {
    CallOps& call = *node.ops.call;
    if (record) {
        HV_TRY_ASSIGN(const TypeDecl* found, checkRecordLiteral(context, "", node.line, node, true));
        // The type found is kept in the call's target, so that the node itself says it builds a
        // record and of which type.
        if (found != nullptr && call.target != nullptr) {
            call.target->kind = CallTargetKind::record;
            call.target->record = found;
        }
        if (!call.args.empty())
            return checkFault(context, node.line, text::cat(call.name, ": a record takes named fields (f = v)"));
    } else {
        for (ExprNode* arg : call.args) HV_TRY(checkBlockValue(context, arg, true));
    }
    for (const NamedArg& arg : call.named) HV_TRY(checkBlockValue(context, arg.value, true));
    return {};
}

// A name without "::" passes unchecked here. Otherwise a block of that name wins over an enum
// value, and a name that is neither is reported as a missing block.
Status checkQualifiedValue(CheckContext& context, const ExprNode& node) {
    const std::string_view name = node.ops.text.name;
    // The last "::" splits type from value, so "m::Color::red" is looked up as type "m::Color" and
    // value "red".
    const std::size_t at = name.size() >= 2 ? name.rfind("::") : std::string_view::npos;
    if (at == std::string_view::npos) return {};
    if (hasBlockNamed(*context.registry, context.module, name, {})) return {};
    auto type = lookupTypeDeclaration(*context.registry, context.module, name.substr(0, at), true);
    if (type && type->tag == 1 && type->enumeration != nullptr) {
        const std::string_view value = name.substr(at + 2);
        for (const EnumValue& entry : type->enumeration->values)
            if (entry.name == value) return {};
        // Once the type is known to be an enum, the message can name it instead of speaking of a
        // missing block.
        return noEnumValueMessage(context, node.line, type->enumeration->name, value);
    }
    return noBlockMessage(context, node.line, name);
}

}  // namespace

// Empty for sound, asset and text, which have no block kinds of their own.
std::span<const std::string_view> referenceKinds(SigilKind kind) { return referenceRow(kind).kinds; }
std::string_view referenceWord(SigilKind kind) { return referenceRow(kind).word; }

// Tries the name as written and then with the module in front, so from module m both "x" and
// "m::x" are found. Without a module the two are the same. Empty kinds ask the index of names
// alone; otherwise one key per kind and spelling is tried.
bool hasBlockNamed(const PackageRegistry& registry, const ScriptModule* module, std::string_view name,
                   std::span<const std::string_view> kinds) {
    const std::string_view moduleText = module == nullptr ? std::string_view() : module->name;
    const std::string qualified = qualifiedIn(moduleText, name);
    if (kinds.empty()) return registry.blockNames.count(std::string(name)) != 0 || registry.blockNames.count(qualified) != 0;
    for (std::string_view kind : kinds) {
        if (registry.blocks.count(declarationKey(kind, name)) != 0) return true;
        if (registry.blocks.count(declarationKey(kind, qualified)) != 0) return true;
    }
    return false;
}

// Blocks of the script are asked first and the host second. Only a definite "not found" from the
// host is a fault: without a hook, or when the host gives no answer, the literal passes.
Status checkReferenceLiteral(CheckContext& context, const ExprNode& node) {
    if (node.sigil == SigilKind::none || node.kind != ExprKind::literal || node.ops.literal.kind != ValueKind::string)
        return {};
    const std::string_view text = node.ops.literal.payload.s;
    if (hasBlockNamed(*context.registry, context.module, text, referenceKinds(node.sigil))) return {};
    if (context.hooks == nullptr || context.hooks->referenceLiteral == nullptr) return {};
    const ReferenceAnswer answer = context.hooks->referenceLiteral(context.hooks->referenceData, node.sigil, text);
    if (!answer.answered || answer.found) return {};
    return noReferencedBlockMessage(context, node.line, "", node.sigil, text);
}

// Walks a value down through signs, calls and lists. The flag matters for a call at the top only,
// as calls nested deeper are always records. A missing value passes.
Status checkBlockValue(CheckContext& context, ExprNode* value, bool record) {
    if (value == nullptr) return {};
    HV_TRY(checkReferenceLiteral(context, *value));
    ExprNode* node = value;
    if (node->kind == ExprKind::unary) {
        // Each operand is tested for a sigil on the way down, as the first test saw only the
        // outermost node.
        while (node->kind == ExprKind::unary && node->ops.unary.operand != nullptr) {
            node = node->ops.unary.operand;
            HV_TRY(checkReferenceLiteral(context, *node));
        }
        // A call behind an operator is a value and cannot be a command, so the caller's flag is
        // overridden.
        if (node->kind == ExprKind::call) return checkCallValue(context, *node, true);
        if (node->kind != ExprKind::qualifiedName && node->kind != ExprKind::listLiteral) return {};
    }
    switch (node->kind) {
        case ExprKind::call: return checkCallValue(context, *node, record);
        case ExprKind::listLiteral:
            for (ExprNode* item : node->ops.list.items) HV_TRY(checkBlockValue(context, item, true));
            return {};
        case ExprKind::qualifiedName: return checkQualifiedValue(context, *node);
        default: return {};
    }
}

// The stages run in a fixed order and stop at the first fault, so a wrong base or import is
// reported before a wrong field. Without a schema hook, kinds and field names are not judged, but
// the values are still walked.
Status checkDataBlocks(CheckContext& context, const DataBlock& block) {
    const bool schema = hasSchemaHook(context);
    if (schema && askSchema(context, block.kind, "").answer == SchemaAnswer::noSuchKind)
        return checkFault(context, block.line, text::cat("unknown block kind ", block.kind));

    if (!block.archetype.empty()) {
        // A fighter may be based on a hero, but a hero only on a hero: the other kinds accept just
        // their own kind as a base.
        static constexpr std::string_view kFighterBases[] = {"fighter", "hero"};
        const std::string_view ownKind[] = {block.kind};
        const std::span<const std::string_view> kinds =
            block.kind == "fighter" ? std::span<const std::string_view>(kFighterBases) : std::span<const std::string_view>(ownKind);
        if (!hasBlockNamed(*context.registry, context.module, block.archetype, kinds)) {
            const BlockPart* part = archetypePart(block);
            ItemFile place(context, part);
            return checkFault(context, part != nullptr ? part->line : block.line,
                              text::cat("no ", block.kind, " ", block.archetype));
        }
    }

    // The chain warning goes where the first import stands, as making an
    // object follows that one.
    std::optional<std::uint32_t> firstImport;
    for (std::uint32_t i = 0; i < block.fields.count; ++i) {
        const BlockField& field = block.fields[i];
        if (field.name != "same_as") continue;
        // Set before the value is looked at, since importedBlock also stops at the first same_as
        // whatever its value is. Every import with a proper name is still checked, not just the
        // first.
        if (!firstImport) firstImport = i;
        if (field.value == nullptr || field.value->kind != ExprKind::qualifiedName) continue;
        ItemFile place(context, block, BlockList::fields, i);
        HV_TRY(checkImport(context, block, *field.value));
    }
    {
        // Without an import the context's file and the block's own line are used; the walk then
        // ends at once and no warning is given.
        const BlockPart* importPart = firstImport ? partOf(block, BlockList::fields, *firstImport) : nullptr;
        ItemFile place(context, importPart);
        warnDeepImportChain(context, block, importPart != nullptr ? importPart->line : block.line);
    }

    for (std::uint32_t i = 0; i < block.vars.count; ++i) {
        const FieldDecl& var = block.vars[i];
        ItemFile place(context, block, BlockList::vars, i);
        // A var that shares a name with a schema field is refused, so that a name in the block
        // means one thing only.
        if (schema && askSchema(context, block.kind, var.name).answer == SchemaAnswer::field)
            return checkFault(context, var.line, text::cat(block.kind, " has field ", var.name, ": no var of that name"));
        if (var.defaultValue != nullptr) HV_TRY(checkBlockValue(context, var.defaultValue, true));
    }

    for (std::uint32_t i = 0; i < block.fields.count; ++i) {
        const BlockField& field = block.fields[i];
        ExprNode* value = field.value;
        if (value == nullptr) continue;
        ItemFile place(context, block, BlockList::fields, i);
        // A block import is the import check's: the field's validator would
        // refuse a bare or kind-named path that check accepts.
        const bool blockImport = field.name == "same_as" && value->kind == ExprKind::qualifiedName;
        if (schema && !blockImport) {
            const SchemaLookup lookup = askSchema(context, block.kind, field.name);
            if (lookup.answer == SchemaAnswer::noSuchField)
                return checkFault(context, value->line, text::cat(block.kind, " has no field ", field.name));
            if (lookup.answer == SchemaAnswer::field) {
                HV_TRY(checkTypedField(context, lookup.field, *value));
                // For such a field the literals inside the calls are checked instead of the
                // general walk, which would treat the call as a record.
                if (lookup.field.rowLink) {
                    HV_TRY(checkCallLiterals(context, value));
                    continue;
                }
            }
        }
        // checkImport has already judged this value, and the general walk would look for the name
        // without knowing about a kind in "<>".
        if (blockImport) continue;
        if (block.kind == "ai_profile" && isAiProfileSpecial(field.name)) {
            HV_TRY(checkAiProfileField(context, field));
            continue;
        }
        HV_TRY(checkBlockValue(context, value, true));
    }

    // By now the block's own values have passed; each attach is reported in the file that added
    // it.
    for (std::uint32_t i = 0; i < block.attaches.count; ++i) {
        ItemFile place(context, block, BlockList::attaches, i);
        HV_TRY(checkAttach(context, block.attaches[i]));
    }
    for (std::uint32_t i = 0; i < block.blocks.count; ++i) {
        ItemFile place(context, block, BlockList::blocks, i);
        // A nested block goes through all the stages again, with the file of its entry as the
        // starting point for its messages.
        HV_TRY(checkDataBlocks(context, block.blocks[i]));
    }
    // The false flag makes a call here a command, so it may have positional arguments that a
    // record would refuse. A command has no file of its own and reports in the one the caller set.
    for (ExprNode* command : block.commands) HV_TRY(checkBlockValue(context, command, false));
    return {};
}

Error noComponentMessage(CheckContext& context, std::uint32_t line, std::string_view name) {
    return checkFault(context, line, text::cat("no component ", name));
}

// With a label the message begins with the field, as in "target: no item sword"; a literal checked
// on its own has none and gives "no item sword".
Error noReferencedBlockMessage(CheckContext& context, std::uint32_t line, std::string_view label, SigilKind kind,
                               std::string_view name) {
    if (label.empty()) return checkFault(context, line, text::cat("no ", referenceWord(kind), " ", name));
    return checkFault(context, line, text::cat(label, ": no ", referenceWord(kind), " ", name));
}

Error noEnumValueMessage(CheckContext& context, std::uint32_t line, std::string_view enumName,
                         std::string_view value) {
    return checkFault(context, line, text::cat(enumName, " has no value ", value));
}

Error noBlockMessage(CheckContext& context, std::uint32_t line, std::string_view name) {
    return checkFault(context, line, text::cat("no block ", name));
}

}  // namespace halvren::script::runtime
