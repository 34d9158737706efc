#include "rules/load/block_links.h"

namespace halvren::rules {

Status linkBlockFieldsToRows(script::Arena&, std::string_view, const script::DataBlock&, PendingRows&, bool) {
    return {};
}

Status linkNestedBlocks(script::Arena&, script::Span<script::DataBlock>, PendingRows&) { return {}; }

}  // namespace halvren::rules
