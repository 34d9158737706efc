/*
 * Gives a test a World in which it can build script objects, fill their variables and run a native
 * by its name. make ties a new script object to an engine record held by the world; var, set and
 * varOf then work on its variables, and call hands the object to the native's body together with
 * that world and its runtime. The free functions at the end shorten the writing of argument
 * values.
 */
#pragma once

// A World with hand-made objects whose natives are called by name, as a level registers them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rules.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::world::rigs {

class NativeRig : public ::testing::Test {
protected:
    // The rules are not part of the world member, so they have to be reset here or they would
    // carry over into the next test.
    void TearDown() override { rules::resetRules(); }

    script::runtime::ScriptObject& make(std::string_view name, state::ObjectKind kind) {
        script::runtime::ScriptObject* made = *world.runtime->createObject(name, nullptr);
        // The world owns the record and the script object only points to it. Growing the vector
        // moves the owning pointers, not the records, so the engine pointers of earlier objects
        // stay valid.
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        state::WorldObject& record = *world.engineRecords.back();
        record.kind = kind;
        made->engine = &record;
        // The position and angle are declared up front, so set can store into them straight away.
        for (std::string_view axis : {"x", "y", "z"})
            EXPECT_TRUE(setObjectVar(*made, axis, {script::ScriptValue::ofFloat(0.0f), script::VarKind::float_}));
        EXPECT_TRUE(setObjectVar(*made, "angle", {script::ScriptValue::ofFloat(0.0f), script::VarKind::float_}));
        return *made;
    }
    void var(script::runtime::ScriptObject& object, std::string_view name, script::ScriptValue value, script::VarKind kind) {
        EXPECT_TRUE(setObjectVar(object, name, {value, kind}));
    }
    // Stores into a variable the object has, by its declared kind.
    void set(script::runtime::ScriptObject& object, std::string_view name, script::ScriptValue value) {
        // A failed ASSERT leaves only this method; the calling test goes on.
        const auto id = script::lookupSymbol(name);
        ASSERT_TRUE(id);
        const auto index = object.vars.indexOf(*id);
        ASSERT_TRUE(index) << name;
        ASSERT_TRUE(script::runtime::storeVariable(*world.runtime, object, *index, value));
    }
    script::ScriptValue varOf(script::runtime::ScriptObject& object, std::string_view name) {
        const auto id = script::lookupSymbol(name);
        // An unknown name and a variable the object lacks both read as nil.
        const script::runtime::VarSlot* slot = id ? script::runtime::findObjectVariable(object, *id) : nullptr;
        return slot != nullptr ? slot->value : script::ScriptValue::nil();
    }
    std::int32_t intVar(script::runtime::ScriptObject& object, std::string_view name) {
        return script::valueAsInt(varOf(object, name));
    }
    // The native's int answer; -99 for an error.
    std::int32_t call(std::string_view native, script::runtime::ScriptObject* self, std::vector<script::ScriptValue> args) {
        const script::runtime::NativeFunction body = script::runtime::findNativeBody(native);
        EXPECT_NE(body, nullptr) << native;
        // A native that really answers -99 looks the same as an error, but a missing body also
        // fails the test.
        if (body == nullptr) return -99;
        auto answer = body(&world, *world.runtime, self, args.data(), static_cast<std::uint32_t>(args.size()));
        if (!answer) return -99;
        return script::valueAsInt(*answer);
    }
    void addArea(std::string name, std::vector<std::array<float, 3>> points, std::array<float, 2> control = {}) {
        world.geometry.areas.push_back({std::move(name), std::move(points), control});
    }

    state::World world;
};

inline script::ScriptValue txt(std::string_view text) { return script::ScriptValue::ofString(text); }
inline script::ScriptValue num(std::int32_t value) { return script::ScriptValue::ofInt(value); }
inline script::ScriptValue flo(float value) { return script::ScriptValue::ofFloat(value); }

}  // namespace halvren::world::rigs
