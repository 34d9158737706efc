/*
 * Turns effect steps and the values inside them into script source text, appended to a string the
 * caller owns. writeFxSteps brackets a list and hands its steps one by one to writeFxStep, which
 * opens the tag for the kind, has the content written and closes the parenthesis itself. The
 * writers for single kinds name and separate their fields through Fields. Nested records and lists
 * go into the same string, so the order of the calls is the order of the text.
 */
#include "rules/rows/fx_print.h"

#include <string_view>

#include "rules/rows/row_forms.h"
#include "rules/script_source.h"

namespace halvren::rules {

namespace {

// The fields of one record literal, comma-separated.
class Fields {
public:
    // Keeps only a reference, so the string must outlive this object. Several Fields can work on
    // one string at a time, each with its own first_: a nested record starts without a comma, and
    // the outer one goes on with a comma after it.
    explicit Fields(std::string& out) : out_(out) {}
    // Writes the separator and "field = " and returns the same string. The caller has to append
    // the value before it starts the next field; two integer calls give "a = 1, b = 2".
    std::string& name(std::string_view field) {
        out_ += first_ ? "" : ", ";
        first_ = false;
        out_ += field;
        out_ += " = ";
        return out_;
    }
    void real(std::string_view field, float v) { writeRowFloat(name(field), v); }
    void integer(std::string_view field, std::int64_t v) { name(field) += std::to_string(v); }
    void flag(std::string_view field, bool v) { name(field) += v ? "true" : "false"; }
    void text(std::string_view field, std::string_view v) { (void)writeQuotedText(name(field), v); }
    // An empty text leaves no trace, not even in first_: when writeAttach has no effect to write,
    // link becomes the first field and gets no comma before it.
    void textIfAny(std::string_view field, std::string_view v) {
        if (!v.empty()) text(field, v);
    }
    void vec(std::string_view field, const RowVec3& v) {
        std::string& out = name(field);
        out += "[";
        writeRowFloat(out, v.x);
        out += ", ";
        writeRowFloat(out, v.y);
        out += ", ";
        writeRowFloat(out, v.z);
        out += "]";
    }
    void number(std::string_view field, const FxNumber& v) { writeFxNumber(name(field), v); }
    void anchor(std::string_view field, const FxAnchor& v) { writeFxAnchor(name(field), v); }
    void adjust(std::string_view field, const AdjustValue& v) { writeRowAdjust(name(field), v); }
    void channel(std::string_view field, const MaterialChannel& v) { writeMaterialChannel(name(field), v); }

private:
    std::string& out_;
    // Cleared by the first name() and never set again, so one Fields object serves one record.
    bool first_ = true;
};

// True when d alone carries the value, so a bare number loses nothing. A field added to FxNumber
// has to be tested here too, or writeFxNumber would drop it from numbers that otherwise look
// plain.
bool plain(const FxNumber& n) { return n.adj.empty() && n.sum.empty() && n.div == 1 && !n.isInt && !n.trunc; }

// f and b append to the same string, so the inner B(...) must be complete and closed before f
// writes its next field.
void writeBitmap(std::string& out, const BitmapStep& s) {
    Fields f(out);
    {
        std::string& o = f.name("b");
        o += "B(";
        Fields b(o);
        b.text("effect", s.b.effect);
        b.textIfAny("material", s.b.material);
        b.vec("pos", s.b.pos);
        b.real("size", s.b.size);
        b.real("step", s.b.step);
        b.real("acc", s.b.acc);
        b.real("alpha", s.b.alpha);
        b.vec("rgb", s.b.rgb);
        b.integer("delay", s.b.delay);
        b.real("flash_rate", s.b.flashRate);
        b.integer("frames", s.b.frames);
        b.flag("flash_down", s.b.flashDown);
        o += ")";
    }
    f.real("lift", s.lift);
    // This size and rgb are separate from the ones inside B(...). They are written only when their
    // flag is set, because parseBitmapStep turns the flag on for whatever it finds.
    if (s.hasSize) f.number("size", s.size);
    if (s.hasRgb) writeTunableColor(f.name("rgb"), s.rgb);
    // The two words have to match kSiteTable, which parseBitmapStep reads them with.
    f.name("at") += s.at == BitmapSite::muzzle ? "muzzle" : "target";
}

void writeAttach(std::string& out, const AttachStep& s) {
    Fields f(out);
    f.textIfAny("effect", s.effect);
    f.text("link", s.link);
    f.adjust("ticks", s.ticks);
    f.vec("offset", s.offset);
    std::string& o = f.name("rot");
    const AttachRotation& r = s.rotation;
    // The form decides how many values follow: 2 for zy, 3 for xyz and 9 for matrix, the same
    // lengths readRotation accepts. Slots of r.v past count are not written.
    const std::uint32_t count = r.form == AttachRotationForm::zy ? 2 : r.form == AttachRotationForm::xyz ? 3 : 9;
    o += r.form == AttachRotationForm::zy ? "zy([" : r.form == AttachRotationForm::xyz ? "xyz([" : "matrix([";
    for (std::uint32_t i = 0; i < count; ++i) {
        o += i ? ", " : "";
        writeRowFloat(o, r.v[i]);
    }
    o += "])";
    f.real("scale", s.scale);
}

// Two lists named chains come out. The one inside B(...) has exactly four slots of plain numbers;
// the one after it has as many entries as s.chains, and its start is an FxNumber.
void writeBeam(std::string& out, const BeamStep& s) {
    Fields f(out);
    {
        std::string& o = f.name("b");
        o += "B(";
        Fields b(o);
        // findNumber gives null for a number that has no word; billboards, the table's word for 0,
        // is written then.
        const RowWord* kind = beamKindWords().findNumber(static_cast<std::int32_t>(s.b.kind));
        b.name("kind") += kind ? kind->word : "billboards";
        b.text("effect", s.b.effect);
        b.textIfAny("link", s.b.link);
        b.textIfAny("link2", s.b.link2);
        b.textIfAny("material", s.b.material);
        b.vec("from", s.b.from);
        b.vec("to", s.b.to);
        b.real("size", s.b.size);
        b.integer("left", s.b.left);
        b.integer("div", s.b.div);
        b.integer("ticks", s.b.ticks);
        b.integer("delay", s.b.delay);
        b.vec("dir", s.b.dir);
        b.real("turn", s.b.turn);
        std::string& c = b.name("chains");
        c += "[";
        for (std::uint32_t i = 0; i < 4; ++i) {
            c += i ? ", C(" : "C(";
            // A new Fields for every slot starts the comma logic over, so start never gets a comma
            // before it.
            Fields slot(c);
            slot.real("start", s.b.chains[i].start);
            slot.real("step", s.b.chains[i].step);
            slot.integer("n", s.b.chains[i].n);
            c += ")";
        }
        // Closes the chains list and the B( record together.
        c += "])";
    }
    // An optional part is left out while its flag is off, since parseBeamStep turns the flag on
    // for any it reads.
    if (s.hasFrom) f.anchor("from", s.from);
    if (s.hasTo) f.anchor("to", s.to);
    std::string& c = f.name("chains");
    c += "[";
    for (std::uint32_t i = 0; i < s.chains.count; ++i) {
        c += i ? ", C(" : "C(";
        Fields chain(c);
        chain.number("start", s.chains[i].start);
        chain.real("step", s.chains[i].step);
        chain.integer("n", s.chains[i].n);
        c += ")";
    }
    c += "]";
    if (s.hasSize) f.number("size", s.size);
    if (s.hasTicks) f.adjust("ticks", s.ticks);
    f.real("lift", s.lift);
    f.flag("actor", s.actor);
}

void writeLight(std::string& out, const LightStep& s) {
    Fields f(out);
    writeFxVector(f.name("at"), s.at);
    writeTunableColor(f.name("rgb"), s.rgb);
    if (s.hasToward) f.anchor("toward", s.toward);
    if (s.hasColor) f.vec("color", s.color);
    f.real("ahead", s.ahead);
    f.real("range", s.range);
    f.integer("ticks", s.ticks);
    f.flag("range_as", s.rangeAs);
}

void writeEmitter(std::string& out, const EmitterStep& s) {
    Fields f(out);
    f.anchor("at", s.at);
    f.anchor("aim", s.aim);
    f.number("ahead", s.ahead);
    f.number("speed", s.speed);
    f.number("timer", s.timer);
    f.number("max", s.max);
    f.number("life", s.life);
    f.textIfAny("link", s.link);
    f.textIfAny("link2", s.link2);
    // parseEmitterLook sets present on every look it reads, so writing out an absent look would
    // make it present after reading back.
    if (s.look.present) {
        std::string& o = f.name("look");
        o += "L(";
        Fields l(o);
        // Written even when empty: parseEmitterLook starts from the sprite flame2, so a sprite
        // left out would come back as that. The other look fields are written unconditionally too
        // and so override its presets.
        l.text("sprite", s.look.sprite);
        l.integer("frames", s.look.frames);
        l.channel("size", s.look.size);
        std::string& rgb = l.name("rgb");
        rgb += "[";
        for (std::size_t i = 0; i < 3; ++i) {
            rgb += i ? ", " : "";
            writeMaterialChannel(rgb, s.look.rgb[i]);
        }
        rgb += "]";
        l.channel("alpha", s.look.alpha);
        l.flag("add", s.look.add);
        o += ")";
    }
    f.textIfAny("material", s.material);
    f.real("rot", s.rot);
    f.integer("delay", s.delay);
    f.real("spread", s.spread);
    f.real("gravity", s.gravity);
    f.real("drag", s.drag);
    f.flag("holds_attack", s.holdsAttack);
}

void writeRibbon(std::string& out, const RibbonStep& s) {
    Fields f(out);
    f.anchor("from", s.from);
    f.anchor("to", s.to);
    std::string& o = f.name("look");
    o += "L(";
    Fields l(o);
    l.text("effect", s.look.effect);
    l.textIfAny("material", s.look.material);
    l.real("step", s.look.step);
    l.integer("max_points", s.look.maxPoints);
    l.integer("life", s.look.life);
    std::string& jitter = l.name("jitter");
    // The opening bracket takes the place of the first separator, so 1, 2 and 3 give [1, 2, 3].
    for (int i = 0; i < 3; ++i) {
        jitter += i ? ", " : "[";
        jitter += std::to_string(s.look.jitter[i]);
    }
    jitter += ']';
    l.real("width", s.look.width);
    l.integer("taper_n", s.look.taperN);
    l.real("taper", s.look.taper);
    l.real("uv_step", s.look.uvStep);
    o += ")";
    f.integer("delay", s.delay);
}

void writeMesh(std::string& out, const MeshStep& s) {
    Fields f(out);
    f.anchor("at", s.at);
    std::string& o = f.name("s");
    o += "S(";
    Fields m(o);
    m.text("mesh", s.s.mesh);
    m.textIfAny("material", s.s.material);
    m.vec("pos", s.s.pos);
    m.real("scale", s.s.scale);
    m.channel("spin", s.s.spin);
    m.channel("alpha", s.s.alpha);
    m.integer("left", s.s.left);
    m.integer("delay", s.s.delay);
    m.integer("ticks", s.s.ticks);
    m.flag("done", s.s.done);
    o += ")";
}

// The fields inside C(...) are members of the step itself, not of a nested struct as in the
// bitmap, beam and mesh steps. Only at and rand_draws stay outside the inner record.
void writeCloud(std::string& out, const CloudStep& s) {
    Fields f(out);
    f.anchor("at", s.at);
    f.integer("rand_draws", s.randDraws);
    std::string& o = f.name("c");
    o += "C(";
    Fields c(o);
    c.textIfAny("effect", s.effect);
    c.textIfAny("material", s.material);
    c.vec("pos", s.pos);
    c.real("size", s.size);
    c.integer("fade_in", s.fadeIn);
    c.integer("fade_out", s.fadeOut);
    c.integer("ticks", s.ticks);
    c.integer("fading", s.fading);
    o += ")";
}

}  // namespace

// A plain number comes out bare, any other as N(...), with d in every case and the rest only where
// it differs from plain. With d 2, div 4 and trunc set, the text has the shape N(d = 2, div = 4,
// trunc = true).
void writeFxNumber(std::string& out, const FxNumber& n) {
    if (plain(n)) {
        writeRowFloat(out, n.d);
        return;
    }
    out += "N(";
    Fields f(out);
    f.real("d", n.d);
    f.textIfAny("adj", n.adj);
    if (n.div != 1) f.real("div", n.div);
    if (n.isInt) f.flag("int", true);
    if (n.trunc) f.flag("trunc", true);
    if (!n.sum.empty()) {
        std::string& o = f.name("sum");
        o += "[";
        for (std::uint32_t i = 0; i < n.sum.count; ++i) {
            o += i ? ", " : "";
            // Recursive: a term may be bare or an N(...) with a sum of its own, so the depth
            // follows the nesting of the data.
            writeFxNumber(o, n.sum[i]);
        }
        o += "]";
    }
    out += ")";
}

void writeFxVector(std::string& out, const FxVector& v) {
    out += "[";
    writeFxNumber(out, v.x);
    out += ", ";
    writeFxNumber(out, v.y);
    out += ", ";
    writeFxNumber(out, v.z);
    out += "]";
}

// The cases open the tag and write its arguments, and the line after the switch closes it for all
// of them. self, target and each_hit take one bare value; toward, sky and chain take named fields.
void writeFxAnchor(std::string& out, const FxAnchor& a) {
    switch (a.kind) {
        case FxAnchorKind::self:
            out += "self(";
            writeFxVector(out, a.offset);
            break;
        case FxAnchorKind::toward: {
            out += "toward(";
            Fields f(out);
            f.number("r", a.r);
            f.number("up", a.up);
            break;
        }
        case FxAnchorKind::target:
            out += "target(";
            writeRowFloat(out, a.lift);
            break;
        case FxAnchorKind::eachHit:
            out += "each_hit(";
            writeRowFloat(out, a.lift);
            break;
        case FxAnchorKind::sky: {
            out += "sky(";
            Fields f(out);
            f.number("h", a.h);
            f.number("dist", a.dist);
            break;
        }
        case FxAnchorKind::chain: {
            out += "chain(";
            Fields f(out);
            f.real("lift", a.lift);
            f.integer("n", a.n);
            f.integer("delay", a.delay);
            break;
        }
    }
    out += ")";
}

// Red 255, green 128 and blue 0 give C(d = [255, 128, 0]). A non-empty adj follows as a quoted
// field inside the same parentheses.
void writeTunableColor(std::string& out, const TunableColor& c) {
    out += "C(d = [" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + "]";
    if (!c.adj.empty()) {
        out += ", adj = ";
        (void)writeQuotedText(out, c.adj);
    }
    out += ")";
}

// The closing parenthesis is shared by all kinds, so a new kind needs a case that writes its own
// tag and opening one. explosion, shake and code hold a single value without a field name.
void writeFxStep(std::string& out, const FxStep& step) {
    switch (step.kind) {
        case FxStepKind::attach: out += "attach("; writeAttach(out, step.attach); break;
        case FxStepKind::bitmap: out += "bitmap("; writeBitmap(out, step.bitmap); break;
        case FxStepKind::explosion: out += "explosion("; writeFxNumber(out, step.explosion); break;
        case FxStepKind::light: out += "light("; writeLight(out, step.light); break;
        case FxStepKind::beam: out += "beam("; writeBeam(out, step.beam); break;
        case FxStepKind::sound:
            out += "sound(name = ";
            (void)writeQuotedText(out, step.sound.name);
            out += ", ticks = " + std::to_string(step.sound.ticks);
            break;
        case FxStepKind::shake: out += "shake("; writeRowAdjust(out, step.shake); break;
        case FxStepKind::emitter: out += "emitter("; writeEmitter(out, step.emitter); break;
        case FxStepKind::ribbon: out += "ribbon("; writeRibbon(out, step.ribbon); break;
        case FxStepKind::mesh: out += "mesh("; writeMesh(out, step.mesh); break;
        case FxStepKind::cloud: out += "cloud("; writeCloud(out, step.cloud); break;
        case FxStepKind::code: {
            out += "code(";
            // A value without a word in codedEffectWords is written as ion.
            const RowWord* word = codedEffectWords().findNumber(static_cast<std::int32_t>(step.code));
            out += word ? word->word : "ion";
            break;
        }
    }
    out += ")";
}

// Commas go only between steps, and an empty list gives [].
void writeFxSteps(std::string& out, const FxStepList& steps) {
    out += "[";
    for (std::uint32_t i = 0; i < steps.count; ++i) {
        out += i ? ", " : "";
        writeFxStep(out, steps[i]);
    }
    out += "]";
}

}  // namespace halvren::rules
