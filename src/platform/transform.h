#pragma once
#include "platform/math.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sf {

class GameObject;
class World;

/// Position, rotation and scale of a scene object, relative to its parent. World values are derived on
/// demand and cached; a read works them out again when the object's local values or an ancestor's world
/// values changed since, so a move touches the moving object alone. World scale is the product of local
/// scales (no shear), as a game engine's "lossy scale".
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat r);
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(Vec3 worldPosition);
    void SetRotation(Quat worldRotation);
    void SetPositionAndRotation(Vec3 worldPosition, Quat worldRotation);

    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Right() const { return Rotation() * kRight; }
    Vec3 Up() const { return Rotation() * kUp; }

    /// Turns the object so its forward points at `target`, its up as close to `up` as possible.
    void LookAt(Vec3 target, Vec3 up = kUp);
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Mat4 LocalToWorld() const;

    /// Changes whenever the world values change (this transform or an ancestor was moved, scaled, turned or
    /// re-parented), so a reader that kept them can tell whether to read them again. Works them out first,
    /// as a read does; never repeats.
    uint64_t Version() const {
        UpdateWorld();
        return workedOutAt_;
    }

    Transform* Parent() const { return parent_; }
    std::span<Transform* const> Children() const { return children_; }
    /// Re-parents; with `keepWorld` the world pose stays as it was, otherwise the local values do.
    /// A null parent makes the object a root. Parenting under one's own descendant is refused.
    void SetParent(Transform* parent, bool keepWorld = true);
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class World;  // sizes the child list of a template's copy before the children are made
    /// Works the world values out again if this transform's local values or an ancestor's world values
    /// changed since they were last worked out.
    void UpdateWorld() const;
    void LocalChanged();

    // What a move writes and what a read checks come first and together: a crowd's moves touch one cache
    // line of each moving object, and a read one line of it and of the ancestors not checked since the last
    // change.
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localPosition_{0.0f};
    Vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    // Counted in changes of any transform's local values (engine/transform.cpp): when the world values were
    // last worked out (0: the local values changed since, so they are to be worked out again), and when
    // they were last found current. A child's are current while worked out no earlier than its parent's.
    mutable uint64_t workedOutAt_ = 0;
    mutable uint64_t checkedAt_ = 0;
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldPosition_{0.0f};
    mutable Vec3 worldScale_{1.0f};
    std::vector<Transform*> children_;
    GameObject* owner_;
};

}  // namespace sf
