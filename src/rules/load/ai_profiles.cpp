#include "rules/load/ai_profiles.h"

namespace halvren::rules {

Status buildAiProfileMap(script::Arena&, const std::vector<ParsedFile>&, AiProfileMap&) { return {}; }

Result<bool> resolveAiProfileBlock(script::Arena&, const AiProfileMap&, std::string_view, std::string_view, int,
                                   std::vector<ResolvedField>&) {
    return false;
}

Status appendAiProfileRows(script::Arena&, const AiProfileMap&, std::string_view, const script::DataBlock&,
                           PendingRows&) {
    return {};
}

}  // namespace halvren::rules
