/*
 * Fills C++ members from parsed JSON, choosing the conversion by the kind in each value's
 * descriptor. ReadFields matches keys to fields and passes each to ReadValue, which checks the
 * range, then the kind, and goes back to ReadFields for a record or to itself for an array's
 * elements. The `field` string grows on the way down, so a message can name a spot such as
 * "Drop.keys[2].time". A bad field does not stop its siblings: faults gather in the shared
 * context's error list, whose size tells the record and curve cases whether something nested
 * failed.
 */
#include "content/value_reader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

namespace sf {

namespace {

// An empty prefix gives the bare name, so top-level fields get no leading dot.
std::string Join(const std::string& prefix, std::string_view name) {
    return prefix.empty() ? std::string(name) : prefix + "." + std::string(name);
}

std::string ListOf(std::span<const std::string_view> names) {
    std::string text;
    for (std::string_view n : names) text += (text.empty() ? "" : ", ") + std::string(n);
    return text;
}

// Empty when nothing is close enough; otherwise it starts with a space. Callers can therefore
// append it to a message without a test.
std::string DidYouMean(std::string_view name, std::span<const std::string_view> known) {
    const std::string_view close = ClosestName(name, known);
    return close.empty() ? "" : " (did you mean " + Quoted(close) + "?)";
}

// The views borrow the descriptors' names and copy no characters.
std::vector<std::string_view> FieldNamesOf(const RecordInfo& record) {
    std::vector<std::string_view> names;
    for (const FieldInfo& f : record.fields) names.push_back(f.name);
    return names;
}

std::vector<std::string_view> LayerNames() {
    std::vector<std::string_view> names;
    // Layers without a name are left out: an empty candidate is within two edits of a one- or
    // two-letter name and could win in ClosestName, hiding a real suggestion.
    for (int i = 0; i < Layers::kCount; ++i)
        if (!Layers::NameOf(i).empty()) names.push_back(Layers::NameOf(i));
    return names;
}

// Gives -1 for anything that is not a hex digit; test for it before combining two digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsInt32(const Json& value) {
    // Unsigned values are compared as unsigned first: read as int64_t, 18446744073709551615 would
    // turn into -1 and pass the check below.
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
    if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        return v >= INT32_MIN && v <= INT32_MAX;
    }
    return false;
}

// The limit is tested as a double, before narrowing. 1e39 is a finite double but beyond FLT_MAX,
// so it is refused and does not reach the cast to float.
bool IsFloat(const Json& value) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX);
}

// Both ends are inclusive: a range of 0 to 1 accepts 0 and 1.
bool InRange(const Json& number, Range range) {
    if (!number.is_number()) return true;  // the kind check reports it
    const double d = number.get<double>();
    return d >= range.min && d <= range.max;
}

// The kinds written as a JSON array of plain numbers, whose elements CheckRange tests one by one.
// Curve is not among them, because its elements are objects.
bool HoldsNumbers(ValueKind kind) {
    return kind == ValueKind::Vector2 || kind == ValueKind::Vector3 || kind == ValueKind::Vector4 ||
           kind == ValueKind::Rotation || kind == ValueKind::IntPair;
}

// Stream formatting drops trailing zeros, giving "0.5" where std::to_string gives "0.500000"; it
// keeps six significant digits.
std::string NumberText(double d) {
    std::ostringstream text;
    text << d;
    return text.str();
}

}  // namespace

// Each text completes the phrase "expected ...". An array describes its element by recursion, so
// an array of strings reads "an array of a string".
std::string ExpectedText(const ValueInfo& info) {
    switch (info.kind) {
        case ValueKind::Bool: return "true or false";
        case ValueKind::Int: return "a 32-bit integer";
        case ValueKind::Float:
        case ValueKind::Double: return "a number";
        case ValueKind::String: return "a string";
        case ValueKind::Enum: return "one of " + ListOf(info.enumNames);
        case ValueKind::Vector2: return "[x, y]";
        case ValueKind::Vector3: return "[x, y, z]";
        case ValueKind::Vector4: return "a colour [r, g, b, a] or \"#rrggbb(aa)\"";
        case ValueKind::Rotation: return "Euler degrees [x, y, z]";
        case ValueKind::IntPair: return "an integer pair [x, y]";
        case ValueKind::Mask: return "an array of layer names";
        case ValueKind::Curve:
            return "an array of curve keys {\"time\", \"value\", \"inTangent\", \"outTangent\"}";
        case ValueKind::AssetRef: return "the name of a " + std::string(info.typeName) + " asset, or null";
        case ValueKind::ObjectRef:
            return "an object reference (\"path/to/object\", \"#id\", \".\" or {\"template\": name}), "
                   "or null";
        case ValueKind::ComponentRef:
            return "a reference to an object with a " + std::string(info.typeName) + " component, or null";
        case ValueKind::Record: return "an object with the fields of " + std::string(info.typeName);
        case ValueKind::Array: return "an array of " + ExpectedText(info.element());
    }
    return "a value";
}

std::string_view ClosestName(std::string_view name, std::span<const std::string_view> known) {
    // Edit distance with a two-row table; names are short.
    auto distance = [](std::string_view a, std::string_view b) {
        // prev[j] is the cost of turning the first i - 1 characters of `a` into the first j of
        // `b`; cur is the same row for i characters. The extra entry stands for the empty prefix.
        std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
        for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            cur[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j) {
                // Costs nothing when the characters match. The other two choices below drop a
                // character of `a` or insert one of `b`.
                const std::size_t substitute = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
                cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, substitute});
            }
            // The finished row becomes prev, which is why the answer is read from there. That also
            // holds for an empty `a`, when the loop never runs and the answer is the length of
            // `b`.
            std::swap(prev, cur);
        }
        return prev[b.size()];
    };
    std::string_view best;
    // Starting at 3 with a strict comparison lets through at most two edits, and the earlier
    // candidate wins a tie. "Sowrd" is two substitutions from "Sword" and finds it; "SWORD" is
    // four away and does not, as case counts.
    std::size_t bestDistance = 3;
    for (std::string_view candidate : known) {
        const std::size_t d = distance(name, candidate);
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

// Returns false in every case, so a caller can report and fail in one statement, or clear its `ok`
// flag and carry on.
bool ValueReader::Fail(const std::string& field, std::string message) {
    context_.errors.Add({context_.file, context_.path, field, std::move(message)});
    return false;
}

bool ValueReader::Expect(const ValueInfo& info, const Json& value, const std::string& field) {
    return Fail(field, "expected " + ExpectedText(info) + ", got " + Describe(value));
}

void ValueReader::ReadFields(const RecordInfo& record, void* object, const Json& members,
                             const std::string& fieldPrefix,
                             std::initializer_list<std::string_view> reserved) {
    if (!members.is_object()) {
        Fail(fieldPrefix, "expected an object with the fields of " + std::string(record.typeName) + ", got " +
                              Describe(members));
        return;
    }
    for (const auto& [key, value] : members.items()) {
        // Tested before the lookup, so a reserved key is neither stored nor reported, even if the
        // record has a field of that name.
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        const FieldInfo* field = record.Find(key);
        if (field == nullptr) {
            const auto names = FieldNamesOf(record);
            Fail(Join(fieldPrefix, key),
                 std::string(record.typeName) + " has no field " + Quoted(key) + DidYouMean(key, names));
            continue;
        }
        // The result can be dropped because ReadValue has already reported the fault. The range
        // belongs to the field and travels with it into vectors and array elements.
        ReadValue(field->value(), field->address(object), value, Join(fieldPrefix, key), field->range);
    }
}

bool ValueReader::CheckRange(const ValueInfo& info, const Json& value, const std::string& field,
                             Range range) {
    // A colour written as a hex string is not an array and not a number, so it passes here
    // whatever the range.
    const bool several = HoldsNumbers(info.kind) && value.is_array();
    // Points at the first number out of range, so that for [0.5, 3, 7] and a range of 0 to 1 the
    // message shows 3. It is dereferenced only when `several` holds.
    const auto outside = several ? std::find_if_not(value.begin(), value.end(),
                                                    [&](const Json& n) { return InRange(n, range); })
                                 : value.end();
    if (several ? outside == value.end() : InRange(value, range)) return true;
    return Fail(field, std::string(several ? "expected numbers" : "expected a number") + " from " +
                           NumberText(range.min) + " to " + NumberText(range.max) + ", got " +
                           Describe(several ? *outside : value));
}

// Callers run this before they size any storage from the list.
bool ValueReader::CheckLength(const Json& list, const std::string& field) {
    if (list.size() <= kMaxListLength) return true;
    return Fail(field, "expected at most " + std::to_string(kMaxListLength) + " elements, got " +
                           std::to_string(list.size()));
}

bool ValueReader::ReadValue(const ValueInfo& info, void* slot, const Json& value, const std::string& field,
                            Range range) {
    // Arrays skip this because their elements are checked in the recursion below. Without the
    // exception, a bare number in place of an array could be reported as out of range when the
    // fault is its kind.
    if (info.kind != ValueKind::Array && !CheckRange(info, value, field, range)) return false;
    switch (info.kind) {
        case ValueKind::Bool:
            if (!value.is_boolean()) return Expect(info, value, field);
            *static_cast<bool*>(slot) = value.get<bool>();
            return true;
        case ValueKind::Int:
            if (!IsInt32(value)) return Expect(info, value, field);
            *static_cast<int*>(slot) = static_cast<int>(value.get<int64_t>());
            return true;
        case ValueKind::Float:
            if (!IsFloat(value)) return Expect(info, value, field);
            *static_cast<float*>(slot) = static_cast<float>(value.get<double>());
            return true;
        case ValueKind::Double:
            if (!value.is_number() || !std::isfinite(value.get<double>())) return Expect(info, value, field);
            *static_cast<double*>(slot) = value.get<double>();
            return true;
        case ValueKind::String:
            if (!value.is_string()) return Expect(info, value, field);
            *static_cast<std::string*>(slot) = value.get<std::string>();
            return true;
        case ValueKind::Enum: {
            if (!value.is_string()) return Expect(info, value, field);
            const std::string name = value.get<std::string>();
            // The match is exact, and the position found is what setEnum receives: with the names
            // Sword and Axe, "Axe" gives 1. The order of enumNames therefore matters.
            const auto it = std::find(info.enumNames.begin(), info.enumNames.end(), name);
            if (it == info.enumNames.end())
                return Fail(field, "expected " + ExpectedText(info) + ", got " + Quoted(name) +
                                       DidYouMean(name, info.enumNames));
            info.setEnum(slot, static_cast<std::size_t>(it - info.enumNames.begin()));
            return true;
        }
        case ValueKind::Vector2: {
            // Numbers are read into a local first, so a fault in the second one leaves the slot as
            // it was. Vector3 and Rotation do the same.
            float v[2];
            if (!ReadNumbers(value, v, 2, info, field)) return false;
            *static_cast<Vec2*>(slot) = {v[0], v[1]};
            return true;
        }
        case ValueKind::Vector3: {
            float v[3];
            if (!ReadNumbers(value, v, 3, info, field)) return false;
            *static_cast<Vec3*>(slot) = {v[0], v[1], v[2]};
            return true;
        }
        case ValueKind::Vector4: return ReadColor(value, *static_cast<Vec4*>(slot), info, field);
        case ValueKind::Rotation: {
            float v[3];
            if (!ReadNumbers(value, v, 3, info, field)) return false;
            *static_cast<Quat*>(slot) = EulerDegrees({v[0], v[1], v[2]});
            return true;
        }
        case ValueKind::IntPair:
            // The size test must come before value[0] and value[1]. ReadNumbers is no substitute,
            // since it goes through float, which cannot hold every integer above 16777216.
            if (!value.is_array() || value.size() != 2 || !IsInt32(value[0]) || !IsInt32(value[1]))
                return Expect(info, value, field);
            *static_cast<Int2*>(slot) = {static_cast<int32_t>(value[0].get<int64_t>()),
                                         static_cast<int32_t>(value[1].get<int64_t>())};
            return true;
        case ValueKind::Mask: {
            if (!value.is_array()) return Expect(info, value, field);
            // Built aside and stored only if every name is known. The loop goes on after a fault,
            // so one read reports all the bad names.
            LayerMask mask;
            bool ok = true;
            for (std::size_t i = 0; i < value.size(); ++i) {
                const std::string element = field + "[" + std::to_string(i) + "]";
                if (!value[i].is_string()) {
                    ok = Fail(element, "expected a layer name, got " + Describe(value[i]));
                    continue;
                }
                const std::string name = value[i].get<std::string>();
                const auto index = Layers::IndexOf(name);
                if (!index) {
                    const auto known = LayerNames();
                    ok = Fail(element, "no layer is named " + Quoted(name) + " in project.json" +
                                           DidYouMean(name, known));
                    continue;
                }
                // Layer 3 sets the bit with value 8. A name listed twice sets the same bit again
                // and changes nothing.
                mask.bits |= 1u << *index;
            }
            if (ok) *static_cast<LayerMask*>(slot) = mask;
            return ok;
        }
        case ValueKind::Curve: return ReadCurve(value, *static_cast<AnimationCurve*>(slot), field);
        case ValueKind::AssetRef: {
            if (value.is_null()) return info.setAsset(slot, nullptr);
            if (!value.is_string()) return Expect(info, value, field);
            const std::string name = value.get<std::string>();
            Asset* asset = context_.resolver.FindAsset(name);
            if (asset == nullptr) return Fail(field, "there is no shared asset named " + Quoted(name));
            // The asset exists but setAsset refused it, which is reported as a wrong type and not
            // as a missing name.
            if (!info.setAsset(slot, asset))
                return Fail(field, "the asset " + Quoted(name) + " is not a " + std::string(info.typeName));
            return true;
        }
        case ValueKind::ObjectRef:
        case ValueKind::ComponentRef: return ReadReference(info, slot, value, field);
        case ValueKind::Record: {
            if (!value.is_object()) return Expect(info, value, field);
            // ReadFields returns nothing, so success is judged by whether the error list grew.
            // Fields that did fit stay set.
            const std::size_t before = context_.errors.All().size();
            ReadFields(info.record(), slot, value, field);
            return context_.errors.All().size() == before;
        }
        case ValueKind::Array: {
            if (!value.is_array()) return Expect(info, value, field);
            if (!CheckLength(value, field)) return false;
            const ValueInfo& element = info.element();
            // Comes after the kind and length checks, so a refused list leaves the array
            // untouched.
            info.resetArray(slot, value.size());
            bool ok = true;
            // ReadValue stands to the left of `&& ok` so that it runs for each element; the other
            // way round, the first fault would keep later elements from being read or reported.
            for (std::size_t i = 0; i < value.size(); ++i)
                ok = ReadValue(element, info.arrayElement(slot, i), value[i],
                               field + "[" + std::to_string(i) + "]", range) &&
                     ok;
            return ok;
        }
    }
    return Fail(field, "cannot be read");
}

// `out` needs room for `count` floats and may be partly filled on failure, so callers pass a local
// array.
bool ValueReader::ReadNumbers(const Json& value, float* out, std::size_t count, const ValueInfo& info,
                              const std::string& field) {
    if (!value.is_array() || value.size() != count) return Expect(info, value, field);
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsFloat(value[i])) return Expect(info, value, field);
        out[i] = static_cast<float>(value[i].get<double>());
    }
    return true;
}

bool ValueReader::ReadColor(const Json& value, Vec4& out, const ValueInfo& info, const std::string& field) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // Seven characters are '#' and three channels, nine add alpha. The size test goes first,
        // so an empty string never reaches text[0].
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return Expect(info, value, field);
        float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Each channel takes two digits after the '#': length 7 runs c from 0 to 2 and leaves
        // alpha at 1, length 9 runs it to 3.
        for (std::size_t c = 0; c * 2 + 1 < text.size(); ++c) {
            const int high = HexDigit(text[c * 2 + 1]);
            const int low = HexDigit(text[c * 2 + 2]);
            if (high < 0 || low < 0) return Expect(info, value, field);
            // "ff" is 15 * 16 + 15 = 255 and gives 1; "80" is 128 and gives about 0.502.
            channels[c] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    // Alpha stays 1 when the array has three numbers. Unlike hex digits, array numbers are stored
    // as they are, with no division by 255.
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return Expect(info, value, field);
    if (!ReadNumbers(value, v, value.size(), info, field)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// The curve is replaced whole or not at all: keys are read into a local vector, and any fault
// leaves `out` as it was. An empty array gives a curve built from no keys.
bool ValueReader::ReadCurve(const Json& value, AnimationCurve& out, const std::string& field) {
    if (!value.is_array()) return Expect(ValueInfoOf<AnimationCurve>(), value, field);
    if (!CheckLength(value, field)) return false;
    const std::size_t before = context_.errors.All().size();
    std::vector<Keyframe> keys(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string element = field + "[" + std::to_string(i) + "]";
        ReadFields(RecordInfoOf<Keyframe>(), &keys[i], value[i], element);
        // Equal times are refused too: for 0, 1, 1 the third key is reported. An element that is
        // not an object was already reported by ReadFields and has no time of its own to compare.
        if (i > 0 && value[i].is_object() && !(keys[i].time > keys[i - 1].time))
            Fail(element + ".time", "curve keys must be in increasing time order (" +
                                        std::to_string(keys[i].time) + " is not after " +
                                        std::to_string(keys[i - 1].time) + ")");
    }
    if (context_.errors.All().size() != before) return false;
    out = AnimationCurve(std::move(keys));
    return true;
}

bool ValueReader::ReadReference(const ValueInfo& info, void* slot, const Json& value,
                                const std::string& field) {
    // Null means no target, so it goes straight to setRef and the resolver is not asked.
    if (value.is_null()) return info.setRef(slot, nullptr);
    if (!value.is_string() && !value.is_object()) return Expect(info, value, field);
    // Filled by the resolver when it finds nothing, and used as the whole message.
    std::string why;
    GameObject* target = context_.resolver.ResolveObject(value, why);
    if (target == nullptr) return Fail(field, why);
    // The object was found, but setRef did not accept it for this descriptor's type.
    if (!info.setRef(slot, target))
        return Fail(field, Describe(value) + " has no " + std::string(info.typeName) + " component");
    return true;
}

}  // namespace sf
