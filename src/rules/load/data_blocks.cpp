/*
 * Loads the project's rule sources into two row builders and installs the result. Every file is
 * parsed before the profiles are mapped, so a block may pick a profile declared in a later file.
 * Blocks are then turned into row calls and dispatched, the directly written rows follow, and last
 * the builders are numbered, settled and installed. A file that does not parse or a bad row is
 * logged and skipped; other errors end the load. Rows view the parsed text, so the source copies
 * pass to a list that outlives the loader.
 */
#include "rules/load/data_blocks.h"

#include <new>
#include <string>
#include <unordered_map>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/program_state.h"
#include "rules/load/ai_profiles.h"
#include "rules/load/block_links.h"
#include "rules/load/classic_ids.h"
#include "rules/load/game_block.h"
#include "rules/load/pending_rows.h"
#include "rules/load/record_literal.h"
#include "rules/row_warnings.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/fx_expand.h"
#include "rules/rules.h"
#include "rules/script_source.h"
#include "script/parser.h"
#include "script/script_file.h"

namespace halvren::rules {

namespace {

// A local static, made on first use, so callers do not depend on the order in which globals are
// initialized.
std::vector<ProjectSourceFile>& sourcesKept() {
    static std::vector<ProjectSourceFile> sources;
    return sources;
}

const bool sourcesReset = registerProgramStateReset(clearProjectSources);

// The links whose rows are keyed by a field many blocks share.
struct ClassKeyLink {
    std::string_view rowKind;
    std::string_view keyField;
    std::string_view blockKeyField;
    std::string_view linkField;
};

// One entry for each blockField link of block_links.cpp. `rowKind` and `keyField` must be spelled
// as they are there, because they are compared exactly.
constexpr ClassKeyLink kClassKeyLinks[] = {
    {"WeaponClass", "name", "class", "class_rules"},
    {"Pattern", "name", "class", "class_zone"},
    {"AiProfile", "class_name", "battle_class", "class_ai"},
    {"Abilities", "class_name", "battle_class", "class_abilities"},
    {"Transform", "mode", "mode", "transform"},
};

struct BlockPlace {
    std::string_view path;
    const script::DataBlock* block;
};

class Loader {
public:
    Status run(const std::vector<ProjectSourceFile>& sources) {
        HV_TRY(parseFiles(sources));
        // With nothing parsed the passes are skipped, but install still runs, so an empty project
        // is installed too.
        if (!files_.empty()) {
            HV_TRY(buildAiProfileMap(arena_, files_, profiles_));
            // Blocks go first, so a directly written row is dispatched after the block rows of all
            // files.
            HV_TRY(blockPass());
            HV_TRY(rowPass());
        }
        return install();
    }

private:
    // The rows view the texts they were read from: each file is parsed from
    // its kept copy, which the rules reset frees with the rules arena. Room
    // for all first, so that no copy moves once parsed.
    Status parseFiles(const std::vector<ProjectSourceFile>& sources) {
        parsedSources_.reserve(sources.size());
        for (const ProjectSourceFile& source : sources) {
            const ProjectSourceFile& kept = parsedSources_.emplace_back(source);
            script::ParseDiagnostic diagnostic;
            auto file = script::parseScriptFile(arena_, kept.text, kept.path, diagnostic);
            if (!file) {
                // Drops the copy of a file that did not parse, so projectSources() will not list
                // it. `kept` dangles from here on, so the warning has to take the path from
                // `source`.
                parsedSources_.pop_back();
                if (file.error() == Error::OutOfMemory) return Error::OutOfMemory;
                logWarningf("rules ", source.path, ":", diagnostic.line, ": ", diagnostic.message);
                continue;
            }
            files_.push_back({&source, kept.path, *file});
        }
        return {};
    }

    Status blockPass() {
        PendingRows rows;
        for (const ParsedFile& file : files_) {
            for (const script::ScriptModule* module : file.file.modules) {
                for (const script::DataBlock& block : module->blocks) {
                    // Cleared before the arena is reset, as the listed calls point at nodes in it.
                    rows.clear();
                    nodes_.reset();
                    HV_TRY(blockRows(module->name, block, rows));
                    for (script::ExprNode* row : rows.calls) HV_TRY(dispatchBlockRow(file.path, block, *row));
                }
            }
        }
        return {};
    }

    // Collects the block's rows in a fixed order: profile, game, weapon literals, action or
    // speaker, linked fields, nested blocks.
    Status blockRows(std::string_view moduleName, const script::DataBlock& block, PendingRows& rows) {
        HV_TRY(appendAiProfileRows(nodes_, profiles_, moduleName, block, rows));
        if (block.kind == "game") HV_TRY(appendGameBlockRows(nodes_, block, rows));
        if (block.kind == "weapon") {
            std::string_view key;
            for (const script::BlockField& field : block.fields) {
                if (!field.value || field.value->kind != script::ExprKind::call) continue;
                if (!isWeaponLiteralType(field.value->ops.call->name)) continue;
                // Made once, at the first literal, and shared by the rest. It lives in arena_
                // because nodes_ is reset before the next block.
                if (key.empty()) key = qualifiedBlockName(arena_, moduleName, block.name);
                HV_TRY(applyRecordLiteral(nodes_, *field.value, rows, key));
            }
        }
        if (block.kind == "action" || block.kind == "speaker") {
            std::vector<RowArg> args;
            // The block's name leads and its fields follow in order: `speaker guide { tone = 2 }`
            // becomes Speaker(name = "guide", tone = 2).
            args.push_back({"name", makeStringNode(nodes_, block.name, script::SigilKind::none, block.line)});
            for (const script::BlockField& field : block.fields) args.push_back({field.name, field.value});
            HV_TRY(rows.append(makeCallNode(nodes_, block.kind == "action" ? "Action" : "Speaker", args)));
        }
        HV_TRY(linkBlockFieldsToRows(nodes_, moduleName, block, rows, false));
        return linkNestedBlocks(nodes_, block.blocks, rows);
    }

    Status dispatchBlockRow(std::string_view path, const script::DataBlock& block, const script::ExprNode& row) {
        HV_TRY(checkClassKey(path, block, row));
        RowError code = RowError::notAValue;
        Status done = dispatchRow(row, code);
        if (done) return {};
        // Just BadRow becomes a warning; any other error ends the load.
        if (done.error() != Error::BadRow) return done.error();
        logBlockRowWarning({path, block.line, block.kind, block.name, row.ops.call->name, rowErrorText(code)});
        return {};
    }

    // Two blocks that give different rows for one shared class key: the
    // later row wins in the builder, and the author hears of it.
    Status checkClassKey(std::string_view path, const script::DataBlock& block, const script::ExprNode& row) {
        if (row.kind != script::ExprKind::call || row.ops.call->named.empty()) return {};
        // Looking at the first argument is enough, since linked rows are built with their key in
        // front.
        const script::NamedArg& first = row.ops.call->named[0];
        for (const ClassKeyLink& link : kClassKeyLinks) {
            if (row.ops.call->name != link.rowKind || first.name != link.keyField || !first.value) continue;
            // The link field leads the map key, so `class_rules` and `class_zone` of one class are
            // compared separately.
            std::string key(link.linkField);
            key += ' ';
            std::string whole;
            Status keyPrinted = formatScriptSource(key, *first.value);
            Status rowPrinted = keyPrinted ? formatScriptSource(whole, row) : keyPrinted;
            if (!rowPrinted) {
                // A row that cannot be printed is still dispatched, unchecked.
                if (rowPrinted.error() == Error::Unprintable) return {};
                return rowPrinted.error();
            }
            auto [at, added] = classKeys_.try_emplace(std::move(key), whole);
            if (!added) {
                // Compared as printed text, so the same arguments in another order count as
                // different.
                if (at->second != whole)
                    logWarningf("rules ", path, ":", block.line, ": ", block.kind, " ", block.name, ": ",
                                link.linkField, " differs from another block's of its ", link.blockKeyField,
                                " (the later one is in force)");
                // Keeps the later row, so the next one is compared with the row in force: rows A,
                // B, A warn twice, A, B, B once.
                at->second = std::move(whole);
            }
            return {};
        }
        return {};
    }

    Status rowPass() {
        for (const ParsedFile& file : files_) {
            for (const script::ScriptModule* module : file.file.modules) {
                for (const script::ExprNode* call : module->calls) HV_TRY(writtenRow(file.path, *call));
            }
        }
        return {};
    }

    Status writtenRow(std::string_view path, const script::ExprNode& call) {
        if (call.kind != script::ExprKind::call) return {};
        std::string_view kind = call.ops.call->name;
        // These kinds are passed over here without a warning.
        if (kind == "UiText" || kind == "Examine" || kind == "AreaExamine") return {};
        if (isTopLevelLiteralType(kind)) {
            PendingRows settings;
            // The literal is taken apart into settings that are parsed one by one, so a bad one is
            // logged and the others still count.
            HV_TRY(applyRecordLiteral(arena_, call, settings, {}));
            for (const script::ExprNode* setting : settings.calls) {
                RowError code = RowError::notAValue;
                Status done = parseRuleRow(arena_, rulesBuilder(), *setting, code);
                if (done) continue;
                if (done.error() != Error::BadRow) return done.error();
                logRowWarning({path, call.line, {}, {}, kind, rowErrorText(code)});
            }
            return {};
        }
        if (kind == "FxAs") {
            logWarningf("rules ", path, ":", call.line,
                        ": FxAs: no such row in Halvren (the weapon's effects_from, flash_from, launch_from, "
                        "hit_from, hit_sound)");
            return {};
        }
        RowError code = RowError::notAValue;
        Status done = dispatchRow(call, code);
        if (done) return {};
        if (done.error() != Error::BadRow) return done.error();
        logRowWarning({path, call.line, {}, {}, kind, rowErrorText(code)});
        return {};
    }

    Status install() {
        // Moving hands over the vector's buffer, so the texts stay at the addresses the rows view;
        // a copy would leave the rows viewing freed text.
        sourcesKept() = std::move(parsedSources_);
        // Ids are written into the builder's rows, so this comes before the record is installed.
        // If the largest given weapon class id is 7 and the largest pattern id 9, the first new
        // class name gets 10.
        assignClassicIds(rulesBuilder());
        settleBuilderLists(arena_, rulesBuilder());
        HV_TRY(installRules(rulesBuilder().record()));
        // Works on the extra builder, so that builder's lists are settled after this and installed
        // last.
        HV_TRY(expandEffectRows(arena_, extraRulesBuilder()));
        settleBuilderLists(arena_, extraRulesBuilder());
        installExtraRows(extraRulesBuilder());
        return {};
    }

    script::Arena& arena_ = rulesArena();
    // The row calls made of one block's fields, freed block by block.
    script::Arena nodes_;
    std::vector<ParsedFile> files_;
    std::vector<ProjectSourceFile> parsedSources_;
    AiProfileMap profiles_;
    // Link field and printed key to the last such row's printed text. It owns its strings, as the
    // nodes they were printed from go with each block.
    std::unordered_map<std::string, std::string> classKeys_;
};

}  // namespace

// Picks the builder by the row's kind; a name that is no rule row kind is left to the extra parser
// to judge. `code` is set first, so a node that is not a call reports notAValue.
Status dispatchRow(const script::ExprNode& call, RowError& code) {
    code = RowError::notAValue;
    if (call.kind != script::ExprKind::call) return Error::BadRow;
    std::string_view kind = call.ops.call->name;
    return isRuleRowKind(kind) ? parseRuleRow(rulesArena(), rulesBuilder(), call, code)
                               : parseExtraRow(rulesArena(), extraRulesBuilder(), call, code);
}

Status loadDataBlocks(const std::vector<ProjectSourceFile>& sources) {
    // Emptied first, so a load that fails before install leaves projectSources() empty.
    clearProjectSources();
    return withMemoryBoundary([&] {
        Loader loader;
        return loader.run(sources);
    });
}

const std::vector<ProjectSourceFile>& projectSources() { return sourcesKept(); }
void clearProjectSources() { sourcesKept().clear(); }

}  // namespace halvren::rules
