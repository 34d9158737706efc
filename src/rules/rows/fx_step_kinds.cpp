// The bitmap, attach, beam, emitter, ribbon and mesh steps.

#include <new>

#include "base/text.h"
#include "rules/rows/fx_steps.h"
#include "rules/rows/row_forms.h"

namespace halvren::rules {

namespace {

using script::NamedArg;

// parseBitmapStep casts these numbers straight to BitmapSite, so they must equal the enum's
// values. writeBitmap spells the same words itself; a renamed word has to change there as well.
constexpr RowWord kSiteWords[] = {{"muzzle", 0}, {"target", 1}};
constexpr RowWordTable kSiteTable{kSiteWords, 2};

// The numbers are cast to BeamKind in readBeamParams and looked up from BeamKind in writeBeam.
// They are the enum's values, not positions: billboards stands last and is 0.
constexpr RowWord kBeamKindWords[] = {
    {"ion", 1}, {"laser", 2}, {"current", 3}, {"lightning", 4}, {"billboards", 0},
};
// The count is given by hand and must follow the array, or a new word would not be found.
constexpr RowWordTable kBeamKindTable{kBeamKindWords, 5};

// Field names and rotation tags are compared without regard to case, so Effect and effect name the
// same field.
bool is(std::string_view name, std::string_view word) { return text::equalsNoCase(name, word); }

// Accepts only a string literal and returns a view of its text, not a copy. The steps built here
// keep such views, so the text behind the script nodes must live as long as they do. An empty
// literal is accepted.
Result<std::string_view> readString(const ExprNode& value, RowError& code) {
    if (!isStringLiteral(value)) return rowFail(code, RowError::expectedString);
    return value.ops.literal.payload.s;
}

// readRowInt with a negative number out of range (5).
Result<std::int32_t> readNonNegative(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(std::int32_t n, readRowInt(value, code));
    // Zero passes and -1 fails. Fields that may go below zero have to use readRowInt or
    // readRowFloat instead.
    if (n < 0) return rowFail(code, RowError::outOfRange);
    return n;
}

// Turns the null that rowListItems gives for a value that is no list into expectedList. On success
// the pointer is therefore never null, and callers dereference it without a test. The items still
// belong to the node.
Result<const script::Span<ExprNode*>*> readList(const ExprNode& value, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(value);
    if (!items) return rowFail(code, RowError::expectedList);
    return items;
}

// Checks the length before anyone indexes the list: callers loop up to the count they asked for
// and make no check of their own. With a count of 3, both [1, 2] and [1, 2, 3, 4] fail with
// listItemCount.
Result<const script::Span<ExprNode*>*> readFixedList(const ExprNode& value, std::uint32_t count, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readList(value, code));
    if (items->count != count) return rowFail(code, RowError::listItemCount);
    return items;
}

// The pattern of all record readers below: start from the struct's own defaults, walk the named
// arguments in whatever order they were written, fail on an unknown name and, where fields are
// required, check for them at the end. readRecordArgs gets true in the readers that have required
// fields and false in those that have none.
Result<BitmapParams> readBitmapParams(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, true, code));
    BitmapParams b;
    // Flags are needed because a value equal to the default can't be told from a field that was
    // left out. They are set only after the value has been read, since a failed read leaves the
    // function first.
    bool effect = false, pos = false, size = false, step = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "effect")) {
            HV_TRY_ASSIGN(b.effect, readString(v, code));
            effect = true;
        } else if (is(arg.name, "pos")) {
            HV_TRY_ASSIGN(b.pos, readRowVec3(v, code));
            pos = true;
        } else if (is(arg.name, "size")) {
            HV_TRY_ASSIGN(b.size, readRowFloat(v, code));
            size = true;
        } else if (is(arg.name, "step")) {
            HV_TRY_ASSIGN(b.step, readRowFloat(v, code));
            step = true;
        } else if (is(arg.name, "acc")) {
            HV_TRY_ASSIGN(b.acc, readRowFloat(v, code));
        } else if (is(arg.name, "alpha")) {
            HV_TRY_ASSIGN(b.alpha, readRowFloat(v, code));
        } else if (is(arg.name, "rgb")) {
            HV_TRY_ASSIGN(b.rgb, readRowVec3(v, code));
        } else if (is(arg.name, "delay")) {
            HV_TRY_ASSIGN(b.delay, readNonNegative(v, code));
        } else if (is(arg.name, "frames")) {
            HV_TRY_ASSIGN(b.frames, readNonNegative(v, code));
        } else if (is(arg.name, "material")) {
            HV_TRY_ASSIGN(b.material, readString(v, code));
        } else if (is(arg.name, "flash_rate")) {
            HV_TRY_ASSIGN(b.flashRate, readRowFloat(v, code));
        } else if (is(arg.name, "flash_down")) {
            HV_TRY_ASSIGN(b.flashDown, readRowBool(v, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    // Checked after the loop, so an unknown name is reported ahead of a missing field: B(effect =
    // "x", foo = 1) fails with unknownField although pos, size and step are missing too.
    if (!effect || !pos || !size || !step) return rowFail(code, RowError::missingField);
    return b;
}

// Reads a tag around one list, such as zy([10, 20]). The tag settles the form, and the form
// settles how many numbers the list must have; they land in r.v from slot 0 on, in the order
// writeAttach writes them.
Result<AttachRotation> readRotation(const ExprNode& value, RowError& code) {
    if (value.kind != script::ExprKind::call) return rowFail(code, RowError::expectedTag);
    AttachRotation r;
    std::string_view tag = value.ops.call.name;
    if (is(tag, "zy")) r.form = AttachRotationForm::zy;
    else if (is(tag, "xyz")) r.form = AttachRotationForm::xyz;
    else if (is(tag, "matrix")) r.form = AttachRotationForm::matrix;
    else return rowFail(code, RowError::unknownKind);
    // Exactly one positional argument and no named ones: zy([10, 20]) passes, while zy(10, 20) and
    // zy() fail with expectedTagValue. Without this check args[0] below could lie outside the
    // list.
    if (value.ops.call.args.count != 1 || !value.ops.call.named.empty())
        return rowFail(code, RowError::expectedTagValue);
    const ExprNode& arg = *value.ops.call.args[0];
    // Filling differs by form: zy uses two slots, xyz three and matrix all nine, so only the
    // matrix form replaces every default value by itself.
    switch (r.form) {
        case AttachRotationForm::zy: {
            HV_TRY_ASSIGN(RowVec2 zy, readRowVec2(arg, code));
            r.v[0] = zy.x;
            r.v[1] = zy.y;
            break;
        }
        case AttachRotationForm::xyz: {
            HV_TRY_ASSIGN(RowVec3 xyz, readRowVec3(arg, code));
            r.v[0] = xyz.x;
            r.v[1] = xyz.y;
            r.v[2] = xyz.z;
            break;
        }
        case AttachRotationForm::matrix: {
            // The nine numbers form one flat list, not three rows; a nested [[...], [...], [...]]
            // has three items and fails with listItemCount.
            HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readFixedList(arg, 9, code));
            for (std::uint32_t i = 0; i < 9; ++i) {
                HV_TRY_ASSIGN(r.v[i], readRowFloat(*(*items)[i], code));
            }
            break;
        }
    }
    // The slots a form leaves unused hold nothing of the default matrix.
    if (r.form != AttachRotationForm::matrix)
        for (std::uint32_t i = r.form == AttachRotationForm::zy ? 2 : 3; i < 9; ++i) r.v[i] = 0;
    return r;
}

// No field is required, so a slot that leaves out step or n keeps the BeamChainSlot defaults for
// them. This differs from readBeamChain, where all three fields must be given.
Result<BeamChainSlot> readChainSlot(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, false, code));
    BeamChainSlot slot;
    for (const NamedArg& arg : *named) {
        if (is(arg.name, "start")) {
            HV_TRY_ASSIGN(slot.start, readRowFloat(*arg.value, code));
        } else if (is(arg.name, "step")) {
            HV_TRY_ASSIGN(slot.step, readRowFloat(*arg.value, code));
        } else if (is(arg.name, "n")) {
            HV_TRY_ASSIGN(slot.n, readNonNegative(*arg.value, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    return slot;
}

// effect, from, to, size and left must be given. The remaining fields, kind among them, keep the
// BeamParams defaults when they are left out.
Result<BeamParams> readBeamParams(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, true, code));
    BeamParams b;
    bool effect = false, from = false, to = false, size = false, left = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "kind")) {
            // readRowWord turns the word into its table number, which becomes the enum value:
            // laser gives 2. A new beam kind needs a table entry before scripts can name it.
            HV_TRY_ASSIGN(std::int32_t kind, readRowWord(v, kBeamKindTable, code));
            b.kind = static_cast<BeamKind>(kind);
        } else if (is(arg.name, "effect")) {
            HV_TRY_ASSIGN(b.effect, readString(v, code));
            effect = true;
        } else if (is(arg.name, "from")) {
            HV_TRY_ASSIGN(b.from, readRowVec3(v, code));
            from = true;
        } else if (is(arg.name, "to")) {
            HV_TRY_ASSIGN(b.to, readRowVec3(v, code));
            to = true;
        } else if (is(arg.name, "size")) {
            HV_TRY_ASSIGN(b.size, readRowFloat(v, code));
            size = true;
        } else if (is(arg.name, "left")) {
            HV_TRY_ASSIGN(b.left, readNonNegative(v, code));
            left = true;
        } else if (is(arg.name, "link")) {
            HV_TRY_ASSIGN(b.link, readString(v, code));
        } else if (is(arg.name, "link2")) {
            HV_TRY_ASSIGN(b.link2, readString(v, code));
        } else if (is(arg.name, "material")) {
            HV_TRY_ASSIGN(b.material, readString(v, code));
        } else if (is(arg.name, "dir")) {
            HV_TRY_ASSIGN(b.dir, readRowVec3(v, code));
        } else if (is(arg.name, "div")) {
            HV_TRY_ASSIGN(b.div, readNonNegative(v, code));
        } else if (is(arg.name, "ticks")) {
            HV_TRY_ASSIGN(b.ticks, readNonNegative(v, code));
        } else if (is(arg.name, "delay")) {
            HV_TRY_ASSIGN(b.delay, readNonNegative(v, code));
        } else if (is(arg.name, "turn")) {
            HV_TRY_ASSIGN(b.turn, readRowFloat(v, code));
        } else if (is(arg.name, "chains")) {
            // The list must have exactly four entries even if fewer chains are wanted, because it
            // maps one to one onto b.chains. Leaving the whole field out keeps the default slots.
            HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readFixedList(v, 4, code));
            // The slots are read into a local array first, so b.chains changes only once all four
            // have been read.
            BeamChainSlot slots[4];
            for (std::uint32_t i = 0; i < 4; ++i) {
                HV_TRY_ASSIGN(slots[i], readChainSlot(*(*items)[i], code));
            }
            for (std::uint32_t i = 0; i < 4; ++i) b.chains[i] = slots[i];
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!effect || !from || !to || !size || !left) return rowFail(code, RowError::missingField);
    return b;
}

// One entry of a beam step's own chains list. start may be a full FxNumber, and its reader takes
// the arena; step and n are plain numbers. All three are required, so no entry silently relies on
// a default.
Result<BeamChain> readBeamChain(const ExprNode& value, script::Arena& arena, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, true, code));
    BeamChain chain;
    bool start = false, step = false, n = false;
    for (const NamedArg& arg : *named) {
        if (is(arg.name, "start")) {
            HV_TRY_ASSIGN(chain.start, readFxNumberForm(*arg.value, arena, code));
            start = true;
        } else if (is(arg.name, "step")) {
            HV_TRY_ASSIGN(chain.step, readRowFloat(*arg.value, code));
            step = true;
        } else if (is(arg.name, "n")) {
            HV_TRY_ASSIGN(chain.n, readNonNegative(*arg.value, code));
            n = true;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!start || !step || !n) return rowFail(code, RowError::missingField);
    return chain;
}

// Builds the span in arena memory. The items are copied out of the script nodes into BeamChain
// values, and nothing here frees them: the storage goes with the arena, which must outlive the
// step that holds the span.
Result<script::Span<BeamChain>> readBeamChains(const ExprNode& value, script::Arena& arena, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readList(value, code));
    script::Span<BeamChain> chains;
    // An empty list is valid and gives an empty span without asking the arena for anything.
    // writeBeam writes such a span as [].
    if (items->count == 0) return chains;
    // One block for the whole list, sized from the item count, because a span needs its elements
    // side by side. Allocating per item could not promise that, since readBeamChain may draw on
    // the same arena in between.
    chains.data = static_cast<BeamChain*>(arena.allocate(sizeof(BeamChain) * items->count, alignof(BeamChain)));
    for (std::uint32_t i = 0; i < items->count; ++i) {
        HV_TRY_ASSIGN(BeamChain chain, readBeamChain(*(*items)[i], arena, code));
        // The arena hands out raw memory, so the element is constructed in place; plain assignment
        // would write to an object that doesn't exist yet.
        new (&chains.data[i]) BeamChain(chain);
        // The count grows only after an element is constructed, so the span never covers raw
        // memory. If a later item fails, the span is dropped and the block stays in the arena.
        chains.count = i + 1;
    }
    return chains;
}

// Every field is optional, and those left out keep the RibbonLook defaults.
Result<RibbonLook> readRibbonLook(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, false, code));
    RibbonLook look;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "effect")) {
            HV_TRY_ASSIGN(look.effect, readString(v, code));
        } else if (is(arg.name, "material")) {
            HV_TRY_ASSIGN(look.material, readString(v, code));
        } else if (is(arg.name, "step")) {
            HV_TRY_ASSIGN(look.step, readRowFloat(v, code));
        } else if (is(arg.name, "max_points")) {
            HV_TRY_ASSIGN(look.maxPoints, readNonNegative(v, code));
        } else if (is(arg.name, "life")) {
            HV_TRY_ASSIGN(look.life, readNonNegative(v, code));
        } else if (is(arg.name, "jitter")) {
            // Takes exactly three whole numbers, none below zero: [1, 2] fails with listItemCount
            // and [1, -2, 3] with outOfRange. The local array keeps look.jitter untouched until
            // all three are read.
            HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readFixedList(v, 3, code));
            std::int32_t jitter[3];
            for (std::uint32_t i = 0; i < 3; ++i) {
                HV_TRY_ASSIGN(jitter[i], readNonNegative(*(*items)[i], code));
            }
            for (std::uint32_t i = 0; i < 3; ++i) look.jitter[i] = jitter[i];
        } else if (is(arg.name, "width")) {
            HV_TRY_ASSIGN(look.width, readRowFloat(v, code));
        } else if (is(arg.name, "taper_n")) {
            HV_TRY_ASSIGN(look.taperN, readNonNegative(v, code));
        } else if (is(arg.name, "taper")) {
            HV_TRY_ASSIGN(look.taper, readRowFloat(v, code));
        } else if (is(arg.name, "uv_step")) {
            HV_TRY_ASSIGN(look.uvStep, readRowFloat(v, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    return look;
}

// Nothing is required here, not even mesh. spin and alpha are read as material channels, while
// scale is a plain float.
Result<MeshParams> readMeshParams(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, false, code));
    MeshParams s;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "mesh")) {
            HV_TRY_ASSIGN(s.mesh, readString(v, code));
        } else if (is(arg.name, "material")) {
            HV_TRY_ASSIGN(s.material, readString(v, code));
        } else if (is(arg.name, "pos")) {
            HV_TRY_ASSIGN(s.pos, readRowVec3(v, code));
        } else if (is(arg.name, "scale")) {
            HV_TRY_ASSIGN(s.scale, readRowFloat(v, code));
        } else if (is(arg.name, "spin")) {
            HV_TRY_ASSIGN(s.spin, readMaterialChannel(v, code));
        } else if (is(arg.name, "alpha")) {
            HV_TRY_ASSIGN(s.alpha, readMaterialChannel(v, code));
        } else if (is(arg.name, "left")) {
            HV_TRY_ASSIGN(s.left, readNonNegative(v, code));
        } else if (is(arg.name, "delay")) {
            HV_TRY_ASSIGN(s.delay, readNonNegative(v, code));
        } else if (is(arg.name, "ticks")) {
            HV_TRY_ASSIGN(s.ticks, readNonNegative(v, code));
        } else if (is(arg.name, "done")) {
            HV_TRY_ASSIGN(s.done, readRowBool(v, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    return s;
}

}  // namespace

// Lets writeBeam use the very table the parser reads with, so both sides agree on the words. The
// table has static storage, so the reference stays valid for the whole run.
const RowWordTable& beamKindWords() { return kBeamKindTable; }

// Only b is required. Its record carries the fixed parameters, and the fields beside it add to
// them: size and rgb here are tunable forms with flags of their own and do not overwrite step.b.
Result<BitmapStep> parseBitmapStep(const ExprNode& call, script::Arena& arena, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(call, true, code));
    BitmapStep step;
    bool b = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "b")) {
            HV_TRY_ASSIGN(step.b, readBitmapParams(v, code));
            b = true;
        } else if (is(arg.name, "lift")) {
            HV_TRY_ASSIGN(step.lift, readRowFloat(v, code));
        } else if (is(arg.name, "size")) {
            HV_TRY_ASSIGN(step.size, readFxNumberForm(v, arena, code));
            // Records that the script gave a size, whatever its value: size = 0 still sets the
            // flag. writeBitmap relies on it to decide whether to write the field.
            step.hasSize = true;
        } else if (is(arg.name, "rgb")) {
            HV_TRY_ASSIGN(step.rgb, parseTunableColor(v, code));
            step.hasRgb = true;
        } else if (is(arg.name, "at")) {
            // muzzle gives 0 and target 1, the numbers kSiteTable pairs with BitmapSite.
            HV_TRY_ASSIGN(std::int32_t site, readRowWord(v, kSiteTable, code));
            step.at = static_cast<BitmapSite>(site);
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!b) return rowFail(code, RowError::missingField);
    return step;
}

// Takes no arena, unlike the other step parsers in this group, as none of the readers it calls
// needs one. link must be given; effect may be left out, which is why writeAttach writes link in
// every case and effect only when it isn't empty.
Result<AttachStep> parseAttachStep(const ExprNode& call, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(call, true, code));
    AttachStep step;
    bool link = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "effect")) {
            HV_TRY_ASSIGN(step.effect, readString(v, code));
        } else if (is(arg.name, "link")) {
            HV_TRY_ASSIGN(step.link, readString(v, code));
            link = true;
        } else if (is(arg.name, "offset")) {
            HV_TRY_ASSIGN(step.offset, readRowVec3(v, code));
        } else if (is(arg.name, "scale")) {
            HV_TRY_ASSIGN(step.scale, readRowFloat(v, code));
        } else if (is(arg.name, "ticks")) {
            HV_TRY_ASSIGN(step.ticks, readAdjustValue(v, code));
        } else if (is(arg.name, "rot")) {
            HV_TRY_ASSIGN(step.rotation, readRotation(v, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!link) return rowFail(code, RowError::missingField);
    return step;
}

// Only b is required. The outer size and ticks are kept beside those in step.b, not written over
// them, and has flags for from, to, size and ticks tell a given value from a default one.
Result<BeamStep> parseBeamStep(const ExprNode& call, script::Arena& arena, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(call, true, code));
    BeamStep step;
    bool b = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "b")) {
            HV_TRY_ASSIGN(step.b, readBeamParams(v, code));
            b = true;
        } else if (is(arg.name, "from")) {
            HV_TRY_ASSIGN(step.from, parseFxAnchor(v, arena, code));
            step.hasFrom = true;
        } else if (is(arg.name, "to")) {
            HV_TRY_ASSIGN(step.to, parseFxAnchor(v, arena, code));
            step.hasTo = true;
        } else if (is(arg.name, "chains")) {
            // chains has no flag: an absent field leaves the step's default span and [] gives an
            // empty one. This is the list of any length, not the four slots inside b.
            HV_TRY_ASSIGN(step.chains, readBeamChains(v, arena, code));
        } else if (is(arg.name, "size")) {
            HV_TRY_ASSIGN(step.size, readFxNumberForm(v, arena, code));
            step.hasSize = true;
        } else if (is(arg.name, "ticks")) {
            HV_TRY_ASSIGN(step.ticks, readAdjustValue(v, code));
            step.hasTicks = true;
        } else if (is(arg.name, "lift")) {
            HV_TRY_ASSIGN(step.lift, readRowFloat(v, code));
        } else if (is(arg.name, "actor")) {
            HV_TRY_ASSIGN(step.actor, readRowBool(v, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!b) return rowFail(code, RowError::missingField);
    return step;
}

// Starts from a preset look and lets the script replace parts of it. A look that names only a
// sprite still gets 15 frames, the preset size, rgb and alpha channels, and add switched on.
Result<EmitterLook> parseEmitterLook(const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(value, false, code));
    EmitterLook look;
    // A string literal lives for the whole run, so this default needs no storage from the script
    // or an arena.
    look.sprite = "flame2";
    look.frames = 15;
    // The channel is built from 8 and then given its own rate and max. A size from the script
    // replaces the channel as a whole, so size = 4 does not keep the 1.6 and 160 set here.
    look.size = materialChannelOf(8);
    look.size.rate = 1.6F;
    look.size.max = 160;
    for (MaterialChannel& c : look.rgb) c = materialChannelOf(1);
    look.alpha = materialChannelOf(1);
    look.add = true;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "sprite")) {
            HV_TRY_ASSIGN(look.sprite, readString(v, code));
        } else if (is(arg.name, "frames")) {
            HV_TRY_ASSIGN(look.frames, readNonNegative(v, code));
        } else if (is(arg.name, "size")) {
            HV_TRY_ASSIGN(look.size, readMaterialChannel(v, code));
        } else if (is(arg.name, "rgb")) {
            // The three channels are read together before any is copied, so rgb is replaced
            // completely or the parse fails.
            HV_TRY_ASSIGN(auto rgb, readMaterialRgb(v, code));
            for (std::size_t i = 0; i < 3; ++i) look.rgb[i] = rgb[i];
        } else if (is(arg.name, "alpha")) {
            HV_TRY_ASSIGN(look.alpha, readMaterialChannel(v, code));
        } else if (is(arg.name, "add")) {
            HV_TRY_ASSIGN(look.add, readRowBool(v, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    // Set only on success, and the one mark that separates a look that was given from none at all:
    // the presets above never appear in a step whose script has no look. writeEmitter tests this
    // flag before writing the record.
    look.present = true;
    return look;
}

// Only at is required. aim and the tunable numbers keep the EmitterStep defaults and have no
// flags, which is why writeEmitter writes them every time, while look carries its own present
// flag.
Result<EmitterStep> parseEmitterStep(const ExprNode& call, script::Arena& arena, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(call, true, code));
    EmitterStep step;
    bool at = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "at")) {
            HV_TRY_ASSIGN(step.at, parseFxAnchor(v, arena, code));
            at = true;
        } else if (is(arg.name, "aim")) {
            HV_TRY_ASSIGN(step.aim, parseFxAnchor(v, arena, code));
        } else if (is(arg.name, "ahead")) {
            HV_TRY_ASSIGN(step.ahead, readFxNumberForm(v, arena, code));
        } else if (is(arg.name, "speed")) {
            HV_TRY_ASSIGN(step.speed, readFxNumberForm(v, arena, code));
        } else if (is(arg.name, "timer")) {
            HV_TRY_ASSIGN(step.timer, readFxNumberForm(v, arena, code));
        } else if (is(arg.name, "max")) {
            HV_TRY_ASSIGN(step.max, readFxNumberForm(v, arena, code));
        } else if (is(arg.name, "life")) {
            HV_TRY_ASSIGN(step.life, readFxNumberForm(v, arena, code));
        } else if (is(arg.name, "link")) {
            HV_TRY_ASSIGN(step.link, readString(v, code));
        } else if (is(arg.name, "link2")) {
            HV_TRY_ASSIGN(step.link2, readString(v, code));
        } else if (is(arg.name, "rot")) {
            HV_TRY_ASSIGN(step.rot, readRowFloat(v, code));
        } else if (is(arg.name, "holds_attack")) {
            HV_TRY_ASSIGN(step.holdsAttack, readRowBool(v, code));
        } else if (is(arg.name, "delay")) {
            HV_TRY_ASSIGN(step.delay, readRowCount(v, code));
        } else if (is(arg.name, "spread")) {
            HV_TRY_ASSIGN(step.spread, readRowFloat(v, code));
        } else if (is(arg.name, "gravity")) {
            HV_TRY_ASSIGN(step.gravity, readRowFloat(v, code));
        } else if (is(arg.name, "drag")) {
            HV_TRY_ASSIGN(step.drag, readRowFloat(v, code));
        } else if (is(arg.name, "look")) {
            // The whole look is assigned at once, so its presets come from parseEmitterLook and
            // not from the EmitterStep default.
            HV_TRY_ASSIGN(step.look, parseEmitterLook(v, code));
        } else if (is(arg.name, "material")) {
            HV_TRY_ASSIGN(step.material, readString(v, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!at) return rowFail(code, RowError::missingField);
    return step;
}

// Both ends are required, since a ribbon has no default for either. look and delay may be left
// out; the step then keeps the look it was constructed with.
Result<RibbonStep> parseRibbonStep(const ExprNode& call, script::Arena& arena, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(call, true, code));
    RibbonStep step;
    bool from = false, to = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "from")) {
            HV_TRY_ASSIGN(step.from, parseFxAnchor(v, arena, code));
            from = true;
        } else if (is(arg.name, "to")) {
            HV_TRY_ASSIGN(step.to, parseFxAnchor(v, arena, code));
            to = true;
        } else if (is(arg.name, "look")) {
            HV_TRY_ASSIGN(step.look, readRibbonLook(v, code));
        } else if (is(arg.name, "delay")) {
            HV_TRY_ASSIGN(step.delay, readNonNegative(v, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    // A single error covers either missing end; the code doesn't tell which one it was.
    if (!from || !to) return rowFail(code, RowError::missingField);
    return step;
}

// at is the only required field. Without s the step keeps the default MeshParams, and a given s
// replaces them as a whole, with its own missing fields again at their defaults.
Result<MeshStep> parseMeshStep(const ExprNode& call, script::Arena& arena, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<NamedArg>* named, readRecordArgs(call, true, code));
    MeshStep step;
    bool at = false;
    for (const NamedArg& arg : *named) {
        const ExprNode& v = *arg.value;
        if (is(arg.name, "at")) {
            HV_TRY_ASSIGN(step.at, parseFxAnchor(v, arena, code));
            at = true;
        } else if (is(arg.name, "s")) {
            HV_TRY_ASSIGN(step.s, readMeshParams(v, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!at) return rowFail(code, RowError::missingField);
    return step;
}

}  // namespace halvren::rules
