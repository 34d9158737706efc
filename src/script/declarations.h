#pragma once

// The declaration records of a parsed .hvs file: modules, types, enums,
// components, traits and data blocks. They live in the Arena of the parse.

#include <cstdint>
#include <string_view>

#include "script/arena.h"
#include "script/syntax.h"

namespace halvren::script {

struct TypeDecl {
    std::string_view name;
    std::string_view module;
    std::string_view parent;  // hosts only; empty when none
    Span<FieldDecl> fields;
    std::string_view sourceFile;
    std::uint32_t line = 0;
    std::uint8_t isHost = 0;
};

struct EnumValue {
    std::string_view name;
    std::string_view label;
    std::int32_t value = 0;
    std::uint8_t hasValue = 0;
};

struct EnumDecl {
    std::string_view name;
    std::string_view module;
    Span<EnumValue> values;
    std::string_view sourceFile;
    std::uint32_t line = 0;
};

struct ComponentDecl {
    std::string_view name;
    std::string_view module;
    Span<std::string_view> hostKinds;
    Span<std::string_view> traits;
    Span<FieldDecl> fields;
    Span<ScriptFunction*> functions;
    std::uint32_t line = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t bodyStart = 0;
    std::uint8_t isInline = 0;
};

enum class TraitKind : std::uint8_t { trait = 0, role = 1, mark = 2 };

struct TraitEngineInfo {
    std::string_view hostKind;
    std::string_view description;
    std::string_view descriptionCopy;
    TraitKind kind = TraitKind::trait;
};

struct TextPair {
    std::string_view text;
    std::string_view copy;
};

struct TraitMethodTexts {
    std::string_view combine = "all";
    TextPair when;
    TextPair defaultText;
    std::uint8_t hasDefault = 0;
    Span<TextPair> meanings;
    std::uint8_t live = 0;
};

struct TraitMethodDecl {
    ScriptFunction* function = nullptr;
    TraitMethodTexts* texts = nullptr;  // the foundation's only
    std::uint8_t hasBody = 1;
    std::uint8_t isNative = 0;
};

struct TraitDecl {
    std::string_view name;
    std::string_view module;
    Span<std::string_view> supertraits;
    Span<std::string_view> unused;  // left empty by the parser
    Span<TraitMethodDecl> methods;
    Span<FieldDecl> params;
    std::string_view sourceFile;
    TraitEngineInfo* engine = nullptr;  // the foundation's only
    std::uint32_t line = 0;
};

struct BlockField {
    std::string_view name;
    ExprNode* value = nullptr;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

struct BlockAttach {
    std::string_view component;
    Span<NamedArg> args;
    std::uint32_t line = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// One file's share of a level or battle block that several files define:
// where its definition stands and how many items of each list it brought,
// the lists holding the shares in order.
struct BlockPart {
    std::string_view file;
    std::uint32_t line = 0;
    std::uint32_t fields = 0;
    std::uint32_t vars = 0;
    std::uint32_t attaches = 0;
    std::uint32_t blocks = 0;
    std::uint8_t archetype = 0;  // it named the block's archetype
};

struct DataBlock {
    std::string_view kind;
    std::string_view name;
    std::string_view archetype;
    Span<BlockField> fields;
    Span<BlockAttach> attaches;
    Span<FieldDecl> vars;
    Span<DataBlock> blocks;
    ComponentDecl* component = nullptr;
    Span<ExprNode*> commands;
    // Per command, two source offsets (start, end).
    Span<std::uint64_t> commandSpans;
    Span<BlockPart> parts;  // a joined block's; empty when one file defines it
    std::uint32_t line = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

struct ScriptModule {
    std::string_view name;
    Span<std::string_view> uses;
    Span<ScriptFunction*> functions;
    Span<ComponentDecl*> components;
    Span<TraitDecl*> traits;
    Span<TypeDecl*> types;
    Span<EnumDecl*> enums;
    Span<DataBlock> blocks;
    Span<ExprNode*> calls;
};

}  // namespace halvren::script
