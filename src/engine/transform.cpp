/*
 * Keeps each transform's local values and works out its world values only when they are read. A
 * change marks the transform and raises one counter shared by all transforms; a read walks up to
 * the root and recomputes what is out of date on the way down. Setters of world values convert
 * into the parent's space and then go through the local setters. Even const reads write the cached
 * values.
 */
#include "platform/transform.h"

#include <algorithm>

namespace sf {

namespace {
// Changes of local values so far, of every transform: a transform checked since the last change needs no
// second look, so reading every part of a figure checks each of its ancestors once, not once per part.
// Starts at 1, as 0 marks local values changed; 64 bits never wrap.
uint64_t g_changes = 1;
}  // namespace

// Children are not told: they notice in UpdateWorld, when their parent's stamp is newer than their
// own.
void Transform::LocalChanged() {
    workedOutAt_ = 0;
    ++g_changes;
}

void Transform::UpdateWorld() const {
    if (checkedAt_ == g_changes) return;
    checkedAt_ = g_changes;
    if (parent_ == nullptr) {
        if (workedOutAt_ != 0) return;
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        parent_->UpdateWorld();
        // With parent and child both stamped 5, moving the parent raises the counter to 6. Reading
        // the child restamps the parent 6, and 6 > 5 makes the child recompute.
        if (workedOutAt_ != 0 && parent_->workedOutAt_ <= workedOutAt_) return;
        worldPosition_ =
            parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        // Scales multiply axis by axis whatever the rotation between the two, so shear is not
        // represented.
        worldScale_ = parent_->worldScale_ * localScale_;
    }
    workedOutAt_ = g_changes;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    LocalChanged();
}

void Transform::SetLocalRotation(Quat r) {
    localRotation_ = glm::normalize(r);
    LocalChanged();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    LocalChanged();
}

Vec3 Transform::Position() const {
    UpdateWorld();
    return worldPosition_;
}

Quat Transform::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}

Vec3 Transform::LossyScale() const {
    UpdateWorld();
    return worldScale_;
}

// These read the world values once worked out: each read walks up to the root to check them.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    UpdateWorld();
    const Vec3 scale = worldScale_;
    const Vec3 local = glm::inverse(worldRotation_) * (world - worldPosition_);
    // An axis scaled to zero has no inverse; it yields 0 instead of infinity or NaN.
    return {scale.x != 0.0f ? local.x / scale.x : 0.0f, scale.y != 0.0f ? local.y / scale.y : 0.0f,
            scale.z != 0.0f ? local.z / scale.z : 0.0f};
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    UpdateWorld();
    return worldPosition_ + worldRotation_ * (worldScale_ * local);
}

void Transform::SetPosition(Vec3 worldPosition) {
    SetLocalPosition(parent_ == nullptr ? worldPosition : parent_->InverseTransformPoint(worldPosition));
}

void Transform::SetRotation(Quat worldRotation) {
    SetLocalRotation(parent_ == nullptr ? worldRotation : glm::inverse(parent_->Rotation()) * worldRotation);
}

void Transform::SetPositionAndRotation(Vec3 worldPosition, Quat worldRotation) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    const Vec3 direction = target - Position();
    // A target within a millionth of a unit gives no usable direction, so the rotation stays.
    if (glm::length2(direction) < 1e-12f) return;
    SetRotation(LookRotation(direction, up));
}

Mat4 Transform::LocalToWorld() const {
    UpdateWorld();
    Mat4 m = glm::mat4_cast(worldRotation_);
    const Vec3 s = worldScale_;
    // Scaling the columns applies scale before rotation, as TransformPoint does.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(worldPosition_, 1.0f);
    return m;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as its own child; SetParent relies on that
    // to refuse itself as well as its descendants as parent.
    for (const Transform* p = this; p != nullptr; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    if (parent != nullptr && parent->IsChildOf(*this)) return;
    // Read before the link changes, or they would be worked out under the new parent.
    const Vec3 position = Position();
    const Quat rotation = Rotation();
    const Vec3 scale = LossyScale();
    if (parent_ != nullptr) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    if (keepWorld) {
        const Vec3 parentScale = parent_ != nullptr ? parent_->LossyScale() : Vec3{1.0f};
        // World scale 2 under a parent of scale 4 becomes local 0.5; a zero parent axis takes the
        // world scale undivided.
        localScale_ = {parentScale.x != 0.0f ? scale.x / parentScale.x : scale.x,
                       parentScale.y != 0.0f ? scale.y / parentScale.y : scale.y,
                       parentScale.z != 0.0f ? scale.z / parentScale.z : scale.z};
        LocalChanged();
        SetPositionAndRotation(position, rotation);
    } else {
        // The local values stand, but a new parent with an older stamp would otherwise make the
        // cached world values look current.
        LocalChanged();
    }
}

}  // namespace sf
