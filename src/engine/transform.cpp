#include "platform/transform.h"

#include <algorithm>

namespace sf {

void Transform::UpdateWorld() const {
    if (parent_ == nullptr) {
        if (!localChanged_) return;
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        parent_->UpdateWorld();
        if (!localChanged_ && parentVersionSeen_ == parent_->worldVersion_) return;
        worldPosition_ =
            parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
        parentVersionSeen_ = parent_->worldVersion_;
    }
    localChanged_ = false;
    ++worldVersion_;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    localChanged_ = true;
}

void Transform::SetLocalRotation(Quat r) {
    localRotation_ = glm::normalize(r);
    localChanged_ = true;
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    localChanged_ = true;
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
    if (glm::length2(direction) < 1e-12f) return;
    SetRotation(LookRotation(direction, up));
}

Mat4 Transform::LocalToWorld() const {
    UpdateWorld();
    Mat4 m = glm::mat4_cast(worldRotation_);
    const Vec3 s = worldScale_;
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(worldPosition_, 1.0f);
    return m;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p != nullptr; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    if (parent != nullptr && parent->IsChildOf(*this)) return;
    const Vec3 position = Position();
    const Quat rotation = Rotation();
    const Vec3 scale = LossyScale();
    if (parent_ != nullptr) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    if (keepWorld) {
        const Vec3 parentScale = parent_ != nullptr ? parent_->LossyScale() : Vec3{1.0f};
        localScale_ = {parentScale.x != 0.0f ? scale.x / parentScale.x : scale.x,
                       parentScale.y != 0.0f ? scale.y / parentScale.y : scale.y,
                       parentScale.z != 0.0f ? scale.z / parentScale.z : scale.z};
        localChanged_ = true;
        SetPositionAndRotation(position, rotation);
    } else {
        localChanged_ = true;
    }
}

}  // namespace sf
