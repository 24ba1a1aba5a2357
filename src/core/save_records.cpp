#include "core/save_records.h"

#include <nlohmann/json.hpp>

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

Json ToJson(int value) { return value; }
Json ToJson(const std::string& value) { return value; }

template <Record R>
Json ToJson(const R& record);

template <class T>
Json ToJson(const std::vector<T>& list) {
    Json array = Json::array();
    for (const T& element : list) array.push_back(ToJson(element));
    return array;
}

template <Record R>
Json ToJson(const R& record) {
    Json object = Json::object();
    std::apply([&](const auto&... field) { ((object[field.name] = ToJson(record.*field.member)), ...); },
               Layout<R>::kFields);
    return object;
}

// ---- reading

// Where in the text a value sits, built up only when a problem has to be named.
struct Place {
    const Place* parent = nullptr;
    const char* member = nullptr;  // or, when null, the element `index` of an array
    std::size_t index = 0;

    // The root (the whole text) has no name of its own.
    std::string ToString() const {
        if (!parent) return {};
        std::string prefix = parent->ToString();
        if (member) return prefix.empty() ? member : prefix + "." + member;
        return prefix + "[" + std::to_string(index) + "]";
    }
};

std::optional<int64_t> AsInt64(const Json& json) {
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

}  // namespace

template <class T>
std::string SaveListText(const std::vector<T>& elements) {
    return ToJson(SaveContainer<T>{elements}).dump(-1, ' ', false, Json::error_handler_t::replace);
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

template std::string SaveListText(const std::vector<std::string>&);
template ParsedSaveList<std::string> ParseSaveList<std::string>(std::string_view);
template std::string SaveListText(const std::vector<StoreData>&);
template ParsedSaveList<StoreData> ParseSaveList<StoreData>(std::string_view);
template std::string SaveListText(const std::vector<LevelDrops>&);
template ParsedSaveList<LevelDrops> ParseSaveList<LevelDrops>(std::string_view);
template std::string SaveListText(const std::vector<TowerLevel>&);
template ParsedSaveList<TowerLevel> ParseSaveList<TowerLevel>(std::string_view);
template std::string SaveListText(const std::vector<LevelStars>&);
template ParsedSaveList<LevelStars> ParseSaveList<LevelStars>(std::string_view);
template std::string SaveListText(const std::vector<UpgradeLevel>&);
template ParsedSaveList<UpgradeLevel> ParseSaveList<UpgradeLevel>(std::string_view);

}  // namespace sf
