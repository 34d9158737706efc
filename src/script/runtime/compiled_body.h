#pragma once

// Function bodies compiled to a flat run of instructions over the frame's
// locals and a few temporaries, so that a call no longer walks the tree
// through a C++ frame per node. It does what runBlock does with the same
// body, step for step: the same values, faults and fault lines, nesting
// counts and step budget. What it does not compile stays a tree node that
// the walk runs in its place.

#include "script/runtime/runtime.h"

namespace halvren::script::runtime {

struct CompiledBody;

// The compiled body of a .hvs function for this runtime, compiled on first
// use (compileBody compiles it and remembers it in the function); none for
// classic functions, for bodies that stay trees, and while
// runtime.compileBodies is off.
const CompiledBody* compileBody(ScriptRuntime& runtime, const ScriptFunction& function);
inline const CompiledBody* compiledBodyFor(ScriptRuntime& runtime, const ScriptFunction& function) {
    if (runtime.compileBodies && function.compiledFor == runtime.codeId)
        return static_cast<const CompiledBody*>(function.compiled);
    return compileBody(runtime, function);
}

// The compiled body to run for a call the engine makes: none for a body
// without loops and calls (walked as quickly) unless compileEveryBody is on.
const CompiledBody* compiledBodyToRun(ScriptRuntime& runtime, const ScriptFunction& function);

// A handler body of one statement that cannot fault, answered as invokeInto
// answers it but without its frame and the walk around the body: `return` of
// a leaf or of an int operator of int leaves, or `=`, `+=` or `-=` of a leaf
// to a variable of the object as the walk's own shortcuts store it. The
// body's form is found once, when it is compiled. False, with nothing done,
// for any other body or where a step would pass the budget.
bool answerOneStatement(ScriptRuntime& runtime, ScriptObject* self, const ScriptFunction& function,
                        const ScriptValue* args, std::uint32_t count, CallResult& out);

// Runs the frame's function body as runBlock would.
Result<BlockExit> runCompiled(ScriptRuntime& runtime, CallFrame& frame, const CompiledBody& body);

// The next runtime's code number; numbers are never reused, so that a body
// compiled for a runtime that is gone is never taken for another's.
std::uint64_t nextCodeId();

}  // namespace halvren::script::runtime
