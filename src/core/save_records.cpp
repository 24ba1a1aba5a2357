#include "core/save_records.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <set>
#include <tuple>

namespace sf {
namespace {

using Json = nlohmann::ordered_json;

// One saved member: its JSON name, where it lives in the record, and for ints the smallest valid value.
template <class Record, class T>
struct Field {
    const char* name;
    T Record::*member;
    // Checked on reading only. The default, the smallest int, means no lower limit beyond the
    // type's own.
    int minimum = std::numeric_limits<int>::min();
};

// Each record's members in declaration order: the one list both writing and reading follow.
template <class Record>
struct Layout;

template <>
struct Layout<StoreData> {
    static constexpr auto kFields =
        std::tuple{Field<StoreData, int>{"Count", &StoreData::Count, 1},
                   Field<StoreData, std::string>{"DropName", &StoreData::DropName}};
};
template <>
struct Layout<LevelDrops> {
    static constexpr auto kFields =
        std::tuple{Field<LevelDrops, std::string>{"Id", &LevelDrops::Id},
                   Field<LevelDrops, std::vector<StoreData>>{"Store", &LevelDrops::Store}};
};
template <>
struct Layout<TowerLevel> {
    static constexpr auto kFields = std::tuple{Field<TowerLevel, std::string>{"Id", &TowerLevel::Id},
                                               Field<TowerLevel, int>{"Level", &TowerLevel::Level, 1}};
};
template <>
struct Layout<LevelStars> {
    static constexpr auto kFields = std::tuple{Field<LevelStars, int>{"Level", &LevelStars::Level, 1},
                                               Field<LevelStars, int>{"Stars", &LevelStars::Stars, 1}};
};
template <>
struct Layout<UpgradeLevel> {
    static constexpr auto kFields = std::tuple{Field<UpgradeLevel, std::string>{"Id", &UpgradeLevel::Id},
                                               Field<UpgradeLevel, int>{"Level", &UpgradeLevel::Level, 1}};
};
template <class T>
struct Layout<SaveContainer<T>> {
    static constexpr auto kFields =
        std::tuple{Field<SaveContainer<T>, std::vector<T>>{"Elements", &SaveContainer<T>::Elements}};
};

template <class T>
concept Record = requires { Layout<T>::kFields; };

// ---- writing

// Ids and names are almost always plain printable ASCII, which JSON takes as it is; anything else (quotes,
// control bytes, UTF-8 or bytes that are not) is escaped by the JSON library, so the text stays exactly its.
bool IsPlain(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}

void Write(int value, std::string& out) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void Write(const std::string& value, std::string& out) {
    if (!IsPlain(value)) {
        out += Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += value;
    out += '"';
}

template <Record R>
void Write(const R& record, std::string& out);

template <class T>
void Write(const std::vector<T>& list, std::string& out) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ',';
        Write(list[i], out);
    }
    out += ']';
}

template <Record R>
void Write(const R& record, std::string& out) {
    out += '{';
    bool first = true;
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    if (!first) out += ',';
                    first = false;
                    out += '"';
                    out += field.name;
                    out += "\":";
                    Write(record.*field.member, out);
                }(),
                ...);
        },
        Layout<R>::kFields);
    out += '}';
}

// ---- reading

// Where in the text a value sits, built up only when a problem has to be named.
struct Place {
    // Points at a Place owned by the calling Read, so a Place is usable only while that call is
    // running.
    const Place* parent = nullptr;
    const char* member = nullptr;  // or, when null, the element `index` of an array
    std::size_t index = 0;

    // The root (the whole text) has no name of its own.
    std::string ToString() const {
        // Builds the name from the root down: "Elements", then "Elements[1]", then
        // "Elements[1].Count".
        if (!parent) return {};
        std::string prefix = parent->ToString();
        if (member) return prefix.empty() ? member : prefix + "." + member;
        return prefix + "[" + std::to_string(index) + "]";
    }
};

std::optional<int64_t> AsInt64(const Json& json) {
    // The library also counts unsigned numbers as integers, so this test comes first. Otherwise
    // 9223372036854775808 would skip the limit check and turn negative.
    if (json.is_number_unsigned()) {
        const auto value = json.get<uint64_t>();
        if (value > uint64_t{std::numeric_limits<int64_t>::max()}) return std::nullopt;
        return static_cast<int64_t>(value);
    }
    if (json.is_number_integer()) return json.get<int64_t>();
    return std::nullopt;
}

class Reader {
public:
    bool Fail(const Place& place, const std::string& what) {
        const std::string where = place.ToString();
        problem = where.empty() ? what : where + ": " + what;
        return false;
    }

    bool Read(const Json& json, std::string& out, const Place& place, int) {
        if (!json.is_string()) return Fail(place, "expected a string");
        out = json.get<std::string>();
        return true;
    }

    bool Read(const Json& json, int& out, const Place& place, int minimum) {
        // Only numbers written as integers count: 2.0 or 1e3 are not counts.
        const std::optional<int64_t> value = AsInt64(json);
        // Compared in 64 bits before narrowing, so 4294967297 is refused instead of becoming 1.
        if (!value || *value < minimum || *value > std::numeric_limits<int>::max())
            return Fail(place, "expected a whole number from " + std::to_string(minimum) + " to " +
                                   std::to_string(std::numeric_limits<int>::max()));
        out = static_cast<int>(*value);
        return true;
    }

    template <class T>
    bool Read(const Json& json, std::vector<T>& out, const Place& place, int) {
        if (!json.is_array()) return Fail(place, "expected an array");
        out.reserve(json.size());
        for (std::size_t i = 0; i < json.size(); ++i)
            if (!Read(json[i], out.emplace_back(), Place{&place, nullptr, i}, 0)) return false;
        // Runs once all elements are read, because duplicates show only in the whole list.
        return CheckList(out, place);
    }

    template <Record R>
    bool Read(const Json& json, R& out, const Place& place, int) {
        if (!json.is_object()) return Fail(place, "expected an object");
        for (const auto& [name, value] : json.items()) {
            const bool known = std::apply([&](const auto&... field) { return ((name == field.name) || ...); },
                                          Layout<R>::kFields);
            if (!known) return Fail(place, "unexpected member '" + name + "'");
        }
        return std::apply(
            [&](const auto&... field) {
                return (ReadMember(json, field.name, out.*field.member, place, field.minimum) && ...);
            },
            Layout<R>::kFields);
    }

    std::string problem;

private:
    template <class T>
    bool ReadMember(const Json& object, const char* name, T& out, const Place& parent, int minimum) {
        const auto it = object.find(name);
        // Reported at the parent, since an absent member has no place of its own.
        if (it == object.end()) return Fail(parent, std::string("missing member '") + name + "'");
        return Read(*it, out, Place{&parent, name}, minimum);
    }

    template <class T>
    bool CheckList(const std::vector<T>&, const Place&) {
        return true;
    }
    bool CheckList(const std::vector<StoreData>& list, const Place& place) {
        std::set<std::string_view> names;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!names.insert(list[i].DropName).second)
                return Fail(Place{&place, nullptr, i},
                            "DropName '" + list[i].DropName + "' occurs twice in one list");
        return true;
    }
    bool CheckList(const std::vector<LevelStars>& list, const Place& place) {
        std::set<int> levels;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Place element{&place, nullptr, i};
            if (list[i].Stars > kMaxStars)
                return Fail(Place{&element, "Stars"},
                            "expected a whole number from 1 to " + std::to_string(kMaxStars));
            if (!levels.insert(list[i].Level).second)
                return Fail(element, "Level " + std::to_string(list[i].Level) + " occurs twice in one list");
        }
        return true;
    }
    bool CheckList(const std::vector<UpgradeLevel>& list, const Place& place) {
        std::set<std::string_view> ids;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!ids.insert(list[i].Id).second)
                return Fail(Place{&place, nullptr, i}, "Id '" + list[i].Id + "' occurs twice in one list");
        return true;
    }
};

// ---- reading the game's own layout

// Reads exactly the text the writer above makes (plain strings, members in order, no spaces) into records
// whose memory is reused. Anything else, and anything the full reader would refuse, makes it give up, so the
// full reader decides: this one only ever agrees with it, never judges alone.
class LayoutReader {
public:
    explicit LayoutReader(std::string_view text) : text_(text) {}

    template <class T>
    bool ReadContainer(std::vector<T>& out) {
        return Take("{\"Elements\":") && Read(out) && Take("}") && pos_ == text_.size();
    }

private:
    bool Take(std::string_view expected) {
        if (text_.substr(pos_, expected.size()) != expected) return false;
        pos_ += expected.size();
        return true;
    }

    bool Read(std::string& out, int) {
        if (!Take("\"")) return false;
        const std::size_t end = text_.find('"', pos_);
        if (end == std::string_view::npos) return false;
        const std::string_view value = text_.substr(pos_, end - pos_);
        if (!IsPlain(value)) return false;
        out.assign(value);
        pos_ = end + 1;
        return true;
    }

    bool Read(int& out, int minimum) {
        const char* begin = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        // JSON allows no leading zeros and no plus sign; from_chars would take the first.
        if (begin == end || (*begin == '0' && end - begin > 1 && begin[1] >= '0' && begin[1] <= '9'))
            return false;
        const auto [stop, error] = std::from_chars(begin, end, out);
        if (error != std::errc{} || out < minimum) return false;
        if (stop != end && (*stop == '.' || *stop == 'e' || *stop == 'E')) return false;
        pos_ += static_cast<std::size_t>(stop - begin);
        return true;
    }

    template <class T>
    bool Read(std::vector<T>& out, int = 0) {
        if (!Take("[")) return false;
        std::size_t count = 0;
        if (!Take("]")) {
            do {
                if (count == out.size()) out.emplace_back();
                if (!Read(out[count++], 0)) return false;
            } while (Take(","));
            if (!Take("]")) return false;
        }
        out.resize(count);
        return Distinct(out);
    }

    template <Record R>
    bool Read(R& out, int) {
        if (!Take("{")) return false;
        bool first = true;
        const bool read = std::apply(
            [&](const auto&... field) {
                return ([&] {
                    const bool separated = first || Take(",");
                    first = false;
                    return separated && Take("\"") && Take(field.name) && Take("\":") &&
                           Read(out.*field.member, field.minimum);
                }() && ...);
            },
            Layout<R>::kFields);
        return read && Take("}");
    }

    // The lists' own rules, as the full reader checks them; a list breaking one is left to it to refuse.
    template <class T>
    static bool Distinct(const std::vector<T>&) {
        return true;
    }
    template <class T, class Key>
    static bool DistinctBy(const std::vector<T>& list, Key key) {
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (key(list[i]) == key(list[j])) return false;
        return true;
    }
    static bool Distinct(const std::vector<StoreData>& list) {
        return DistinctBy(list, [](const StoreData& r) -> const std::string& { return r.DropName; });
    }
    static bool Distinct(const std::vector<UpgradeLevel>& list) {
        return DistinctBy(list, [](const UpgradeLevel& r) -> const std::string& { return r.Id; });
    }
    static bool Distinct(const std::vector<LevelStars>& list) {
        for (const LevelStars& record : list)
            if (record.Stars > kMaxStars) return false;
        return DistinctBy(list, [](const LevelStars& r) { return r.Level; });
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

template <class T>
void WriteSaveListText(const std::vector<T>& elements, std::string& out) {
    out.assign("{\"Elements\":");
    Write(elements, out);
    out += '}';
}

template <class T>
std::string SaveListText(const std::vector<T>& elements) {
    std::string text;
    WriteSaveListText(elements, text);
    return text;
}

template <class T>
bool ReadSaveList(std::string_view text, std::vector<T>& out) {
    if (LayoutReader(text).ReadContainer(out)) return true;
    ParsedSaveList<T> parsed = ParseSaveList<T>(text);
    out = std::move(parsed.container.Elements);
    return parsed.problem.empty();
}

template <class T>
ParsedSaveList<T> ParseSaveList(std::string_view text) {
    ParsedSaveList<T> result;
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception& e) {  // a syntax error, or a number beyond double range
        result.problem = std::string("not JSON: ") + e.what();
        return result;
    }
    Reader reader;
    if (!reader.Read(json, result.container, Place{}, 0)) {
        result.container = {};
        result.problem = reader.problem;
    }
    return result;
}

#define SF_SAVE_LIST(T)                                                   \
    template std::string SaveListText(const std::vector<T>&);             \
    template void WriteSaveListText(const std::vector<T>&, std::string&); \
    template ParsedSaveList<T> ParseSaveList<T>(std::string_view);        \
    template bool ReadSaveList(std::string_view, std::vector<T>&);
SF_SAVE_LIST(std::string)
SF_SAVE_LIST(StoreData)
SF_SAVE_LIST(LevelDrops)
SF_SAVE_LIST(TowerLevel)
SF_SAVE_LIST(LevelStars)
SF_SAVE_LIST(UpgradeLevel)
#undef SF_SAVE_LIST

}  // namespace sf
