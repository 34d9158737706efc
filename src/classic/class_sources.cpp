/*
 * Builds nested lists of a classic function's includes and blocks, one entry for each.
 * classicSourceEntries gathers the body's statements and hands them to entriesOf, which calls
 * itself for each block. The lists live in one static deque that the next call clears, so a caller
 * must finish with one result before asking for another.
 */
#include "classic/class_sources.h"

#include <deque>
#include <new>
#include <vector>

#include "classic/class_script.h"

namespace halvren::classic {

namespace {

using script::runtime::ClassicSourceEntry;
using Entries = std::vector<ClassicSourceEntry>;

// Each list is kept whole in the deque, so that a nested list's address holds.
script::Span<const ClassicSourceEntry> entriesOf(std::deque<Entries>& lists, const ClassicStatement* const* statements,
                                                 std::uint32_t count) {
    Entries entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const ClassicStatement* statement = statements[i];
        if (statement == nullptr) continue;
        if (statement->kind == ClassicStatementKind::include) {
            entries.push_back({statement->path, nullptr, 0, true});
        } else if (statement->kind == ClassicStatementKind::block) {
            const script::Span<const ClassicSourceEntry> nested =
                entriesOf(lists, statement->block.data, statement->block.count);
            entries.push_back({{}, nested.data, nested.count, false});
        }
    }
    // A list is pushed after its nested ones, so the outermost ends up last. Adding at the end of
    // a deque leaves the spans already handed out intact.
    lists.push_back(std::move(entries));
    return {lists.back().data(), static_cast<std::uint32_t>(lists.back().size())};
}

}  // namespace

script::Span<const ClassicSourceEntry> classicSourceEntries(const script::runtime::ClassicFunctionDecl& declaration) {
    static std::deque<Entries> lists;
    try {
        lists.clear();
        std::vector<const ClassicStatement*> body;
        for (const void* statement : declaration.body) body.push_back(static_cast<const ClassicStatement*>(statement));
        return entriesOf(lists, body.data(), static_cast<std::uint32_t>(body.size()));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace halvren::classic
