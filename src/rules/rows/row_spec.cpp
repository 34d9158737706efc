/*
 * Reads, compares, hashes and prints rows of different kinds from a table of field descriptions,
 * treating a row as raw bytes plus offsets. parseRowBySpec fills a working copy: it finds the
 * field for each named argument and lets readField store the value at that field's offset, and
 * nested records come back in through readRecordBySpec. writeRowText walks the same table to
 * produce source text. rowKeyEqual and rowKeyHash look at key fields alone and must agree with
 * each other. Rows are moved with memcpy, so a row type has to be trivially copyable.
 */
#include "rules/rows/row_spec.h"

#include <bitset>
#include <cstring>
#include <memory>
#include <new>

#include "base/text.h"
#include "rules/rows/row_forms.h"
#include "rules/script_source.h"
#include "script/value.h"

namespace halvren::rules {

namespace {

// The offset carries no type, so T must be the type that belongs to the field's reader. readField,
// writeFieldValue and memberSize all have to agree on it.
template <class T>
T& member(void* row, std::uint16_t offset) {
    return *reinterpret_cast<T*>(static_cast<unsigned char*>(row) + offset);
}
template <class T>
const T& member(const void* row, std::uint16_t offset) {
    return *reinterpret_cast<const T*>(static_cast<const unsigned char*>(row) + offset);
}

// The bytes a field takes up inside the row, for copying, comparing and hashing it without knowing
// its type. The meaning of width depends on the reader: for a word it is the size in bytes, for
// records the number of records, so 3 records of 24 bytes give 72. A list counts only its span,
// not the items in the arena.
std::size_t memberSize(const FieldSpec& f) {
    switch (f.reader) {
        case FieldReader::int32:
        case FieldReader::count:
        case FieldReader::damageKind: return sizeof(std::int32_t);
        case FieldReader::float32: return sizeof(float);
        case FieldReader::boolean: return sizeof(bool);
        case FieldReader::vec2: return sizeof(RowVec2);
        case FieldReader::vec3: return sizeof(RowVec3);
        case FieldReader::rgb: return sizeof(RowRgb);
        case FieldReader::intList: return sizeof(script::Span<std::int32_t>);
        case FieldReader::stringList: return sizeof(script::Span<std::string_view>);
        case FieldReader::adjust: return sizeof(AdjustValue);
        case FieldReader::string:
        case FieldReader::exactString: return sizeof(std::string_view);
        case FieldReader::word: return f.width;
        case FieldReader::nameOrId:
        case FieldReader::nameOrIdClass: return sizeof(NameOrId);
        case FieldReader::custom: return f.codec->size;
        case FieldReader::record: return f.record->rowSize;
        case FieldReader::records: return static_cast<std::size_t>(f.record->rowSize) * f.width;
        case FieldReader::list: return sizeof(script::Span<unsigned char>);
    }
    return 0;
}

// A list of records or codec values, each read in place in the arena.
Status readItems(const FieldSpec& f, script::Arena& arena, const ExprNode& value, void* member, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(value);
    if (!items) return rowFail(code, RowError::expectedList);
    // A list field describes its items by a record spec or by a codec, and the record spec is used
    // when it is set.
    const std::size_t size = f.record ? f.record->rowSize : f.codec->size;
    const std::size_t align = f.record ? f.record->rowAlign : f.codec->align;
    // The span is handled as one of bytes whatever the item type is, but its count holds items: 5
    // records of 24 bytes give a count of 5, not 120.
    auto& out = *static_cast<script::Span<unsigned char>*>(member);
    // Cleared first, and set again only after the last item, so a failure never leaves a span over
    // half-read items.
    out = {};
    if (items->count == 0) return {};
    auto* data = static_cast<unsigned char*>(arena.allocate(size * items->count, align));
    for (std::uint32_t i = 0; i < items->count; ++i) {
        void* item = data + size * i;
        if (f.record) HV_TRY(readRecordBySpec(*f.record, arena, *(*items)[i], item, code));
        else HV_TRY(f.codec->read(arena, *(*items)[i], item, code));
    }
    out = {data, items->count};
    return {};
}

// These records lie inside the row itself, one rowSize after another, so the list must have
// exactly width items; fewer would leave some unset and more would run past the member.
Status readRecords(const FieldSpec& f, script::Arena& arena, const ExprNode& value, void* member, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readFixedRowList(value, f.width, code));
    for (std::uint32_t i = 0; i < f.width; ++i)
        HV_TRY(readRecordBySpec(*f.record, arena, *(*items)[i], static_cast<unsigned char*>(member) + f.record->rowSize * i,
                                code));
    return {};
}

// A word is stored in one byte or in an int32. The same width test decides it when the word is
// stored in readField, so the two must change together.
std::int32_t wordNumber(const FieldSpec& f, const void* row) {
    if (f.width == 1) return member<std::uint8_t>(row, f.offset);
    return member<std::int32_t>(row, f.offset);
}

// Stores straight into the row and returns at the first failure, so a row may hold some new values
// when this fails. parseRowBySpec hides that from its caller by passing a working copy.
Status readField(const FieldSpec& f, script::Arena& arena, const ExprNode& value, void* row, RowError& code) {
    switch (f.reader) {
        case FieldReader::int32: {
            HV_TRY_ASSIGN(member<std::int32_t>(row, f.offset), readRowInt(value, code));
            break;
        }
        case FieldReader::count: {
            HV_TRY_ASSIGN(member<std::int32_t>(row, f.offset), readRowCount(value, code));
            break;
        }
        case FieldReader::damageKind: {
            HV_TRY_ASSIGN(member<std::int32_t>(row, f.offset), readDamageKind(value, code));
            break;
        }
        case FieldReader::float32: {
            HV_TRY_ASSIGN(member<float>(row, f.offset), readRowFloat(value, code));
            break;
        }
        case FieldReader::boolean: {
            HV_TRY_ASSIGN(member<bool>(row, f.offset), readRowBool(value, code));
            break;
        }
        case FieldReader::vec2: {
            HV_TRY_ASSIGN(member<RowVec2>(row, f.offset), readRowVec2(value, code));
            break;
        }
        case FieldReader::vec3: {
            HV_TRY_ASSIGN(member<RowVec3>(row, f.offset), readRowVec3(value, code));
            break;
        }
        case FieldReader::rgb: {
            HV_TRY_ASSIGN(member<RowRgb>(row, f.offset), readRowRgb(value, code));
            break;
        }
        case FieldReader::intList: {
            HV_TRY_ASSIGN(member<script::Span<std::int32_t>>(row, f.offset), readIntList(arena, value, code));
            break;
        }
        case FieldReader::stringList: {
            HV_TRY_ASSIGN(member<script::Span<std::string_view>>(row, f.offset), readStringList(arena, value, code));
            break;
        }
        case FieldReader::adjust: {
            HV_TRY_ASSIGN(member<AdjustValue>(row, f.offset), readAdjustValue(value, code));
            break;
        }
        case FieldReader::string:
        case FieldReader::exactString: {
            HV_TRY_ASSIGN(member<std::string_view>(row, f.offset), readRowString(value, code));
            break;
        }
        case FieldReader::word: {
            HV_TRY_ASSIGN(std::int32_t number, readRowWord(value, *f.words, code));
            // A one-byte field keeps only the low 8 bits, so its word table must stay within 0 to
            // 255.
            if (f.width == 1) member<std::uint8_t>(row, f.offset) = static_cast<std::uint8_t>(number);
            else member<std::int32_t>(row, f.offset) = number;
            break;
        }
        case FieldReader::nameOrId: {
            HV_TRY_ASSIGN(member<NameOrId>(row, f.offset), readNameOrId(value, code));
            break;
        }
        case FieldReader::nameOrIdClass: {
            // Only the name is set, so an id that was read into the same member before stays in
            // place.
            HV_TRY_ASSIGN(member<NameOrId>(row, f.offset).name, readRowString(value, code));
            break;
        }
        case FieldReader::custom: {
            HV_TRY(f.codec->read(arena, value, static_cast<unsigned char*>(row) + f.offset, code));
            break;
        }
        case FieldReader::record: {
            HV_TRY(readRecordBySpec(*f.record, arena, value, static_cast<unsigned char*>(row) + f.offset, code));
            break;
        }
        case FieldReader::records: {
            HV_TRY(readRecords(f, arena, value, static_cast<unsigned char*>(row) + f.offset, code));
            break;
        }
        case FieldReader::list: {
            HV_TRY(readItems(f, arena, value, static_cast<unsigned char*>(row) + f.offset, code));
            break;
        }
    }
    // Reached only after a successful read. writeRowText prints an optional field only when this
    // flag is true.
    if (f.use == FieldUse::optional) member<bool>(row, f.presentOffset) = true;
    return {};
}

// Hash mixing for the key index.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    // The shifts of h make the result depend on the order of the calls, so two key fields with
    // their values swapped normally hash differently.
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// FNV-1a over the bytes. foldCase must be the flag that sameText gets for the same kind of field,
// or two equal keys would hash differently. The cast to unsigned char keeps bytes above 127 from
// being sign-extended into the 64-bit value.
std::uint64_t textHash(std::string_view s, bool foldCase) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(foldCase ? text::lowerAscii(c) : c)) * 1099511628211ull;
    return h;
}

bool sameText(std::string_view a, std::string_view b, bool foldCase) {
    if (a.size() != b.size()) return false;
    return foldCase ? text::equalsNoCase(a, b) : a == b;
}

void writeInt(std::string& out, std::int32_t v) { out += std::to_string(v); }

void writeFloat(std::string& out, float v) {
    if (!writeFloatLiteral(out, v)) out += "0.0";  // rows never hold NaN or infinities
}

// Prints the adjust terms first and the constant last, which reads back because readAdjustValue
// sums constants wherever they stand. A negated term "a" with fallback 2 and the constant 5
// becomes -adjust("a", 2) + 5.
void writeAdjust(std::string& out, const AdjustValue& v) {
    bool first = true;
    for (const AdjustTerm* t : {&v.first, &v.second}) {
        if (!t->present) continue;
        // The leading term takes a bare minus or nothing; a later one needs an operator to join it
        // to the term before.
        if (first) out += t->negated ? "-" : "";
        else out += t->negated ? " - " : " + ";
        out += "adjust(";
        (void)writeQuotedText(out, t->name);
        out += ", ";
        writeInt(out, t->fallback);
        out += ")";
        first = false;
    }
    // The literal 2147483648 does not exist: the lowest constant is written
    // as a difference that reads back.
    constexpr std::int32_t lowest = -2147483647 - 1;
    // No term was printed, so the constant is the whole value and even 0 has to be written.
    if (first) {
        out += v.constant == lowest ? "-2147483647 - 1" : std::to_string(v.constant);
        return;
    }
    // After a term a zero constant changes nothing and is left out.
    if (v.constant == 0) return;
    if (v.constant == lowest) out += " - 2147483647 - 1";
    else if (v.constant < 0) out += " - " + std::to_string(-v.constant);
    else out += " + " + std::to_string(v.constant);
}

void writeWord(std::string& out, const RowWordTable& table, std::int32_t number) {
    if (const RowWord* w = table.findNumber(number)) out += w->word;
    else writeInt(out, number);
}

// Prints the value alone, without the field's name. The cases are chosen by the same reader value
// as in readField, so changing how a reader stores its value means changing both, and memberSize
// too.
void writeFieldValue(std::string& out, const FieldSpec& f, const void* row) {
    switch (f.reader) {
        case FieldReader::int32:
        case FieldReader::count: writeInt(out, member<std::int32_t>(row, f.offset)); break;
        case FieldReader::damageKind: writeWord(out, damageKindWords(), member<std::int32_t>(row, f.offset)); break;
        case FieldReader::float32: writeFloat(out, member<float>(row, f.offset)); break;
        case FieldReader::boolean: out += member<bool>(row, f.offset) ? "true" : "false"; break;
        case FieldReader::vec2: {
            const RowVec2& v = member<RowVec2>(row, f.offset);
            out += "[";
            writeFloat(out, v.x);
            out += ", ";
            writeFloat(out, v.y);
            out += "]";
            break;
        }
        case FieldReader::vec3: {
            const RowVec3& v = member<RowVec3>(row, f.offset);
            out += "[";
            writeFloat(out, v.x);
            out += ", ";
            writeFloat(out, v.y);
            out += ", ";
            writeFloat(out, v.z);
            out += "]";
            break;
        }
        case FieldReader::rgb: {
            const RowRgb& c = member<RowRgb>(row, f.offset);
            out += text::cat("[", c.red, ", ", c.green, ", ", c.blue, "]");
            break;
        }
        case FieldReader::intList: {
            const auto& items = member<script::Span<std::int32_t>>(row, f.offset);
            out += "[";
            for (std::uint32_t i = 0; i < items.count; ++i) {
                if (i) out += ", ";
                writeInt(out, items[i]);
            }
            out += "]";
            break;
        }
        case FieldReader::stringList: {
            const auto& items = member<script::Span<std::string_view>>(row, f.offset);
            out += "[";
            for (std::uint32_t i = 0; i < items.count; ++i) {
                if (i) out += ", ";
                (void)writeQuotedText(out, items[i]);
            }
            out += "]";
            break;
        }
        case FieldReader::adjust: writeAdjust(out, member<AdjustValue>(row, f.offset)); break;
        case FieldReader::string:
        case FieldReader::exactString: (void)writeQuotedText(out, member<std::string_view>(row, f.offset)); break;
        case FieldReader::word: writeWord(out, *f.words, wordNumber(f, row)); break;
        case FieldReader::nameOrId: {
            const NameOrId& v = member<NameOrId>(row, f.offset);
            // The name is printed here only when there is no id. With name "Rat" and id 0 this
            // gives "Rat"; with "Rat" and id 12 it gives 12, and the name is left to the
            // nameOrIdClass field.
            if (!v.name.empty() && v.id == 0) (void)writeQuotedText(out, v.name);
            else writeInt(out, v.id);
            break;
        }
        case FieldReader::nameOrIdClass:
            (void)writeQuotedText(out, member<NameOrId>(row, f.offset).name);
            break;
        case FieldReader::custom: f.codec->write(out, static_cast<const unsigned char*>(row) + f.offset); break;
        case FieldReader::record:
            (void)writeRowText(out, *f.record, static_cast<const unsigned char*>(row) + f.offset);
            break;
        case FieldReader::records:
        case FieldReader::list: {
            // Records start inside the row and number width. A list has only a span there, so both
            // the start and the count are replaced from it.
            const unsigned char* items = static_cast<const unsigned char*>(row) + f.offset;
            std::uint32_t count = f.width;
            if (f.reader == FieldReader::list) {
                const auto& span = member<script::Span<unsigned char>>(row, f.offset);
                items = span.data;
                count = span.count;
            }
            const std::size_t size = f.record ? f.record->rowSize : f.codec->size;
            out += "[";
            for (std::uint32_t i = 0; i < count; ++i) {
                if (i) out += ", ";
                if (f.record) (void)writeRowText(out, *f.record, items + size * i);
                else f.codec->write(out, items + size * i);
            }
            out += "]";
            break;
        }
    }
}

// A skipDefault field left as the default row has it: texts by their bytes,
// lists when empty, a codec's values by its comparison, the rest bytewise.
bool unchanged(const FieldSpec& f, const void* row, const void* defaults) {
    switch (f.reader) {
        case FieldReader::string:
        case FieldReader::exactString:
            // A bytewise test would compare the pointers of the views, and equal texts at
            // different addresses would count as changed.
            return member<std::string_view>(row, f.offset) == member<std::string_view>(defaults, f.offset);
        case FieldReader::intList:
        case FieldReader::stringList:
        case FieldReader::list:
            // A list with items counts as changed even when the default holds the same ones, so it
            // is printed in full.
            return member<script::Span<unsigned char>>(row, f.offset).count == 0 &&
                   member<script::Span<unsigned char>>(defaults, f.offset).count == 0;
        case FieldReader::custom:
            // A codec without a comparison of its own goes on to the bytewise test below.
            if (f.codec->same)
                return f.codec->same(static_cast<const unsigned char*>(row) + f.offset,
                                     static_cast<const unsigned char*>(defaults) + f.offset);
            break;
        default: break;
    }
    return std::memcmp(static_cast<const unsigned char*>(row) + f.offset,
                       static_cast<const unsigned char*>(defaults) + f.offset, memberSize(f)) == 0;
}

}  // namespace

// Without a key field rowKeyEqual finds any two rows equal and rowKeyHash gives 0, so the answer
// here tells whether those two can distinguish rows at all.
bool RowKindSpec::hasKey() const {
    for (std::uint32_t i = 0; i < fieldCount; ++i)
        if (fields[i].key) return true;
    return false;
}

Status RowKindSpec::parseRow(script::Arena& arena, const ExprNode& call, const void* base, void* out,
                             RowError& code) const {
    // A kind may bring its own parse function. It receives the spec too, so it can hand the work
    // on to parseRowBySpec.
    return (parse ? parse : parseRowBySpec)(*this, arena, call, base, out, code);
}

// Works in three steps: prepare a working copy, read each named argument into it, then check that
// the required fields were given. The first failure returns at once, and out is written only at
// the very end, so a failed parse leaves it as it was.
Status parseRowBySpec(const RowKindSpec& spec, script::Arena& arena, const ExprNode& call, const void* base, void* out,
                      RowError& code) {
    if (call.kind != script::ExprKind::call) return rowFail(code, RowError::notAValue);
    if (!call.ops.call->args.empty()) return rowFail(code, RowError::positional);

    // The working copy: the base's values, or the defaults; key fields always
    // start from the defaults.
    alignas(std::max_align_t) unsigned char stackRow[512];
    std::string heapRow;
    void* row = stackRow;
    if (spec.rowSize > sizeof stackRow) {
        // The string serves as a raw buffer for a large row. The extra bytes let std::align move
        // the start: with a row of 600 bytes and an alignment of 16 the buffer has 616, the shift
        // is at most 15, and 601 bytes remain.
        heapRow.resize(spec.rowSize + alignof(std::max_align_t));
        void* p = heapRow.data();
        std::size_t space = heapRow.size();
        row = std::align(alignof(std::max_align_t), spec.rowSize, p, space);
    }
    std::memcpy(row, base ? base : spec.defaults, spec.rowSize);
    // A row built on another takes over its values but not its identity. Putting the key fields
    // back to the defaults keeps the base's key from slipping into the new row.
    if (base) {
        for (std::uint32_t i = 0; i < spec.fieldCount; ++i) {
            const FieldSpec& f = spec.fields[i];
            if (f.key) std::memcpy(static_cast<unsigned char*>(row) + f.offset,
                                   static_cast<const unsigned char*>(spec.defaults) + f.offset, memberSize(f));
        }
    }

    // Remembers which fields the call named, by their index in the spec. A spec must not have more
    // than maxRowFields fields, since set and test throw std::out_of_range beyond that.
    std::bitset<maxRowFields> given;
    for (const script::NamedArg& arg : call.ops.call->named) {
        std::uint32_t at = spec.fieldCount;
        for (std::uint32_t i = 0; i < spec.fieldCount; ++i) {
            const FieldSpec& f = spec.fields[i];
            // Names match without regard to case. A note field is passed over, so naming one in a
            // row reports unknownField.
            if (f.use != FieldUse::note && text::equalsNoCase(f.name, arg.name)) {
                at = i;
                break;
            }
        }
        if (at == spec.fieldCount) return rowFail(code, RowError::unknownField);
        // The fields are read in the order of the call, not of the spec. A field named twice is
        // read twice, the second time over the first value.
        HV_TRY(readField(spec.fields[at], arena, *arg.value, row, code));
        given.set(at);
    }

    for (std::uint32_t i = 0; i < spec.fieldCount; ++i) {
        const FieldSpec& f = spec.fields[i];
        if (given.test(i) || f.use != FieldUse::required) continue;
        // With a base, a required field that was not named keeps the copied value. A key field
        // cannot, since it was reset above, so it has to be given with or without a base.
        if (!base || f.key) return rowFail(code, RowError::missingField);
    }
    std::memcpy(out, row, spec.rowSize);
    return {};
}

// Works on the caller's row directly, without a working copy, and also sets the present flag of an
// optional field.
Status readRowField(const FieldSpec& field, script::Arena& arena, const ExprNode& value, void* row, RowError& code) {
    return readField(field, arena, value, row, code);
}

void writeRowField(std::string& out, const FieldSpec& field, const void* row) { writeFieldValue(out, field, row); }

Status readRecordBySpec(const RowKindSpec& spec, script::Arena& arena, const ExprNode& value, void* out,
                        RowError& code) {
    // Tested here so that a nested value of the wrong shape reports expectedRecord; parseRowBySpec
    // would report notAValue for it.
    if (value.kind != script::ExprKind::call) return rowFail(code, RowError::expectedRecord);
    // No base is passed on, so under parseRowBySpec a nested record must name its own required
    // fields even when the outer row has a base.
    return spec.parseRow(arena, value, nullptr, out, code);
}

// Rows match when every key field matches; the first difference ends the search. Names and plain
// strings ignore case, while an exactString is compared byte for byte.
bool rowKeyEqual(const RowKindSpec& spec, const void* a, const void* b) {
    for (std::uint32_t i = 0; i < spec.fieldCount; ++i) {
        const FieldSpec& f = spec.fields[i];
        if (!f.key) continue;
        switch (f.reader) {
            case FieldReader::nameOrId: {
                const NameOrId& x = member<NameOrId>(a, f.offset);
                const NameOrId& y = member<NameOrId>(b, f.offset);
                // Both parts must match, so a key with the name "Rat" and id 0 differs from one
                // with no name and id 12, whatever objects they stand for.
                if (x.id != y.id || !sameText(x.name, y.name, true)) return false;
                break;
            }
            case FieldReader::nameOrIdClass: break;  // compared with its field
            case FieldReader::string: {
                if (!sameText(member<std::string_view>(a, f.offset), member<std::string_view>(b, f.offset), true))
                    return false;
                break;
            }
            case FieldReader::exactString: {
                if (!sameText(member<std::string_view>(a, f.offset), member<std::string_view>(b, f.offset), false))
                    return false;
                break;
            }
            case FieldReader::word: {
                if (wordNumber(f, a) != wordNumber(f, b)) return false;
                break;
            }
            default: {
                // Compares the stored bytes, which suits flat values such as an int32. For a float
                // it makes 0.0 and -0.0 different keys.
                if (std::memcmp(static_cast<const unsigned char*>(a) + f.offset,
                                static_cast<const unsigned char*>(b) + f.offset, memberSize(f)) != 0)
                    return false;
            }
        }
    }
    return true;
}

// Follows the same cases as rowKeyEqual so that equal keys give equal hashes; a case changed in
// one must be changed in the other. Different keys may still share a hash, so a hit needs
// rowKeyEqual to confirm it.
std::uint64_t rowKeyHash(const RowKindSpec& spec, const void* row) {
    std::uint64_t h = 0;
    for (std::uint32_t i = 0; i < spec.fieldCount; ++i) {
        const FieldSpec& f = spec.fields[i];
        if (!f.key) continue;
        switch (f.reader) {
            case FieldReader::nameOrId: {
                const NameOrId& v = member<NameOrId>(row, f.offset);
                h = mix(mix(h, static_cast<std::uint32_t>(v.id)), textHash(v.name, true));
                break;
            }
            // Adds nothing, as rowKeyEqual skips this reader too; the name is hashed with the
            // nameOrId field.
            case FieldReader::nameOrIdClass: break;
            case FieldReader::string: h = mix(h, textHash(member<std::string_view>(row, f.offset), true)); break;
            case FieldReader::exactString: h = mix(h, textHash(member<std::string_view>(row, f.offset), false)); break;
            case FieldReader::word: h = mix(h, static_cast<std::uint32_t>(wordNumber(f, row))); break;
            default: {
                // Hashes exactly the bytes that the default case of rowKeyEqual compares.
                std::string_view bytes(reinterpret_cast<const char*>(row) + f.offset, memberSize(f));
                h = mix(h, textHash(bytes, false));
            }
        }
    }
    return h;
}

// Prints the fields in the order of the spec, whatever order the source had, and leaves out those
// that the tests at the top of the loop rule out.
Status writeRowText(std::string& out, const RowKindSpec& spec, const void* row) {
    out += spec.kind;
    out += "(";
    bool first = true;
    for (std::uint32_t i = 0; i < spec.fieldCount; ++i) {
        const FieldSpec& f = spec.fields[i];
        if (f.use == FieldUse::note) continue;
        if (f.use == FieldUse::optional && !member<bool>(row, f.presentOffset)) continue;
        // A codec without a write function has no source form, so its field is left out.
        if (f.reader == FieldReader::custom && !f.codec->write) continue;
        if (f.skipDefault && unchanged(f, row, spec.defaults)) continue;
        if (f.reader == FieldReader::nameOrIdClass) {
            const NameOrId& v = member<NameOrId>(row, f.offset);
            // With only a name or only an id, the nameOrId field has already printed it. Only when
            // both are set does the name still have to be written here.
            if (v.name.empty() || v.id == 0) continue;  // the field itself said it all
        }
        // The comma depends on what was printed, not on i, because the fields before this one may
        // all have been skipped.
        if (!first) out += ", ";
        first = false;
        out += f.name;
        out += " = ";
        writeFieldValue(out, f, row);
    }
    out += ")";
    return {};
}

bool writeFloatLiteral(std::string& out, float value) {
    // NaN is unequal to itself and fails the first test. An infinity fails the second, since
    // infinity minus infinity is NaN and so not 0. Both return before out is touched, which lets
    // callers append a fallback.
    if (!(value == value) || value - value != 0.0f) return false;
    std::size_t start = out.size();
    script::writeFloatValue(out, value);
    std::string_view written(out.data() + start, out.size() - start);
    // A bare 3 would read back as an integer literal, so it becomes 3.0. Text that already has a
    // point or an exponent, such as 1e+20, stays as it is.
    if (written.find('.') == std::string_view::npos && written.find('e') == std::string_view::npos) out += ".0";
    return true;
}

// Gives other files the same printer that adjust fields use here, so both write one form.
void writeRowAdjust(std::string& out, const AdjustValue& value) { writeAdjust(out, value); }

}  // namespace halvren::rules
