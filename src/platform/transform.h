#pragma once
#include "platform/math.h"

#include <span>
#include <vector>

namespace sf {

class GameObject;
class World;

/// Position, rotation and scale of a scene object, relative to its parent. World values are derived on
/// demand and cached; setting any local value marks the object and its descendants for recomputation.
/// World scale is the product of local scales (no shear), as a game engine's "lossy scale".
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

    /// Changes whenever the world values may have changed (this transform or an ancestor was moved, scaled,
    /// turned or re-parented), so a reader that kept them can tell at a glance whether to read them again.
    uint32_t Version() const { return version_; }

    Transform* Parent() const { return parent_; }
    std::span<Transform* const> Children() const { return children_; }
    /// Re-parents; with `keepWorld` the world pose stays as it was, otherwise the local values do.
    /// A null parent makes the object a root. Parenting under one's own descendant is refused.
    void SetParent(Transform* parent, bool keepWorld = true);
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class World;  // sizes the child list of a template's copy before the children are made
    void MarkDirty();
    void UpdateWorld() const;

    // What a pose writes comes first and together, with the flag the write reads: animating a crowd's limbs
    // touches one cache line of each moving part.
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localPosition_{0.0f};
    mutable bool dirty_ = false;  // the world values are to be worked out again; then so are the descendants'
    // Every descendant is dirty, so marking this one needs no visit to them: most moving parts have their
    // world values read only for drawing, if at all, so their subtrees stay marked from one move to the next.
    mutable bool descendantsDirty_ = false;
    // Counts the times this transform became dirty: its world values cannot have changed while it stays put.
    uint32_t version_ = 0;
    Vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    GameObject* owner_;
    std::vector<Transform*> children_;
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
};

}  // namespace sf
