#pragma once
// The velocity an agent takes among its neighbours and the walls near it. Candidate velocities are laid out
// round the desired one (Detour's adaptive pattern) and each is scored exactly as Detour's obstacle avoidance
// scores it: how far it strays from the desired and the current velocity, which side it passes the others
// on, and how soon it would hit something. What Detour works out again for every candidate (where each
// neighbour is relative to the agent, their radii summed, a wall's direction) is worked out once per agent
// when the obstacle is added; the candidates are scored against the neighbours four at a time, and against
// the walls only while they can still beat the best so far.
namespace sf {

struct NavAvoidanceParams {
    float velocityBias = 0.5f;    ///< the pattern is centred this far (0..1) toward the desired velocity
    float weightDesired = 2.0f;   ///< cost of straying from the desired velocity
    float weightCurrent = 0.75f;  ///< cost of straying from the current velocity
    float weightSide = 0.75f;     ///< cost of passing a neighbour on the side it is not making room on
    float weightImpact = 2.5f;    ///< cost of an early impact
    float horizonSeconds = 2.5f;  ///< impacts later than this cost nothing more
    int divisions = 5;            ///< candidates on each ring, in [1, 32]
    int rings = 2;                ///< rings of candidates, in [1, 4]
    int depth = 1;                ///< refinements, each round the best of the last at half the spread
};

class NavAvoidanceSampler {
public:
    static constexpr int kMaxCircles = 8;
    static constexpr int kMaxSegments = 8;
    /// The centre and the most divisions on the most rings.
    static constexpr int kMaxCandidates = 32 * 4 + 1;

    explicit NavAvoidanceSampler(const NavAvoidanceParams& params = {});

    /// Starts on an agent: its position, radius, current and desired velocity (3 floats each, y up). The
    /// obstacles added after it are relative to this agent until the next Begin.
    void Begin(const float* position, float radius, const float* velocity, const float* desiredVelocity);
    /// A moving neighbour. Past kMaxCircles, neighbours are ignored.
    void AddCircle(const float* position, float radius, const float* velocity, const float* desiredVelocity);
    /// A wall from `p` to `q`. Past kMaxSegments, walls are ignored.
    void AddSegment(const float* p, const float* q);

    /// Writes the best candidate velocity no faster than `maxSpeed` to `chosen` (3 floats, y 0) and returns
    /// how many candidates were scored.
    int Sample(float maxSpeed, float* chosen) const;

private:
    static constexpr int kLanes = 4;
    struct Candidates;
    void ScoreAgainstNeighbours(Candidates& candidates, int count, float inverseMaxSpeed) const;
    float WallImpact(float vx, float vz, float impact) const;
    float Penalty(const Candidates& candidates, int i, float impact) const;

    NavAvoidanceParams params_;
    float inverseHorizon_;
    float rotationCos_;  // of the angle between neighbouring candidates on a ring
    float rotationSin_;
    float halfRotationCos_;  // of half that angle, which every other ring is turned by
    float halfRotationSin_;

    float position_[3] = {};
    float radius_ = 0.0f;
    float velocity_[3] = {};
    float desired_[3] = {};

    // Neighbours, one array per quantity so that a candidate's loop reads them in a row.
    int circleCount_ = 0;
    float relativeX_[kMaxCircles] = {};  // neighbour's position less the agent's
    float relativeZ_[kMaxCircles] = {};
    float clearance_[kMaxCircles] = {};  // squared distance less the squared sum of the radii
    float velocityX_[kMaxCircles] = {};
    float velocityZ_[kMaxCircles] = {};
    float towardX_[kMaxCircles] = {};  // unit direction to the neighbour
    float towardZ_[kMaxCircles] = {};
    float sideX_[kMaxCircles] = {};  // across it, on the side to pass
    float sideZ_[kMaxCircles] = {};

    int segmentCount_ = 0;
    bool touching_[kMaxSegments] = {};  // the agent stands on the wall
    float alongX_[kMaxSegments] = {};   // q less p
    float alongZ_[kMaxSegments] = {};
    float fromX_[kMaxSegments] = {};  // the agent less p
    float fromZ_[kMaxSegments] = {};
    float fromAcross_[kMaxSegments] = {};  // the 2D cross product of along and from
};

}  // namespace sf
