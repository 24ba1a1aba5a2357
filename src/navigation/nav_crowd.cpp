#include "navigation/nav_crowd.h"

#include "navigation/nav_goal_field.h"
#include "navigation/nav_portal.h"
#include "platform/assert.h"

#include <DetourCommon.h>
#include <DetourLocalBoundary.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

namespace sf {
namespace {

// Two destinations this close are the same one: setting it again must not throw the path away.
constexpr float kSameDestinationSquared = 1e-3f * 1e-3f;
// Agents and walls within this many radii take part in avoidance; the neighbour search dominates a crowded
// tick at longer ranges.
constexpr float kAvoidanceRangeInRadii = 4.0f;
constexpr int kMaxNeighbours = 6;
// Detour's local boundary keeps the 8 nearest walls, as many as the sampler takes.
static_assert(kMaxNeighbours <= NavAvoidanceSampler::kMaxCircles && NavAvoidanceSampler::kMaxSegments >= 8);
// The longest corridor an agent keeps; a longer way is walked in pieces, each extended when it runs short.
constexpr int kMaxPath = 256;
constexpr int kExtendBelow = 10;
// Steering looks this many polygons down the corridor for its next two corners; past them the corridor is
// cut at the midpoint of the next edge, which only matters for how the agent rounds a corner still far off.
constexpr int kSteerLookahead = 12;
constexpr int kSteerCorners = 3;
constexpr uint64_t kNeverMeasured = ~uint64_t{0};
constexpr int kMaxEveryTicks = 16;
// Searches that no goal field can answer (an unreachable goal) are spread over ticks: at most this many a
// tick.
constexpr int kSearchesPerUpdate = 8;
constexpr int kSearchNodes = 2048;
// Goals nearer than this (metres, straight) get a search of their own rather than a shared one: a walker that
// stops where it stands sets a new goal every tick, and its search touches a few polygons.
constexpr float kNearGoal = 6.0f;
// Goals whose fields are kept; the least recently used one makes way for a new goal.
constexpr size_t kMaxFields = 8;
constexpr float kMinCornerDistance = 0.01f;
constexpr float kCollisionResolveFactor = 0.7f;
constexpr int kCollisionIterations = 4;
constexpr float kSeparationWeight = 2.0f;

// Detour's cheapest adaptive sampling that still lets crowds pass each other (5 directions, 2 rings, 1
// refinement); finer settings cost several times more per agent.
NavAvoidanceParams AvoidanceParams() { return {.divisions = 5, .rings = 2, .depth = 1}; }

Vec3 ToVec3(const float* v) { return Vec3(v[0], v[1], v[2]); }

// The middle of the edge polygon `from` shares with its neighbour `to`.
bool EdgeMidpoint(const dtNavMesh& mesh, dtPolyRef from, dtPolyRef to, float* midpoint) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(from, &tile, &poly))) return false;
    for (unsigned int link = poly->firstLink; link != DT_NULL_LINK; link = tile->links[link].next) {
        if (tile->links[link].ref != to) continue;
        const Vec3 middle = PortalMidpoint(*tile, *poly, tile->links[link]);
        midpoint[0] = middle.x;
        midpoint[1] = middle.y;
        midpoint[2] = middle.z;
        return true;
    }
    return false;
}

}  // namespace

struct NavCrowd::Agent {
    dtPathCorridor corridor;
    dtLocalBoundary boundary;
    NavAgentParams params;
    float pos[3] = {};
    float vel[3] = {};
    float desiredVel[3] = {};
    float newVel[3] = {};
    bool avoided = false;  // newVel holds a sampled velocity
    float push[3] = {};
    float desiredSpeed = 0.0f;
    dtPolyRef targetPolygon = 0;
    float target[3] = {};
    bool hasTarget = false;  // the corridor leads toward the target
    bool cutShort = false;   // the corridor stops before the goal because kMaxPath polygons did not reach it
    uint16_t neighbours[kMaxNeighbours] = {};
    int neighbourCount = 0;
    float corners[kSteerCorners * 3] = {};
    int cornerCount = 0;
    bool lastCornerIsEnd = false;
    bool cornersStale = true;  // the corridor changed since the corners were found
    dtPolyRef cornersFrom = 0;
    // Many turrets ask how far an agent still walks each tick; the answer holds until the next Update.
    mutable std::optional<float> remainingLength;
    mutable uint64_t remainingMeasuredAt = kNeverMeasured;
};

void NavCrowd::DetourDeleter::operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }

NavResult<NavCrowd> NavCrowd::Create(const NavMesh& mesh, const NavCrowdSettings& settings) {
    auto fail = [](std::string error) { return NavResult<NavCrowd>{nullptr, std::move(error)}; };
    if (settings.maxAgents < 1 || settings.maxAgents > 65534) {
        return fail("navigation crowd: maxAgents is " + std::to_string(settings.maxAgents) +
                    ", expected 1 to 65534");
    }
    if (!(settings.maxAgentRadius >= 0.0f) || !std::isfinite(settings.maxAgentRadius)) {
        return fail("navigation crowd: maxAgentRadius must be a finite value >= 0");
    }
    const auto badSchedule = [](int every) { return every < 1 || every > kMaxEveryTicks; };
    if (badSchedule(settings.avoidanceEveryTicks) || badSchedule(settings.cornersEveryTicks)) {
        return fail("navigation crowd: avoidanceEveryTicks is " +
                    std::to_string(settings.avoidanceEveryTicks) + " and cornersEveryTicks " +
                    std::to_string(settings.cornersEveryTicks) + ", expected 1 to " +
                    std::to_string(kMaxEveryTicks));
    }
    const Vec3 e = settings.searchHalfExtents;
    if (!(e.x > 0.0f && e.y > 0.0f && e.z > 0.0f) || !std::isfinite(e.x + e.y + e.z)) {
        return fail("navigation crowd: searchHalfExtents must be finite and above 0 on every axis");
    }
    std::unique_ptr<NavCrowd> crowd(new NavCrowd(mesh, settings));
    if (crowd->settings_.maxAgentRadius == 0.0f)
        crowd->settings_.maxAgentRadius = mesh.settings().agentRadius;
    crowd->query_.reset(dtAllocNavMeshQuery());
    if (!crowd->query_ || dtStatusFailed(crowd->query_->init(&mesh.detour(), kSearchNodes)) ||
        !crowd->GrowTo(std::min<uint32_t>(static_cast<uint32_t>(settings.maxAgents), 64) + 1)) {
        return fail("navigation crowd: Detour could not set up its queries");
    }
    for (size_t i = 0; i < kMaxFields; ++i) crowd->fields_.push_back(std::make_unique<NavGoalField>());
    crowd->Restart(mesh);
    crowd->cornerScratch_.resize(kMaxPathCorners * 3);
    crowd->remainingScratch_.resize(kMaxPathCorners);
    return NavResult<NavCrowd>{std::move(crowd), {}};
}

void NavCrowd::Restart(const NavMesh& mesh) {
    mesh_ = &mesh;
    slots_.Clear();
    // The node pool is kept when it is as large as asked.
    const dtStatus status = query_->init(&mesh.detour(), kSearchNodes);
    SF_ASSERT(dtStatusSucceed(status), "a search of the same size could not be set up again");
    const NavBounds bounds = mesh.bounds();
    grid_.Init(bounds.min.x, bounds.min.z, bounds.max.x, bounds.max.z,
               settings_.maxAgentRadius * kAvoidanceRangeInRadii);
    for (const std::unique_ptr<NavGoalField>& field : fields_) field->Reserve(mesh.detour());
    fieldLastUsed_.assign(kMaxFields, 0);
    ticks_ = 0;
}

NavCrowd::NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings)
    : mesh_(&mesh), settings_(settings), avoidance_(AvoidanceParams()) {}

NavCrowd::~NavCrowd() = default;

bool NavCrowd::GrowTo(uint32_t slotCount) {
    if (slotCount <= agents_.size()) return true;
    grid_.Reserve(slotCount);
    slots_.Reserve(slotCount);
    while (agents_.size() < slotCount) {
        auto agent = std::make_unique<Agent>();
        if (!agent->corridor.init(kMaxPath)) return false;
        agents_.push_back(std::move(agent));
    }
    return true;
}

const NavCrowd::Slot* NavCrowd::Find(NavAgentHandle agent) const {
    const Slot* slot = slots_.Find(agent);
    SF_ASSERT(slot != nullptr,
              "a crowd call on an agent handle that names no agent (removed, or never added)");
    return slot;
}

const NavCrowd::Agent* NavCrowd::AgentOf(NavAgentHandle agent) const {
    return Find(agent) ? agents_[agent.index].get() : nullptr;
}

bool NavCrowd::Contains(NavAgentHandle agent) const { return slots_.Contains(agent); }

namespace {
bool FindNearest(const dtNavMeshQuery& query, Vec3 point, Vec3 halfExtents, dtPolyRef& polygon,
                 Vec3& nearest) {
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    const dtQueryFilter filter;
    float found[3];
    polygon = 0;
    if (!std::isfinite(point.x + point.y + point.z)) return false;
    const dtStatus status = query.findNearestPoly(center, extents, &filter, &polygon, found);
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
    if (!CheckAgentParams(params).empty() || agentCount() >= settings_.maxAgents) return {};
    dtPolyRef polygon = 0;
    Vec3 start{0.0f};
    if (!FindNearest(*query_, position, settings_.searchHalfExtents, polygon, start)) return {};
    const uint32_t wanted =
        std::min<uint32_t>(slots_.SlotCount() * 2, static_cast<uint32_t>(settings_.maxAgents) + 1);
    if (slots_.SlotCount() >= agents_.size() && !GrowTo(wanted)) return {};
    const NavAgentHandle handle = slots_.Acquire();
    Agent& agent = *agents_[handle.index];
    agent.params = params;
    dtVset(agent.pos, start.x, start.y, start.z);
    dtVset(agent.vel, 0.0f, 0.0f, 0.0f);
    dtVset(agent.desiredVel, 0.0f, 0.0f, 0.0f);
    dtVset(agent.newVel, 0.0f, 0.0f, 0.0f);
    agent.desiredSpeed = 0.0f;
    agent.corridor.reset(polygon, agent.pos);
    agent.boundary.reset();
    agent.hasTarget = false;
    agent.cutShort = false;
    agent.targetPolygon = 0;
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    agent.cornersStale = true;
    agent.avoided = false;
    agent.remainingMeasuredAt = kNeverMeasured;
    return handle;
}

void NavCrowd::RemoveAgent(NavAgentHandle agent) {
    if (!slots_.Contains(agent)) return;
    slots_.Release(agent.index);
}

bool NavCrowd::SetDestination(NavAgentHandle handle, Vec3 destination) {
    if (!Find(handle)) return false;
    Slot& slot = slots_[handle.index];
    if (slot.hasDestination && glm::distance2(slot.requested, destination) <= kSameDestinationSquared)
        return true;
    dtPolyRef polygon = 0;
    Vec3 onMesh{0.0f};
    if (!FindNearest(*query_, destination, settings_.searchHalfExtents, polygon, onMesh)) {
        Stop(handle);
        return false;
    }
    Agent& agent = *agents_[handle.index];
    agent.targetPolygon = polygon;
    dtVset(agent.target, onMesh.x, onMesh.y, onMesh.z);
    agent.remainingMeasuredAt = kNeverMeasured;
    const float cell = mesh_->settings().cellSize;
    slot.offMesh = glm::distance2(Vec2(onMesh.x, onMesh.z), Vec2(destination.x, destination.z)) > cell * cell;
    slot.requested = destination;
    slot.hasDestination = true;
    slot.planPending = true;
    return true;
}

void NavCrowd::Stop(NavAgentHandle handle) {
    if (!Find(handle)) return;
    Agent& agent = *agents_[handle.index];
    agent.corridor.reset(agent.corridor.getFirstPoly(), agent.pos);
    agent.hasTarget = false;
    agent.cutShort = false;
    agent.cornerCount = 0;
    agent.remainingMeasuredAt = kNeverMeasured;
    dtVset(agent.vel, 0.0f, 0.0f, 0.0f);
    dtVset(agent.desiredVel, 0.0f, 0.0f, 0.0f);
    dtVset(agent.newVel, 0.0f, 0.0f, 0.0f);
    slots_[handle.index] = Slot{};
}

void NavCrowd::SetSpeed(NavAgentHandle handle, float speed) {
    if (!Find(handle)) return;
    agents_[handle.index]->params.speed = std::isfinite(speed) ? std::max(speed, 0.0f) : 0.0f;
}

Vec3 NavCrowd::Position(NavAgentHandle handle) const {
    const Agent* agent = AgentOf(handle);
    return agent ? ToVec3(agent->pos) : Vec3(0.0f);
}

Vec3 NavCrowd::Velocity(NavAgentHandle handle) const {
    const Agent* agent = AgentOf(handle);
    return agent ? ToVec3(agent->vel) : Vec3(0.0f);
}

float NavCrowd::Speed(NavAgentHandle handle) const {
    const Agent* agent = AgentOf(handle);
    return agent ? agent->params.speed : 0.0f;
}

bool NavCrowd::HasPath(NavAgentHandle handle) const {
    const Slot* slot = Find(handle);
    return slot && slot->hasDestination && slot->planned;
}

bool NavCrowd::PathPending(NavAgentHandle handle) const {
    const Slot* slot = Find(handle);
    return slot && slot->hasDestination && slot->planPending;
}

NavPathStatus NavCrowd::PathStatus(NavAgentHandle handle) const {
    const Slot* slot = Find(handle);
    if (!slot || !slot->hasDestination) return NavPathStatus::Invalid;
    const Agent& agent = *agents_[handle.index];
    // Before the first plan the agent stands where it is: the path known so far ends there.
    if (!agent.hasTarget) return slot->planPending ? NavPathStatus::Partial : NavPathStatus::Invalid;
    // An unreachable goal's path ends at the polygon nearest it, so the corridor then stops short.
    if (slot->offMesh || (agent.corridor.getLastPoly() != agent.targetPolygon && !agent.cutShort))
        return NavPathStatus::Partial;
    return NavPathStatus::Complete;
}

size_t NavCrowd::PathCorners(NavAgentHandle handle, std::span<Vec3> out) const {
    const Slot* slot = Find(handle);
    if (!slot || !slot->hasDestination || out.empty()) return 0;
    const Agent& agent = *agents_[handle.index];
    if (!agent.hasTarget || agent.corridor.getPathCount() == 0) return 0;
    const int capacity = static_cast<int>(std::min(out.size(), kMaxPathCorners));
    int count = 0;
    const dtStatus status = query_->findStraightPath(
        agent.pos, agent.corridor.getTarget(), agent.corridor.getPath(), agent.corridor.getPathCount(),
        cornerScratch_.data(), nullptr, nullptr, &count, capacity, 0);
    if (dtStatusFailed(status)) return 0;
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = ToVec3(&cornerScratch_[static_cast<size_t>(i) * 3]);
    return static_cast<size_t>(count);
}

std::optional<float> NavCrowd::RemainingLength(NavAgentHandle handle) const {
    const Agent* agent = AgentOf(handle);
    if (agent == nullptr) return std::nullopt;
    if (agent->remainingMeasuredAt != ticks_) {
        const size_t count = PathCorners(handle, remainingScratch_);
        std::optional<float> length;
        if (count > 0) length = 0.0f;
        for (size_t i = 1; i < count; ++i)
            *length += glm::distance(remainingScratch_[i - 1], remainingScratch_[i]);
        agent->remainingLength = length;
        agent->remainingMeasuredAt = ticks_;
    }
    return agent->remainingLength;
}

// ---- planning ---------------------------------------------------------------------------------------------

const NavGoalField& NavCrowd::FieldFor(const Agent& agent) {
    const Vec3 goal = ToVec3(agent.target);
    size_t oldest = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i]->goalPolygon() == agent.targetPolygon &&
            glm::distance2(fields_[i]->goal(), goal) <= kSameDestinationSquared) {
            fieldLastUsed_[i] = ticks_;
            return *fields_[i];
        }
        if (fieldLastUsed_[i] < fieldLastUsed_[oldest]) oldest = i;
    }
    fields_[oldest]->Build(agent.targetPolygon, goal);
    fieldLastUsed_[oldest] = ticks_;
    return *fields_[oldest];
}

void NavCrowd::Plan(Slot& slot, Agent& agent, int& searchesLeft) {
    dtPolyRef path[kMaxPath];
    int count = 0;
    const dtPolyRef start = agent.corridor.getFirstPoly();
    float end[3];
    dtVcopy(end, agent.target);
    const bool nearGoal = dtVdist2DSqr(agent.pos, agent.target) < kNearGoal * kNearGoal;
    if (start == agent.targetPolygon) {
        path[0] = start;
        count = 1;
    } else if (const NavGoalField* field = nearGoal ? nullptr : &FieldFor(agent);
               field && field->Reaches(start)) {
        count = field->Corridor(start, ToVec3(agent.pos), path, kMaxPath);
    } else {
        // A goal close by (a walker stopping where it stands), or one the shared search cannot reach (another
        // island, a goal walled off), where Detour's search ends at the polygon nearest it.
        if (!nearGoal) {
            if (searchesLeft == 0) return;
            --searchesLeft;
        }
        const dtQueryFilter filter;
        const dtStatus status = query_->findPath(start, agent.targetPolygon, agent.pos, agent.target, &filter,
                                                 path, &count, kMaxPath);
        if (dtStatusFailed(status) || count == 0) {
            agent.hasTarget = false;
            slot.planPending = false;
            slot.planned = false;
            return;
        }
        if (path[count - 1] != agent.targetPolygon)
            query_->closestPointOnPoly(path[count - 1], agent.target, end, nullptr);
    }
    agent.cutShort = count == kMaxPath && path[count - 1] != agent.targetPolygon;
    if (agent.cutShort) query_->closestPointOnPoly(path[count - 1], agent.target, end, nullptr);
    agent.corridor.setCorridor(end, path, count);
    agent.cornersStale = true;
    agent.hasTarget = true;
    slot.planPending = false;
    slot.planned = true;
}

// ---- moving -----------------------------------------------------------------------------------------------

void NavCrowd::FindNeighbours(uint32_t index, Agent& agent) {
    const float range = agent.params.radius * kAvoidanceRangeInRadii;
    float distances[kMaxNeighbours];
    int count = 0;
    const float halfHeight = agent.params.height * 0.5f;
    grid_.Query(agent.pos[0], agent.pos[2], range, [&](const NavNeighbourGrid::Entry& other) {
        if (other.id == index || std::abs(agent.pos[1] - other.y) >= halfHeight + other.halfHeight) return;
        const float dx = agent.pos[0] - other.x;
        const float dz = agent.pos[2] - other.z;
        const float distance = dx * dx + dz * dz;
        if (distance > range * range) return;
        // Kept sorted, nearest first; the farthest falls off when full.
        int at = count;
        while (at > 0 && distances[at - 1] > distance) --at;
        if (at >= kMaxNeighbours) return;
        for (int k = std::min(count, kMaxNeighbours - 1); k > at; --k) {
            distances[k] = distances[k - 1];
            agent.neighbours[k] = agent.neighbours[k - 1];
        }
        distances[at] = distance;
        agent.neighbours[at] = static_cast<uint16_t>(other.id);
        count = std::min(count + 1, kMaxNeighbours);
    });
    agent.neighbourCount = count;
}

void NavCrowd::FindCorners(Agent& agent) {
    PullCorners(agent);
    if (agent.cornerCount >= 2 && CutThroughToSecondCorner(agent)) PullCorners(agent);
}

bool NavCrowd::CutThroughToSecondCorner(Agent& agent) {
    // Every walker heading for a goal reads the same polygons off its field, and a push into a neighbouring
    // polygon is joined to the corridor by going back. Either can turn at a vertex where tiles meet in the
    // open, and string pulling would then lead every walker over that one point, where they bunch. When the
    // corner after the next is in straight view, the corridor is cut through to it (Detour's visibility
    // shortcut, its ray ending at that corner).
    const dtPolyRef* path = agent.corridor.getPath();
    const int before = agent.corridor.getPathCount();
    // The shortcut replaces at most the polygons its ray crosses, at most this many.
    constexpr int kShortcutPolygons = 32;
    dtPolyRef head[kShortcutPolygons];
    const int kept = std::min(before, kShortcutPolygons);
    std::copy(path, path + kept, head);
    const float* corner = &agent.corners[3];
    const dtQueryFilter filter;
    agent.corridor.optimizePathVisibility(corner, dtVdist2D(agent.pos, corner) + 0.01f, query_.get(),
                                          &filter);
    return agent.corridor.getPathCount() != before ||
           !std::equal(head, head + kept, agent.corridor.getPath());
}

void NavCrowd::PullCorners(Agent& agent) {
    const dtPolyRef* path = agent.corridor.getPath();
    const int pathCount = agent.corridor.getPathCount();
    const bool cut = pathCount > kSteerLookahead;
    const int used = cut ? kSteerLookahead : pathCount;
    float end[3];
    if (cut) {
        if (!EdgeMidpoint(mesh_->detour(), path[used - 1], path[used], end))
            dtVcopy(end, agent.corridor.getTarget());
    } else {
        dtVcopy(end, agent.corridor.getTarget());
    }
    float corners[(kSteerCorners + 1) * 3];
    unsigned char flags[kSteerCorners + 1];
    int count = 0;
    query_->findStraightPath(agent.pos, end, path, used, corners, flags, nullptr, &count, kSteerCorners + 1,
                             0);
    // Detour's corridor drops corners the agent already stands on.
    int first = 0;
    while (first < count && !(flags[first] & DT_STRAIGHTPATH_END) &&
           dtVdist2DSqr(&corners[first * 3], agent.pos) < kMinCornerDistance * kMinCornerDistance)
        ++first;
    agent.cornerCount = std::min(count - first, kSteerCorners);
    std::copy(corners + first * 3, corners + (first + agent.cornerCount) * 3, agent.corners);
    agent.lastCornerIsEnd =
        agent.cornerCount > 0 && !cut && (flags[first + agent.cornerCount - 1] & DT_STRAIGHTPATH_END);
    agent.cornersFrom = agent.corridor.getFirstPoly();
    agent.cornersStale = false;
}

bool NavCrowd::CornersDue(const Agent& agent, uint32_t index) const {
    if (agent.cornersStale || agent.cornerCount == 0 || agent.cornersFrom != agent.corridor.getFirstPoly())
        return true;
    // Near the next corner the one after it must be known; elsewhere the corners seen from a step or two back
    // still lead the same way.
    const float near = agent.params.radius * 2.0f;
    const bool turnAhead = agent.cornerCount > 1 || !agent.lastCornerIsEnd;
    if (turnAhead && dtVdist2DSqr(agent.pos, agent.corners) < near * near) return true;
    return (index + ticks_) % static_cast<uint64_t>(settings_.cornersEveryTicks) == 0;
}

bool NavCrowd::AvoidanceDue(const Agent& agent, uint32_t index) const {
    return !agent.avoided || (index + ticks_) % static_cast<uint64_t>(settings_.avoidanceEveryTicks) == 0;
}

void NavCrowd::Steer(Agent& agent) {
    // Toward the first corner, bending toward the second, as Detour's crowd anticipates turns.
    float direction[3] = {0.0f, 0.0f, 0.0f};
    if (agent.cornerCount > 0) {
        const float* p0 = agent.corners;
        const float* p1 = &agent.corners[std::min(1, agent.cornerCount - 1) * 3];
        float dir0[3];
        float dir1[3];
        dtVsub(dir0, p0, agent.pos);
        dtVsub(dir1, p1, agent.pos);
        dir0[1] = 0.0f;
        dir1[1] = 0.0f;
        const float len0 = dtVlen(dir0);
        const float len1 = dtVlen(dir1);
        if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
        direction[0] = dir0[0] - dir1[0] * len0 * 0.5f;
        direction[2] = dir0[2] - dir1[2] * len0 * 0.5f;
        if (dtVlenSqr(direction) > 1e-12f) dtVnormalize(direction);
    }
    // Slowing down within two radii of the path's end.
    const float slowDown = agent.params.radius * 2.0f;
    const float toEnd =
        agent.lastCornerIsEnd
            ? std::min(dtVdist2D(agent.pos, &agent.corners[(agent.cornerCount - 1) * 3]), slowDown)
            : slowDown;
    agent.desiredSpeed = agent.params.speed;
    dtVscale(agent.desiredVel, direction, agent.desiredSpeed * toEnd / slowDown);
}

void NavCrowd::Separate(Agent& agent) {
    if (!agent.params.avoidOthers || agent.neighbourCount == 0) return;
    // Pushed apart from neighbours within the avoidance range, the nearer the harder.
    const float range = agent.params.radius * kAvoidanceRangeInRadii;
    float push[3] = {0.0f, 0.0f, 0.0f};
    float weight = 0.0f;
    for (int j = 0; j < agent.neighbourCount; ++j) {
        if (!slots_.IsLive(agent.neighbours[j])) continue;
        const Agent& other = *agents_[agent.neighbours[j]];
        float diff[3];
        dtVsub(diff, agent.pos, other.pos);
        diff[1] = 0.0f;
        const float distanceSquared = dtVlenSqr(diff);
        if (distanceSquared < 0.00001f || distanceSquared > range * range) continue;
        const float distance = std::sqrt(distanceSquared);
        const float w = kSeparationWeight * (1.0f - distanceSquared / (range * range));
        dtVmad(push, push, diff, w / distance);
        weight += 1.0f;
    }
    if (weight <= 0.0001f) return;
    dtVmad(agent.desiredVel, agent.desiredVel, push, 1.0f / weight);
    const float speedSquared = dtVlenSqr(agent.desiredVel);
    const float desiredSquared = agent.desiredSpeed * agent.desiredSpeed;
    if (speedSquared > desiredSquared)
        dtVscale(agent.desiredVel, agent.desiredVel, desiredSquared / speedSquared);
}

void NavCrowd::Avoid(Agent& agent) {
    avoidance_.Begin(agent.pos, agent.params.radius, agent.vel, agent.desiredVel);
    for (int j = 0; j < agent.neighbourCount; ++j) {
        const Agent& other = *agents_[agent.neighbours[j]];
        avoidance_.AddCircle(other.pos, other.params.radius, other.vel, other.desiredVel);
    }
    for (int j = 0; j < agent.boundary.getSegmentCount(); ++j) {
        const float* segment = agent.boundary.getSegment(j);
        if (dtTriArea2D(agent.pos, segment, segment + 3) < 0.0f) continue;
        avoidance_.AddSegment(segment, segment + 3);
    }
    avoidance_.Sample(agent.desiredSpeed, agent.newVel);
}

void NavCrowd::SeparateCollisions() {
    const uint32_t slotCount = slots_.SlotCount();
    for (int iteration = 0; iteration < kCollisionIterations; ++iteration) {
        for (uint32_t i = 1; i < slotCount; ++i) {
            if (!slots_.IsLive(i)) continue;
            Agent& agent = *agents_[i];
            dtVset(agent.push, 0.0f, 0.0f, 0.0f);
            float weight = 0.0f;
            for (int j = 0; j < agent.neighbourCount; ++j) {
                // A neighbour found a tick ago may have left since.
                if (!slots_.IsLive(agent.neighbours[j])) continue;
                const Agent& other = *agents_[agent.neighbours[j]];
                float diff[3];
                dtVsub(diff, agent.pos, other.pos);
                diff[1] = 0.0f;
                const float reach = agent.params.radius + other.params.radius;
                float distance = dtVlenSqr(diff);
                if (distance > reach * reach) continue;
                distance = std::sqrt(distance);
                float penetration = reach - distance;
                if (distance < 0.0001f) {
                    // On top of each other: the two go opposite ways across their heading.
                    if (i > agent.neighbours[j])
                        dtVset(diff, -agent.desiredVel[2], 0.0f, agent.desiredVel[0]);
                    else
                        dtVset(diff, agent.desiredVel[2], 0.0f, -agent.desiredVel[0]);
                    penetration = 0.01f;
                } else {
                    penetration = (1.0f / distance) * (penetration * 0.5f) * kCollisionResolveFactor;
                }
                dtVmad(agent.push, agent.push, diff, penetration);
                weight += 1.0f;
            }
            if (weight > 0.0001f) dtVscale(agent.push, agent.push, 1.0f / weight);
        }
        for (uint32_t i = 1; i < slotCount; ++i) {
            if (slots_.IsLive(i)) dtVadd(agents_[i]->pos, agents_[i]->pos, agents_[i]->push);
        }
    }
}

void NavCrowd::Update(float stepSeconds) {
    if (!(stepSeconds > 0.0f) || !std::isfinite(stepSeconds)) return;
    ++ticks_;
    const dtQueryFilter filter;
    const uint32_t slotCount = slots_.SlotCount();
    int searchesLeft = kSearchesPerUpdate;
    grid_.Clear();
    for (uint32_t i = 1; i < slotCount; ++i) {
        if (!slots_.IsLive(i)) continue;
        Slot& slot = slots_[i];
        Agent& agent = *agents_[i];
        if (slot.planPending ||
            (agent.hasTarget && agent.cutShort && agent.corridor.getPathCount() < kExtendBelow))
            Plan(slot, agent, searchesLeft);
        grid_.Add({i, agent.pos[0], agent.pos[1], agent.pos[2], agent.params.height * 0.5f});
    }
    grid_.Finish();
    for (uint32_t i = 1; i < slotCount; ++i) {
        if (!slots_.IsLive(i)) continue;
        Agent& agent = *agents_[i];
        // The walls near the agent, gathered again once it has moved a quarter of the range.
        const float range = agent.params.radius * kAvoidanceRangeInRadii;
        if (dtVdist2DSqr(agent.pos, agent.boundary.getCenter()) > range * range * 0.0625f)
            agent.boundary.update(agent.corridor.getFirstPoly(), agent.pos, range, query_.get(), &filter);
        // Neighbours are looked for when the agent samples its avoidance; in between, the last ones keep it
        // apart from the others.
        if (AvoidanceDue(agent, i)) FindNeighbours(i, agent);
    }
    for (uint32_t i = 1; i < slotCount; ++i) {
        if (!slots_.IsLive(i)) continue;
        Agent& agent = *agents_[i];
        if (agent.hasTarget) {
            if (CornersDue(agent, i)) FindCorners(agent);
            Steer(agent);
            Separate(agent);
        } else {
            agent.cornerCount = 0;
            agent.desiredSpeed = 0.0f;
            dtVset(agent.desiredVel, 0.0f, 0.0f, 0.0f);
        }
    }
    for (uint32_t i = 1; i < slotCount; ++i) {
        if (!slots_.IsLive(i)) continue;
        Agent& agent = *agents_[i];
        if (!agent.hasTarget) {
            dtVset(agent.newVel, 0.0f, 0.0f, 0.0f);
            agent.avoided = false;
        } else if (!agent.params.avoidOthers) {
            dtVcopy(agent.newVel, agent.desiredVel);
        } else if (AvoidanceDue(agent, i)) {
            Avoid(agent);
            agent.avoided = true;
        }
        // Toward the chosen velocity within the acceleration limit, then moved by it.
        float change[3];
        dtVsub(change, agent.newVel, agent.vel);
        const float most = agent.params.acceleration * stepSeconds;
        const float size = dtVlen(change);
        if (size > most) dtVscale(change, change, most / size);
        dtVadd(agent.vel, agent.vel, change);
        if (dtVlen(agent.vel) > 0.0001f)
            dtVmad(agent.pos, agent.pos, agent.vel, stepSeconds);
        else
            dtVset(agent.vel, 0.0f, 0.0f, 0.0f);
    }
    SeparateCollisions();
    for (uint32_t i = 1; i < slotCount; ++i) {
        if (!slots_.IsLive(i)) continue;
        Agent& agent = *agents_[i];
        agent.corridor.movePosition(agent.pos, query_.get(), &filter);
        dtVcopy(agent.pos, agent.corridor.getPos());
        if (!agent.hasTarget) agent.corridor.reset(agent.corridor.getFirstPoly(), agent.pos);
    }
}

}  // namespace sf
