/*
 * Checks that a script function gives the same result whether it runs from its compiled body or by
 * walking its tree. Tables of rows, each a script body with arguments, go through compareRows to
 * compareRow, which has runOnce build a fresh rig per run and turn everything observable into one
 * string; the strings must be equal. The rows hold no expected answers, so agreement with the walk
 * is the whole test, backed by checks that the compiled run really compiled. Separate tests give
 * exact answers for byte budgets, for which bodies compile, and for one call site serving several
 * objects. Others vary the step budget, the nesting depth, handler calls and generated programs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "base/log.h"
#include "core/natives/natives.h"
#include "script/runtime/compiled_body.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "support/script_rig.h"

// Function bodies run compiled and run by the tree walk must not differ in
// anything a script or the engine can see: the answer, the fault with its
// file and line, the component's variables, the step count, and counters
// that are back to zero. Each row runs in a fresh rig both ways, twice.

namespace halvren::script::runtime {
namespace {

using test::ScriptRig;

// What every wrapped row may call. Calls to functions of the text are linked
// to them, calls to natives to the native; a name starting with "dyn" stays
// a call by name, and any other name stays unlinked.
const char* kHelpers =
    "fn id(x) { return x; }\n"
    "fn bump() { hits += 1; return hits; }\n"
    "fn boom(x) {\n"
    "var y = x;\n"
    "return y + true;\n"
    "}\n"
    "fn fib(k) { if (k < 2) { return k; } return fib(k - 1) + fib(k - 2); }\n"
    "fn down(n) { if (n == 0) { return 0; } hits += 1; return 1 + down(n - 1); }\n"
    "fn even(n) { if (n == 0) { return true; } return odd(n - 1); }\n"
    "fn odd(n) { if (n == 0) { return false; } return even(n - 1); }\n"
    "fn typed(n: int, x: float, t: bool, s: string) { return [n, x, t, s]; }\n"
    "fn floaty(x: float) { x = x + 1; return x; }\n"
    "fn defaults(a, b = 7) { return [a, b]; }\n"
    "fn dynTwice(x) { return x * 2; }\n"
    "fn wide(p) { var a = p; var b = a + 1; var c = b + 1; var d = c + 1; var e = d + 1; var g = e + 1;\n"
    "var h = g + 1; var i = h + 1; var j = i + 1; var k = j + 1; var m = k + 1; var o = m + 1;\n"
    "var q = o + 1; var r = q + 1; var t = r + 1; var u = t + 1; var v = u + 1; return v; }\n"
    "fn firstOf(v) { for x in v { if (x > 1) { return x; } if (x == 0) { break; } } return -1; }\n"
    "fn sumOf(v) {\n"
    "var t = 0;\n"
    "for x in v {\n"
    "t += x;\n"
    "}\n"
    "return t;\n"
    "}\n"
    "fn named(v) { var int k; k = v; return [k, v]; }\n"
    "fn t32() { return id(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32); }\n"
    "fn t33(x) { return x + id(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32); }\n"
    "fn sixteen(p) { var c = p; var d = c + 1; var e = d + 1; var g = e + 1; var h = g + 1; var i = h + 1;\n"
    "var j = i + 1; var k = j + 1; var m = k + 1; var o = m + 1; var q = o + 1; var r = q + 1;\n"
    "var t = r + 1; var u = t + 1; var v = u + 1;\n"
    "return v +\n"
    "nil; }\n"
    "fn intParam(n: int) { n = n / 2.0; n += 0.5; return n; }\n"
    "fn late(x) {\n"
    "var n = x * 2;\n"
    "return n +\n"
    "nil;\n"
    "}\n"
    "fn dflt(a, b = a + 1) { return a + b; }\n"
    "fn dfault(a, b = a +\n"
    "true) { return b; }\n"
    "fn tnamed(n: int, s: string = \"d\") { return [n, s]; }\n"
    "fn later(a, b =\n3, c = \"s\") { return [a, b, c]; }\n"
    "fn three(a, b, c) { return [a, b, c]; }\n"
    "fn four(a, b, c, d = 9) { return a * 1000 + b * 100 + c * 10 + d; }\n"
    "fn sum3(n, acc, by) { if (n == 0) { return acc; } return sum3(n - 1, acc + by, by); }\n"
    "fn decl2(p, q) { var s = p - q * 3; var u = s * 0.5 + p; return [s, u]; }\n"
    "fn radd(x, y) { return x + y; }\n"
    "fn rsub(x, y) {\nreturn x -\ny; }\n"
    "fn rmul(x, y) { return x * y; }\n"
    "fn rgt(x, y) { return x > y; }\n";

std::string wrap(const std::string& body) {
    if (body.rfind("component", 0) == 0) return body;
    return "component T {\n"
           "var int hits; var float fl; var string s; var bool flag; var list<int> l; param int hp = 5;\n"
           "fn f(a, b) {\n" +
           body + "\n}\n" + kHelpers + "}\n";
}

// doubled(x): 2x, a fault told in the fault record below 0, NotFound at 0.
Result<ScriptValue> twiceNative(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                std::uint32_t count) {
    // The count is tested before args[0] is read, as a script may call doubled(). No argument, or
    // one that is still not an int when it arrives here, answers nil and not a fault, so the row
    // doubled("3") shows whether the signature's conversion ran before the native was entered.
    if (count < 1 || args[0].kind != ValueKind::int_) return ScriptValue::nil();
    if (args[0].payload.i < 0) {
        // The message has to be in the runtime's fault record before the error is returned:
        // runOnce prints the record through rig.describe. The NotFound path below writes nothing
        // there, which gives the rows one native failure with a message and one without.
        runtime.fault.message = "below zero";
        return Error::ScriptFault;
    }
    if (args[0].payload.i == 0) return Error::NotFound;
    return ScriptValue::ofInt(args[0].payload.i * 2);
}
// asIs(…): its arguments as it was given them, in a list.
Result<ScriptValue> asIsNative(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                               std::uint32_t count) {
    // Room for one value more than the arguments keeps the request above zero bytes when asIs is
    // called with none. The memory is raw, so the loop builds each copy in place and does not
    // assign to it. It comes from the runtime's scratch memory, so nothing here frees it.
    auto* items = static_cast<ScriptValue*>(runtime.scratch.allocate(sizeof(ScriptValue) * (count + 1), alignof(ScriptValue)));
    for (std::uint32_t i = 0; i < count; ++i) new (items + i) ScriptValue(args[i]);
    return ScriptValue::ofList(items, count);
}
// isOdd(x): x % 2 as an int, which a "bool(" signature makes a truth.
Result<ScriptValue> oddNative(void*, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    // The conditional binds weaker than &&, so both tests guard the read of args[0] and 7 stands
    // for everything else. An int 3 gives 1, 4 gives 0, and a missing or other argument gives 7, a
    // value that is neither 0 nor 1 and so shows whether the bool signature was applied to the
    // answer.
    return ScriptValue::ofInt(count > 0 && args[0].kind == ValueKind::int_ ? args[0].payload.i % 2 : 7);
}

// print, keeping what it was given so that the order of its calls shows.
Result<ScriptValue> recordPrint(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                std::uint32_t count) {
    // The context is the address of the string that was passed when print was registered, so that
    // string must outlive the calls. In runOnce it is a local beside the rig, and its content
    // becomes part of the compared text.
    auto& printed = *static_cast<std::string*>(context);
    for (std::uint32_t i = 0; i < count; ++i) {
        writeValue(printed, args[i]);
        printed += ';';
    }
    // The answer is 0 for any argument, and rows build on it: `while (print(5) > 1)` ends after
    // one test, and `print(1) .. print(2) + 2` runs for 0 and 1. Another answer here would change
    // how long those loops run.
    return ScriptValue::ofInt(0);
}

// An aggregate, so that rows are written as braces in this order: body, arguments, known, patch. A
// row that needs only a patch still has to spell out the two fields before it, as in `{}, false,
// hostHoldsShared`. A new field belongs at the end, or the existing rows would fill the wrong one.
struct BodyRow {
    std::string body;  // f's body, or a whole text that declares f
    std::vector<ScriptValue> args = {};
    // DIFFERS: the two runs do not agree; the row is skipped with a message.
    bool known = false;
    // Changes the rig by hand before the first call, for what script text cannot express or what a
    // plain rig does not have. Null for rows that need nothing. It is a plain function pointer, so
    // a patch with a parameter has to carry it as a template argument, as byteRoom does.
    void (*patch)(ScriptRig&) = nullptr;
};

// Writes an object as its name and its variables in table order, each with the number of its kind
// before the value. The kind is there because two runs could leave values that print alike in
// variables of different kinds; the table order makes a variable added at another place show as
// well.
std::string variablesOf(ScriptObject& object) {
    std::string out = std::string(object.name) + "{";
    for (std::uint32_t i = 0; i < object.vars.count(); ++i) {
        out += std::string(symbolName(object.vars.keyAt(i))) + ":" +
               std::to_string(static_cast<int>(object.vars.slotAt(i).kind)) + "=" +
               test::valueString(object.vars.slotAt(i).value) + " ";
    }
    return out + "}";
}

// What one run left behind. The description is the text that gets compared; the other members tell
// how the run was done, and are kept out of that text because they are meant to differ between the
// compiled and the walked run.
struct Outcome {
    std::string description;
    bool compiledF = false;
    bool ranInnerLevels = false;  // a compiled body called another in its own loop
    // Taken after the first of the two calls. The budget test uses the walk's figure as the top of
    // the range it goes through, and a zero there tells it that the row never ran.
    std::uint64_t steps = 0;
};

// `flip`: the second call runs the other way, in the same runtime.
// everyBody: straight bodies run compiled also when called from outside;
// off, as the engine runs them, they are compiled only as inner calls.
Outcome runOnce(const BodyRow& row, bool compiled, std::uint64_t budget = 0, bool flip = false, bool everyBody = true) {
    // Builds the rig, prepares it, calls f twice and writes down what can be seen after each call.
    // If the rig or the natives fail, the run ends early with only a description. Two runs that
    // fail alike would have equal texts, but compareRow also looks for the zero counters of two
    // calls and for a compiled f, so such a row still fails.
    Outcome run;
    ScriptRig rig(wrap(row.body));
    if (!rig.ok()) {
        run.description = "rig: " + rig.error;
        return run;
    }
    std::string printed;
    if (!core::registerNatives(*rig.runtime, nullptr) ||
        !registerNativeEntry(*rig.runtime, "print", recordPrint, &printed, NativeDescriptor{"int(string)", "", 0, 0, 0, 0}) ||
        !registerNativeEntry(*rig.runtime, "doubled", twiceNative, nullptr, NativeDescriptor{"int(int)", "", 0, 0, 0, 0}) ||
        !registerNativeEntry(*rig.runtime, "asIs", asIsNative, nullptr, NativeDescriptor{"any(any, int)", "", 0, 0, 0, 0}) ||
        !registerNativeEntry(*rig.runtime, "isOdd", oddNative, nullptr, NativeDescriptor{"bool(int)", "", 0, 0, 0, 0})) {
        run.description = "natives not registered";
        return run;
    }
    // Calls are linked first, then the patch edits the linked tree, and only then do the switches
    // and the first call follow. A body is compiled once per runtime, so an edit made after the
    // first call could miss the code already built from the old tree.
    rig.linkCalls("dyn");
    if (row.patch != nullptr) row.patch(rig);
    rig.runtime->compileBodies = compiled;
    rig.runtime->compileEveryBody = everyBody;
    // A budget of 0 means that the rig's own budget stays, so a row cannot ask for a budget of
    // zero steps through this parameter. HandlersOfOneStatementMatchTheWalk sets the runtime's
    // field itself and does use 0.
    if (budget != 0) rig.runtime->stepBudget = budget;
    ScriptRuntime& runtime = *rig.runtime;
    // The second call uses the runtime, the objects and the compiled body that the first one left.
    // It catches what a single call cannot: a counter not taken back after a fault, a local that
    // keeps an old value, or a call site that remembers the wrong target.
    for (int round = 0; round < 2; ++round) {
        auto result = rig.run("f", row.args);
        std::string& out = run.description;
        if (round == 1) out += " | again: ";
        else run.steps = runtime.stepsUsed;
        out += rig.describe(result);
        // The file name is read from the fault record only when the error says that the record was
        // filled for this call. After another error the record may hold nothing of this call, and
        // its text would say nothing about it.
        if (!result && result.error() == Error::ScriptFault) out += " in \"" + runtime.fault.source + "\"";
        out += " printed[" + printed + "]";
        // Emptied after each call, so that the second part of the description shows the second
        // call's prints alone and a difference can be placed in one of the two.
        printed.clear();
        for (ScriptObject* object : rig.components) out += " " + variablesOf(*object);
        out += " " + variablesOf(*rig.host);
        // compareRow searches for the text from " depth=" to "named=0" letter by letter. A change
        // to the words, the order or the spacing here has to be made there too, or no row will be
        // found to have left its counters at zero. The steps stand before that stretch because
        // they are not zero.
        out += " steps=" + std::to_string(runtime.stepsUsed) + " depth=" + std::to_string(runtime.callDepth) +
               " nesting=" + std::to_string(runtime.evalNesting) + " levels=" + std::to_string(runtime.compiledLevels) +
               " args=" + std::to_string(runtime.argTop) + " named=" + std::to_string(runtime.namedTop);
        // With flip set, a run that starts compiled walks its second call, and one that starts
        // walking compiles its second. The switch is turned between calls of one runtime, so
        // whatever the first way left behind is still there for the other.
        if (flip) runtime.compileBodies = !runtime.compileBodies;
        for (const auto* counts : {&runtime.unknownFunctions, &runtime.unknownNames}) {
            // Copied into a sorted map first, so that the text depends on the names and their
            // counts and not on the order in which the runtime's own container hands them out.
            // Without it two equal runs could give different strings.
            std::map<std::string, std::uint32_t> sorted(counts->begin(), counts->end());
            out += " unknown{";
            for (const auto& [name, count] : sorted) out += name + "=" + std::to_string(count) + " ";
            out += "}";
        }
    }
    if (flip) runtime.compileBodies = compiled;
    const ScriptFunction* f = rig.function("f");
    run.ranInnerLevels = runtime.compiledFrames != nullptr;
    // Both parts are needed. A function's record can come from another runtime, which
    // WhatCompilesAndForWhichRuntime shows by compiling one function in two of them; the id ties
    // the body to this runtime, and the pointer says that there is a body at all.
    run.compiledF = f != nullptr && f->compiledFor == runtime.codeId && f->compiled != nullptr;
    return run;
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits count: "aa" is found
    // twice in "aaa". The counter text that compareRow looks for cannot overlap itself, so there
    // the answer is the number of calls.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Both runs of a row must agree, leave every counter at zero after both
// calls, and the compiled run must have compiled f (else the row would
// compare the walk with itself).
// True when the compiled run entered inner levels.
bool compareRow(const BodyRow& row, std::uint64_t budget = 0) {
    // The label carries the script and the budget, since hundreds of rows share one test and a
    // failure has to say which it was. The checks below are EXPECT and not ASSERT, so a row that
    // fails does not keep the rest from running.
    const std::string label = row.body + (budget != 0 ? " @budget " + std::to_string(budget) : std::string());
    const Outcome compiled = runOnce(row, true, budget);
    const Outcome walked = runOnce(row, false, budget);
    EXPECT_EQ(compiled.description, walked.description) << label;
    // A third run leaves straight bodies to the walk when they are called from outside, while
    // those that loop or call still run compiled. Its compiledF is not checked, since a straight f
    // rightly stays a tree here.
    EXPECT_EQ(runOnce(row, true, budget, false, false).description, walked.description) << "as the engine runs it: " << label;
    // Two hits, one for each call of the run. It is enough to look at the compiled text: the
    // comparison above has already required the walked one to be the same. A row that ends in a
    // fault must pass too, which is how a level not unwound after a fault is found.
    EXPECT_EQ(countOf(compiled.description, " depth=0 nesting=0 levels=0 args=0 named=0"), 2u)
        << label << "\n" << compiled.description;
    // Without these three checks a body the compiler refuses would be walked on both sides and
    // agree with itself. The other two make sure that the reference run used no compiled code,
    // neither for f nor for the functions it calls.
    EXPECT_TRUE(compiled.compiledF) << "f stayed a tree: " << label;
    EXPECT_FALSE(walked.compiledF) << label;
    EXPECT_FALSE(walked.ranInnerLevels) << label;
    return compiled.ranInnerLevels;
}

// The rows marked known are left to KnownDifferences. The count of rows
// whose compiled run entered inner levels.
int compareRows(const std::vector<BodyRow>& rows) {
    // The test of known stands before the call, so a marked row is not run here at all. Some tests
    // compare the returned count with a floor, so that their rows cannot quietly stop reaching the
    // calls that stay in the compiled loop.
    int inner = 0;
    for (const BodyRow& row : rows)
        if (!row.known && compareRow(row)) ++inner;
    return inner;
}

ScriptValue I(std::int32_t v) { return ScriptValue::ofInt(v); }
ScriptValue F(float v) { return ScriptValue::ofFloat(v); }
ScriptValue S(const char* v) { return ScriptValue::ofString(v); }
ScriptValue B(bool v) { return ScriptValue::ofBool(v); }
const ScriptValue kNil = ScriptValue::nil();
constexpr std::int32_t kMin = INT32_MIN;
constexpr std::int32_t kMax = INT32_MAX;

// `x + (x = 5)`: .hvs has no assignment expression, so an operand of the
// last statement's sum is made one by hand, an assignment of it to the first
// local (after a and b).
ExprNode* assignedToFirstLocal(ScriptRig& rig, ExprNode* value) {
    // Slot 2 is right only where f has exactly two parameters, which take slots 0 and 1, and its
    // first local is the one meant. A row with another parameter list would have some other
    // variable overwritten. The nodes come from the runtime's arena, as they become part of a tree
    // that has to live as long as the function.
    auto* assign = rig.runtime->arena.make<AssignOps>();
    assign->target.local.slot = 2;
    assign->value = value;
    assign->targetKind = AssignTarget::local;
    assign->op = AssignOp::set;
    auto* node = rig.runtime->arena.make<ExprNode>();
    node->kind = ExprKind::assign;
    node->ops.assign = assign;
    // The new node takes the line of the value it wraps, so that a fault in the assignment is told
    // at the place where the operand stood in the text, the same for both ways of running.
    node->line = value->line;
    node->depth = 2;
    return node;
}
BinaryOps& lastSum(ScriptRig& rig) {
    ScriptFunction& f = *rig.function("f");
    // Reads the last statement as an expression and that expression as a binary operator without
    // looking at the kinds. It is right only for rows that end in such a statement, like `return x
    // + 5;`; with another last statement it would read the wrong member of the union.
    return f.body[f.body.count - 1].ops.expr->ops.binary;
}
// Turns `x + 5` with x = 1 into `x + (x = 5)`. Reading x before the right side gives 1 + 5 = 6;
// compiled code that left x in its slot and read it only for the sum would give 10.
void rightAssignsFirstLocal(ScriptRig& rig) {
    BinaryOps& sum = lastSum(rig);
    sum.right = assignedToFirstLocal(rig, sum.right);
}
// The mirrored case: `5 + x` becomes `(x = 5) + x`. With the left side done first the sum is 5 + 5
// = 10, whereas a copy of x taken before the assignment would make it 6.
void leftAssignsFirstLocal(ScriptRig& rig) {
    BinaryOps& sum = lastSum(rig);
    sum.left = assignedToFirstLocal(rig, sum.left);
}

// The same in the last statement's index (`x[(x = i)]`) and in the end of
// the first loop's range (`for i in x .. (x = e)`).
void indexAssignsFirstLocal(ScriptRig& rig) {
    // The row `x[1 - 1]` with x = [4, 5] becomes `x[(x = 0)]`. If the list is taken first, the
    // answer is 4; if x is read after its index, it is already the int 0 and there is no list left
    // to index. As in lastSum, the last statement must be of the expected form.
    ScriptFunction& f = *rig.function("f");
    IndexOps& index = f.body[f.body.count - 1].ops.expr->ops.index;
    index.index = assignedToFirstLocal(rig, index.index);
}
// Looks at the top level of f for the first for statement and leaves the tree as it was if there
// is none. Its row runs `for i in x .. (x = x + 3)` with x = 1: with the start read first, i goes
// through 1, 2 and 3 and t becomes 123; with the start read after the end, the range would be 4 ..
// 4 and t would stay 0.
void rangeEndAssignsFirstLocal(ScriptRig& rig) {
    ScriptFunction& f = *rig.function("f");
    for (ScriptStatement& statement : f.body)
        if (statement.kind == StatementKind::forStatement) {
            statement.ops.forStmt.end = assignedToFirstLocal(rig, statement.ops.forStmt.end);
            return;
        }
}

// With script at 0, id gets no compiled body, so a compiled f has to leave its loop to call it.
// WhatCompilesAndForWhichRuntime checks the same flag directly.
void idIsClassic(ScriptRig& rig) { rig.function("id")->script = 0; }

// Names of ints, as a level's tables give them to int variables.
std::optional<std::int32_t> numberOfName(void*, std::string_view variable, std::string_view text) {
    // Three answers for three cases: "one" is 1 whatever the variable, a text equal to the
    // variable's own name is 99, and other texts have no number. The 99 shows that the right
    // variable name was passed along: in `k = "k"` it must be k, also when k is a local of the
    // called function named.
    if (text == "one") return 1;
    if (text == variable) return 99;
    return std::nullopt;
}
void namesAreNumbers(ScriptRig& rig) { rig.runtime->nameToNumber = numberOfName; }

// A variable the host holds and the component does not.
void hostHoldsShared(ScriptRig& rig) {
    // Gives the host an int 40 under a name that component T does not declare, so a plain `shared`
    // has to be found past the component. A failed ASSERT leaves only this helper; the row would
    // still run, with shared unknown to both ways.
    ASSERT_TRUE(setObjectVar(*rig.host, "shared", {ScriptValue::ofInt(40), VarKind::int_}));
}

// manyArgs(3) gives `return id(0, 1, 2);`. The rows ask for 32 and 33, as t32 and t33 do for calls
// made inside helpers, so the argument list is tried at 32 and at one more. id takes one
// parameter, so the rest are surplus.
std::string manyArgs(int count) {
    std::string text = "return id(";
    for (int i = 0; i < count; ++i) text += (i > 0 ? ", " : "") + std::to_string(i);
    return text + ");";
}

// Rows for declarations, assignments, branches, loops and returns. Where a row has a line break,
// it puts an operand or a statement on a line of its own, so that a fault told at the wrong line
// differs in the text. A plain example is the first while loop: odd i up to 7 are added, 8 is
// skipped and 9 breaks, which gives [9, 16]. The ranges next to kMin and kMax try counting at the
// edges of int, where stepping once too far would leave the range.
std::vector<BodyRow> statementRows() {
    return {
        {"var int n; var float x; var string t; var bool q; var v; return [n, x, t, q, v];"},
        {"var int n = 3; n = 2.9; return n;"},
        {"var int n = 3; n = 2 > 1; return n;"},
        {"var int n; n += 2.5; n -= 1; return n;"},
        {"var int n = 1; n = n * 3; n = n < 4; return n;"},
        {"var float x = 1; x = x + 1; x += 1; x = x / 0; return x;"},
        {"var string t; t = 12; t += \"a\"; t = t + 1.5; return t;"},
        {"var bool q; q = 1; var bool r = \"\"; return [q, r];"},
        {"var q = 1;\nq = q + 1.5;\nq -= \"a\";\nreturn q;"},
        {"var n; n = a; n += 1; return n;", {I(kMax)}},
        {"if (false) { var int k; } k = 2.5; k += 1; return k;"},
        {"hits += 1; hits -= 3; hits = hits + 10; return hits;"},
        {"fl += 1; fl = fl / 4; s = 5; s += \"x\"; flag = 2; hp = \"9\"; return [fl, s, flag, hp];"},
        {"hits = 2147483647; hits += 1; hits -= 2; return hits;"},
        {"hits = 2.7; hits += 1.5; return hits;"},
        {"self.hits = 3; self.hits += 2; self.fl = 1; return [self.hits, self.fl];"},
        {"hits = 1;\nself.NaMe = 1;"},
        {"hits = 1;\nself.nothing = 1;"},
        {"var x = 5;\nx.y = 1;"},
        {"hits = 1;\nmissing = 2;"},
        {"hits += \"a\";"},
        {"var r = 0; if (a == 1) { r = 10; } else if (a == 2) { r = 20; } else { r = 30; } return r;", {I(1)}},
        {"var r = 0; if (a == 1) { r = 10; } else if (a == 2) { r = 20; } else { r = 30; } return r;", {I(2)}},
        {"var r = 0; if (a == 1) { r = 10; } else if (a == 2) { r = 20; } else { r = 30; } return r;", {S("2")}},
        {"if (a) { } else { } if (a > 1) { } else { hits = 1; } return a;", {I(0)}},
        {"if (a) { } else { } if (a > 1) { } else { hits = 1; } return a;", {I(3)}},
        {"if (a) { hits = 1; } if (b) { hits += 1; } return hits;", {S(""), F(0.5f)}},
        {"if (a > 0) { if (a > 1) { if (a > 2) { return 3; } return 2; } return 1; } return 0;", {I(2)}},
        {"if (a > 0) { if (a > 1) { if (a > 2) { return 3; } return 2; } return 1; } return 0;", {I(3)}},
        {"if (a > 0) {\nif (a > 1) {\nreturn a + true;\n}\n}\nreturn 0;", {I(5)}},
        {"if (a < b) {\nreturn 1;\n}\nreturn 0;", {S("x"), I(1)}},
        {"var i = 0; var n = 0; while (i < 10) { i += 1; if (i % 2 == 0) { continue; } if (i > 7) { break; } n += i; } return [i, n];"},
        {"var i = 0; while (true) { i += 1; if (i == 5) { break; } } return i;"},
        {"var i = 3; while (i) { i -= 1; } return i;"},
        {"var i = 0; while (i < a) { i += 1; } return i;", {F(2.5f)}},
        {"var i = 0;\nwhile (i < a) {\ni += 1;\n}\nreturn i;", {S("x")}},
        {"var t = 0; for i in 0 .. 0 { t += 1; } for i in 5 .. 2 { t += 1; } for i in -3 .. -1 { t = t * 10 + i; } return t;"},
        {"var t = 0; for i in a .. b { t += i; } return t;", {I(2), I(6)}},
        {"var t = 0; for i in a .. b { t += i; } return t;", {I(6), I(2)}},
        {"var t = 0; for i in a .. b { t += i; } return t;", {I(kMin), I(kMin + 2)}},
        {"var t = 0; for i in a .. b { t += i; } return [t, i];", {I(kMax - 2), I(kMax)}},
        {"var t = 0; for i in a .. a + 3 { t += i; a = 100; } return [t, a];", {I(1)}},
        {"var t = 0; for i in 0 .. 3 { i = 10; t += i; } return t;"},
        {"for i in 0 .. 3 { } return i;"},
        {"var n = 0; for i in 0 .. 3 { var int k = i * 2; n += k; } return n;"},
        {"var n = 0; for i in 0 .. 3 { for j in 0 .. 5 { if (j == 2) { break; } n += 1; } } return n;"},
        {"var n = 0; for i in 0 .. 6 { if (i % 3 == 0) { continue; } n += i; } return n;"},
        {"var t = 0; for x in [4, 5, 6] { if (x == 5) { continue; } t += x; } return t;"},
        {"var t = 0; for x in [4, 5, 6] { if (x == 5) { break; } t += x; } return [t, x];"},
        {"var t = \"\"; for k in {\"b\": 1, \"a\": 2} { t += k; } return t;"},
        {"var t = 0; for x in [] { t += 1; } for k in {} { t += 1; } return t;"},
        {"for i in 5 { }"},
        {"hits = 1;\nfor i in 1 .. 2.5 { }"},
        {"for i in a ..\nb { }", {S("x"), I(1)}},
        {"for i in a .. b { }", {I(1), kNil}},
        {"hits = 1; break; hits = 2;"},
        {"hits = 1; continue; hits = 2;"},
        {"if (true) { hits = 3; break; } return 1;"},
        {"for x in [1, 2] { hits += x; } break;"},
        {"hits = 0; while (true) { if (hits > 2) { continue; } hits += 1; if (hits == 3) { return hits; } }"},
        {"return;"},
        {"hits = 4;"},
        {"return a;", {S("t")}},
        {"for i in 0 .. 10 { if (i == 3) { return i; } } return -1;"},
        {"var i = 0; while (true) { i += 1; if (i > 4) { return i * 100; } }"},
        {"for x in [7, 8] { return x; }"},
        {"for k in {\"p\": 1} { return k; }"},
        {"for i in 0 .. 3 { for j in 0 .. 3 { if (i * j == 2) { return [i, j]; } } }"},
        {"for i in 0 .. 3 { for x in [1, 2] { if (i == 1) { return [i, x]; } } }"},
        {"classic::fail(\"ParseError\", \"c/a.cls\", 7, \"bad\");"},
        {"a + 1;\nreturn 2;", {I(1)}},
        {"a;\nb;\nreturn a;", {I(1), I(2)}},
        {"a +\n1;", {S("x")}},
        {"bump(); bump(); self.bump(); return hits;"},
    };
}

// Every binary operator over values of every kind, as the value of a
// return, of an assignment to an untyped and an int local, and as a
// condition.
std::vector<BodyRow> operatorRows() {
    // Crosses 11 operators, 14 values on each side and 7 forms, which makes 15092 rows, and the
    // compound assignments below add 784. Every row costs three runs with a rig of its own, so one
    // more value or form here is felt in the running time.
    const char* ops[] = {"+", "-", "*", "/", "%", "==", "!=", "<", "<=", ">", ">="};
    // Chosen for their pairs more than for themselves: kMin with -1 for division and remainder,
    // kMax and kMin for sums that leave the range, zero divisors in both number kinds, and an
    // empty text, false and nil for truth tests and mixed comparisons.
    const ScriptValue values[] = {I(7),   I(-3),  I(0),     I(-1),   I(kMin),  I(kMax),  F(2.5f),
                                  F(0.0f), F(-1.0f), S("ab"), S(""), B(true), B(false), kNil};
    // The same operator in places where it may compile differently: as an answer, into an untyped
    // and an int local, as a branch test, as a loop test, and inside and, or and not. The operands
    // do not change in the while form, so a true test would hold for good; the break at n = 3 ends
    // it.
    const char* forms[] = {
        "return a OP b;",
        "var r = 0; r = a OP b; return r;",
        "var int r = 0; r = a OP b; return r;",
        "if (a OP b) { return 1; } return 0;",
        "var n = 0; while (a OP b) { n += 1; if (n > 2) { break; } } return n;",
        "if (a OP b or not (b OP a)) { return 1; } return 0;",
        "return [a OP b and b OP a, not (a OP b)];",
    };
    std::vector<BodyRow> rows;
    for (const char* op : ops)
        for (const ScriptValue& x : values)
            for (const ScriptValue& y : values)
                for (const char* form : forms) {
                    std::string body = form;
                    // Each search starts from the beginning and stops when no OP is left. That
                    // ends because no operator contains the letters OP, and it leaves the rest
                    // alone because the forms use those capitals nowhere else. For "<" the last
                    // form becomes `return [a < b and b < a, not (a < b)];`.
                    for (std::size_t at = body.find("OP"); at != std::string::npos; at = body.find("OP"))
                        body.replace(at, 2, op);
                    rows.push_back({body, {x, y}});
                }
    // `+=` and `-=` into locals of each kind.
    const char* compound[] = {
        "var r = a; r += b; return r;",
        "var r = a; r -= b; return r;",
        "var int r = a; r += b; return r;",
        "var float r = a; r -= b; return r;",
    };
    // a is stored in r first and only then changed by b, so in the typed forms a value that does
    // not fit the kind already meets the store, before the compound operator is reached.
    for (const ScriptValue& x : values)
        for (const ScriptValue& y : values)
            for (const char* form : compound) rows.push_back({form, {x, y}});
    return rows;
}

// Rows for what an expression answers and for the order in which its parts are worked out. print
// keeps its arguments, so `print(1) + print(2) * print(3)` shows the order of the calls even
// though each answers 0. The four rows with a patch have an operand that changes the very local
// the other operand reads; the ones after them read locals in place beside operands that leave
// them alone.
std::vector<BodyRow> expressionRows() {
    return {
        {"return 1 + 2 * 3 - 4 / 2 % 3;"},
        {"return 2147483647 + 1;"},
        {"return -2147483647 - 2;"},
        {"return 65536 * 65536;"},
        {"return 1.5 + 1 < 3;"},
        {"return \"a\" + \"b\" + a;", {S("c")}},
        {"return \"a\" + \"b\" + a;", {I(1)}},
        {"return [1] + 1;"},
        {"return {} == {};"},
        {"return 1 +\ntrue;"},
        {"var x = 1;\nreturn x\n+ \"a\";"},
        {"var x = 1; return x + id(x);"},
        {"var x = 1; return id(x) + x;"},
        {"var x = 1; return [x, id(x), x + 1];"},
        {"var x = 1;\nreturn x + 5;", {}, false, rightAssignsFirstLocal},
        {"var x = 1;\nreturn 5 + x;", {}, false, leftAssignsFirstLocal},
        {"var x = [4, 5];\nreturn x[1 - 1];", {}, false, indexAssignsFirstLocal},
        {"var x = 1; var t = 0; for i in x .. x + 3 { t = t * 10 + i; } return [t, x];", {}, false,
         rangeEndAssignsFirstLocal},
        // Locals read in place beside operands that cannot change them.
        {"var x = 2; var l2 = [1, 2, 3]; return [x + l2[x - 1], x * -x, x + (x and a), x - self.hits, l2[x % 3]];",
         {I(1)}},
        {"var x = 2; var t = 0; for i in x .. x * 3 { t += i; } return t;"},
        {"var x = 2;\nreturn x + l[\nx];"},
        {"var l2 = [1];\nreturn l2[\nnil + 1];"},
        {"return -a;", {I(kMin)}},
        {"return -a;", {F(2.5f)}},
        {"return -a;", {S("x")}},
        // A temporary and a local into a local: ints, floats, mixed, texts and a typed local.
        {"var r = 0; for i in 0 .. 3 { r = -r + i; } r = -a + b; return r;", {I(kMin), I(-1)}},
        {"var r = 0; r = a * 0.5 + b; return r;", {I(3), F(0.25f)}},
        {"var r = 0; r = (a + a) + b; return r;", {S("x"), S("y")}},
        {"var int r = 0; r = a * 2 + b; return r;", {F(1.5f), I(1)}},
        {"var r = 0; r = -a\n+ b; return r;", {I(1), kNil}},
        // A local and a temporary into a local.
        {"var l2 = [3, 1, 4]; var r = 0; for i in 0 .. 5 { r = r + l2[i % 3]; } r = a + -b; return r;", {I(kMax), I(-1)}},
        {"var r = 0; r = a + b * 0.5; return r;", {F(1.0f), I(3)}},
        {"var int r = 0; r = a + (b + b); return r;", {S("1"), S("2")}},
        {"var r = 0; r = a +\n-b; return r;", {I(1), S("x")}},
        {"return [not a, !b];", {I(0), S("")}},
        {"return [a and b, a or b, b and a, b or a];", {I(1), kNil}},
        {"return false and boom(1);"},
        {"return true or boom(1);"},
        {"return true and\nboom(1);"},
        {"var c = a < b; if (c) { return [c, 1]; } return [c, 0];", {I(1), I(2)}},
        {"var c = a == b; var d = a != b; return [c, d, c == d];", {S("x"), S("x")}},
        {"return [a, b, [a], {\"k\": a, 1: b}];", {I(1), S("s")}},
        {"var l2 = [1, 2, 3]; return l2[a];", {I(2)}},
        {"var l2 = [1, 2, 3];\nreturn l2[a];", {I(3)}},
        {"var l2 = [1, 2, 3];\nreturn l2[\na];", {I(-1)}},
        {"var l2 = [1, 2, 3];\nreturn l2[a];", {S("x")}},
        {"return {\"k\": 1, 2: \"two\"}[a];", {I(2)}},
        {"return {\"k\": 1}[a];", {S("z")}},
        {"return a[0];", {I(7)}},
        {"return self.hits + hits;"},
        {"return self.nothing;"},
        {"var m = {\"k\": 2}; return m.k;"},
        {"var m = {\"k\": 2};\nreturn m.z;"},
        {"return a.b;", {I(1)}},
        {"return self.bump() + self.bump() * 10;"},
        {"return self.id(a) + 1;", {I(4)}},
        {"hits = 1;\nreturn self.nowhere();"},
        {"return self.boom(1);"},
        {"print(a); print(\"x\" + str(a)); print(b); return str(a);", {I(12), B(true)}},
        {"print(str(nil)); return str([1, \"a\"]);"},
        {"return dynTwice(a);", {I(21)}},
        {"return dynTwice(a);", {S("q")}},
        {"return dynNothing(1) + 1;"},
        {"hits = 2;\nreturn nowhere(1);"},
        {"return str(1) + id(\"b\") + dynTwice(2);"},
        {"return print(1) + print(2) * print(3);"},
        {"var t = [print(1), {print(2): print(3)}];\nif (print(4) < print(5)) { print(6); } else { print(7); }"},
        {"for i in print(1) .. print(2) + 2 { print(i); }\nwhile (print(5) > 1) { }\nhits += print(7);\nself.fl = print(8);"},
        {"for x in [print(1), print(2)] { print(x); }\nreturn [id(print(3), print(4)), dynTwice(print(5)), self.id(print(6))];"},
        {"return [dynNothing(1), dynNothing(2), print(dynNothing(3))];"},
        {"var t = -\"a\";"},
        {"hits = 1;\nvar y = not a;\nreturn y + \"s\";", {I(0)}},
        {"var x = 1;\nvar y = [x,\nx + nil];"},
        {"var t = 0;\nfor x in [1, 2] {\nt += x;\nt += nil;\n}\nreturn t;"},
        {"var t = 0;\nfor x in [1, 2] {\nhits += x;\n}\nreturn t +\n\"z\";"},
        {"var t = 0;\nfor k in {\"a\": 1} {\nt = t + boom(k);\n}"},
        {"var t = [1, 2];\nvar u = t[0] + t[1];\nreturn u + t[\n2];"},
    };
}

// The operators, names, fields, indexing and loops that compile to
// instructions of their own: values, faults and their lines, short circuits.
std::vector<BodyRow> constructRows() {
    // Several rows differ only in their arguments, to take a short circuit both ways. In `a < 1
    // or\na + true`, a = 0 settles the test on the left, while a = 1 goes on to the right side,
    // whose fault belongs to the second line. A compiled jump to the wrong place shows in one of
    // the pair even if the other agrees.
    return {
        // unary
        {"return [-(-a), not not a, -a * 2, not (a > 1)];", {I(3)}},
        {"return [-(-a), not not a];", {F(-0.0f)}},
        {"var s = 0; for i in 0 .. 4 { s = -s + i; } return s;"},
        {"var x = a;\nvar y = -x;\nreturn [y, -(x - 1), -y, -2.5, not x];", {I(7)}},
        {"var x = a;\nvar y = -x;\nreturn [y, -(x - 1), -y, not x];", {F(1.5f)}},
        {"var x = a;\nvar y = 1;\ny = -\nx;", {kNil}},
        {"hits = 1;\nreturn -\na;", {B(true)}},
        {"return -a;", {kNil}},
        {"if (not a) { return 1; } return 0;", {S("")}},
        {"var i = 0; while (not (i > 3)) { i += 1; } return i;"},
        // and, or, not in conditions and as values
        {"if (a and b) { return 1; } return 0;", {I(1), I(2)}},
        {"if (a and b) { return 1; } return 0;", {I(1), I(0)}},
        {"if (a or b) { return 1; } return 0;", {I(0), S("")}},
        {"if (a or b) { return 1; } return 0;", {kNil, F(0.5f)}},
        {"if (not a or b and a) { return 1; } return 0;", {I(1), I(1)}},
        {"if (not a or b and a) { return 1; } return 0;", {I(1), I(0)}},
        {"if (not (a and b) or a) { return 1; } return 2;", {I(0), I(1)}},
        {"if (false and boom(1)) { return 1; } return 0;"},
        {"if (true or boom(1)) { return 1; } return 0;"},
        {"if (a < 1 or\na + true) { return 1; } return 0;", {I(1)}},
        {"if (a < 1 or\na + true) { return 1; } return 0;", {I(0)}},
        {"if (a > 1 and\nb +\nnil) { return 1; } return 0;", {I(2), I(0)}},
        {"if (not (a >\nb)) { return 1; } return 0;", {S("x"), I(0)}},
        {"var i = 0; while (i < 5 and i != a) { i += 1; } return i;", {I(3)}},
        {"var i = 0; while (i < 5 and i != a or i == 0) { i += 1; } return i;", {I(0)}},
        {"var i = 0; var n = 0; while (not (i >= 4) and (n < 9 or i < 2)) { i += 1; n += i * 3; } return [i, n];"},
        {"return (a and b) or (not a and b);", {I(0), I(2)}},
        {"return [a or id(b), a and id(b), id(a) or b];", {I(0), S("s")}},
        {"return [a or boom(1)];", {I(1)}},
        {"return a and\nboom(1);", {I(1)}},
        {"var c = 0; for i in 0 .. 9 { if (not (i % 3 == 0) or i > 7) { c += 1; } } return c;"},
        {"var x = 0.0; var c = 0; for i in 0 .. 9 { x = i * 0.5; if (x * 2.0 > 3.0 and x / 3.0 < 1.0) { c += 1; } } return [x, c];"},
        // += and -= of locals
        {"var x = a; x += b; x -= 1; return x;", {I(kMax), I(1)}},
        {"var x = a; x += b; x -= 1; return x;", {F(1.5f), I(2)}},
        {"var x = a; x += b; return x;", {S("a"), S("b")}},
        {"var x = a;\nx +=\nb; return x;", {S("a"), I(1)}},
        {"var int x = 1; x += a; x -= 0.25; return x;", {F(2.5f)}},
        {"var float x = 1; x += a; return x;", {I(2)}},
        {"var string t = \"\"; t += a; t += 1; return t;", {S("q")}},
        {"var x; x += 1; return x;"},
        // names of self and host
        {"hits = 2; hits = hits + shared; shared = shared - 1; return [hits, shared];", {}, false, hostHoldsShared},
        {"for i in 0 .. 3 { hits += shared; shared = i; } return [hits, shared];", {}, false, hostHoldsShared},
        {"shared = \"7\"; shared = 2.5; return shared;", {}, false, hostHoldsShared},
        // A component of few variables, whose misses are searched in place.
        {"component T { var int hits; var int b2; var c3 = 1;\n"
         "fn f() { for i in 0 .. 3 { b2 = b2 + shared + c3; hits = hits + b2; c3 = c3 * 2; } return [hits, b2, c3, shared]; } }",
         {}, false, hostHoldsShared},
        {"component T { var int hits; var b2 = 1;\n"
         "fn f() { hits = b2 + 1;\nreturn b2 + shared +\nnowhere; } }",
         {}, false, hostHoldsShared},
        {"fl = 2; fl = fl + 1; s = \"x\"; flag = 1; return [fl, s, flag];"},
        {"hits = 1;\nreturn nowhere + 1;"},
        {"hits = 1;\nnowhere = 1;"},
        // fields of self, the host, maps and other values
        {"self.fl = 2; self.fl = self.fl * 1.5; self.s = 3; self.flag = 0; return [self.fl, self.s, self.flag];"},
        {"return [self.name, self.NAME, host.name];"},
        {"return host.shared + self.hits;", {}, false, hostHoldsShared},
        {"host.shared = 7; host.shared += 1; return host.shared;", {}, false, hostHoldsShared},
        {"host.shared = \"x\"; return host.shared;", {}, false, hostHoldsShared},
        {"hits = 1;\nhost.nothing = 1;"},
        {"hits = 1;\nhost.Name = \"x\";"},
        {"self.hits = bump() + bump(); return self.hits;"},
        {"self.hits = 5; return [id(self).hits, self.hits + 1];"},
        {"var m = {\"k\": a}; return [m.k, m.k + 1];", {I(4)}},
        {"var o = a;\nreturn o.k;", {S("x")}},
        {"var o = a;\no.k = 1;", {kNil}},
        {"var t = 0; for i in 0 .. 5 { self.hits = self.hits + i; t += self.hits; } return t;"},
        // indexing
        {"var l2 = [3, 1, 4]; var s = 0; for i in 0 .. 9 { s = s + l2[i % 3]; } return s;"},
        {"return [[1, 2], [3]][a][b];", {I(0), I(1)}},
        {"return [[1, 2], [3]][a]\n[b];", {I(1), I(1)}},
        {"return {\"a\": 1, 2: \"b\", 1.5: 3}[a];", {F(1.5f)}},
        {"return {\"a\": 1, 2: \"b\"}[a];", {I(2)}},
        {"return \"abc\"[a];", {I(0)}},
        {"return id([5, 6])[a];", {I(1)}},
        {"return [5, 6][id(a)] + [7][0];", {I(1)}},
        {"var l2 = [1];\nreturn l2[\na + 1];", {I(0)}},
        // for … in
        {"var t = 0; var l2 = [1, 2, 3]; for x in l2 { for y in l2 { if (y > x) { break; } t += x * y; } } return t;"},
        {"var m = {\"a\": 1, \"b\": 2}; var t = 0; for k in m { t = t + m[k]; } return [t, k];"},
        {"for x in a { }", {kNil}},
        {"hits = 1;\nfor x in\na { }", {S("s")}},
        {"var t = 0; for x in [1, 2, 3, 4] { if (x == 2) { continue; } if (x == 4) { return [t, x]; } t += x; } return t;"},
        {"var t = 0; for x in [[1, 2], [3]] { for y in x { t += y; } } return t;"},
        {"var t = 0; for x in a { t += 1; } return t;", {I(1)}},
    };
}

// Room for `kBytes` more bytes of script values than the rig holds now.
template <std::uint64_t kBytes>
void byteRoom(ScriptRig& rig) {
    // The budget is an absolute figure, so the room is added to what the four counters hold at
    // this moment. It has to be set after the rig is ready and right before the call, since
    // anything allocated in between would use up part of the room. The runtime's code memory is
    // not in the sum.
    ScriptRuntime& runtime = *rig.runtime;
    runtime.byteBudget = runtime.scratch.bytesUsed() + runtime.arena.bytesUsed() + runtime.variableTextBytes +
                         runtime.retiredTextBytes + kBytes;
}

// Joins of texts: a join onto the text the join before made lengthens it
// in place, which no other value holding that text or its start may see;
// the byte budget still counts each join's whole text.
std::vector<BodyRow> joinRows() {
    // With "abc" and "de" the first row makes t = "abcde", u = "abcdex" and v = "abcdede". If u is
    // made by lengthening t in place, t must keep its five characters, and v must not write over
    // the x that u still shows. For `a + b + a` the joins count 5 and 8 bytes: 13 bytes of room
    // are enough, 12 stop at the second join and 4 at the first.
    const std::vector<ScriptValue> abc = {S("abc"), S("de")};
    return {
        {"var t = a + b; var u = t + \"x\"; var v = t + b; var w = u + u; return [t, u, v, w];", abc},
        {"var t = a + b; t = t + t; t = t + a; return t;", abc},
        {"var t = a + b; var u = str(1); var v = t + b; return [t, u, v];", abc},
        {"var l2 = [a + b]; var u = l2[0] + \"!\"; return [l2, u, a + b + 1];", abc},
        {"var t = \"\"; for i in 0 .. 3 { t = t + a; hits = hits + 1; } return [t, \"\" + t, t + \"\"];", abc},
        {"var t = a;\nfor i in 0 .. 5 {\nt = t +\nb;\n}\nreturn t;", abc, false, byteRoom<27>},
        {"var t = a;\nfor i in 0 .. 5 {\nt = t +\nb;\n}\nreturn t;", abc, false, byteRoom<26>},
        {"var t = a +\nb +\na;\nreturn t;", abc, false, byteRoom<4>},
        {"var t = a +\nb +\na;\nreturn t;", abc, false, byteRoom<12>},
        {"var t = a +\nb +\na;\nreturn t;", abc, false, byteRoom<13>},
        {"self.s = a + b;\nreturn self.s + b;", abc, false, byteRoom<12>},
    };
}

// Rows for calls: recursion, typed and default parameters, named arguments, other receivers and
// functions that stay outside the compiled loop. The helper four answers a * 1000 + b * 100 + c *
// 10 + d, so four(d: 1, c: 2, b: 3, a: 4) is 4321 and an argument bound to the wrong parameter
// shows as a digit in the wrong place. With down(62), f and the calls for 62 to 0 make 64 nested
// calls; the rows after it go one and two deeper.
std::vector<BodyRow> callRows() {
    return {
        {"return fib(15);"},
        {"return [even(10), odd(7), even(3), odd(0)];"},
        {"return down(62);"},
        {"return down(63);"},
        {"return down(64);"},
        {"return down(a) + 1;", {I(80)}},
        {"return typed(1, 2, true, \"s\");"},
        {"return typed(1.9, 3, 0, 5);"},
        {"return typed(\"7\", \"2.5\", \"x\", true);"},
        {"return typed(nil, nil, nil, nil);"},
        {"return typed([1], 1, 1, 1);"},
        {"return typed(1);"},
        {"return [floaty(1), floaty(1.5), floaty(true)];"},
        {"return floaty(\"x\");"},
        {"return [defaults(1), defaults(1, 2), defaults()];"},
        {"return [defaults(b: 3, a: 1), defaults(1, b = 9)];"},
        {"return [id(1, 2, 3), dynTwice(1, 2), id()];"},
        // Methods of other receivers.
        {"return [host.id(a), id(self).id(a) + 1];", {I(3)}},
        {"var o = self; var t = 0; for i in 0 .. 5 { t += o.id(i) + o.bump(); } return t;"},
        {"var o = self;\nreturn o.nowhere(1);"},
        {"var o = a;\nreturn o.id(1);", {I(5)}},
        {"var o = a;\nreturn o.id(1);", {kNil}},
        {"var o = self; return [o.id(id(a)), o.dflt(b: 2, a: 1), o.dflt(a)];", {I(4)}},
        {"var o = self;\nreturn o.boom(\na);", {I(1)}},
        {"var o = self; return o.fib(12) + o.down(3);"},
        // Arguments of any form, evaluated once each after the lookup, in
        // order, faulting at their own lines; on the walk's path too.
        {"var o = self; var t = 0; for i in 0 .. 4 { t += o.id(i % 3) + o.id(o.id(i) * 2); } return t;"},
        {"var o = self;\nreturn o.id(print(1) + print(2), print(3));"},
        {"var o = self;\nreturn [o.nowhere(print(1)), 2];"},
        {"var o = self;\nreturn o.id(a +\ntrue);", {I(1)}},
        {"var o = a;\nreturn o.id(print(1));", {I(5)}},
        {"var o = self; return [o.id(self.bump()), o.id(bump() + hits), hits];"},
        {"var o = self; return o.down(a - 1) + o.fib(a % 7) + o.dflt(a * 2);", {I(9)}},
        {"var o = self;\nreturn o.id(o.boom(\na));", {I(2)}},
        // One call site over receivers of other classes, round by round: the
        // method it keeps for one class is no answer for another, nor for a
        // name written in other letters, nor for a value that is no object.
        {"component T { var int hits;\n"
         "fn f(n) { var t = 0; for i in 0 .. n { var o = self; if (i % 2 == 1) { o = host; } t += o.twice(i) + self.twice(1); } return t; }\n"
         "fn twice(x) { return x * 3; }\n"
         "}\n"
         "component U { fn twice(x) { return x * 2; } }",
         {I(4)}},
        {"var o = self; var t = 0; for i in 0 .. 3 { t += o.ID(i) + o.id(i) + self.ID(1); } return t;"},
        {"var t = 0;\nfor i in 0 .. 3 {\nvar o = self;\nif (i == 2) { o = a; }\nt += o.id(i);\n}\nreturn t;", {I(5)}},
        {"return [1, 2][0] + id(self).late(2);"},
        {"component T { var int hits;\n"
         "fn f(n) { var t = 0; for i in 0 .. n { t += host.twice(i) + id(self).twice(1); } return t; }\n"
         "fn id(x) { return x; }\n"
         "}\n"
         "component U { fn twice(x) { return x * 2; } }",
         {I(4)}},
        // Defaults and named arguments, as inner calls of the compiled loop.
        {"var t = 0; for i in 0 .. 4 { t += dflt(i); t += dflt(i, b: 2); t += dflt(b: i, a: 1); } return t;"},
        {"return [dfault(1, 2), dfault(1)];"},
        {"var t = 0; for i in 0 .. 3 { t += id(dfault(i, i)); } t += dfault(\n5); return t;"},
        {"return [tnamed(1), tnamed(2.5, s: 3), tnamed(s: \"x\", n: \"4\")];"},
        {"var t = []; for i in 0 .. 3 { t = [later(i), later(i, c: i), later(c: 1, a: i, b: 2), later(i, 2, 3, c: 4)]; } return t;"},
        {"var t = 0; for i in 0 .. 2 { t += later(i, d: 1)[1] + later(b: i)[1]; } return t;"},
        {"return [defaults(a: 1, a: 2), defaults(c: 1), defaults(1, 2, b: 5)];"},
        // Parameters bound from the arguments' places: locals read in place,
        // literals, defaults and temporaries.
        {"var s = 1; for i in 0 .. 3 { s = defaults(s, b: i)[1] + id(s); } return [s, defaults(b: s, a: 2), defaults(s), id(s, s), bump()];"},
        {"var x = 1;\nreturn [defaults(x, id(x)), x, id(x + 1, x), defaults(b: x + 2)];"},
        {"var int k = 0;\nk = id(2.5);\nvar v = id(a);\nreturn [k, v, defaults(k, b: v)];", {I(6)}},
        {"return typed(1, 2, true, s: 5);"},
        {"return typed(1, 2, t: 5, s: [1]);"},
        {"return [floaty(x: 2), floaty()];"},
        {"var t = 0; for i in 0 .. 3 { t += dflt(b: id(i), a: fib(i)); } return t;"},
        {"return dflt(b:\n1 + true, a: 1);"},
        {"return id(a, b);", {I(1), I(2)}},
        // Three and four parameters bound from the arguments' places.
        {"var x = 1; var t = 0; for i in 0 .. 3 { t += four(i, x, 2, i) + four(x, i, 3); } return [t, three(x, id(x), x + 1)];"},
        {"var s = 1; for i in 0 .. 3 { s = four(s % 7, i, s, b) % 100; } return [s, three(s, bump(), s), three(c: s, a: 1)];", {I(0), I(4)}},
        {"return [three(1, 2), four(1, 2, 3, 4, 5), four(d: 1, c: 2, b: 3, a: 4)];"},
        {"return four(1, 2, 3, 4 +\ntrue);"},
        {"var x = 2;\nreturn x + four(x, x,\nx, nil);"},
        {"return sum3(a, 0, 2);", {I(30)}},
        {"return sum3(a, 0, 2);", {I(70)}},
        {"var x = 1;\nreturn x + boom(2);"},
        {"return down(3) +\nboom(1);"},
        {"var r = id(1);\nreturn r +\nnil;"},
        {"return id(1) +\nnil;"},
        {"return [id(1),\nid(2) + true];"},
        {"return late(3);"},
        {"return id(late(3));"},
        {"return [wide(1), wide(2) + wide(3)];"},
        {"return self.fib(10) + dynTwice(fib(5));"},
        {"var t = 0; for i in 0 .. 20 { t += fib(i % 7); } return t;"},
        {"return [t32(), t33(1), t32() + t33(2)];"},
        {"return sixteen(1);"},
        {"return [intParam(3), intParam(2.5), intParam(\"4\")];"},
        {"return [firstOf([1, 5, 2]), firstOf([1, 0, 7]), firstOf([]), sumOf([1, 2]), sumOf({})];"},
        {"return sumOf([1, \"a\"]) + 1;"},
        {"return firstOf(a);", {I(3)}},
        {"var t = 0; for i in 0 .. 3 { t += sumOf([i, i]); } return t;"},
        {"return [id(1), id(true), id(2 < 3), id()];", {}, false, idIsClassic},
        {"var int n;\nn = \"one\";\nvar int k = 0;\nk = \"k\";\nreturn [n, k, named(\"one\"), named(\"k\"), named(\"zz\")];",
         {}, false, namesAreNumbers},
        {"hits = \"one\"; return hits;", {}, false, namesAreNumbers},
        {"shared += 2;\nshared = shared * 2;\nreturn [shared, id(shared)];", {}, false, hostHoldsShared},
        {manyArgs(32)},
        {"hits = 1;\n" + manyArgs(33)},
        {"component T { var int hits;\n"
         "fn f(n) {\n"
         "hits += 1;\n"
         "if (n == 0) {\n"
         "return nil + 1;\n"
         "}\n"
         "return f(n - 1);\n"
         "}\n"
         "}",
         {I(10)}},
        {"component T { var int hits;\n"
         "fn f(n) { hits += 1; return g(n) + 1; }\n"
         "fn g(n) { if (n > 0) { return f(n - 1); } return h(); }\n"
         "fn h() {\n"
         "return\n"
         "hits + \"!\"; }\n"
         "}",
         {I(20)}},
        {"component T { var int hits;\n"
         "fn f(n) { hits += 1; return self.g(n) + 1; }\n"
         "fn g(n) { if (n > 0) { return f(n - 1); } return 0; }\n"
         "}",
         {I(40)}},
        {"component T { var int hits;\n"
         "fn f(n) { hits += 1; for x in [n] { return dynG(x); } }\n"
         "fn dynG(n) { if (n > 0) { return f(n - 1); } return 0; }\n"
         "}",
         {I(40)}},
    };
}

// An operator into a temporary that an assignment to a local takes as its
// left operand, over numbers of both kinds, wrapping ints, zero divisors and
// values that are not numbers.
std::vector<BodyRow> pairedOperatorRows() {
    // Eight values on each side and eight forms make 512 rows. Most forms run an operator whose
    // answer goes straight into a second one, so both need an edge value in turn: with r = 1, a =
    // 3 and b = kMax, the first `r * a + b` already passes the top of int by 3. The forms broken
    // over lines tell which of the two operators a fault belongs to.
    const ScriptValue values[] = {I(3), I(0), I(-1), I(kMax), F(0.5f), F(0.0f), S("t"), kNil};
    const char* forms[] = {
        "var r = 1; for i in 0 .. 3 { r = r * a + b; } return r;",
        "var r = 1; for i in 0 .. 3 { r = a - r * b; r = r / a - i; } return r;",
        "var r = 2;\nr = r %\na\n% b;\nreturn r;",
        "var r = 1; r = (a + 1) * 2 + b; r = r * 2 % b; return r;",
        "var int r = 1; r = r * a + b; return r;",
        "var float r = 1; r = a / b + a; return r;",
        "var string r = \"s\"; r = a + b + b; return r;",
        "var r = 1;\nfor i in 0 .. 2 {\nr = (r + a) *\nb;\n}\nreturn r;",
    };
    std::vector<BodyRow> rows;
    for (const ScriptValue& x : values)
        for (const ScriptValue& y : values)
            for (const char* form : forms) rows.push_back({form, {x, y}});
    return rows;
}

// Operators of two constants answered when compiled, `var t = …` stored
// as its own declaration, while loops tested after their bodies, and
// natives given their arguments in place.
std::vector<BodyRow> foldAndDeclareRows() {
    // The folded rows matter for their lines as much as for their values: in `nil + (2 *\n3)` the
    // constant is gone from the code, yet the fault must keep the line the walk gives. In the row
    // with `2 * 5`, `2 * 3` and `10 / 5`, the rounds 0, 1, 7, 8 and 9 count, so c ends at 10. Rows
    // like `var t = i + t` in a loop read the local in its own declaration, where a value left
    // from the round before could show.
    return {
        // Folded constants: every operator, ints, floats and both, nested,
        // as operands of any op, and the lines they leave.
        {"return [2 + 3, 2 - 3, 2 * 3, 7 / 2, 7 % 3, 7 / 0, 7 % 0, -7 % 3, 2 < 3, 2 <= 2, 3 > 4, 3 >= 4, 2 == 2, 2 != 2];"},
        {"return [2.5 + 1, 1 - 0.5, 9.8 * 0.1, 1 / 0.0, 5.5 % 2, 5.5 % 0, 0.1 < 0.2, 1.0 == 1, 1.5 != 1.5];"},
        {"return [2147483647 + 1, -2147483647 - 2, 65536 * 65536, -2147483647 - 1 / -1];"},
        {"var x = a; x = x - 9.8 * 0.1; x = 2 * 3 + x; return [x, 1 + 2 * 3 - 4 / 2, (1 + 2) * (3 + 4)];", {F(1.0f)}},
        {"var c = 0; for i in 0 .. 2 * 5 { if (i > 2 * 3 or i < 10 / 5) { c += 1 + 1; } } return c;"},
        {"var x = 0.0; var n = 0; while (x < 2.0 * 1.5) { x = x + 0.5 * 1.0; n += 1; } return [x, n];"},
        {"return (2 *\n3) +\nnil;"},
        {"return nil + (2 *\n3);"},
        {"var t = \"a\" + \"b\"; return [t, 1 + \"a\"];"},
        {"return 1 +\n(2 + true);"},
        {"var l2 = [10, 20, 30]; return [l2[3 - 2], l2[1 + 2]];"},
        // `var t = …` in and out of loops, of each value form.
        {"var s = 0; for i in 1 .. 20 { var t = a % i; var u = t * 3; var v = u - i; var w = v + t; s += w; } return s;", {I(97)}},
        {"var s = 0.0; for i in 0 .. 6 { var x = i * 0.5; var y = x / 3; var z = a - x; s = s + y + z; } return s;", {I(2)}},
        {"var t = a + b; var u = -a; var v = a; var w = [a, b]; var x = id(a); var y = 7; return [t, u, v, w, x, y];", {I(4), I(5)}},
        {"var t = a + b; return t;", {S("x"), S("y")}},
        {"var t = a + b; return t;", {S("x"), I(1)}},
        {"var t = a / b; var u = a % b; return [t, u];", {I(7), I(0)}},
        {"var t = a < b; var u = a == b; return [t, u];", {F(1.5f), I(2)}},
        {"var t = a;\nvar u = t +\ntrue;\nreturn u;", {I(1)}},
        {"var t = a;\nvar u = b +\nt;\nreturn u;", {kNil, I(1)}},
        {"for i in 0 .. 3 { var t = t; hits += 1; } return hits;"},
        {"var s = 0; for i in 0 .. 3 { var t = i; t = t + 1; s += t; } return s;"},
        {"var s = []; for i in 0 .. 3 { var t = [t, i]; s = t; } return s;"},
        {"var s = 0; for i in 0 .. 3 { var t = id(t); s = t; } return s;"},
        {"var s = 0; for i in 0 .. 3 { var t = i + t; s = t; } return s;"},
        {"var s = []; for i in 0 .. 3 { var t = t == nil; s = [s, t]; } return s;"},
        {"var s = 0; for i in 0 .. 3 { var t = id(t) != nil or i > 5; if (t) { s += 10; } s += 1; } return s;"},
        {"var s = 0; for i in 0 .. 3 { var int t = i * 2.5; var float u = i; s = s + t + u; } return s;"},
        {"var s = 0; for i in 0 .. 4 { if (i % 2 == 0) { var t = i * 10; s += t; } else { var t = i; s -= t; } } return s;"},
        {"var s = 0; for i in 0 .. 3 { var t = self.hits + i; hits = t; s += t; } return [s, hits];"},
        {"var s = \"\"; for i in 0 .. 3 { var t = s + \"x\"; s = t; } return s;"},
        // while loops: each operator, constants, and the general path.
        {"var i = 0; while (i < 5) { i += 1; } var j = 9; while (j >= 2) { j -= 3; } return [i, j];"},
        {"var i = 0; while (i <= a) { i += 1; } var j = 0; while (a > j) { j += 2; } return [i, j];", {I(4)}},
        {"var i = 0; while (i != a) { i += 1; } var j = 0; while (j == 0) { j = a; } return [i, j];", {I(3)}},
        {"var x = 0.0; while (x < a) { x = x + 0.75; } var y = 10; while (y > 2.5) { y -= 1; } return [x, y];", {F(2.0f)}},
        {"var t = \"\"; while (t < \"xxx\") { t = t + \"x\"; } return t;"},
        {"var i = 0;\nwhile (i <\na) {\ni += 1;\n}\nreturn i;", {S("x")}},
        {"var i = 0;\nwhile (i < 3) {\ni += 1;\n}\nwhile (i < 5 or\ni + true) {\ni += 1;\n}\nreturn i;"},
        {"var i = 0; var n = 0; while (i < 10) { i += 1; if (i % 3 == 0) { continue; } if (i == 8) { break; } n += i; } return [i, n];"},
        {"var i = 0; while (i < 3 or i == a) { i += 1; } return i;", {I(3)}},
        {"var i = 0; while (not (i >= 3) and (i < a or a == 0)) { i += 1; } return i;", {I(2)}},
        {"var i = 0; while (a) { a = a - 1; i += 1; } while (false) { i = 100; } return [a, i];", {I(3)}},
        {"var i = 0; while (i < 2) { var j = 0; while (j < 3) { j += 1; hits += 1; } i += 1; } return hits;"},
        {"var i = 0;\nwhile (i < 3) {\ni += 1;\nif (i == 2) {\nreturn i + nil;\n}\n}"},
        // Natives: arguments in place where no conversion applies, and the
        // walk's conversions, faults and truth rule where one does.
        {"var s = 0; for i in 0 .. 4 { s += doubled(i + 1) + doubled(i + 2); } return s;"},
        {"return [doubled(2.5), doubled(\"3\"), doubled(nil), doubled(true), doubled(self), doubled()];"},
        {"return [asIs(true), asIs(self), asIs(1, true), asIs(\"a\", self)];"},
        {"return [isOdd(3), isOdd(4), isOdd(true), isOdd(self)];"},
        {"hits = 1;\nreturn doubled(\n-1);"},
        {"hits = 1;\nreturn doubled(a) + 1;", {I(0)}},
        {"var t = 0;\nfor i in 0 .. 3 {\nt += doubled(i - 1);\n}\nreturn t;"},
        {"print(a); print(b); print(self); return print(1, true);", {B(false), F(0.5f)}},
    };
}

// The count that compareRows returns is not used, as most of these rows stay within f and would
// give no useful floor.
TEST(CompiledBody, FoldedDeclaredAndLoopedFormsMatchTheWalk) { compareRows(foldAndDeclareRows()); }

// while tests that count the round's step as they jump back, of every
// condition form; an operator whose answer is an assignment's right
// operand (`x = x + v * 0.1`); two moves between locals in a row.
std::vector<BodyRow> stepRightAndMoveRows() {
    // The remainder loop with 1071 and 462 goes through 147, 21 and 0 and answers [21, 0, 3]. Its
    // `x = y; y = t` is two moves in a row, and x must get the old y. Where the first move goes
    // into a typed local, as in `x = y; z = x` with an int x, the second has to carry the
    // converted value and not the one y held.
    std::vector<BodyRow> rows = {
        {"var i = 0; while (not (i >= a)) { i += 1; } var j = 0; while (j - a) { j += 1; } return [i, j];", {I(4)}},
        {"var i = 0; var go = true; while (go) { i += 1; go = i < 3; } while (not go) { go = true; i = -i; } return i;"},
        {"var i = 0; while (i < a and i != 7 or i == 100) { i += 1; } return i;", {I(9)}},
        {"var i = 0; while (i < 2 or (i < a and not (i == 5))) { i += 1; } return i;", {I(9)}},
        {"var i = 0; while (i < 3) { i += 1; if (i == 2) { continue; } hits += 1; } return [i, hits];"},
        {"var x = 0.0; var y = 0.0; var vx = a; var vy = b;\n"
         "while (y >= 0.0) { x = x + vx * 0.1; y = y + vy * 0.1; vy = vy - 9.8 * 0.1; vx = vx * 0.99; } return [x, y, vx, vy];",
         {F(3.5f), I(12)}},
        {"var x = a; var y = b; var n = 0; while (y != 0) { var t = x % y; x = y; y = t; n += 1; } return [x, y, n];",
         {I(1071), I(462)}},
        {"var x = a; var y = b; var n = 0; while (y != 0) { var t = x % y; x = y; y = t; n += 1; } return [x, y, n];",
         {F(7.5f), F(2.0f)}},
        {"var x = a; var y = b; var z = 0; x = y; y = z; z = x; return [x, y, z];", {S("s"), kNil}},
        {"var int x = 1; var y = a; var z = b; x = y; z = x; return [x, y, z];", {F(2.5f), I(3)}},
        {"var x = 1; var int y = 2; var z = a; x = z; y = x; return [x, y, z];", {F(2.5f)}},
        {"var x = 1; var bool y = true; var z = a; x = z; y = x; return [x, y];", {I(0)}},
        {"var x = a; var y = b; if (a > 0) { x = b; } y = x; return [x, y];", {I(1), I(2)}},
        {"var x = a; var y = b; if (a > 0) { x = b; } y = x; return [x, y];", {I(-1), I(2)}},
        {"var x = a;\nvar y = b;\nx = y;\ny = x +\nnil;", {I(1), I(2)}},
        {"var x = 1; if (false) { var int k; } k = x; x = k; return [x, k];"},
    };
    const ScriptValue values[] = {I(3), I(0), I(-1), I(kMax), F(0.5f), F(0.0f), S("t"), kNil};
    // Here the operator's answer is the right operand of the next one, in contrast to
    // pairedOperatorRows, where it is mostly the left. For - , / and % the order counts, so sides
    // swapped by the compiler would change the answer: `b - r * a` is not `r * a - b`.
    const char* forms[] = {
        "var r = 1; for i in 0 .. 3 { r = r + a * b; r = r - a / b; } return r;",
        "var r = 1; r = b - r * a; r = a % (r + b); return r;",
        "var r = 2;\nr = a %\n(r\n* b);\nreturn r;",
        "var int r = 1; r = b - r * a; return r;",
        "var float r = 0.5; r = r * (a + b); return r;",
        "var r = 0.5; var i = 0; while (i < 3) { r = r * (a - b); i += 1; } return r;",
    };
    for (const ScriptValue& x : values)
        for (const ScriptValue& y : values)
            for (const char* form : forms) rows.push_back({form, {x, y}});
    return rows;
}

TEST(CompiledBody, SteppingJumpsRightOperandsAndLocalMovesMatchTheWalk) { compareRows(stepRightAndMoveRows()); }

// `var s = 100 - d * 3`: a declaring store run with the operator before it,
// over values of every kind, in loops and in callees whose locals hold the
// last call's values; and the locals a call need not clear because its
// leading declarations store them first, beside those it must clear.
std::vector<BodyRow> declaringStoreAndEntryRows() {
    // In g of the first row, late is stored only when i is 2. The call for i = 3 reuses the same
    // place, so it must not answer with the value of the call before. In h it is w that is stored
    // for i below 2 and read in each call, while k is an int declared without a value and read at
    // once. Locals such as d and s are stored before any read, which is what lets a call leave
    // them uncleared.
    std::vector<BodyRow> rows = {
        {"component T { var int hits;\n"
         "fn f(a, b) { var t = []; for i in 0 .. 6 { var v = a; if (i % 2 == 1) { v = b; } var x = g(v, i); var y = h(v, i); t = [t, x, y]; }\n"
         "  return t; }\n"
         "fn g(p, i) { var d = p * 3; var s = 100 - d * 3; var q = d; if (i == 2) { var late = s; } return [d, s, q, late]; }\n"
         "fn h(p, i) { var int k; var m = k; var n = p + m * 2; if (i < 2) { var w = n; } var z = w; return [k, m, n, w, z]; }\n"
         "}",
         {I(7), F(1.5f)}},
        {"component T { var int hits;\n"
         "fn f(a, b) { var t = []; for i in 0 .. 4 { var x = g(i, a, b, i); t = [t, x]; } return t; }\n"
         "fn g(x, y, tx, ty) { var d = dist(x, y, tx, ty); var s = 100 - d * 3; if (x % 2 == 0) { s += 5; } return s * 0.5; }\n"
         "fn dist(ax, ay, bx, by) { var dx = ax - bx; var dy = ay - by; if (dx < 0) { dx = -dx; } if (dy < 0) { dy = -dy; }\n"
         "  return dx + dy; }\n"
         "}",
         {I(3), I(-2)}},
        {"component T { var int hits;\n"
         "fn f(a, b) { var t = []; for i in 0 .. 4 { var x = g(i, a); var y = g(b, i); t = [t, x, y]; } return t; }\n"
         "fn g(p, q) { hits += 1; var s = p * q - 1; var t = r(); return [s, t]; }\n"
         "fn r() { return 0; }\n"
         "}",
         {S("x"), I(2)}},
        {"component T { var int hits;\n"
         "fn f(a, b) {\nvar t = 0;\nfor i in 0 .. 3 {\nt = g(a, i,\nb);\n}\nreturn t;\n}\n"
         "fn g(p, q, r) {\nvar s = p * q +\nr;\nreturn s;\n}\n"
         "}",
         {I(2), kNil}},
        {"var s = a * b - 1; var u = s; var s2 = u / b + a; return [s, u, s2];", {I(kMax), I(-1)}},
    };
    const ScriptValue values[] = {I(3), I(0), I(-1), I(kMax), F(0.5f), F(0.0f), S("t"), kNil};
    const char* forms[] = {
        "var r = 0; for i in 0 .. 3 { var s = a - b * i; var u = s * 0.5 + a; r = [r, s, u]; } return r;",
        "var t = a * b % 7; var w = a / b - t; var v = 100 - a % b; return [t, w, v];",
        "var r = []; for i in 0 .. 3 { var x = decl2(a, b); var y = decl2(b, i); var z = decl2(i, a); r = [r, x, y, z]; } return r;",
        "var s = 1;\nvar t = s *\na - b;\nreturn t;",
    };
    for (const ScriptValue& x : values)
        for (const ScriptValue& y : values)
            for (const char* form : forms) rows.push_back({form, {x, y}});
    return rows;
}

// `return dx + dy`: an operator run with the return after it; `var d =
// f(…)`: a call's answer straight into the local it declares, for each call
// kind and where the walk answers instead; a float operator into an
// assignment of floats.
std::vector<BodyRow> returnAndAnswerRows() {
    // Most rows store the answer of a call in a local declared by the same statement. The forms
    // use the helpers radd, rsub, rmul and rgt, whose bodies are a single returned operator, so a
    // fault inside them must carry the helper's line and not the caller's. The last form has a
    // plain value or nil as receiver, so the call fails there and d must not be taken as stored.
    std::vector<BodyRow> rows = {
        {"var o = self; var d = o.nowhere(a); return d;", {I(1)}},
        {"var o = a;\nvar d = o.id(\nb);\nreturn [d, o];", {I(5), I(1)}},
        {"var t = 0;\nfor i in 0 .. 3 {\nvar d = dynTwice(i);\nvar e = doubled(i + 1);\nt = t + d + e;\n}\nreturn t;"},
        {"var t = [];\nfor i in 0 .. 3 {\nvar d = rsub(a, i);\nt = [t, d];\n}\nreturn t;", {S("s")}},
    };
    const ScriptValue values[] = {I(3), I(0), I(-1), I(kMax), F(0.5f), F(0.0f), S("t"), kNil};
    const char* forms[] = {
        "var t = []; for i in 0 .. 3 { var p = radd(a, i); var q = rmul(b, a); var r = rgt(a, b); var s = rsub(i, b); "
        "t = [t, p, q, r, s]; } return t;",
        "var o = self; var t = []; for i in 0 .. 2 { var d = self.id(a); var e = o.id(b); var g = id(a + i); "
        "var h = four(i, a, b, i); var k = fib(i + 2); t = [t, d, e, g, h, k]; } return t;",
        "var x = a; var y = b; var n = 0; while (n < 3) { x = x + y * 0.5; y = y - x * 2.5; var z = x * y + 1.5; n += 1; }"
        " return [x, y, z];",
        "var o = a;\nvar d = o.id(\nb);\nreturn [d, o];",
    };
    for (const ScriptValue& x : values)
        for (const ScriptValue& y : values)
            for (const char* form : forms) rows.push_back({form, {x, y}});
    return rows;
}

TEST(CompiledBody, ReturnedOperatorsAndAnswersIntoDeclaredLocalsMatchTheWalk) {
    // The first two forms call helpers for each of the 64 pairs of values, which is 128 rows that
    // can enter inner levels. A floor of 120 leaves a little room for changes to the table but
    // fails if one of the two forms stops entering them.
    EXPECT_GE(compareRows(returnAndAnswerRows()), 120);
}

TEST(CompiledBody, DeclaringStoresAfterAnOperatorAndCallEntriesMatchTheWalk) {
    // The decl2 form has 64 rows and four of the written ones call functions of their own; the
    // other forms stay within f. The floor therefore stands just below the number of rows that can
    // enter inner levels.
    EXPECT_GE(compareRows(declaringStoreAndEntryRows()), 60);
}

// Direct calls deep in recursion: each level's own locals read after the
// inner call returns, a fault several levels down with its line and
// message, the same call site meeting other kinds of values.
std::vector<BodyRow> levelFrameRows() {
    // In the first text each level keeps `here` = [n, x] and passes x and y on swapped. For a = 3
    // and b = 0 the levels hold [4, 3], [3, 0], [2, 3], [1, 0] and [0, 3], so a level that reads
    // `here` from another one's place after the inner call cannot give the right list by chance.
    // The second text subtracts only at the innermost level, so its fault has to unwind all levels
    // above.
    std::vector<BodyRow> rows;
    const ScriptValue values[] = {I(3), I(0), I(-2), F(0.5f), S("t"), kNil};
    const char* texts[] = {
        "component T { var int hits;\n"
        "fn f(a, b) { var r = down(4, a, b); return [r, hits]; }\n"
        "fn down(n, x, y) { hits += 1; var here = [n, x]; if (n > 0) { var below = down(n - 1, y, x);\n"
        "  var after = here; return [after, below]; }\n"
        "  return here; }\n"
        "}",
        "component T {\n"
        "fn f(a, b) { var t = []; for i in 0 .. 3 { var v = deep(i, a, b); t = [t, v]; } return t; }\n"
        "fn deep(n, x, y) { var k = n; if (n == 0) { var z = x -\ny; return [k, z]; }\n"
        "  var d = deep(n - 1, y, x); return [k, d]; }\n"
        "}",
        "component T {\n"
        "fn f(a, b) { var s = 0; for i in 0 .. 4 { s = pair(s, a, i); s = pair(b, s, i); } return s; }\n"
        "fn pair(p, q, i) { var w = i; if (i % 2 == 0) { return [p, w]; } return [q, w]; }\n"
        "}",
    };
    for (const ScriptValue& x : values)
        for (const ScriptValue& y : values)
            for (const char* text : texts) rows.push_back({text, {x, y}});
    return rows;
}

// Three texts over 6 by 6 values are 108 rows, and each text has f call another function of its
// component, so nearly all are required to enter inner levels.
TEST(CompiledBody, LevelFramesOfDirectCallsMatchTheWalk) { EXPECT_GE(compareRows(levelFrameRows()), 100); }

TEST(CompiledBody, PairedOperatorsMatchTheWalk) { compareRows(pairedOperatorRows()); }
TEST(CompiledBody, StatementsMatchTheWalk) { compareRows(statementRows()); }
TEST(CompiledBody, OperatorsMatchTheWalk) { compareRows(operatorRows()); }
TEST(CompiledBody, ExpressionsMatchTheWalk) { compareRows(expressionRows()); }
TEST(CompiledBody, ConstructsMatchTheWalk) { compareRows(constructRows()); }
TEST(CompiledBody, JoinsMatchTheWalk) { compareRows(joinRows()); }

// Each join counts the whole text it makes toward the byte budget, as a
// fresh copy would: `a + b + a + b` of "abc" and "de" takes 5, 8 and then 10
// bytes, so 23 bytes of room run it, 22 stop it at the third join, 12 at the
// second and 4 at the first.
TEST(CompiledBody, EachJoinCountsItsWholeTextTowardTheByteBudget) {
    struct Case {
        // The room is given as a byteRoom function and not as a number, because the amount is its
        // template argument; each entry thus names an instantiation of its own.
        void (*room)(ScriptRig&);
        const char* answer;
    };
    const Case cases[] = {
        {byteRoom<23>, "\"abcdeabcde\""},
        {byteRoom<22>, "fault 7: script used too much memory"},
        {byteRoom<13>, "fault 7: script used too much memory"},
        {byteRoom<12>, "fault 6: script used too much memory"},
        {byteRoom<4>, "fault 5: script used too much memory"},
    };
    for (bool compiled : {true, false})
        for (const Case& c : cases) {
            // A new rig for each case and each way of running, since the joins of an earlier call
            // would already have used part of the room. Unlike the rows, this test knows the
            // answers, so a miscount made alike by both ways fails too.
            ScriptRig rig(wrap("var t = a +\nb +\na +\nb;\nreturn t;"));
            ASSERT_TRUE(rig.ok()) << rig.error;
            c.room(rig);
            rig.runtime->compileBodies = compiled;
            rig.runtime->compileEveryBody = true;
            EXPECT_EQ(rig.describe(rig.run("f", {S("abc"), S("de")})), c.answer) << (compiled ? "compiled" : "walked");
        }
}
TEST(CompiledBody, CallsMatchTheWalk) {
    // Most call rows run callees in the caller's loop, else the rows would
    // only compare invokeFunction with itself.
    EXPECT_GE(compareRows(callRows()), 20);
}

// At every budget from 1 to one past what the run takes, the two stop at
// the same step with the same fault and line.
TEST(CompiledBody, StepBudgetRunsOutAtTheSamePoint) {
    // The rows are short and spread over many lines, because the line told when the steps run out
    // is part of what is compared. Each is run at every budget in turn, so a long row would be
    // costly.
    const std::vector<BodyRow> rows = {
        {"var t = 0;\nfor i in 0 .. 5 {\nt += i;\nhits += 1;\n}\nwhile (t > 0) {\nt -= 4;\n}\nreturn t;"},
        {"return fib(7);"},
        {"for i in 0 .. 4 {\nhits += down(i);\n}\nreturn hits;"},
        {"var t = 0;\nfor x in [1, 2, 3] {\nt += id(x);\n}\nfor k in {\"a\": 1} {\nt += 1;\n}\nreturn t;"},
        {"var i = 0;\nwhile (i < 3) {\ni += 1;\nself.bump();\nfor j in 0 .. i { hits += dynTwice(j); }\n}\nreturn hits;"},
        {"return [even(9),\nwide(1),\ndefaults(1)];"},
        {"return down(20) +\ntyped(1, 2, true, \"s\");"},
        {"return [t32(),\nt33(1),\nintParam(3)] + sixteen(2);"},
        {"return [even(6), floaty(1), sumOf([1, 2]), firstOf([0, 3])];"},
        {"return self.fib(4) + dynTwice(fib(3)) + id(1, 2);"},
        {"var t = 0;\nfor i in 0 .. 3 {\nt += sumOf([i, 1]) + late(i);\n}"},
        {"var i = 0;\nwhile (id(i) < 4) {\ni += 1;\n}\nfor j in id(0) .. id(3) {\n}\nreturn i;"},
        // Loop ends reached from ops on other lines, and after the walk.
        {"var t = 0;\nfor i in 0 .. 4 {\nif (i < 2) {\nt = t + i;\n}\n}\nreturn t;"},
        {"var t = 1;\nfor i in 0 .. 4 {\nif (i < 2) {\nt = -t;\n}\n}\nwhile (t < 9) {\nt = t +\n2;\n}\nreturn t;"},
        {"for i in 0 .. 9 {\nif (i > 5) {\nbreak;\n}\nvar u = i;\n}\nwhile (hits < 3) {\nif (hits > 0) {\nhits = hits + 2;\n} else {\nhits = 1;\n}\n}"},
        {"var t = 0;\nfor i in 0 .. 3 {\nt += dflt(i) + dflt(b: 1,\na: i);\n}\nreturn t + dfault(1);"},
        {"var t = 0;\nfor i in 0 .. 3 {\nt = defaults(t, b:\ni)[1] + id(\nt) + defaults(\ni)[1];\n}\nreturn t;"},
        {"var o = self;\nvar t = 0;\nfor i in 0 .. 3 {\nt += o.id(i) +\nhost.id(1);\n}\nreturn t;"},
        // for … in, indexing, fields and short circuits.
        {"var l2 = [1, 2, 3];\nvar t = 0;\nfor x in l2 {\nif (not (x == 2) or\nt > 4) {\nt += l2[x - 1];\n}\n}\nreturn t;"},
        {"var m = {\"a\": 1, \"b\": 2};\nfor k in m {\nself.hits = self.hits +\nm[k];\nfor x in [k] {\nhits -= 1;\n}\n}\nreturn -hits;"},
        {"var i = 0;\nwhile (i < 6 and\nnot (i == 9)) {\ni += 1;\nif (i > 2 or\nfalse) {\ncontinue;\n}\n}\nreturn i;"},
        // Loops tested after their bodies, declaring stores, natives.
        {"var i = 0;\nwhile (i < 4 or\ni == 9) {\nvar t = i * 2;\ni += 1;\n}\nwhile (i > 0) {\ni -= 1;\n}\nreturn i;"},
        {"var s = 0;\nfor i in 0 .. 3 {\nvar t = doubled(i + 1);\ns += t + 9.8 * 0.1;\n}\nreturn s;"},
        // Tests that count the step as they jump back, moves, right operands.
        {"var i = 0;\nvar go = true;\nwhile (go) {\ni += 1;\ngo = i < 3;\n}\nwhile (not (i <= 0)) {\ni -= 1;\n}\nreturn i;"},
        {"var x = 1071;\nvar y = 462;\nwhile (y != 0 and\nx > 0) {\nvar t = x % y;\nx = y;\ny = t;\n}\nreturn x;"},
        {"var x = 0.0;\nvar v = 2.0;\nwhile (x >= 0.0) {\nx = x + v * 0.5;\nv = v - 1.5;\n}\nreturn x;"},
    };
    for (const BodyRow& row : rows) {
        // The walk without a small budget gives the number of steps to go through. A row whose rig
        // fails reports 0 steps, which the first check refuses; otherwise the loop below would try
        // a single budget and say little.
        const Outcome full = runOnce(row, false);
        ASSERT_GT(full.steps, 0u) << row.body << "\n" << full.description;
        // Each budget means three runs in compareRow, so a row of 2000 steps would build some 6000
        // rigs. The bound keeps a row with a loop that grew by mistake from holding up the suite.
        ASSERT_LT(full.steps, 2000u) << row.body;
        // Starts at 1 because runOnce takes 0 as "leave the budget alone". The last value is one
        // more than the walk used, where the run has steps to spare; the values below it move the
        // stopping point through the row one step at a time.
        for (std::uint64_t budget = 1; budget <= full.steps + 1; ++budget) compareRow(row, budget);
    }
}

// The deepest call of `f(n - 1) + 1 + ... + 1` starts under k operators,
// so the nesting limit comes at a call depth set by k; it must come at the
// same call, for left- and right-nested sums, through generic nodes, in
// conditions, and with locals that need temporaries.
std::vector<BodyRow> nestingRows() {
    // sum(3, "f(n - 1)", " + 1") gives `f(n - 1) + 1 + 1 + 1`. Sums group to the left, so the call
    // is the innermost operand and starts while all k operators are still open.
    auto sum = [](int k, const char* first, const char* op) {
        std::string text = first;
        for (int i = 0; i < k; ++i) text += op;
        return text;
    };
    // nested(2, "x", "f(n - 1)") gives `x + (x + (f(n - 1)))`. Here the call is innermost on the
    // right, so each open operator already has a left value to keep while the call runs.
    auto nested = [](int k, const char* term, const char* last) {
        std::string text;
        for (int i = 0; i < k; ++i) text += std::string(term) + " + (";
        text += last;
        for (int i = 0; i < k; ++i) text += ")";
        return text;
    };
    // f counts its calls in hits before anything else, so the variables in the compared text tell
    // how many calls were started before a limit stopped the run. n = 0 ends the recursion without
    // evaluating the long expression.
    auto component = [](const std::string& answer) {
        return "component T { var int hits;\n"
               "fn f(n) {\nvar x = 1;\nhits += 1;\nif (n == 0) {\nreturn 0;\n}\nreturn " +
               answer + ";\n}\n}";
    };
    std::vector<std::string> texts;
    // The values of k set how much nesting each call adds: f(5) with k = 300 has about 1500
    // operators open when the innermost call starts. The neighbours 298, 299 and 300 shift the
    // limit by one operator per call, to catch a count that is off by one.
    for (int k : {40, 298, 299, 300, 499, 990}) texts.push_back(component(sum(k, "f(n - 1)", " + 1")));
    texts.push_back(component(sum(300, "-f(n - 1)", " + x")));
    texts.push_back(component(sum(400, "id(f(n - 1))", " - 1")) + "\n");
    texts.push_back(component(nested(60, "1", "f(n - 1)")));
    texts.push_back(component(nested(60, "x", "f(n - 1)")));
    texts.push_back(component("0; if (" + sum(350, "f(n - 1)", " + 1") + " > 0) { return 1; }"));
    texts.push_back(component("0; if (not (" + sum(330, "f(n - 1)", " + 1") + " < 0) and x > 0) { return 1; }"));
    texts.push_back(component("x and (" + sum(320, "f(n - 1)", " + 1") + ")"));
    texts.push_back(component("[-(" + sum(310, "f(n - 1)", " + 1") + ")][0]"));
    texts.push_back(component("self.hits + (" + sum(300, "f(n - 1)", " - hits") + ")"));
    std::vector<BodyRow> rows;
    for (std::string& text : texts) {
        // id for the generic row.
        text.insert(text.rfind('}'), "fn id(v) { return v; }\n");
        // n takes every value from 0 to 20 and then 27, 34 and so on up to 62, which is 27 values
        // for each of the 15 texts. Small n are tried one by one because a large k comes to the
        // limit after few calls; the wide steps are for texts with a small k, which need deep
        // recursion.
        for (int n = 0; n <= 62; n += (n < 20 ? 1 : 7)) rows.push_back({text, {I(n)}});
    }
    return rows;
}

TEST(CompiledBody, NestingLimitComesAtTheSameCall) {
    const std::vector<BodyRow> rows = nestingRows();
    for (const BodyRow& row : rows) {
        // Checks that the texts parse before any is compared, so that a mistake in the builders
        // gives one clear message and not a failure for every row. The message shows 200
        // characters and the length, as the largest text has 990 operators in one expression.
        ScriptRig rig(wrap(row.body));
        ASSERT_TRUE(rig.ok()) << rig.error << "\n" << row.body.substr(0, 200) << " ... " << row.body.size();
    }
    compareRows(rows);
}

// Small programs made from a fixed seed: statements and expressions of
// every kind above, mixed, over a few lines each, under a small budget so
// that a loop that never ends stops with a fault the two must agree on.
class ProgramMaker {
public:
    // The seed is the whole state, so one maker gives one program. MadeProgramsMatchTheWalk puts
    // the text into a single row before it is compared, so both ways run the same script, and a
    // failure prints that script through the row's label.
    explicit ProgramMaker(std::uint32_t seed) : state_(seed) {}

    // The three declarations come first so that any statement made later has locals to work on: x
    // and y untyped, one starting as an int and one as a float, and z typed. Between two and six
    // statements follow, and the last line answers all three locals, so a wrong store shows even
    // if nothing after it used the value.
    std::string body() {
        std::string text = "var x = 1;\nvar y = 2.5;\nvar int z = 3;\n";
        const int count = 2 + pick(5);
        for (int i = 0; i < count; ++i) text += statement(0);
        return text + "return [x, y, z, " + expr(1) + "];";
    }

private:
    int pick(int n) {
        // The unsigned product wraps at 32 bits, which C++ defines, so the numbers are the same on
        // each platform. The lowest 8 bits are dropped before the remainder because in a generator
        // of this form the low bits repeat after few steps. The answer lies from 0 to n - 1, and n
        // must not be 0.
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(n));
    }
    // Makes an expression that shrinks with depth: each nested call passes depth + 1 and from 4 on
    // only leaves come, so the recursion ends. A caller picks the size by the starting depth;
    // expr(3) allows one more layer above its leaves, while expr(0) may nest four.
    std::string expr(int depth) {
        static const char* leaves[] = {"a", "b", "x", "y", "z", "hits", "0", "1", "-1", "7", "2147483647",
                                       "2.5", "\"s\"", "true", "nil", "fl"};
        static const char* ops[] = {"+", "-", "*", "/", "%", "==", "!=", "<", "<=", ">", ">="};
        static const char* ints[] = {"a", "x", "z", "hits", "0", "1", "-1", "7", "2147483647", "-2147483647"};
        // Three leaves in four come from the list of ints. The mixed list also holds a text, nil
        // and true, which fault in many operators; if they came as often, most programs would stop
        // in their first statement. The numbers 16 and 10 are the lengths of the two arrays and
        // have to follow them when an entry is added.
        if (depth > 3 || pick(3) == 0) return pick(4) == 0 ? leaves[pick(16)] : ints[pick(10)];
        switch (pick(10)) {
            case 0: return "-" + expr(depth + 1);
            case 1: return "not " + expr(depth + 1);
            case 2: return "id(" + expr(depth + 1) + ")";
            case 3: return "dynTwice(" + expr(depth + 1) + ")";
            case 4: return "[" + expr(depth + 1) + ", " + expr(depth + 1) + "]";
            case 5: return (pick(2) ? "self.id(" : "id(self).id(") + expr(depth + 1) + ")";
            case 6: return "(" + expr(depth + 1) + (pick(2) ? " and " : " or ") + expr(depth + 1) + ")";
            case 7:
                switch (pick(4)) {
                    case 0: return "[" + expr(depth + 1) + ", " + expr(depth + 1) + "][" + std::to_string(pick(3)) + "]";
                    case 1: return "self.hits";
                    case 2: return "({\"k\": " + expr(depth + 1) + "}[" + expr(depth + 1) + "])";
                    default: return "down(" + std::to_string(pick(4)) + ")";
                }
            // Reached for 8 and 9, so an operator is twice as likely as each of the other forms.
            // The line break before the right operand gives nested operators different lines, so a
            // fault told for the wrong one is seen. The parentheses keep the grouping as it was
            // made.
            default: return "(" + expr(depth + 1) + " " + ops[pick(11)] + "\n" + expr(depth + 1) + ")";
        }
    }
    // Holds none, one or two statements, so empty blocks occur too. Each statement is made one
    // level deeper than the one that owns the block, and that is what ends the recursion in
    // statement.
    std::string block(int depth) {
        std::string text = "{\n";
        const int count = pick(3);
        for (int i = 0; i < count; ++i) text += statement(depth + 1);
        return text + "}\n";
    }
    // Counts the loop while its body is being made, so that the statements inside, also those in
    // nested if blocks, know that a break has something to leave. The count is taken back
    // afterwards, so the code after the loop is again outside.
    std::string loopBlock(int depth) {
        ++loops_;
        std::string text = block(depth);
        --loops_;
        return text;
    }
    std::string statement(int depth) {
        // From the fourth level on there is only a plain assignment, which has no block of its
        // own. Without this stop, blocks could go on opening blocks without end.
        if (depth > 2) return "x = " + expr(1) + ";\n";
        switch (pick(14)) {
            case 0: return "x = " + expr(0) + ";\n";
            case 1: return "y += " + expr(0) + ";\n";
            case 2: return "z -= " + expr(0) + ";\n";
            case 3: return "hits += " + expr(0) + ";\n";
            case 4: return "if (" + expr(0) + ") " + block(depth) + "else " + block(depth);
            case 5: return "if (" + expr(0) + ") " + block(depth);
            // The increment is the first statement of the body, ahead of the made block, so a
            // continue in the block cannot skip it. The block may still set x back, and then the
            // loop ends only by the step budget, which is allowed: both ways must stop at the same
            // step.
            case 6: return "while (x < " + std::to_string(pick(5)) + ") {\nx += 1;\n" + loopBlock(depth) + "}\n";
            // The start is -1, 0 or 1 and the end is any small expression, so there are empty
            // ranges, ends that are no int, and ends so large that the budget stops the loop.
            case 7: return "for i in " + std::to_string(pick(3) - 1) + " .. " + expr(3) + " " + loopBlock(depth);
            case 8: return "for v in [" + expr(2) + ", " + expr(2) + "] " + loopBlock(depth);
            case 9:
                // Outside a loop three of four picks become a harmless addition. The fourth keeps
                // its break or continue, because a jump with no loop around it is also something
                // both ways must treat alike, as some of the statement rows do.
                if (loops_ == 0 && pick(4) != 0) return "z += 1;\n";
                return pick(2) ? "break;\n" : "continue;\n";
            case 10: return pick(3) == 0 ? "return " + expr(0) + ";\n" : "print(" + expr(0) + ");\n";
            case 11: return "var w = " + expr(0) + ";\n";
            case 12:
                if (pick(2) == 0) return "for k in {\"a\": " + expr(2) + ", \"b\": 1} " + loopBlock(depth);
                return (pick(2) ? "self.fl = " : "self.hits = ") + expr(0) + ";\n";
            default: return expr(0) + ";\n";
        }
    }
    std::uint32_t state_;
    // The number of loop bodies that are open around the statement being made. Zero means that a
    // break made now would have no loop in the program text.
    int loops_ = 0;
};

TEST(CompiledBody, MadeProgramsMatchTheWalk) {
    // The seeds also give a value from 0 to 4 for a, while b is 0.5, so the programs meet ints and
    // floats from outside as well. The budget of 4000 goes to compareRow, which checks three runs
    // of two calls each for every seed.
    for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
        ProgramMaker maker(seed);
        const BodyRow row{maker.body(), {I(static_cast<std::int32_t>(seed % 5)), F(0.5f)}};
        compareRow(row, 4000);
    }
}

// Handlers the engine calls, of one statement each, answer, store, count
// their steps and calls, and fail exactly as the walk (compiled bodies off)
// does, through a trait call and an event, in turns, and with a step budget
// that runs out at the first or the second handler.
TEST(CompiledBody, HandlersOfOneStatementMatchTheWalk) {
    // Each body is used twice in one script: in OnHit, which has the parameters, and in Handle,
    // which has none. The same text thus reads amount once as a parameter and once as a name that
    // Handle does not declare, and the bodies that assign to it are tried in both settings.
    const char* bodies[] = {
        "return amount - 1;", "return amount;", "return 7;", "return;", "return w + amount;", "return amount < 3;",
        "hits += 1;", "hits -= amount;", "hits = amount;", "s = amount;", "fl = w;", "missing += 1;", "amount += 1;",
        // Operands from either parameter or a literal on either side.
        "return amount - w;", "return 2 * amount;", "return amount + 1.5;", "return a;", "hits = 3;", "s = \"t\";",
    };
    // The sets vary what arrives as amount: an int, the lowest int, from which `amount - 1` leaves
    // the range, a float, a text, and no argument at all where only two are given. In the last set
    // a is an int, which matters for the parameter list with `a: int`.
    const std::vector<ScriptValue> argSets[] = {
        {kNil, kNil, I(10)}, {kNil, I(2), I(kMin)}, {kNil, kNil, F(2.5f)}, {kNil, kNil, S("x")}, {kNil, kNil},
        {I(4), I(2), I(10)},
    };
    const char* params[] = {"a, w, amount", "a: int, w, amount", "a, w, amount: float"};
    for (const char* body : bodies)
        for (const char* list : params)
            for (const std::vector<ScriptValue>& args : argSets)
                for (std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{1}, kDefaultStepBudget}) {
                    std::string outcomes[2];
                    for (int compiled = 0; compiled < 2; ++compiled) {
                        // A fresh rig for each way, budget, set and parameter list, so nothing
                        // carries over between cases. Only compileBodies is switched;
                        // compileEveryBody keeps the value the rig came with, as this test is
                        // about handlers called in the usual way.
                        ScriptRig rig(std::string("component A { var int hits; var string s; var float fl;\n"
                                                  "fn OnHit(") + list + ") {\n" + body + "\n}\n"
                                      "fn Handle() {\n" + body + "\n}\n}\n"
                                      "component B { fn OnHit(a, w, amount) { return amount * 2; } }\n");
                        ASSERT_TRUE(rig.ok()) << rig.error;
                        ScriptRuntime& runtime = *rig.runtime;
                        runtime.compileBodies = compiled != 0;
                        runtime.stepBudget = budget;
                        ASSERT_TRUE(subscribeHandler(runtime, rig.componentObject("A"), "E", "Handle"));
                        std::string& out = outcomes[compiled];
                        // Keeps what is logged during both rounds. The text joins the outcome
                        // after the loop, so the two ways must also log the same messages and in
                        // the same order.
                        LogCapture log;
                        ScriptObject* hosts[] = {rig.host};
                        for (int round = 0; round < 2; ++round) {
                            // The trait call takes a pointer through which the values can be
                            // written, so it gets a copy made anew each round. The event and the
                            // next round then still start from the arguments of the set.
                            std::vector<ScriptValue> given = args;
                            auto asked = callTraitMethod(runtime, hosts, 1, *findTraitMethod("Fighter.OnHit"),
                                                         given.data(), static_cast<std::uint32_t>(given.size()));
                            out += (asked ? (asked->answered ? test::valueString(asked->value) : "none")
                                          : std::string(errorName(asked.error())));
                            auto ran = emitEvent(runtime, nullptr, "E", args.data(), static_cast<std::uint32_t>(args.size()));
                            out += " ran " + (ran ? std::to_string(*ran) : std::string(errorName(ran.error())));
                            // Besides the variables and steps, the text has the counters for
                            // calls. A short way of running a one-statement handler that left out
                            // one of them would answer rightly and still be noticed here.
                            out += " " + variablesOf(*rig.componentObject("A")) + " steps=" +
                                   std::to_string(runtime.stepsUsed) + " serial=" + std::to_string(runtime.callSerial) +
                                   " top=" + std::to_string(runtime.topLevelCalls) +
                                   " depth=" + std::to_string(runtime.callDepth) + " | ";
                        }
                        out += log.text();
                    }
                    EXPECT_EQ(outcomes[1], outcomes[0]) << body << " (" << list << ") budget " << budget;
                }
}

// Switching compilation off or on between two calls of one runtime: the
// body compiled for the first call neither leaks into a walked second call
// nor stays stale for a compiled one.
TEST(CompiledBody, SwitchingBetweenCallsChangesNothing) {
    for (const auto& rows : {statementRows(), callRows()})
        for (const BodyRow& row : rows) {
            if (row.known) continue;
            const std::string walked = runOnce(row, false).description;
            // The reference is a run in which both calls walk. The first line compiles the first
            // call and walks the second; the other does the reverse. As the whole text must match,
            // variables and counters left by one way have to be just what the other would have
            // left.
            EXPECT_EQ(runOnce(row, true, 0, true).description, walked) << row.body;
            EXPECT_EQ(runOnce(row, false, 0, true).description, walked) << row.body;
        }
}

// Rows that differ, each marked DIFFERS where it is written: skipped here
// with both outcomes, so that the runs above stay green.
TEST(CompiledBody, KnownDifferences) {
    std::string known;
    // Only the lists named here are searched for marked rows. compareRows skips a marked row
    // wherever it stands, so a list that is not here yet has to be added when one of its rows is
    // marked. With nothing marked, the text stays empty and the test simply passes.
    for (const auto& rows : {statementRows(), expressionRows(), constructRows(), callRows(), nestingRows()})
        for (const BodyRow& row : rows)
            if (row.known)
                known += row.body + "\n  compiled: " + runOnce(row, true).description +
                         "\n  walked:   " + runOnce(row, false).description + "\n";
    if (!known.empty()) GTEST_SKIP() << known;
}

// Which bodies compile (only .hvs ones) and run compiled when the engine
// calls them (those that loop or call); a body is compiled once per
// runtime, and another runtime compiles its own.
TEST(CompiledBody, WhatCompilesAndForWhichRuntime) {
    ScriptRig rig(
        "component T {\n"
        "fn straight() { var a = 1; a = a + 2; return a; }\n"
        "fn loops() { var s = 0; for i in 0 .. 3 { s += i; } return s; }\n"
        "fn calls() { return straight(); }\n"
        "fn classic() { for i in 0 .. 2 { } return 0; }\n"
        "}\n");
    ASSERT_TRUE(rig.ok()) << rig.error;
    // Cleared before any body is asked for, so the function is judged with the flag already off.
    // classic has a loop, and so would otherwise be of the kind that runs compiled when called
    // from outside.
    rig.function("classic")->script = 0;
    ScriptRuntime& runtime = *rig.runtime;
    // A straight body runs compiled only as a compiled body's inner call.
    EXPECT_NE(compiledBodyFor(runtime, *rig.function("straight")), nullptr);
    // straight neither loops nor calls, so it has a body but is not offered to a caller from
    // outside. That holds while compileEveryBody is off, and this test leaves it as the rig sets
    // it.
    EXPECT_EQ(compiledBodyToRun(runtime, *rig.function("straight")), nullptr);
    EXPECT_NE(compiledBodyToRun(runtime, *rig.function("calls")), nullptr);
    const CompiledBody* loops = compiledBodyFor(runtime, *rig.function("loops"));
    EXPECT_NE(loops, nullptr);
    // The same pointer comes back, which shows that the second request did not compile again. The
    // later request with compileBodies off must answer null although this body exists, so the
    // switch is looked at before the kept body.
    EXPECT_EQ(compiledBodyFor(runtime, *rig.function("loops")), loops);
    EXPECT_NE(compiledBodyFor(runtime, *rig.function("calls")), nullptr);
    EXPECT_EQ(compiledBodyFor(runtime, *rig.function("classic")), nullptr);
    runtime.compileBodies = false;
    EXPECT_EQ(compiledBodyFor(runtime, *rig.function("loops")), nullptr);
    runtime.compileBodies = true;

    // A second runtime asks for the same function object. It must get a body of its own, built in
    // its own code memory, since the first body belongs to the other runtime. The call at the end
    // then runs loops in the first runtime again: 0 + 1 + 2 gives 3, although the other has
    // compiled the function in between.
    ScriptRuntime other;
    const CompiledBody* own = compiledBodyFor(other, *rig.function("loops"));
    EXPECT_NE(own, nullptr);
    EXPECT_NE(own, loops);
    EXPECT_GT(other.code.bytesUsed(), 0u);
    EXPECT_EQ(rig.outcome("loops"), "3");
}

// A call site that has entered one method of self as an inner call reaches
// another object's method of that name when run for that object.
TEST(CompiledBody, OneCallSiteReachesEachObjectsOwnMethod) {
    // go belongs to A, but the test also runs it with B's object as self, so its one call
    // `self.hit(i)` has to look for hit in the object it is given and not in the component that
    // holds go.
    ScriptRig rig(
        "component A {\n"
        "fn hit(n) { return n + 1; }\n"
        "fn go() { var s = 0; for i in 0 .. 3 { s = s + self.hit(i); } return s; }\n"
        "}\n"
        "component B {\n"
        "fn hit(n) { return n * 10; }\n"
        "}\n");
    ASSERT_TRUE(rig.ok()) << rig.error;
    ScriptObject* a = rig.componentObject("A");
    ScriptObject* b = rig.componentObject("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const ScriptFunction& go = *rig.function("go");
    // For A the rounds add 1, 2 and 3, which makes 6; for B they add 0, 10 and 20, which makes 30.
    // A runs first, so that the call site has already met A's method when B comes, and again last,
    // to see that B's method does not stay behind either.
    for (const auto& [self, answer] : {std::pair{a, 6}, std::pair{b, 30}, std::pair{a, 6}}) {
        const auto result = invokeFunction(*rig.runtime, self, go, nullptr, 0);
        ASSERT_TRUE(result) << rig.describe(result);
        EXPECT_EQ(test::valueString(result->value), std::to_string(answer));
    }
    // Shows that go has a compiled body in this runtime. If it had none, the three answers above
    // would come from the walk and say nothing about a compiled call site.
    EXPECT_NE(compiledBodyFor(*rig.runtime, go), nullptr);
}

}  // namespace
}  // namespace halvren::script::runtime
