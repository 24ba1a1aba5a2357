/*
 * Wraps one Detour crowd so that callers steer agents through handles while Detour plans paths and
 * moves the agents. A request such as SetDestination snaps a point to the mesh and hands it to
 * Detour; Update then advances planning and movement and records the outcome in the `planned` flag
 * that HasPath reads. A live agent has a Slot here and a Detour agent whose index is one lower,
 * and both are taken and given up together. Calls that take a handle check it against the slots
 * first, so a stale one gets a neutral answer instead of another agent's data.
 */
#include "navigation/nav_crowd.h"

#include "platform/assert.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

namespace sf {
namespace {

// Two destinations this close are the same one: setting it again must not throw the path away.
constexpr float kSameDestinationSquared = 1e-3f * 1e-3f;
// Detour's cheapest avoidance sampling that still lets crowds pass each other (5 directions, 2 rings,
// 1 refinement); finer settings cost several times more per agent.
constexpr unsigned char kAvoidanceProfile = 0;
// Agents and walls within this many radii take part in avoidance. Detour's samples use 12; the neighbour
// search dominated a 500-agent tick at that range.
constexpr float kAvoidanceRangeInRadii = 4.0f;
// Detour sizes its neighbour grid cells at three times the radius it is given. Cells about twice the
// avoidance range keep each search to a few cells.
constexpr float kGridRadiusFactor = 2.0f * kAvoidanceRangeInRadii / 3.0f;

Vec3 ToVec3(const float* v) { return Vec3(v[0], v[1], v[2]); }

bool IsPlanning(unsigned char targetState) {
    return targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// The planning states count as having a target, so a path still in the making is not mistaken for
// a failed one.
bool HasTarget(unsigned char targetState) {
    return targetState != DT_CROWDAGENT_TARGET_NONE && targetState != DT_CROWDAGENT_TARGET_FAILED;
}

dtCrowdAgentParams DetourParams(const NavAgentParams& p) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.acceleration;
    d.maxSpeed = p.speed;
    // The range scales with the agent: a radius of 0.5 m looks 2 m around, a radius of 1 m looks 4
    // m.
    d.collisionQueryRange = p.radius * kAvoidanceRangeInRadii;
    d.pathOptimizationRange = p.radius * 30.0f;
    d.separationWeight = 2.0f;
    // Visibility shortcuts cast a ray per agent every tick; the corridor's string pulling and the periodic
    // topology pass keep paths short enough without them.
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    // Without these flags the agent neither samples velocities around its neighbours nor adds a
    // separating push to its steering. Detour's own resolving of overlaps does not depend on them.
    if (p.avoidOthers) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    d.obstacleAvoidanceType = kAvoidanceProfile;
    // FindNearest searches with filter 0 as well, so a point it accepts lies on a polygon this
    // agent may walk on.
    d.queryFilterType = 0;
    return d;
}

}  // namespace

// The settings are checked before anything is allocated. After that `crowd` owns what is built, so
// an early return frees it through the destructor.
NavResult<NavCrowd> NavCrowd::Create(const NavMesh& mesh, const NavCrowdSettings& settings) {
    auto fail = [](std::string error) { return NavResult<NavCrowd>{nullptr, std::move(error)}; };
    if (settings.maxAgents < 1 || settings.maxAgents > 65535) {
        return fail("navigation crowd: maxAgents is " + std::to_string(settings.maxAgents) +
                    ", expected 1 to 65535");
    }
    // Negating `>=` refuses NaN along with negative values.
    if (!(settings.maxAgentRadius >= 0.0f) || !std::isfinite(settings.maxAgentRadius)) {
        return fail("navigation crowd: maxAgentRadius must be a finite value >= 0");
    }
    const Vec3 e = settings.searchHalfExtents;
    // The values are known to be positive when they are summed, so infinities cannot cancel out
    // and one infinite axis makes the whole sum non-finite.
    if (!(e.x > 0.0f && e.y > 0.0f && e.z > 0.0f) || !std::isfinite(e.x + e.y + e.z)) {
        return fail("navigation crowd: searchHalfExtents must be finite and above 0 on every axis");
    }
    // The constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<NavCrowd> crowd(new NavCrowd(mesh, settings));
    // The default is resolved before the grid is sized, because CheckAgentParams later holds
    // agents to this same limit.
    if (crowd->settings_.maxAgentRadius == 0.0f)
        crowd->settings_.maxAgentRadius = mesh.settings().agentRadius;
    crowd->crowd_ = dtAllocCrowd();
    // A limit of 0.5 m passes about 1.33 to Detour, which gives 4 m grid cells for an avoidance
    // range of 2 m. The floor of 0.01 keeps the cell size above zero when the mesh was built for a
    // radius of 0.
    if (!crowd->crowd_ ||
        !crowd->crowd_->init(settings.maxAgents,
                             std::max(crowd->settings_.maxAgentRadius, 0.01f) * kGridRadiusFactor,
                             &mesh.detour())) {
        return fail("navigation crowd: Detour could not set up " + std::to_string(settings.maxAgents) +
                    " agents");
    }
    // Starting from a copy keeps Detour's other weights as they are; only the sampling fields
    // below change. The index must be the one DetourParams gives to agents.
    dtObstacleAvoidanceParams avoidance = *crowd->crowd_->getObstacleAvoidanceParams(kAvoidanceProfile);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 1;
    crowd->crowd_->setObstacleAvoidanceParams(kAvoidanceProfile, &avoidance);
    crowd->slots_.Reserve(static_cast<size_t>(settings.maxAgents));
    // Three floats per corner, 768 in all, so PathCorners can write its longest result without
    // growing the buffer.
    crowd->cornerScratch_.resize(kMaxPathCorners * 3);
    return NavResult<NavCrowd>{std::move(crowd), {}};
}

NavCrowd::NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings)
    : mesh_(mesh), settings_(settings) {}

// Create can fail before crowd_ is set; dtFreeCrowd accepts null.
NavCrowd::~NavCrowd() { dtFreeCrowd(crowd_); }

const NavCrowd::Slot* NavCrowd::Find(NavAgentHandle agent) const { return slots_.Find(agent); }

bool NavCrowd::Contains(NavAgentHandle agent) const { return slots_.Contains(agent); }

namespace {
// Searches a box of twice `halfExtents` around `point`. Detour reports success with polygon 0 when
// the box holds no mesh, so both the status and the polygon are tested. `nearest` is written only
// on success.
bool FindNearest(const dtCrowd& crowd, Vec3 point, Vec3 halfExtents, dtPolyRef& polygon, Vec3& nearest) {
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    float found[3];
    polygon = 0;
    if (!std::isfinite(point.x + point.y + point.z)) return false;
    const dtStatus status =
        crowd.getNavMeshQuery()->findNearestPoly(center, extents, crowd.getFilter(0), &polygon, found);
    if (dtStatusFailed(status) || polygon == 0) return false;
    nearest = ToVec3(found);
    return true;
}
}  // namespace

// Reports the first field that fails, in the order radius, height, speed, acceleration. AddAgent
// uses the same check, so the two cannot disagree.
std::string NavCrowd::CheckAgentParams(const NavAgentParams& p) const {
    // Each test is written so that NaN fails it.
    const auto describe = [](const char* name, float value, const std::string& expected) {
        return std::string(name) + " is " + std::to_string(value) + ", expected " + expected;
    };
    // Infinity needs no test of its own here because the limit is finite. Larger agents are
    // refused since the neighbour grid was sized for this limit.
    if (!(p.radius > 0.0f && p.radius <= settings_.maxAgentRadius)) {
        return describe("radius", p.radius,
                        "above 0 and at most " + std::to_string(settings_.maxAgentRadius));
    }
    if (!(p.height > 0.0f) || !std::isfinite(p.height)) return describe("height", p.height, "above 0");
    if (!(p.speed >= 0.0f) || !std::isfinite(p.speed)) return describe("speed", p.speed, "0 or more");
    if (!(p.acceleration > 0.0f) || !std::isfinite(p.acceleration)) {
        return describe("acceleration", p.acceleration, "above 0");
    }
    return {};
}

NavAgentHandle NavCrowd::AddAgent(Vec3 position, const NavAgentParams& params) {
    if (!CheckAgentParams(params).empty()) return {};
    dtPolyRef polygon = 0;
    Vec3 start{0.0f};
    // Detour's addAgent searches for the mesh too, but only within a few radii. Snapping first
    // lets an agent start from anywhere within searchHalfExtents.
    if (!FindNearest(*crowd_, position, settings_.searchHalfExtents, polygon, start)) return {};
    const dtCrowdAgentParams detourParams = DetourParams(params);
    const float at[3] = {start.x, start.y, start.z};
    const int index = crowd_->addAgent(at, &detourParams);
    // Detour returns -1 when all its agents are in use.
    if (index < 0) return {};
    // The slot must match the index Detour picked: its agent 0 becomes slot 1, which leaves index
    // 0 to mean no agent.
    return slots_.AcquireAt(static_cast<uint32_t>(index) + 1);
}

// Removing twice does nothing the second time, because the retired slot no longer matches the
// handle.
void NavCrowd::RemoveAgent(NavAgentHandle agent) {
    if (!Find(agent)) return;
    crowd_->removeAgent(DetourIndex(agent));
    slots_.Retire(agent.index);  // Detour picks the slot of the next agent
}

// Only hands the target over; the path itself comes from later calls to Update. `planned` is
// deliberately left alone, so HasPath stays true while an agent that already had a path gets a new
// one.
bool NavCrowd::SetDestination(NavAgentHandle agent, Vec3 destination) {
    if (!Find(agent)) return false;
    Slot& slot = slots_[agent.index];
    // Compares with the point as asked for, not the snapped one, so repeating a point off the mesh
    // is recognised too. A step of 0.5 mm gives 2.5e-7, below the limit of 1e-6. A NaN destination
    // fails this test and is then refused by FindNearest.
    if (slot.hasDestination && glm::distance2(slot.requested, destination) <= kSameDestinationSquared)
        return true;
    const int index = DetourIndex(agent);
    dtPolyRef polygon = 0;
    Vec3 onMesh{0.0f};
    if (!FindNearest(*crowd_, destination, settings_.searchHalfExtents, polygon, onMesh)) {
        // The old target must go as well, or the agent would keep walking to a place it was told
        // to leave behind.
        Stop(agent);
        return false;
    }
    const float target[3] = {onMesh.x, onMesh.y, onMesh.z};
    crowd_->requestMoveTarget(index, polygon, target);
    const float cell = mesh_.settings().cellSize;
    // Only the horizontal shift counts, so a destination given above or below the surface is not
    // called partial. With cells of 0.25 m, a shift of 0.2 m (0.04 against 0.0625) counts as on
    // the mesh and one of 0.5 m (0.25) does not.
    slot.offMesh = glm::distance2(Vec2(onMesh.x, onMesh.z), Vec2(destination.x, destination.z)) > cell * cell;
    slot.requested = destination;
    slot.hasDestination = true;
    return true;
}

void NavCrowd::Stop(NavAgentHandle agent) {
    if (!Find(agent)) return;
    const int index = DetourIndex(agent);
    crowd_->resetMoveTarget(index);
    dtCrowdAgent* detourAgent = crowd_->getEditableAgent(index);
    // Clearing the target alone would let the agent brake at its own acceleration: from 3.5 m/s at
    // 8 m/s² it would slide on for roughly 0.77 m.
    dtVset(detourAgent->vel, 0.0f, 0.0f, 0.0f);
    dtVset(detourAgent->nvel, 0.0f, 0.0f, 0.0f);
    Slot& slot = slots_[agent.index];
    slot.hasDestination = false;
    slot.offMesh = false;
    // Cleared so that the next destination reads as having no path until its own plan is complete.
    slot.planned = false;
}

void NavCrowd::SetSpeed(NavAgentHandle agent, float speed) {
    if (!Find(agent)) return;
    const int index = DetourIndex(agent);
    // The finite test comes first because std::max would let infinity through.
    const float clamped = std::isfinite(speed) ? std::max(speed, 0.0f) : 0.0f;
    // Detour replaces the whole parameter block, so the current one is copied and only the speed
    // in it changes.
    dtCrowdAgentParams params = crowd_->getAgent(index)->params;
    if (params.maxSpeed == clamped) return;
    params.maxSpeed = clamped;
    crowd_->updateAgentParameters(index, &params);
}

Vec3 NavCrowd::Position(NavAgentHandle agent) const {
    return Find(agent) ? ToVec3(crowd_->getAgent(DetourIndex(agent))->npos) : Vec3(0.0f);
}

Vec3 NavCrowd::Velocity(NavAgentHandle agent) const {
    return Find(agent) ? ToVec3(crowd_->getAgent(DetourIndex(agent))->vel) : Vec3(0.0f);
}

float NavCrowd::Speed(NavAgentHandle agent) const {
    return Find(agent) ? crowd_->getAgent(DetourIndex(agent))->params.maxSpeed : 0.0f;
}

// `planned` alone is not enough: Detour can lose the target between two passes of Update's loop,
// so the live state is asked too.
bool NavCrowd::HasPath(NavAgentHandle agent) const {
    const Slot* slot = Find(agent);
    return slot && slot->hasDestination && slot->planned &&
           HasTarget(crowd_->getAgent(DetourIndex(agent))->targetState);
}

bool NavCrowd::PathPending(NavAgentHandle agent) const {
    const Slot* slot = Find(agent);
    return slot && slot->hasDestination && IsPlanning(crowd_->getAgent(DetourIndex(agent))->targetState);
}

// Right after SetDestination the corridor still belongs to the previous target, so the status
// reads Partial unless both end in the same polygon.
NavPathStatus NavCrowd::PathStatus(NavAgentHandle agent) const {
    const Slot* slot = Find(agent);
    if (!slot || !slot->hasDestination) return NavPathStatus::Invalid;
    const dtCrowdAgent& detourAgent = *crowd_->getAgent(DetourIndex(agent));
    if (!HasTarget(detourAgent.targetState)) return NavPathStatus::Invalid;
    // Detour ends an unreachable path at the polygon nearest the target, so the corridor then stops short.
    if (slot->offMesh || detourAgent.corridor.getLastPoly() != detourAgent.targetRef)
        return NavPathStatus::Partial;
    return NavPathStatus::Complete;
}

// Pulls the corridor of polygons into a line with corners only where it turns. The result goes
// through cornerScratch_, which all calls on this crowd share, so two calls must not run at once
// even though the method is const.
size_t NavCrowd::PathCorners(NavAgentHandle agent, std::span<Vec3> out) const {
    const Slot* slot = Find(agent);
    if (!slot || !slot->hasDestination || out.empty()) return 0;
    const dtCrowdAgent& detourAgent = *crowd_->getAgent(DetourIndex(agent));
    if (!HasTarget(detourAgent.targetState) || detourAgent.corridor.getPathCount() == 0) return 0;
    // The smaller of the caller's room and the scratch buffer: a span of 10 asks for 10 corners,
    // one of 1000 for 256.
    const int capacity = static_cast<int>(std::min(out.size(), kMaxPathCorners));
    int count = 0;
    const dtStatus status = crowd_->getNavMeshQuery()->findStraightPath(
        detourAgent.npos, detourAgent.corridor.getTarget(), detourAgent.corridor.getPath(),
        detourAgent.corridor.getPathCount(), cornerScratch_.data(), nullptr, nullptr, &count, capacity, 0);
    // Running out of room is not a failure to Detour, so a long path yields its first `capacity`
    // corners, starting at the agent.
    if (dtStatusFailed(status)) return 0;
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = ToVec3(&cornerScratch_[static_cast<size_t>(i) * 3]);
    return static_cast<size_t>(count);
}

// Detour moves first and the flags are read afterwards, so HasPath reflects this step and not the
// one before.
void NavCrowd::Update(float stepSeconds) {
    if (!(stepSeconds > 0.0f) || !std::isfinite(stepSeconds)) return;
    crowd_->update(stepSeconds, nullptr);
    // Slot 0 stands for no agent, so the loop starts at 1.
    for (uint32_t i = 1; i < slots_.SlotCount(); ++i) {
        Slot& slot = slots_[i];
        if (!slots_.IsLive(i) || !slot.hasDestination) continue;
        const unsigned char state = crowd_->getAgent(DetourIndex(slots_.HandleOf(i)))->targetState;
        // The planning states match neither branch and leave `planned` as it was, which is what
        // carries HasPath through a re-plan.
        if (state == DT_CROWDAGENT_TARGET_VALID)
            slot.planned = true;
        else if (!HasTarget(state))
            slot.planned = false;
    }
}

}  // namespace sf
