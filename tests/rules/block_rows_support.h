#pragma once

// Data blocks parsed from .hvs text as a project file is, and the pending
// rows made from them written back as script text, one line per row.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "rules/load/pending_rows.h"
#include "rules/script_source.h"
#include "script/script_file.h"

namespace halvren::rules::testing_blocks {

struct TopBlock {
    std::string_view module;
    const script::DataBlock* block;
};

class BlockRowsTest : public ::testing::Test {
protected:
    // The top-level blocks of every module of the text, in source order.
    std::vector<TopBlock> parse(std::string_view text) {
        std::vector<TopBlock> blocks;
        std::string_view kept = arena.copyText(text);
        script::ParseDiagnostic diagnostic;
        auto file = script::parseScriptFile(arena, kept, "blocks.hvs", diagnostic);
        if (!file) {
            ADD_FAILURE() << "parse failed at line " << diagnostic.line << ": " << diagnostic.message << "\n" << text;
            return blocks;
        }
        files.push_back({nullptr, "blocks.hvs", *file});
        for (const script::ScriptModule* module : file->modules)
            for (const script::DataBlock& block : module->blocks) blocks.push_back({module->name, &block});
        return blocks;
    }

    // Each pending row printed as script text.
    static std::vector<std::string> texts(const PendingRows& rows) {
        std::vector<std::string> out;
        for (const script::ExprNode* call : rows.calls) {
            std::string line;
            EXPECT_TRUE(formatScriptSource(line, *call));
            out.push_back(line);
        }
        return out;
    }

    script::Arena arena;
    std::vector<ParsedFile> files;
    PendingRows rows;
};

using Lines = std::vector<std::string>;

}  // namespace halvren::rules::testing_blocks
