#include "navigation/nav_crowd_avoidance.h"

#include <DetourCommon.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

// Every expression below is evaluated in the order Detour's obstacle avoidance evaluates it, so that the
// same inputs score the same to the bit where the compilers agree, and the crowd keeps walking as it did on
// Detour's sampler. Only what does not change between candidates is hoisted out of their loop.

namespace sf {
namespace {

constexpr int kMaxDivisions = 32;
constexpr int kMaxRings = 4;
static_assert(NavAvoidanceSampler::kMaxCandidates == kMaxDivisions * kMaxRings + 1);
constexpr float kPi = 3.14159265f;
// Impacts against a neighbour need a relative velocity at least this large (squared) to count.
constexpr float kMinRelativeSpeedSquared = 0.0001f;
// Closer than this (squared, metres) to a wall, the agent counts as touching it.
constexpr float kTouchSquared = 0.01f * 0.01f;

// Four candidates at a time, one to a lane: the same arithmetic as one at a time, lane by lane.
using Lanes = float __attribute__((vector_size(16)));

Lanes Broadcast(float v) { return Lanes{v, v, v, v}; }
Lanes Load(const float* p) {
    Lanes v{};
    std::memcpy(&v, p, sizeof v);
    return v;
}
void Store(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }
Lanes Sqrt(Lanes v) {
#if defined(__SSE2__)
    return _mm_sqrt_ps(v);
#elif defined(__aarch64__)
    return std::bit_cast<Lanes>(vsqrtq_f32(std::bit_cast<float32x4_t>(v)));
#else
    for (int i = 0; i < 4; ++i) v[i] = std::sqrt(v[i]);
    return v;
#endif
}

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

// What makes up each candidate's score, worked out for all of them at once, four to a vector.
struct NavAvoidanceSampler::Candidates {
    static constexpr int kRoom = (kMaxCandidates + kLanes - 1) / kLanes * kLanes;
    alignas(16) float x[kRoom];
    alignas(16) float z[kRoom];
    alignas(16) float strayDesired[kRoom];
    alignas(16) float strayCurrent[kRoom];
    alignas(16) float side[kRoom];     // the mean over the neighbours
    alignas(16) float impact[kRoom];   // the earliest impact with a neighbour, seconds, at most the horizon
    alignas(16) float penalty[kRoom];  // the whole cost but for the walls, which can only add to it
};

void NavAvoidanceSampler::ScoreAgainstNeighbours(Candidates& candidates, int count,
                                                 float inverseMaxSpeed) const {
    const Lanes zero = Broadcast(0.0f);
    const Lanes one = Broadcast(1.0f);
    const Lanes half = Broadcast(0.5f);
    const Lanes two = Broadcast(2.0f);
    const Lanes minRelativeSpeed = Broadcast(kMinRelativeSpeedSquared);
    for (int g = 0; g < count; g += kLanes) {
        const Lanes vx = Load(candidates.x + g);
        const Lanes vz = Load(candidates.z + g);
        const Lanes desiredX = Broadcast(desired_[0]) - vx;
        const Lanes desiredZ = Broadcast(desired_[2]) - vz;
        const Lanes currentX = Broadcast(velocity_[0]) - vx;
        const Lanes currentZ = Broadcast(velocity_[2]) - vz;
        const Lanes strayDesired =
            Broadcast(params_.weightDesired) *
            (Sqrt(desiredX * desiredX + desiredZ * desiredZ) * Broadcast(inverseMaxSpeed));
        const Lanes strayCurrent =
            Broadcast(params_.weightCurrent) *
            (Sqrt(currentX * currentX + currentZ * currentZ) * Broadcast(inverseMaxSpeed));
        Store(candidates.strayDesired + g, strayDesired);
        Store(candidates.strayCurrent + g, strayCurrent);

        // The velocity relative to a neighbour that also avoids by half (reciprocal avoidance).
        const Lanes ownX = (vx + vx) - Broadcast(velocity_[0]);
        const Lanes ownZ = (vz + vz) - Broadcast(velocity_[2]);
        Lanes side = zero;
        Lanes impact = Broadcast(params_.horizonSeconds);
        for (int i = 0; i < circleCount_; ++i) {
            const Lanes ax = ownX - Broadcast(velocityX_[i]);
            const Lanes az = ownZ - Broadcast(velocityZ_[i]);
            const Lanes toward = Broadcast(towardX_[i]) * ax + Broadcast(towardZ_[i]) * az;
            const Lanes across = Broadcast(sideX_[i]) * ax + Broadcast(sideZ_[i]) * az;
            const Lanes passing = toward * half + half;
            const Lanes room = across * two;
            const Lanes least = room < passing ? room : passing;
            side = side + (least < zero ? zero : (one < least ? one : least));

            // Where the candidate's path meets the neighbour's circle grown by the agent's radius. Lanes
            // that do not meet it, or meet it behind, are left out by `meets`.
            const Lanes a = ax * ax + az * az;
            const Lanes b = ax * Broadcast(relativeX_[i]) + az * Broadcast(relativeZ_[i]);
            const Lanes d = b * b - a * Broadcast(clearance_[i]);
            const Lanes inverseA = one / a;
            const Lanes root = Sqrt(d);
            Lanes hit = (b - root) * inverseA;
            // Overlapping: the sooner they are out of each other the better.
            const auto overlapping = (hit < zero) & ((b + root) * inverseA > zero);
            hit = overlapping ? -hit * half : hit;
            const auto meets = (a >= minRelativeSpeed) & (d >= zero) & (hit >= zero) & (hit < impact);
            impact = meets ? hit : impact;
        }
        if (circleCount_ > 0) side = side / Broadcast(static_cast<float>(circleCount_));
        Store(candidates.side + g, side);
        Store(candidates.impact + g, impact);
        Store(candidates.penalty + g,
              strayDesired + strayCurrent + Broadcast(params_.weightSide) * side +
                  Broadcast(params_.weightImpact) *
                      (one / (Broadcast(0.1f) + impact * Broadcast(inverseHorizon_))));
    }
}

float NavAvoidanceSampler::Penalty(const Candidates& candidates, int i, float impact) const {
    return candidates.strayDesired[i] + candidates.strayCurrent[i] + params_.weightSide * candidates.side[i] +
           params_.weightImpact * (1.0f / (0.1f + impact * inverseHorizon_));
}

float NavAvoidanceSampler::WallImpact(float vx, float vz, float impact) const {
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
        if (hit < impact) impact = hit;
    }
    return impact;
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
    float pattern[kMaxCandidates * 2];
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
    const float horizon = params_.horizonSeconds;
    int scored = 0;
    Candidates candidates;
    for (int k = 0; k < params_.depth; ++k) {
        for (int i = 0; i < (count + kLanes - 1) / kLanes * kLanes; ++i) {
            candidates.x[i] = i < count ? centreX + pattern[i * 2 + 0] * spread : 0.0f;
            candidates.z[i] = i < count ? centreZ + pattern[i * 2 + 1] * spread : 0.0f;
        }
        ScoreAgainstNeighbours(candidates, count, inverseMaxSpeed);

        // In order, the first of equal costs winning. A candidate that costs no less than the best so far
        // without its walls is passed over at once; one that would beat it is also held to the impact
        // threshold by which Detour drops a candidate part way, which can differ from the cost in rounding.
        float minPenalty = FLT_MAX;
        float bestX = 0.0f;
        float bestZ = 0.0f;
        for (int i = 0; i < count; ++i) {
            const float vx = candidates.x[i];
            const float vz = candidates.z[i];
            if (vx * vx + vz * vz > reachable) continue;
            ++scored;
            float penalty = candidates.penalty[i];
            if (!(penalty < minPenalty)) continue;
            float impact = candidates.impact[i];
            if (segmentCount_ > 0) {
                const float walls = WallImpact(vx, vz, impact);
                if (walls != impact) {
                    impact = walls;
                    penalty = Penalty(candidates, i, impact);
                    if (!(penalty < minPenalty)) continue;
                }
            }
            const float budget = minPenalty - candidates.strayDesired[i] - candidates.strayCurrent[i];
            const float threshold = (params_.weightImpact / budget - 0.1f) * horizon;
            if (threshold - horizon > -FLT_EPSILON || impact < threshold) continue;
            minPenalty = penalty;
            bestX = vx;
            bestZ = vz;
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
