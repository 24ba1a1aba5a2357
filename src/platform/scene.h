#pragma once
// Making, finding and destroying scene objects, and loading scenes.
#include "platform/math.h"
#include "platform/object.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

/// Makes an empty, active scene object, optionally under a parent.
GameObject& CreateObject(std::string name, Transform* parent = nullptr);

/// Makes a copy of `source` (a template, or any object) and all its descendants, at a world position and
/// rotation, optionally under a parent. The copy's Ref fields that pointed into `source` point into the copy.
/// Awake hooks run inside this call; start hooks before the copy's first tick, once it is active.
GameObject& Instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent = nullptr);
/// As above, keeping the source's own rotation.
GameObject& Instantiate(const GameObject& source, Vec3 position, Transform* parent = nullptr);
/// A copy under `parent` whose local position, rotation and scale are the source's own.
GameObject& InstantiateUnder(const GameObject& source, Transform& parent);
/// Readies the memory for `copies` copies of `source` alive at once, beside everything else readied in the
/// same frame (at its end all of it is copied together and freed again, waking nothing): a level's camps,
/// towers and player ask at their start for what their fights will hold, so that the fight makes its
/// enemies, shots, drops and effects without reaching the heap.
void Prewarm(const GameObject& source, std::size_t copies);
/// Copies the object a component is on and returns the matching component of the copy.
template <class T>
T& Instantiate(const T& sourceComponent, Vec3 position, Quat rotation, Transform* parent = nullptr);
template <class T>
T& InstantiateUnder(const T& sourceComponent, Transform& parent);

/// Asks for the object (and its descendants) to be destroyed at the end of the frame in which `delaySeconds`
/// have passed (0: this frame). Until then the object stays readable. Destroying twice is harmless; the
/// earlier time wins.
void Destroy(GameObject& object, float delaySeconds = 0.0f);
void Destroy(Component& component, float delaySeconds = 0.0f);  // destroys the component's object

/// Every component of type T whose object is active in a loaded scene, in creation order.
template <class T>
std::vector<T*> FindObjectsOfType();
/// The first such component, or null.
template <class T>
T* FindObjectOfType();

/// Asks for the named scene to replace every loaded scene object at the end of this frame. Shared assets
/// and templates live on. Returns false (and changes nothing) when no scene has that name.
bool LoadScene(std::string_view name);
/// The name of the scene that was loaded last ("" before the first load).
const std::string& ActiveSceneName();
bool SceneExists(std::string_view name);

namespace detail {
void ForEachSceneComponent(bool (*visit)(Component&, void* context), void* context);
Component& MatchingComponent(const GameObject& copy, const Component& sourceComponent);
}  // namespace detail

template <class T>
T& Instantiate(const T& sourceComponent, Vec3 position, Quat rotation, Transform* parent) {
    GameObject& copy = Instantiate(sourceComponent.gameObject(), position, rotation, parent);
    return static_cast<T&>(detail::MatchingComponent(copy, sourceComponent));
}

template <class T>
T& InstantiateUnder(const T& sourceComponent, Transform& parent) {
    GameObject& copy = InstantiateUnder(sourceComponent.gameObject(), parent);
    return static_cast<T&>(detail::MatchingComponent(copy, sourceComponent));
}

template <class T>
std::vector<T*> FindObjectsOfType() {
    std::vector<T*> found;
    detail::ForEachSceneComponent(
        [](Component& c, void* out) {
            if (auto* typed = dynamic_cast<T*>(&c); typed && c.gameObject().ActiveInHierarchy())
                static_cast<std::vector<T*>*>(out)->push_back(typed);
            return true;
        },
        &found);
    return found;
}

template <class T>
T* FindObjectOfType() {
    T* found = nullptr;
    detail::ForEachSceneComponent(
        [](Component& c, void* out) {
            auto* typed = dynamic_cast<T*>(&c);
            if (typed == nullptr || !c.gameObject().ActiveInHierarchy()) return true;
            *static_cast<T**>(out) = typed;
            return false;
        },
        &found);
    return found;
}

}  // namespace sf
