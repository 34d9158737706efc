#pragma once

// Script expressions written back as .hvs source: the fewest parentheses
// that keep the meaning, so that two expressions that print the same are
// the same.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "script/syntax.h"

namespace halvren::rules {

// Appends the expression's text. `parentPrecedence` is 0 at the top; a
// looser expression is wrapped in parentheses. Unprintable for forms with no
// source text (NaN, object values, assignments, locals); the text appended
// so far stays. OutOfMemory when the sink cannot grow.
Status formatScriptSource(std::string& sink, const script::ExprNode& node, int parentPrecedence = 0);

// A double-quoted text with \t, \n, \" and \\ escaped.
Status writeQuotedText(std::string& sink, std::string_view text);
// " is " and the name.
Status writeIsName(std::string& sink, std::string_view name);
// "." and the name.
Status writeFieldName(std::string& sink, std::string_view name);
// "(", positional arguments, then name = value pairs, ")".
Status writeCallArguments(std::string& sink, script::Span<script::ExprNode*> args,
                          script::Span<script::NamedArg> named);

}  // namespace halvren::rules
