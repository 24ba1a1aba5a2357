#pragma once
// The records of the saved level progress and the JSON text they are stored as.
//
// A list key holds one container object, compact, members in declaration order:
//     {"Elements":[{"Count":3,"DropName":"Wood"},{"Count":1,"DropName":"Stone"}]}
// Reading is strict: a text is either exactly this shape with every number in its range, or it is refused
// with the place and reason, so the game and the save tool agree on what a valid save is.
#include <string>
#include <string_view>
#include <vector>

namespace sf {

/// Items of one kind: in the player's carried store, or delivered to a deposit point.
/// In one list each DropName occurs at most once, and Count is at least 1.
struct StoreData {
    int Count = 0;
    std::string DropName;  // the drop kind's Name
    bool operator==(const StoreData&) const = default;
};

/// What one deposit point has received so far, one record per kind.
struct LevelDrops {
    std::string Id;  // the deposit point's designer-set id
    std::vector<StoreData> Store;
    bool operator==(const LevelDrops&) const = default;
};

/// The upgrades bought at one build point; 1 after the first upgrade, never less.
struct TowerLevel {
    std::string Id;  // the build point's designer-set id
    int Level = 0;
    bool operator==(const TowerLevel&) const = default;
};

/// A level is won with one star, a second for keeping the headquarters, a third for winning within par.
inline constexpr int kMaxStars = 3;

/// The best result on one saved level number: 1 to 3 stars. In one list each Level occurs at most once.
struct LevelStars {
    int Level = 0;
    int Stars = 0;
    bool operator==(const LevelStars&) const = default;
};

/// How far one upgrade has been bought; 1 after the first purchase, never less. Each Id occurs at most once.
struct UpgradeLevel {
    std::string Id;  // the upgrade's designer-set id
    int Level = 0;
    bool operator==(const UpgradeLevel&) const = default;
};

/// The one-member wrapper every list key is stored in.
template <class T>
struct SaveContainer {
    std::vector<T> Elements;
    bool operator==(const SaveContainer&) const = default;
};

/// The compact JSON text of the container holding `elements`. Bytes of ids and names that are not UTF-8
/// are written as U+FFFD.
template <class T>
std::string SaveListText(const std::vector<T>& elements);
/// The same text written into `out`, replacing what it held and reusing its memory, so that a game that
/// saves at every pickup does not allocate for it once `out` has held a text as long.
template <class T>
void WriteSaveListText(const std::vector<T>& elements, std::string& out);

template <class T>
struct ParsedSaveList {
    SaveContainer<T> container;  // empty when the text was refused
    std::string problem;         // empty when the text was accepted, else where and why, e.g.
                                 // "Elements[1].Count: expected a whole number from 1 to 2147483647"
};

/// Reads a container text; element types: std::string, StoreData, LevelDrops, TowerLevel, LevelStars,
/// UpgradeLevel.
template <class T>
ParsedSaveList<T> ParseSaveList(std::string_view text);
/// Reads a container text into `out` as ParseSaveList does (a refused text leaves it empty), reusing the
/// memory of `out` and of its elements: a text in the layout the game writes is read without allocating
/// once `out` has held as much. Whether the text was accepted.
template <class T>
bool ReadSaveList(std::string_view text, std::vector<T>& out);

}  // namespace sf
