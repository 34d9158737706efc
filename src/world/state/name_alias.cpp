#include "world/state/name_alias.h"

#include "base/text.h"

namespace halvren::world::state {

bool sameNameOrAlias(std::string_view a, std::string_view b) { return text::equalsNoCase(a, b); }

}  // namespace halvren::world::state
