#pragma once

// Turns parsed classic function bodies into the statements and nodes the
// interpreter runs, the first time a function is called.

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "classic/class_script.h"
#include "classic/field_names.h"
#include "script/runtime/runtime.h"
#include "script/syntax.h"

namespace halvren::classic {

enum class LocalState : std::uint8_t { none = 0, maybe = 1, declared = 2 };
enum class ClassicStaticType : std::uint8_t { int_ = 0, float_ = 1, reference = 2, unknown = 3 };

ClassicStaticType staticTypeOf(std::uint8_t typeCode);

using ClassicIncludeHook = Status (*)(const ParsedClassicScript*& out, script::runtime::ScriptRuntime& runtime,
                                      std::string_view path, script::runtime::FaultDetail& diagnostic);
using ClassicCallInfoHook = script::runtime::NativeCallInfo (*)(const script::runtime::ScriptRuntime& runtime, script::SymbolId id);

// Start and end offsets packed as start << 32 | end; 0 is none.
using ClassicSpan = std::uint64_t;

struct LocalSlotState {
    LocalState state = LocalState::none;
    ClassicStaticType type = ClassicStaticType::unknown;
};

struct ClassicCompileContext {
    script::runtime::ScriptRuntime* runtime = nullptr;
    ClassicIncludeHook include = nullptr;
    ClassicCallInfoHook callInfo = nullptr;
    script::Arena* arena = nullptr;
    std::string_view sourceFile;
    std::string_view text;
    std::unordered_map<script::SymbolId, std::uint16_t> localMap;
    std::vector<LocalSlotState> states;
    std::vector<std::string_view> localNames;
    ClassicSpan includeSite = 0;
    std::uint32_t includeDepth = 0;
    std::uint32_t includeExpansions = 0;  // of this function's body
    std::optional<ClassicHostGroup> group;
    bool missingInclude = false;
};

// What the compiler knows of an expression while compiling it.
struct CompiledExpr {
    script::ExprNode* node = nullptr;
    ClassicStaticType type = ClassicStaticType::unknown;
    bool pure = false;
    bool literal = false;
};

// Body includes nested deeper than this, or past kMaxIncludeExpansions in
// one body, compile to an IncludeCycle fault.
inline constexpr std::uint32_t kMaxBodyIncludeDepth = 16;

Status compileStatement(ClassicCompileContext& context, std::vector<script::ScriptStatement>& list,
                        const ClassicStatement& statement);
// TooManyNames past 65,535 slots, so that 16-bit slots never wrap.
Result<std::uint16_t> localSlot(ClassicCompileContext& context, script::SymbolId symbol, std::string_view name);
Status compileClassicDeclaration(ClassicCompileContext& context, std::vector<script::ScriptStatement>& list,
                                 const ClassicDeclaration& declaration);
Status compileBodyInclude(ClassicCompileContext& context, std::vector<script::ScriptStatement>& list,
                          std::string_view path, std::uint32_t line);
Status emitIncludeFault(ClassicCompileContext& context, std::vector<script::ScriptStatement>& list, Error error,
                        std::string_view path, const script::runtime::FaultDetail& diagnostic);

struct ResolvedName {
    script::ExprNode::Operands target;
    script::AssignTarget kind = script::AssignTarget::local;
    ClassicStaticType type = ClassicStaticType::unknown;
};
Result<ResolvedName> resolveClassicName(ClassicCompileContext& context, script::SymbolId symbol,
                                        std::string_view name);
Result<CompiledExpr> compileClassicExpr(ClassicCompileContext& context, const ClassicExpr& expression);
ClassicSpan statementSpan(const ClassicCompileContext& context, std::uint32_t start, std::uint32_t end);

// Appends one statement; capacity grows from c to c + 1 + (c + 1) / 2 + 1.
void appendStatement(std::vector<script::ScriptStatement>& list, const script::ScriptStatement& statement);

// The compiler the runtime calls on a classic function's first run.
class ClassicFunctionCompiler : public script::runtime::ClassicCompiler {
public:
    Result<const void*> parseClassicFunctions(script::runtime::ScriptRuntime& runtime, std::string_view path) override;
    Result<std::unique_ptr<script::runtime::ClassicCodeGen>> beginFunction(script::runtime::ScriptRuntime& runtime,
                                                                  const script::runtime::ScriptClass* cls,
                                                                  const void* context) override;
    Result<std::optional<script::runtime::ClassVarInit>> findClassVarInitializer(script::runtime::ScriptRuntime& runtime,
                                                                       const script::runtime::ScriptClass& cls,
                                                                       const script::ScriptStatement& statement) override;
};

}  // namespace halvren::classic
