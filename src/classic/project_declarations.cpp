/*
 * Turns the parsed blocks of the loaded project into the level, path, scene and dialogue data that
 * the data layer reads. Each reader finds its declaration by name, walks the block's fields and
 * commands and evaluates only literals and names; no script is run. Missing or unsuitable values
 * mostly fall back to 0 or empty text, while a text conversion that fails ends the whole read with
 * its error. The readers reach the data layer as a table of function pointers, set at
 * installation.
 */
#include "classic/project_declarations.h"

#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "classic/legacy_text.h"
#include "data/level/classic_data_source.h"
#include "data/level/project_data_source.h"
#include "rules/project.h"
#include "rules/project_lookup.h"

namespace halvren::classic {

namespace {

using script::DataBlock;
using script::ExprKind;
using script::ExprNode;
using script::ValueKind;

// The first field of that name wins; null when there is none, which the literal helpers below
// accept.
const ExprNode* fieldOf(const DataBlock& block, std::string_view name) {
    for (const script::BlockField& field : block.fields) {
        if (field.name == name) return field.value;
    }
    return nullptr;
}

// Reads ops.call without looking at the kind, so the node must be a call; the callers check that
// first.
const ExprNode* namedArg(const ExprNode& call, std::string_view name) {
    for (const script::NamedArg& arg : call.ops.call->named) {
        if (arg.name == name) return arg.value;
    }
    return nullptr;
}

bool isList(const ExprNode* node) { return node && node->kind == ExprKind::listLiteral; }
bool isRecord(const ExprNode* node) { return node && node->kind == ExprKind::call; }

// No value means "not a bool literal", which callers must tell apart from a literal false.
std::optional<bool> boolLiteral(const ExprNode* node) {
    if (!node || node->kind != ExprKind::literal || node->ops.literal.kind != ValueKind::bool_) return std::nullopt;
    return node->ops.literal.payload.b;
}

// An integer or float literal, negated any number of times.
std::optional<double> numberOf(const ExprNode* node) {
    bool negative = false;
    while (node && node->kind == ExprKind::unary && node->ops.unary.op == script::UnaryOp::negate) {
        // Each minus flips the sign, so -(-5) gives 5.
        negative = !negative;
        node = node->ops.unary.operand;
    }
    if (!node || node->kind != ExprKind::literal) return std::nullopt;
    const script::ScriptValue& value = node->ops.literal;
    double number = 0;
    if (value.kind == ValueKind::int_) {
        number = value.payload.i;
    } else if (value.kind == ValueKind::float_) {
        number = value.payload.f;
    } else {
        return std::nullopt;
    }
    return negative ? -number : number;
}

float numberOr0(const ExprNode* node) { return static_cast<float>(numberOf(node).value_or(0.0)); }

std::int32_t wholeNumberOr0(const ExprNode* node) {
    const double number = numberOf(node).value_or(0.0);
    // Converting a double outside the range of int32 is undefined, so the check comes before the
    // cast. The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (!(number > -2147483648.0 && number < 2147483648.0)) return 0;  // NaN and out of range too
    return static_cast<std::int32_t>(number);
}

// "a::b::c" gives "c"; a name without "::" stays whole.
std::string_view lastPart(std::string_view name) {
    const std::size_t at = name.rfind("::");
    return at == std::string_view::npos ? name : name.substr(at + 2);
}

// A string literal's text, an @ name as written, a bare name's last part;
// empty for anything else.
std::string_view textValue(const ExprNode* node) {
    if (!node) return {};
    if (node->kind == ExprKind::literal && node->ops.literal.kind == ValueKind::string) return node->ops.literal.payload.s;
    if (node->kind == ExprKind::objectRef) return node->ops.text.name;
    if (node->kind == ExprKind::qualifiedName) return lastPart(node->ops.text.name);
    return {};
}

Result<std::string> legacyText(std::string_view text) {
    HV_TRY_ASSIGN(std::optional<std::string> converted, utf8ToLegacyText(text));
    // No value from the converter means that the bytes can be used unchanged.
    return converted ? std::move(*converted) : std::string(text);
}

data::ScriptletArgument numberArgument(double number) {
    data::ScriptletArgument argument;
    argument.number = static_cast<float>(number);
    argument.isNumber = true;
    return argument;
}

// Appends the argument as the signature letter (0: none) makes it.
Status convertArgument(std::vector<data::ScriptletArgument>& out, const ExprNode* node, char letter) {
    if (std::optional<bool> flag = boolLiteral(node)) {
        // A false under 'P' adds nothing at all, so the arguments after it move up one place; a
        // true adds 1.
        if (letter == 'P' && !*flag) return {};
        // 'B' turns the flag round: true is written as 0 and false as 1.
        const bool value = letter == 'B' ? !*flag : *flag;
        out.push_back(numberArgument(value ? 1 : 0));
        return {};
    }
    if (std::optional<double> number = numberOf(node)) {
        double value = *number;
        if (letter == 'T') {
            // 1.5 seconds make 45 ticks; 0.25 makes 7.5, which rounds to 8.
            value = std::round(value * 30);  // seconds to world ticks, halves away from zero
        } else if (letter == 'C' || letter == 'Z') {
            value *= 100;
            const double whole = std::round(value);
            // Removes the noise of binary fractions: 0.07 * 100 is not exactly 7 and is set to 7,
            // while 12.345 is too far from a whole number and stays.
            if (std::fabs(value - whole) < 0.001) value = whole;
        }
        out.push_back(numberArgument(value));
        return {};
    }
    data::ScriptletArgument argument;
    if (node && node->kind == ExprKind::objectRef) {
        const std::string_view name = node->ops.text.name;
        // These two names stand for a hero chosen at run time and have fixed words of their own;
        // other @ names pass through as text.
        if (name == "hero::selected") {
            argument.text = "#HERO_SELECTED";
        } else if (name == "hero::last_action") {
            argument.text = "#LAST_ACTION_HERO";
        } else {
            HV_TRY_ASSIGN(argument.text, legacyText(name));
        }
        out.push_back(std::move(argument));
        return {};
    }
    // A node of any other kind yields empty text but is still appended, so the arguments after it
    // keep their places.
    HV_TRY_ASSIGN(argument.text, legacyText(textValue(node)));
    const bool named = node && (node->kind == ExprKind::qualifiedName ||
                                (node->kind == ExprKind::literal && node->ops.literal.kind == ValueKind::string));
    // Under 'd', "intro" becomes "intro.dlg" and "intro.DLG" stays. An @ name has returned above
    // and gets no suffix.
    if (letter == 'd' && named && !text::endsWithNoCase(argument.text, ".dlg")) argument.text += ".dlg";
    out.push_back(std::move(argument));
    return {};
}

// Several rows may share a script name and differ in their selector; this gives the first in table
// order.
const data::SceneCommandRow* firstRowNamed(std::string_view scriptName) {
    for (const data::SceneCommandRow& row : data::sceneCommandTable()) {
        if (row.scriptName == scriptName) return &row;
    }
    return nullptr;
}

Result<data::ScriptletCommand> sceneCommandOf(const ExprNode& call) {
    data::ScriptletCommand command;
    command.line = call.line;
    std::vector<const ExprNode*> args;
    for (const ExprNode* arg : call.ops.call->args) args.push_back(arg);
    // Named arguments follow the positional ones in the order written. Their names are not looked
    // at, so that order decides which signature letter each one gets.
    for (const script::NamedArg& arg : call.ops.call->named) args.push_back(arg.value);

    const std::string_view name = call.ops.call->name;
    // Only a name with "::" is looked up. Any other is used as the command word itself, with no
    // signature, so its arguments are converted without a letter.
    const data::SceneCommandRow* row =
        name.find("::") != std::string_view::npos ? firstRowNamed(name) : nullptr;
    if (row && row->hasSelector && !args.empty()) {
        const std::optional<bool> selector = boolLiteral(args.back());
        // The last argument only selects the row and is not passed on. It is dropped even when it
        // is no bool literal, in which case the first row of the name stays.
        args.pop_back();
        if (selector) {
            for (const data::SceneCommandRow& candidate : data::sceneCommandTable()) {
                // If no row has the wanted selector value, the first row of the name stays too.
                if (candidate.scriptName == name && candidate.hasSelector && candidate.selectorValue == *selector) {
                    row = &candidate;
                    break;
                }
            }
        }
    }
    command.word = row ? row->word : name;
    const std::string_view signature = row ? row->signature : std::string_view{};
    std::size_t letter = 0;
    for (const ExprNode* arg : args) {
        // Each '_' puts in an empty argument before the next real one: signature "_T" with the
        // argument 2 gives an empty argument and then 60. A '_' after the last argument adds
        // nothing.
        for (; letter < signature.size() && signature[letter] == '_'; ++letter) command.args.emplace_back();
        // Arguments beyond the end of the signature get the letter 0 and are converted plainly.
        const char current = letter < signature.size() ? signature[letter++] : '\0';
        HV_TRY(convertArgument(command.args, arg, current));
    }
    return command;
}

std::string_view withoutDlg(std::string_view name) {
    // The suffix has four characters, so a name that ends in it is long enough to cut: "intro.dlg"
    // gives "intro".
    if (name.size() > 3 && text::endsWithNoCase(name, ".dlg")) name.remove_suffix(4);
    return name;
}

Result<std::vector<data::LevelPath>> collectPaths(std::string_view levelName) {
    std::vector<data::LevelPath> paths;
    const rules::LoadedProject* project = rules::loadedProject();
    // Without a project the result is an empty list and not an error.
    if (!project) return paths;
    for (const script::ScriptFile& file : project->scriptFiles) {
        for (const script::ScriptModule* module : file.modules) {
            for (const DataBlock& block : module->blocks) {
                // Does not stop at the first match: paths of every level or battle block with this
                // exact name are gathered, in file and module order.
                if ((block.kind != "level" && block.kind != "battle") || block.name != levelName) continue;
                for (const DataBlock& nested : block.blocks) {
                    if (nested.kind != "path") continue;
                    data::LevelPath path;
                    path.name = nested.name;
                    if (const ExprNode* link = fieldOf(nested, "link"); isList(link)) {
                        const auto& items = link->ops.list.items;
                        // Takes at most the first four links; a shorter list leaves the others at
                        // their defaults.
                        for (std::uint32_t i = 0; i < items.count && i < 4; ++i) path.link[i] = numberOr0(items[i]);
                    }
                    if (const ExprNode* points = fieldOf(nested, "points"); isList(points)) {
                        for (const ExprNode* item : points->ops.list.items) {
                            if (!isRecord(item)) continue;
                            // The values are filled in by position: x, y, angle, then z. A missing
                            // one is 0.
                            path.points.push_back({numberOr0(namedArg(*item, "x")), numberOr0(namedArg(*item, "y")),
                                                   numberOr0(namedArg(*item, "angle")), numberOr0(namedArg(*item, "z"))});
                        }
                    }
                    paths.push_back(std::move(path));
                }
            }
        }
    }
    return paths;
}

std::optional<data::ProjectPlace> projectPlace() {
    const rules::LoadedProject* project = rules::loadedProject();
    if (!project) return std::nullopt;
    data::ProjectPlace place;
    // A borrowed pointer: the project keeps the package, so the place must not outlive it.
    if (project->description.isPackage) place.package = project->description.package.get();
    place.srcFolder = project->description.srcFolder;
    place.datFolder = project->datFolder;
    return place;
}

std::optional<data::ProjectLevel> findProjectLevel(std::string_view name) {
    std::optional<rules::FoundDeclaration> found = rules::findDeclaration({"level", "battle"}, name);
    if (!found) return std::nullopt;
    const DataBlock& block = *found->declaration;
    data::ProjectLevel level;
    level.name = block.name;
    const std::string_view module = found->module->name;
    // In module "town", a level "gate" gets the key "level town::gate"; without a module name it
    // is "level gate". The kind in front keeps a battle of the same name apart.
    level.key = module.empty() ? text::cat(block.kind, " ", block.name) : text::cat(block.kind, " ", module, "::", block.name);
    return level;
}

}  // namespace

Result<data::Scriptlet> sceneScriptOf(const DataBlock& scene) {
    // A declaration read is an entry: the data source asks outside any boundary.
    return withMemoryBoundary([&]() -> Result<data::Scriptlet> {
        data::Scriptlet scriptlet;
        // Only a literal false disables the scene; a missing field or any other expression leaves
        // it enabled.
        scriptlet.disabled = boolLiteral(fieldOf(scene, "enabled")) == std::optional<bool>(false);
        if (const ExprNode* points = fieldOf(scene, "points"); isList(points)) {
            for (const ExprNode* item : points->ops.list.items) {
                if (!isRecord(item)) continue;
                data::ScriptletPoint point;
                point.name = textValue(namedArg(*item, "name"));
                point.x = numberOr0(namedArg(*item, "x"));
                point.y = numberOr0(namedArg(*item, "y"));
                point.angle = numberOr0(namedArg(*item, "angle"));
                scriptlet.points.push_back(std::move(point));
            }
        }
        for (const ExprNode* command : scene.commands) {
            // A command that is not a call is skipped, since sceneCommandOf reads the node as one.
            if (command->kind != ExprKind::call) continue;
            HV_TRY_ASSIGN(data::ScriptletCommand converted, sceneCommandOf(*command));
            scriptlet.commands.push_back(std::move(converted));
        }
        return scriptlet;
    });
}

Result<std::vector<data::DialogueLine>> dialogLinesOf(const DataBlock& dialog) {
    return withMemoryBoundary([&]() -> Result<std::vector<data::DialogueLine>> {
        std::vector<data::DialogueLine> lines;
        for (const ExprNode* command : dialog.commands) {
            if (command->kind != ExprKind::call || command->ops.call->name != "Line") continue;
            data::DialogueLine line;
            line.who = textValue(namedArg(*command, "who"));
            std::string_view voice = textValue(namedArg(*command, "voice"));
            // "voice/a01" becomes "a01"; a voice without the prefix is kept as written.
            if (voice.size() > 5 && text::startsWith(voice, "voice/")) voice.remove_prefix(6);
            line.voice = voice;
            HV_TRY_ASSIGN(line.text, legacyText(textValue(namedArg(*command, "text"))));
            // Any list without exactly two items is ignored. hasCam tells a given 0, 0 from no
            // camera at all.
            if (const ExprNode* cam = namedArg(*command, "cam"); isList(cam) && cam->ops.list.items.count == 2) {
                line.cam[0] = wholeNumberOr0(cam->ops.list.items[0]);
                line.cam[1] = wholeNumberOr0(cam->ops.list.items[1]);
                line.hasCam = true;
            }
            lines.push_back(std::move(line));
        }
        return lines;
    });
}

Result<data::Scriptlet> readSceneScript(std::string_view name) {
    std::optional<rules::FoundDeclaration> found = rules::findDeclaration({"scene"}, name);
    if (!found) return Error::NotFound;
    return sceneScriptOf(*found->declaration);
}

Result<std::vector<data::DialogueLine>> readDialogLines(std::string_view name) {
    // Scene commands carry dialogue names with ".dlg" added, while the declaration has none, so
    // the suffix is cut before the search.
    std::optional<rules::FoundDeclaration> found = rules::findDeclaration({"dialog"}, withoutDlg(name));
    if (!found) return Error::NotFound;
    return dialogLinesOf(*found->declaration);
}

Result<std::vector<data::LevelPath>> readProjectPaths(std::string_view levelName) {
    return withMemoryBoundary([&]() -> Result<std::vector<data::LevelPath>> {
        return collectPaths(levelName);
    });
}

void installProjectDataSource() {
    data::ProjectDeclarationReaders readers;
    readers.place = &projectPlace;
    readers.findLevel = &findProjectLevel;
    readers.paths = &readProjectPaths;
    readers.scene = &readSceneScript;
    readers.dialog = &readDialogLines;
    data::installProjectDeclarationReaders(readers);
    // The opener goes in last and comes out first in uninstallProjectDataSource, so it is never
    // installed without the readers.
    data::installProjectDataSourceOpener(&data::openProjectDataSource);
}

void uninstallProjectDataSource() {
    data::installProjectDataSourceOpener(nullptr);
    data::installProjectDeclarationReaders({});
}

}  // namespace halvren::classic
