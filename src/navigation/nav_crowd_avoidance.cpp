#include "navigation/nav_crowd_avoidance.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

// Every expression below is evaluated in the order Detour's obstacle avoidance evaluates it, so that the
// same inputs score the same to the bit where the compilers agree, and the crowd keeps walking as it did on
// Detour's sampler. Only what does not change between candidates is hoisted out of their loop.

namespace sf {
namespace {

constexpr int kMaxDivisions = 32;
constexpr int kMaxRings = 4;
constexpr float kPi = 3.14159265f;
// Impacts against a neighbour need a relative velocity at least this large (squared) to count.
constexpr float kMinRelativeSpeedSquared = 0.0001f;
// Closer than this (squared, metres) to a wall, the agent counts as touching it.
constexpr float kTouchSquared = 0.01f * 0.01f;

float AngleBetweenCandidates(int divisions) {
    const int n = std::clamp(divisions, 1, kMaxDivisions);
    return (1.0f / static_cast<float>(n)) * kPi * 2.0f;
}

}  // namespace

NavAvoidanceSampler::NavAvoidanceSampler(const NavAvoidanceParams& params)
    : params_(params),
      inverseHorizon_(1.0f / params.horizonSeconds),
      rotationCos_(std::cos(AngleBetweenCandidates(params.divisions))),
      rotationSin_(std::sin(AngleBetweenCandidates(params.divisions))),
      halfRotationCos_(std::cos(AngleBetweenCandidates(params.divisions) * 0.5f)),
      halfRotationSin_(std::sin(AngleBetweenCandidates(params.divisions) * 0.5f)) {}

void NavAvoidanceSampler::Begin(const float* position, float radius, const float* velocity,
                                const float* desiredVelocity) {
    dtVcopy(position_, position);
    radius_ = radius;
    dtVcopy(velocity_, velocity);
    dtVcopy(desired_, desiredVelocity);
    circleCount_ = 0;
    segmentCount_ = 0;
}

void NavAvoidanceSampler::AddCircle(const float* position, float radius, const float* velocity,
                                    const float* desiredVelocity) {
    if (circleCount_ >= kMaxCircles) return;
    const int i = circleCount_++;
    float toward[3];
    dtVsub(toward, position, position_);
    relativeX_[i] = toward[0];
    relativeZ_[i] = toward[2];
    const float reach = radius + radius_;
    clearance_[i] = (toward[0] * toward[0] + toward[2] * toward[2]) - reach * reach;
    velocityX_[i] = velocity[0];
    velocityZ_[i] = velocity[2];
    dtVnormalize(toward);
    towardX_[i] = toward[0];
    towardZ_[i] = toward[2];
    // Pass on the side the neighbour's own wish moves it away from.
    const float wishX = desiredVelocity[0] - desired_[0];
    const float wishZ = desiredVelocity[2] - desired_[2];
    if (wishX * toward[2] - toward[0] * wishZ < 0.01f) {
        sideX_[i] = -toward[2];
        sideZ_[i] = toward[0];
    } else {
        sideX_[i] = toward[2];
        sideZ_[i] = -toward[0];
    }
}

void NavAvoidanceSampler::AddSegment(const float* p, const float* q) {
    if (segmentCount_ >= kMaxSegments) return;
    const int i = segmentCount_++;
    float nearest = 0.0f;
    touching_[i] = dtDistancePtSegSqr2D(position_, p, q, nearest) < kTouchSquared;
    alongX_[i] = q[0] - p[0];
    alongZ_[i] = q[2] - p[2];
    fromX_[i] = position_[0] - p[0];
    fromZ_[i] = position_[2] - p[2];
    fromAcross_[i] = alongZ_[i] * fromX_[i] - alongX_[i] * fromZ_[i];
}

float NavAvoidanceSampler::Score(float vx, float vz, float inverseMaxSpeed, float minPenalty) const {
    const float desiredX = desired_[0] - vx;
    const float desiredZ = desired_[2] - vz;
    const float currentX = velocity_[0] - vx;
    const float currentZ = velocity_[2] - vz;
    const float strayDesired =
        params_.weightDesired * (std::sqrt(desiredX * desiredX + desiredZ * desiredZ) * inverseMaxSpeed);
    const float strayCurrent =
        params_.weightCurrent * (std::sqrt(currentX * currentX + currentZ * currentZ) * inverseMaxSpeed);

    // The earliest impact that still lets this candidate beat the best so far.
    const float left = minPenalty - strayDesired - strayCurrent;
    const float threshold = (params_.weightImpact / left - 0.1f) * params_.horizonSeconds;
    if (threshold - params_.horizonSeconds > -FLT_EPSILON) return minPenalty;

    float impact = params_.horizonSeconds;
    float side = 0.0f;
    // The velocity relative to a neighbour that also avoids by half (reciprocal avoidance).
    const float ownX = (vx + vx) - velocity_[0];
    const float ownZ = (vz + vz) - velocity_[2];
    for (int i = 0; i < circleCount_; ++i) {
        const float ax = ownX - velocityX_[i];
        const float az = ownZ - velocityZ_[i];
        const float toward = towardX_[i] * ax + towardZ_[i] * az;
        const float across = sideX_[i] * ax + sideZ_[i] * az;
        side += std::clamp(std::min(toward * 0.5f + 0.5f, across * 2.0f), 0.0f, 1.0f);

        const float a = ax * ax + az * az;
        if (a < kMinRelativeSpeedSquared) continue;
        const float b = ax * relativeX_[i] + az * relativeZ_[i];
        // Apart and moving apart: both crossing times are in the past.
        if (b < 0.0f && clearance_[i] > 0.0f) continue;
        const float d = b * b - a * clearance_[i];
        if (d < 0.0f) continue;
        const float inverseA = 1.0f / a;
        const float root = std::sqrt(d);
        float hit = (b - root) * inverseA;
        // Overlapping: the sooner they are out of each other the better.
        if (hit < 0.0f && (b + root) * inverseA > 0.0f) hit = -hit * 0.5f;
        if (hit >= 0.0f && hit < impact) {
            impact = hit;
            if (impact < threshold) return minPenalty;
        }
    }

    for (int i = 0; i < segmentCount_; ++i) {
        float hit = 0.0f;
        if (touching_[i]) {
            // Standing on the wall: only a velocity away from it is free.
            if (-alongZ_[i] * vx + alongX_[i] * vz < 0.0f) continue;
        } else {
            float d = vz * alongX_[i] - vx * alongZ_[i];
            if (std::abs(d) < 1e-6f) continue;
            d = 1.0f / d;
            const float t = fromAcross_[i] * d;
            if (t < 0.0f || t > 1.0f) continue;
            const float s = (vz * fromX_[i] - vx * fromZ_[i]) * d;
            if (s < 0.0f || s > 1.0f) continue;
            // A wall ahead counts as twice as far off in time as it is: walking beside walls stays cheap.
            hit = t * 2.0f;
        }
        if (hit < impact) {
            impact = hit;
            if (impact < threshold) return minPenalty;
        }
    }

    if (circleCount_ > 0) side /= static_cast<float>(circleCount_);
    const float sidePenalty = params_.weightSide * side;
    const float impactPenalty = params_.weightImpact * (1.0f / (0.1f + impact * inverseHorizon_));
    return strayDesired + strayCurrent + sidePenalty + impactPenalty;
}

int NavAvoidanceSampler::Sample(float maxSpeed, float* chosen) const {
    const float inverseMaxSpeed = maxSpeed > 0.0f ? 1.0f / maxSpeed : FLT_MAX;

    // The pattern, in units of the spread: the centre, then rings from the outside in, each of `divisions`
    // candidates turned from the desired direction alternately by none and by half a step.
    float direction[2][2] = {{desired_[0], desired_[2]}, {0.0f, 0.0f}};
    const float length = std::sqrt(direction[0][0] * direction[0][0] + direction[0][1] * direction[0][1]);
    if (length != 0.0f) {
        const float inverse = 1.0f / length;
        direction[0][0] *= inverse;
        direction[0][1] *= inverse;
    }
    direction[1][0] = direction[0][0] * halfRotationCos_ - direction[0][1] * halfRotationSin_;
    direction[1][1] = direction[0][0] * halfRotationSin_ + direction[0][1] * halfRotationCos_;

    const int divisions = std::clamp(params_.divisions, 1, kMaxDivisions);
    const int rings = std::clamp(params_.rings, 1, kMaxRings);
    float pattern[(kMaxDivisions * kMaxRings + 1) * 2];
    int count = 0;
    pattern[count * 2 + 0] = 0.0f;
    pattern[count * 2 + 1] = 0.0f;
    ++count;
    const float c = rotationCos_;
    const float s = rotationSin_;
    for (int j = 0; j < rings; ++j) {
        const float r = static_cast<float>(rings - j) / static_cast<float>(rings);
        pattern[count * 2 + 0] = direction[j % 2][0] * r;
        pattern[count * 2 + 1] = direction[j % 2][1] * r;
        const float* right = pattern + count * 2;
        const float* left = right;
        ++count;
        for (int i = 1; i < divisions - 1; i += 2) {
            pattern[count * 2 + 0] = right[0] * c + right[1] * s;
            pattern[count * 2 + 1] = -right[0] * s + right[1] * c;
            pattern[count * 2 + 2] = left[0] * c - left[1] * s;
            pattern[count * 2 + 3] = left[0] * s + left[1] * c;
            right = pattern + count * 2;
            left = right + 2;
            count += 2;
        }
        // An even ring's last candidate is the one opposite the first. (Detour writes it one place too far
        // on and samples a slot it never wrote.)
        if ((divisions & 1) == 0) {
            pattern[count * 2 + 0] = left[0] * c - left[1] * s;
            pattern[count * 2 + 1] = left[0] * s + left[1] * c;
            ++count;
        }
    }

    float spread = maxSpeed * (1.0f - params_.velocityBias);
    float centreX = desired_[0] * params_.velocityBias;
    float centreZ = desired_[2] * params_.velocityBias;
    const float reachable = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    int scored = 0;
    for (int k = 0; k < params_.depth; ++k) {
        float minPenalty = FLT_MAX;
        float bestX = 0.0f;
        float bestZ = 0.0f;
        for (int i = 0; i < count; ++i) {
            const float vx = centreX + pattern[i * 2 + 0] * spread;
            const float vz = centreZ + pattern[i * 2 + 1] * spread;
            if (vx * vx + vz * vz > reachable) continue;
            const float penalty = Score(vx, vz, inverseMaxSpeed, minPenalty);
            ++scored;
            if (penalty < minPenalty) {
                minPenalty = penalty;
                bestX = vx;
                bestZ = vz;
            }
        }
        centreX = bestX;
        centreZ = bestZ;
        spread *= 0.5f;
    }
    chosen[0] = centreX;
    chosen[1] = 0.0f;
    chosen[2] = centreZ;
    return scored;
}

}  // namespace sf
