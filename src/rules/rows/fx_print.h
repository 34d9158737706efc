#pragma once

// Effect steps and their values as source that the step parsers read back.

#include <string>

#include "rules/rows/fx_steps.h"

namespace halvren::rules {

void writeFxNumber(std::string& out, const FxNumber& number);
void writeFxVector(std::string& out, const FxVector& vector);
void writeFxAnchor(std::string& out, const FxAnchor& anchor);
void writeTunableColor(std::string& out, const TunableColor& color);
void writeFxStep(std::string& out, const FxStep& step);
// "[step, ...]".
void writeFxSteps(std::string& out, const FxStepList& steps);

}  // namespace halvren::rules
