/*
 * Reads and prints material and post-processing rows, whose fields hold small records such as
 * channel(...) and step(...) that the plain field readers do not cover. Each codec pairs a read
 * function with a write function, and the field tables refer to the codecs by address. The channel
 * functions are public and work without an arena; thin adapters give them the signature that
 * fieldCodec takes. Failures are reported through rowFail with a RowError, and a failure inside a
 * nested record ends the whole read.
 */
#include "rules/rows/material_rows.h"

#include <cstddef>
#include <new>
#include <string>

#include "base/text.h"
#include "rules/rows/row_forms.h"
#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

// The number beside a word is what gets stored, not its position: dissolve stands last but is 1.
// Words can therefore be reordered freely, but their numbers have to keep matching the program
// values.
constexpr RowWord kProgramWords[] = {{"none", 0}, {"heat", 2}, {"tint", 3}, {"dissolve", 1}};
constexpr RowWordTable kProgramTable{kProgramWords, 4};
constexpr RowWord kBlendWords[] = {{"add", 0}, {"alpha", 1}, {"screen", 2}};
constexpr RowWordTable kBlendTable{kBlendWords, 3};
constexpr RowWord kPostWords[] = {{"grade", 0}, {"vignette", 1}, {"scanlines", 2}};
constexpr RowWordTable kPostTable{kPostWords, 3};

// A channel is a plain value that needs no arena storage, so the parameter is accepted and
// ignored.
Result<MaterialChannel> readChannel(script::Arena&, const ExprNode& node, RowError& code) {
    return readMaterialChannel(node, code);
}
Result<std::array<MaterialChannel, 3>> readRgb(script::Arena&, const ExprNode& node, RowError& code) {
    return readMaterialRgb(node, code);
}
void writeRgb(std::string& out, const std::array<MaterialChannel, 3>& rgb) {
    out += "[";
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        if (i) out += ", ";
        writeMaterialChannel(out, rgb[i]);
    }
    out += "]";
}

constexpr FieldCodec kChannelCodec = fieldCodec<MaterialChannel, readChannel, writeMaterialChannel>();
constexpr FieldCodec kRgbCodec = fieldCodec<std::array<MaterialChannel, 3>, readRgb, writeRgb>();

const MaterialRow kMaterialDefaults{};
// blend is the one field here with a second offset, that of hasBlend. The flag is needed because
// "add" is 0, so the number alone could not tell a chosen add from no choice.
const FieldSpec kMaterialFields[] = {
    {"name", F::exactString, U::required, true, offsetof(MaterialRow, name)},
    {"rgb", F::custom, U::defaulted, false, offsetof(MaterialRow, rgb), 0, 4, nullptr, &kRgbCodec},
    {"alpha", F::custom, U::defaulted, false, offsetof(MaterialRow, alpha), 0, 4, nullptr, &kChannelCodec},
    {"k", F::custom, U::defaulted, false, offsetof(MaterialRow, k), 0, 4, nullptr, &kChannelCodec},
    {"program", F::word, U::defaulted, false, offsetof(MaterialRow, program), 0, 1, &kProgramTable},
    {"blend", F::word, U::optional, false, offsetof(MaterialRow, blend), offsetof(MaterialRow, hasBlend), 1,
     &kBlendTable},
};
// The 6 counts kMaterialFields by hand and must change with the table, as must the 2 of
// kPostChainSpec further down.
constexpr RowKindSpec kMaterialSpec{"Material",     sizeof(MaterialRow), alignof(MaterialRow), &kMaterialDefaults,
                                kMaterialFields, 6};

// Takes the arguments by name, without regard to case or order. k and rgb may be left out and then
// keep the PostStep defaults, but a step without a program fails with missingField.
Result<PostStep> readPostStep(const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<script::NamedArg>* named, readRecordArgs(node, true, code));
    PostStep step;
    // A separate flag, because the program number 0 is a valid choice ("grade") and cannot stand
    // for "not given".
    bool program = false;
    for (const script::NamedArg& arg : *named) {
        if (text::equalsNoCase(arg.name, "program")) {
            HV_TRY_ASSIGN(std::int32_t number, readRowWord(*arg.value, kPostTable, code));
            step.program = static_cast<PostProgram>(number);
            program = true;
        } else if (text::equalsNoCase(arg.name, "k")) {
            HV_TRY_ASSIGN(step.k, readRowFloat(*arg.value, code));
        } else if (text::equalsNoCase(arg.name, "rgb")) {
            HV_TRY_ASSIGN(step.rgb, readRowVec3(*arg.value, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!program) return rowFail(code, RowError::missingField);
    return step;
}

// Anything but a list fails with expectedList. An empty list is valid and returns an empty span
// before any allocation.
Result<script::Span<PostStep>> readSteps(script::Arena& arena, const ExprNode& node, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(node);
    if (!items) return rowFail(code, RowError::expectedList);
    script::Span<PostStep> steps;
    if (items->count == 0) return steps;
    // Room for all steps is taken at once, as the item count is already known. The memory is raw,
    // so each step is constructed in place below, not assigned.
    steps.data = static_cast<PostStep*>(arena.allocate(sizeof(PostStep) * items->count, alignof(PostStep)));
    for (std::uint32_t i = 0; i < items->count; ++i) {
        HV_TRY_ASSIGN(PostStep step, readPostStep(*(*items)[i], code));
        new (&steps.data[i]) PostStep(step);
        // The count rises only after the step is constructed, so the span never covers raw memory.
        // If step 3 of 4 fails, the error is returned and the partly filled span is dropped.
        steps.count = i + 1;
    }
    return steps;
}

// Writes all three arguments of each step, defaults included, using the names that readPostStep
// accepts.
void writeSteps(std::string& out, const script::Span<PostStep>& steps) {
    out += "[";
    for (std::uint32_t i = 0; i < steps.count; ++i) {
        const PostStep& s = steps[i];
        if (i) out += ", ";
        out += "step(program = ";
        // A step from readPostStep got its number from this same table, so the lookup finds its
        // word.
        out += kPostTable.findNumber(static_cast<std::int32_t>(s.program))->word;
        out += ", k = ";
        writeRowFloat(out, s.k);
        out += ", rgb = [";
        writeRowFloat(out, s.rgb.x);
        out += ", ";
        writeRowFloat(out, s.rgb.y);
        out += ", ";
        writeRowFloat(out, s.rgb.z);
        out += "])";
    }
    out += "]";
}

constexpr FieldCodec kStepsCodec = fieldCodec<script::Span<PostStep>, readSteps, writeSteps>();

constexpr PostChainRow kPostChainDefaults{};
const FieldSpec kPostChainFields[] = {
    {"level", F::exactString, U::defaulted, true, offsetof(PostChainRow, level)},
    {"steps", F::custom, U::defaulted, false, offsetof(PostChainRow, steps), 0, 4, nullptr, &kStepsCodec},
};
constexpr RowKindSpec kPostChainSpec{"PostChain",      sizeof(PostChainRow), alignof(PostChainRow), &kPostChainDefaults,
                                 kPostChainFields, 2};

// One row made of defaults alone, so the kind has a built-in row even when no script supplies one.
constexpr PostChainRow kBuiltinPostChains[] = {{}};

}  // namespace

// Starts from a default channel and overwrites just the arguments given: channel(v = 0.5, rate =
// 2) leaves the bounds, wrap and flip_at as they were. An unknown name is an error, so a misspelt
// argument does not pass as a default.
Result<MaterialChannel> readMaterialChannel(const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<script::NamedArg>* named, readRecordArgs(node, false, code));
    MaterialChannel c;
    for (const script::NamedArg& arg : *named) {
        const ExprNode& value = *arg.value;
        if (text::equalsNoCase(arg.name, "v")) {
            HV_TRY_ASSIGN(c.v, readRowFloat(value, code));
        } else if (text::equalsNoCase(arg.name, "rate")) {
            HV_TRY_ASSIGN(c.rate, readRowFloat(value, code));
        } else if (text::equalsNoCase(arg.name, "min")) {
            HV_TRY_ASSIGN(c.min, readRowFloat(value, code));
        } else if (text::equalsNoCase(arg.name, "max")) {
            HV_TRY_ASSIGN(c.max, readRowFloat(value, code));
        } else if (text::equalsNoCase(arg.name, "wrap")) {
            HV_TRY_ASSIGN(c.wrap, readRowFloat(value, code));
        } else if (text::equalsNoCase(arg.name, "flip_at")) {
            // flip_at is read as a count, unlike the other arguments, which are floats.
            HV_TRY_ASSIGN(c.flipAt, readRowCount(value, code));
        } else if (text::equalsNoCase(arg.name, "kill_below")) {
            HV_TRY_ASSIGN(c.killBelow, readRowFloat(value, code));
            // Set only once the value has been read. The flag, not the number, says whether there
            // is a limit, so a kill_below of 0 still counts as given.
            c.hasKillBelow = true;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    return c;
}

// The list must hold exactly three channels: two or four give listItemCount, and a value that is
// no list gives expectedList.
Result<std::array<MaterialChannel, 3>> readMaterialRgb(const ExprNode& node, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(node);
    if (!items) return rowFail(code, RowError::expectedList);
    if (items->count != 3) return rowFail(code, RowError::listItemCount);
    std::array<MaterialChannel, 3> rgb;
    for (std::uint32_t i = 0; i < 3; ++i) {
        HV_TRY_ASSIGN(rgb[i], readMaterialChannel(*(*items)[i], code));
    }
    return rgb;
}

// Prints a channel in the form readMaterialChannel reads. A float that has no literal is left out,
// and reading the text back then gives the default for it.
void writeMaterialChannel(std::string& out, const MaterialChannel& c) {
    out += "channel(";
    bool first = true;
    auto put = [&](std::string_view name, float value) {
        // The number is formatted in its own string first, so a value that is skipped adds neither
        // its name nor a comma to out. With both bounds open, the text goes from rate straight to
        // wrap.
        std::string number;
        if (!writeFloatLiteral(number, value)) return;  // open bounds are the default
        out += first ? "" : ", ";
        first = false;
        out += name;
        out += " = ";
        out += number;
    };
    put("v", c.v);
    put("rate", c.rate);
    put("min", c.min);
    put("max", c.max);
    put("wrap", c.wrap);
    // flip_at is an integer and bypasses put, so the separator is handled here by the same rule.
    out += first ? "" : ", ";
    first = false;
    out += "flip_at = " + std::to_string(c.flipAt);
    // Written only when the flag is set, so that a channel without a limit does not gain one when
    // it is read back.
    if (c.hasKillBelow) put("kill_below", c.killBelow);
    out += ")";
}

// These give other code the word tables by reference. The tables have static storage, so the
// references stay valid while the program runs.
const RowWordTable& materialProgramWords() { return kProgramTable; }
const RowWordTable& materialBlendWords() { return kBlendTable; }
const RowWordTable& postProgramWords() { return kPostTable; }

constexpr FieldCodec materialChannelCodec = kChannelCodec;
constexpr FieldCodec materialRgbCodec = kRgbCodec;

// Materials come without built-in rows, while post chains start with the single default row above.
constexpr RowKindSpec materialKind = kMaterialSpec,
                      postChainKind = withBuiltins(kPostChainSpec, builtinList<kBuiltinPostChains>);

}  // namespace halvren::rules
