#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "script/runtime/runtime.h"
#include "support/script_tree.h"

namespace halvren::test {

// A parsed .hvs text with a runtime: a host object "host" and, attached to
// it, one component per component declaration of the text.
struct ScriptRig {
    explicit ScriptRig(std::string_view text, std::string_view fileName = "rig.hvs");

    std::unique_ptr<ParsedScript> parsed;
    std::unique_ptr<script::runtime::ScriptRuntime> runtime;
    script::runtime::ScriptObject* host = nullptr;
    std::vector<script::runtime::ScriptObject*> components;

    bool ok() const { return parsed->file.ok() && error.empty(); }
    std::string error;  // a parse or attach failure

    script::ComponentDecl* component(std::string_view name) const;
    script::runtime::ScriptObject* componentObject(std::string_view name) const;
    // The function of that exact name in any component of the text.
    script::ScriptFunction* function(std::string_view name) const;
    // Marks every function of the text as classic code.
    void makeClassic();
    // Links the text's calls as the checker would: to the text's function of
    // that name, else to the runtime's native; a name starting with byName
    // (when given) stays a call by name, any other stays unlinked.
    void linkCalls(std::string_view byName = {});

    // Runs a function on the component that declares it.
    Result<script::runtime::CallResult> run(std::string_view function, std::vector<script::ScriptValue> args = {});
    // The result written as writeValue writes it, or "fault <line>: <message>"
    // after a ScriptFault, or the error's name.
    std::string outcome(std::string_view function, std::vector<script::ScriptValue> args = {});
    std::string describe(const Result<script::runtime::CallResult>& result) const;
};

// Runs `return <expression>;` in a component with the given fields; the
// outcome as ScriptRig::outcome gives it. Classic code when `classic`.
std::string evalOutcome(std::string_view expression, bool classic = false, std::string_view fields = "");

std::string valueString(const script::ScriptValue& value);

using namespace script;
using namespace script::runtime;

// A classic compiler whose "parsed statements" are ready statements; it
// counts the functions it compiles.
class FakeClassicCompiler : public ClassicCompiler {
public:
    int compilations = 0;
    bool keep = true;
    // The local names of the function each statement belongs to.
    std::unordered_map<const void*, Span<std::string_view>> localsOf;

    class Gen : public ClassicCodeGen {
    public:
        explicit Gen(FakeClassicCompiler& owner) : owner_(owner) {}
        Result<std::uint16_t> localSlot(std::uint8_t, std::string_view name) override {
            names_.push_back(name);
            return static_cast<std::uint16_t>(names_.size() - 1);
        }
        Status compileStatement(std::vector<ScriptStatement>& out, const void* statement) override {
            auto locals = owner_.localsOf.find(statement);
            if (locals != owner_.localsOf.end())
                for (std::size_t i = names_.size(); i < locals->second.count; ++i) names_.push_back(locals->second[i]);
            out.push_back(*static_cast<const ScriptStatement*>(statement));
            return {};
        }
        std::vector<std::string_view>& localNames() override { return names_; }
        bool keepResult() const override { return owner_.keep; }

    private:
        FakeClassicCompiler& owner_;
        std::vector<std::string_view> names_;
    };

    Result<const void*> parseClassicFunctions(ScriptRuntime&, std::string_view) override {
        return static_cast<const void*>(nullptr);
    }
    Result<std::unique_ptr<ClassicCodeGen>> beginFunction(ScriptRuntime&, const ScriptClass*, const void*) override {
        ++compilations;
        return std::unique_ptr<ClassicCodeGen>(std::make_unique<Gen>(*this));
    }
    // `classic::name("x") = <literal>` sets a class variable.
    Result<std::optional<ClassVarInit>> findClassVarInitializer(ScriptRuntime&, const ScriptClass&,
                                                               const ScriptStatement& statement) override {
        if (statement.kind != StatementKind::assignment || statement.ops.assign.targetKind != AssignTarget::classicName ||
            statement.ops.assign.op != AssignOp::set || statement.ops.assign.value->kind != ExprKind::literal)
            return std::optional<ClassVarInit>();
        return std::optional<ClassVarInit>(
            ClassVarInit{statement.ops.assign.target.classicName.name, statement.ops.assign.value->ops.literal});
    }
};

// A classic class made of the bodies of a component's functions.
struct ClassicClass {
    explicit ClassicClass(ScriptRig& rig, std::string_view component = "T", std::string_view path = "classes/door.cls") {
        cls = rig.runtime->newClass();
        cls->sourcePath = path;
        for (ScriptFunction* f : rig.component(component)->functions) {
            auto& decl = decls.emplace_back();
            decl.name = f->name;
            decl.line = f->line;
            auto& body = bodies.emplace_back();
            for (const ScriptStatement& statement : f->body) body.push_back(&statement);
            if (rig.runtime->classicCompiler != nullptr)
                for (const ScriptStatement& statement : f->body)
                    static_cast<FakeClassicCompiler*>(rig.runtime->classicCompiler)->localsOf[&statement] = f->localNames;
            decl.body = {body.data(), static_cast<std::uint32_t>(body.size())};
            auto& params = paramLists.emplace_back();
            for (const ScriptParam& p : f->params) params.push_back({p.name, static_cast<std::uint8_t>(p.kind)});
            decl.params = {params.data(), static_cast<std::uint32_t>(params.size())};
            FunctionSlot* slot = rig.runtime->newSlot();
            slot->declaration = &decl;
            slot->sourcePath = path;
            slot->owner = cls;
            cls->functions.put(*internName(f->name), slot);
        }
    }
    ScriptClass* cls;
    std::deque<ClassicFunctionDecl> decls;
    std::deque<std::vector<const void*>> bodies;
    std::deque<std::vector<ClassicParamDecl>> paramLists;
};



}  // namespace halvren::test
