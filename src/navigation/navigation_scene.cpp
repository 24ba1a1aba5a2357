/*
 * Turns the registered surfaces, boxes and obstacles of a world into one navigation mesh, and
 * walks the registered agents over it with a crowd. Build gathers the declarations, makes or
 * remakes the mesh and puts the active agents on it; PhysicsStep builds when something changed,
 * brings agents in and out of the crowd, updates it and copies the results to the game objects. An
 * agent's record ties the two sides together: its handle is set while the agent is in the crowd,
 * and the queries at the end answer from that handle.
 */
#include "navigation/navigation_scene.h"

#include "engine/prefetch.h"
#include "engine/world.h"
#include "platform/assert.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/transform.h"

#include <cmath>
#include <cstdio>

namespace sf {
namespace {

// Four times the heaviest battle we plan (500 walking enemies) with room to spare; the crowd's memory grows
// with the agents that join, not with this limit.
constexpr int kMaxAgents = 4096;
// Below this horizontal speed (metres per second) an agent keeps its heading: avoidance jitter at rest
// must not spin it.
constexpr float kTurnSpeedSquared = 0.1f * 0.1f;

std::string PathOf(const GameObject& object) {
    std::string path = object.Name();
    for (const Transform* t = object.transform().Parent(); t != nullptr; t = t->Parent()) {
        path = t->gameObject().Name() + "/" + path;
    }
    return path;
}

std::string Describe(const Component& component) {
    std::string_view type = component.type().name;
    // Keeps what follows the last scope, so "sf::NavMeshObstacle" is reported as
    // "NavMeshObstacle".
    if (const size_t scope = type.rfind("::"); scope != std::string_view::npos) type.remove_prefix(scope + 2);
    return std::string(type) + " on '" + PathOf(component.gameObject()) + "'";
}

// A box round a box of `halfExtents` about `center`, whatever its turn (about the vertical only, for
// an obstacle's footprint).
NavBounds BoundsAround(Vec3 center, Vec3 halfExtents, bool yawOnly) {
    // The half diagonal reaches every corner at any turn. Half extents of (3, 1, 4) reach 5 across
    // the ground, so turned about the vertical only they give (5, 1, 5); turned freely they give
    // about 5.1 on each axis.
    const float reach = glm::length(yawOnly ? Vec3(halfExtents.x, 0.0f, halfExtents.z) : halfExtents);
    const Vec3 extent(reach, yawOnly ? halfExtents.y : reach, reach);
    return {center - extent, center + extent};
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool ValidBox(Vec3 center, Vec3 size) {
    return Finite(center) && Finite(size) && size.x > 0.0f && size.y > 0.0f && size.z > 0.0f;
}

std::string VecText(Vec3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return text;
}

}  // namespace

// The corner buffer gets its full size once and serves the path queries of all agents.
NavigationScene::NavigationScene(World& world) : world_(world), corners_(NavCrowd::kMaxPathCorners) {
    world_.AddSubsystem(*this);
}

NavigationScene::~NavigationScene() { world_.RemoveSubsystem(*this); }

// ---- registration -----------------------------------------------------------------------------------------

void NavigationScene::Register(Component& declaration) {
    // Starts as inactive and without a placement, since no mesh holds it yet. The flag makes the
    // next step build.
    declarations_.push_back({&declaration, false, std::nullopt});
    declarationsChanged_ = true;
}

void NavigationScene::Unregister(Component& declaration) {
    std::erase_if(declarations_, [&](const Declaration& d) {
        if (d.component != &declaration) return false;
        // The ground it covered in the last mesh must be built again, but the record of that place
        // goes with the declaration. The bounds wait in removed_ for the next Build.
        if (d.builtAt) removed_.push_back(d.builtAt->bounds);
        return true;
    });
    declarationsChanged_ = true;
}

void NavigationScene::Register(NavMeshAgent& agent) {
    if (agent.registration_ != NavMeshAgent::kNotRegistered) return;
    agent.registration_ = static_cast<uint32_t>(agents_.size());
    agents_.push_back({&agent, {}, false});
}

void NavigationScene::Unregister(NavMeshAgent& agent) {
    if (agent.registration_ == NavMeshAgent::kNotRegistered) return;
    SF_ASSERT(agent.registration_ < agents_.size() && agents_[agent.registration_].agent == &agent,
              "an agent's registration names another agent's record");
    AgentRecord& record = agents_[agent.registration_];
    // Leaves the crowd before the record is overwritten, or the handle needed to remove it would
    // be lost.
    Leave(record);
    // The last record fills the gap, so removal moves one record: taking out 1 of 4 puts record 3
    // at index 1. The moved agent must learn its new index from the leaving agent, whose own
    // registration is therefore cleared last. This also works when the leaving agent is the last
    // record itself.
    record = agents_.back();
    record.agent->registration_ = agent.registration_;
    agents_.pop_back();
    agent.registration_ = NavMeshAgent::kNotRegistered;
}

const NavigationScene::AgentRecord* NavigationScene::RecordOf(const NavMeshAgent& agent) const {
    // Points into agents_, so it holds only until the next agent registers or unregisters.
    return agent.registration_ == NavMeshAgent::kNotRegistered ? nullptr : &agents_[agent.registration_];
}

void NavigationScene::Report(std::string problem) {
    Log(LogLevel::Warning, "navigation: %s", problem.c_str());
    problems_.push_back(std::move(problem));
}

// ---- building ---------------------------------------------------------------------------------------------

bool NavigationScene::DeclarationsChanged() const {
    if (declarationsChanged_) return true;
    for (const Declaration& d : declarations_) {
        // Compares only whether the component is active with what the last build saw. A new
        // position or size is noticed in Gather, once a build runs.
        if (d.component->IsActiveAndEnabled() != d.builtActive) return true;
    }
    return false;
}

void NavigationScene::Gather(NavBuildSettings& settings) {
    geometry_.Clear();
    const NavMeshSurface* surfaceUsed = nullptr;
    for (Declaration& d : declarations_) {
        // Remembered for inactive declarations too, so that DeclarationsChanged sees when they are
        // switched on again.
        d.builtActive = d.component->IsActiveAndEnabled();
        std::optional<Placement> at;
        if (d.builtActive) at = Add(*d.component, geometry_, settings, surfaceUsed);
        // Both places count as changed: a box that moved needs tiles built where it stood and
        // where it stands. One switched off has only an old place, a new one only a new place, and
        // one that stayed put adds nothing.
        if (at != d.builtAt) {
            if (d.builtAt) changed_.push_back(d.builtAt->bounds);
            if (at) changed_.push_back(at->bounds);
            d.builtAt = at;
        }
    }
}

std::optional<NavigationScene::Placement> NavigationScene::Add(const Component& declaration,
                                                               NavGeometry& geometry,
                                                               NavBuildSettings& settings,
                                                               const NavMeshSurface*& surfaceUsed) {
    const Transform& t = declaration.transform();
    if (const auto* surface = dynamic_cast<const NavMeshSurface*>(&declaration)) {
        // Declarations come in the order they registered, so the first active surface gives the
        // settings and each later one is reported.
        if (surfaceUsed != nullptr) {
            Report(Describe(*surface) + ": the scene already has " + Describe(*surfaceUsed) +
                   "; only the first is used");
            return std::nullopt;
        }
        surfaceUsed = surface;
        settings = NavBuildSettings{.agentRadius = surface->agentRadius,
                                    .agentHeight = surface->agentHeight,
                                    .maxClimb = surface->maxClimb,
                                    .maxSlopeDegrees = surface->maxSlope,
                                    .cellSize = surface->cellSize,
                                    .cellHeight = surface->cellHeight,
                                    .minIslandArea = surface->minIslandArea};
        return std::nullopt;  // its settings differing from the last build's make every tile build again
    }
    if (const auto* box = dynamic_cast<const NavMeshWalkableBox*>(&declaration)) {
        if (!ValidBox(box->center, box->size)) {
            Report(Describe(*box) + ": size " + VecText(box->size) +
                   " must be finite and above 0 on every "
                   "axis, center finite; the box is left out");
            return std::nullopt;
        }
        const Vec3 center = t.TransformPoint(box->center);
        // Size is a full length in the object's own space: a size of 2 under a scale of 3 gives a
        // half extent of 3.
        const Vec3 halfExtents = box->size * 0.5f * t.LossyScale();
        geometry.AddBox(center, halfExtents, t.Rotation());
        // The bounds hold for any turn, so a box turned on the spot keeps them; the rotation next
        // to them tells the two placements apart.
        return Placement{BoundsAround(center, halfExtents, false), t.Rotation()};
    }
    if (const auto* obstacle = dynamic_cast<const NavMeshObstacle*>(&declaration)) {
        if (!ValidBox(obstacle->center, obstacle->size)) {
            Report(Describe(*obstacle) + ": size " + VecText(obstacle->size) +
                   " must be finite and above 0 "
                   "on every axis, center finite; the obstacle is left out");
            return std::nullopt;
        }
        // An obstacle is a footprint turned about the vertical: only the yaw of its object is
        // used, and a tilt does not reach the geometry.
        const NavObstacle footprint{.center = t.TransformPoint(obstacle->center),
                                    .halfExtents = obstacle->size * 0.5f * t.LossyScale(),
                                    .yawDegrees = YawDegrees(t.Rotation())};
        geometry.AddObstacle(footprint);
        return Placement{BoundsAround(footprint.center, footprint.halfExtents, true), t.Rotation()};
    }
    return std::nullopt;
}

void NavigationScene::Build() {
    problems_.clear();
    // The old handles mean nothing once the crowd starts again or goes away. Clearing the refusal
    // gives agents that were turned away another try on the new mesh.
    for (AgentRecord& record : agents_) record = {record.agent, {}, false};
    // The crowd keeps its memory for the new mesh; it must not outlive the old one unless it moves on. The
    // new mesh is built in the old one's place.
    std::unique_ptr<NavCrowd> crowd = std::move(crowd_);
    std::unique_ptr<NavMesh> previous = std::move(mesh_);
    declarationsChanged_ = false;

    // Without an active surface these defaults are what the mesh is built with.
    NavBuildSettings settings;
    // Begins with the places of declarations that are gone; Gather adds those of declarations that
    // moved, came or were switched on or off.
    changed_.assign(removed_.begin(), removed_.end());
    removed_.clear();
    Gather(settings);
    const NavGeometry& geometry = geometry_;
    // Nothing to walk on leaves the world without mesh and crowd, which is only worth a report
    // when there are agents. The next build then starts from no previous mesh.
    if (geometry.triangleCount() == 0) {
        if (!agents_.empty()) {
            Report("scene '" + world_.ActiveSceneName() +
                   "' has navigation agents but no active NavMeshWalkableBox to walk on");
        }
        return;
    }
    // A failed build also leaves no previous mesh, so the next one makes every tile and needs no
    // changed places from this one.
    NavResult<NavMesh> built = previous ? NavMesh::Rebuild(std::move(previous), geometry, settings, changed_)
                                        : NavMesh::Build(geometry, settings);
    if (!built) {
        Report("scene '" + world_.ActiveSceneName() + "': " + built.error);
        return;
    }
    mesh_ = std::move(built.value);
    if (crowd) {
        crowd->Restart(*mesh_);
    } else {
        NavResult<NavCrowd> created = NavCrowd::Create(*mesh_, {.maxAgents = kMaxAgents});
        if (!created) {
            Report(created.error);
            return;
        }
        crowd = std::move(created.value);
    }
    crowd_ = std::move(crowd);
    // Inactive agents stay out for now; PhysicsStep joins them once they are active.
    for (AgentRecord& record : agents_) {
        if (record.agent->IsActiveAndEnabled()) Join(record);
    }
}

// ---- agents -----------------------------------------------------------------------------------------------

void NavigationScene::Join(AgentRecord& record) {
    NavMeshAgent& agent = *record.agent;
    // A speed that is negative or not finite becomes 0, so it does not keep the agent out. The
    // other values go in as they stand for the crowd to check.
    const NavAgentParams params{.radius = agent.radius,
                                .height = agent.height,
                                .speed = std::isfinite(agent.speed) ? std::max(agent.speed, 0.0f) : 0.0f,
                                .acceleration = agent.acceleration};
    if (std::string problem = crowd_->CheckAgentParams(params); !problem.empty()) {
        Report(Describe(agent) + ": " + problem + "; it stays off the navigation mesh");
        // Stops PhysicsStep from trying, and reporting, again every step. Only a new build lifts
        // it.
        record.refused = true;
        return;
    }
    // The crowd works with the point on the ground, the object with its own origin: an object at
    // height 1.5 with a base offset of 1 has its feet at 0.5. The offset is added back whenever a
    // crowd position is written to the object.
    const Vec3 feet = agent.transform().Position() - Vec3(0.0f, agent.baseOffset, 0.0f);
    record.handle = crowd_->AddAgent(feet, params);
    if (!record.handle) {
        Report(Describe(agent) + ": " +
               (crowd_->agentCount() >= kMaxAgents
                    ? "the crowd is full (" + std::to_string(kMaxAgents) + " agents)"
                    : "no navigation mesh near " + VecText(feet)) +
               "; it stays off the navigation mesh");
        record.refused = true;
        return;
    }
    // The crowd may place the agent a little away from where it was asked to, so the object
    // follows at once.
    agent.transform().SetPosition(crowd_->Position(record.handle) + Vec3(0.0f, agent.baseOffset, 0.0f));
    // The destination lives in the agent, so one set while it was off the mesh, or before a
    // rebuild, is taken up here.
    if (agent.hasDestination_) crowd_->SetDestination(record.handle, agent.destination_);
}

void NavigationScene::Leave(AgentRecord& record) {
    // Without a handle there is nothing to do, so Unregister can call this for any agent.
    if (!record.handle) return;
    if (crowd_) crowd_->RemoveAgent(record.handle);
    record.handle = {};
}

void NavigationScene::MoveObject(AgentRecord& record, float stepSeconds) {
    NavMeshAgent& agent = *record.agent;
    Transform& transform = agent.transform();
    // Read before the move, which leaves the world pose to be worked out again: the object's descendants are
    // then marked for it once, not twice.
    const Quat current = transform.Rotation();
    transform.SetPosition(crowd_->Position(record.handle) + Vec3(0.0f, agent.baseOffset, 0.0f));
    if (!agent.updateRotation) return;
    const Vec3 velocity = crowd_->Velocity(record.handle);
    const Vec3 heading(velocity.x, 0.0f, velocity.z);
    // The length is compared squared, as the limit is. A standing agent also has no heading to
    // look along.
    if (glm::length2(heading) < kTurnSpeedSquared) return;
    const Quat target = LookRotation(heading);
    const float angle = AngleDegrees(current, target);
    const float turn = std::max(agent.angularSpeed, 0.0f) * stepSeconds;
    // Turns by at most the angular speed times the step: at 120 degrees a second and a step of
    // 0.02 s that is 2.4 degrees, so a turn of 90 goes about 0.027 of the way. An angle of 0 takes
    // the first branch and is not divided by.
    transform.SetRotation(angle <= turn ? target : glm::slerp(current, target, turn / angle));
}

void NavigationScene::PhysicsStep(float stepSeconds) {
    // Comes before anything touches the crowd, since a build replaces the mesh and the handles.
    if (DeclarationsChanged()) Build();
    if (!crowd_) return;
    const auto agentOf = [](const AgentRecord& record) { return record.agent; };
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        PrefetchComponentAndObject(agents_, i, agentOf);
        AgentRecord& record = agents_[i];
        const bool active = record.agent->IsActiveAndEnabled();
        // Leaving is checked before joining, so that an agent switched off gives up its place in
        // the crowd and one switched on again gets a new handle.
        if (record.handle && !active) Leave(record);
        if (!record.handle && active && !record.refused) Join(record);
        // Passed on every step, so a change of speed works while the agent walks. Radius, height
        // and acceleration are read only when it joins.
        if (record.handle) crowd_->SetSpeed(record.handle, record.agent->speed);
    }
    crowd_->Update(stepSeconds);
    // Needs a second pass, because the positions are known only after the crowd has moved
    // everyone.
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        PrefetchComponentAndObject(agents_, i, agentOf);
        if (agents_[i].handle) MoveObject(agents_[i], stepSeconds);
    }
}

void NavigationScene::SceneLoaded() { Build(); }

void NavigationScene::SceneUnloading() {
    // The crowd goes as a whole, so the handles are dropped without removing agents one by one;
    // left set, they would be used on a crowd that is gone.
    for (AgentRecord& record : agents_) record.handle = {};
    // With the mesh gone the next build makes every tile, so old places no longer matter.
    removed_.clear();
    // The crowd goes first, as it stands on the mesh.
    crowd_.reset();
    mesh_.reset();
}

// ---- what agents read -------------------------------------------------------------------------------------

bool NavigationScene::SetDestination(NavMeshAgent& agent) {
    const AgentRecord* record = RecordOf(agent);
    if (record == nullptr) return false;
    if (record->handle) return crowd_->SetDestination(record->handle, agent.destination_);
    // Off the mesh, the answer tells whether the agent may still get there: it was not refused,
    // and there is a crowd to join or a build due.
    return !record->refused && (crowd_ != nullptr || DeclarationsChanged());
}

void NavigationScene::ResetPath(NavMeshAgent& agent) {
    const AgentRecord* record = RecordOf(agent);
    if (record != nullptr && record->handle) crowd_->Stop(record->handle);
}

bool NavigationScene::HasPath(const NavMeshAgent& agent) const {
    const AgentRecord* record = RecordOf(agent);
    return record != nullptr && record->handle && crowd_->HasPath(record->handle);
}

bool NavigationScene::PathPending(const NavMeshAgent& agent) const {
    const AgentRecord* record = RecordOf(agent);
    // Without a destination no plan is awaited, whether or not the agent is on the mesh.
    if (record == nullptr || !agent.hasDestination_) return false;
    if (record->handle) return crowd_->PathPending(record->handle);
    // Waiting to join: the plan comes once the agent is placed.
    return !record->refused && agent.IsActiveAndEnabled() && (crowd_ != nullptr || DeclarationsChanged());
}

NavMeshPathStatus NavigationScene::PathStatus(const NavMeshAgent& agent) const {
    const AgentRecord* record = RecordOf(agent);
    // Being off the mesh reads the same as having no valid path.
    if (record == nullptr || !record->handle) return NavMeshPathStatus::PathInvalid;
    switch (crowd_->PathStatus(record->handle)) {
        case NavPathStatus::Complete: return NavMeshPathStatus::PathComplete;
        case NavPathStatus::Partial: return NavMeshPathStatus::PathPartial;
        case NavPathStatus::Invalid: break;
    }
    return NavMeshPathStatus::PathInvalid;
}

std::span<const Vec3> NavigationScene::PathCorners(const NavMeshAgent& agent) const {
    const AgentRecord* record = RecordOf(agent);
    if (record == nullptr || !record->handle) return {};
    // The span views the one shared buffer, so the next call for any agent overwrites it. Callers
    // who keep corners must copy them.
    return {corners_.data(), crowd_->PathCorners(record->handle, corners_)};
}

std::optional<float> NavigationScene::RemainingPathLength(const NavMeshAgent& agent) const {
    const AgentRecord* record = RecordOf(agent);
    // No value means off the mesh, which keeps it apart from a remaining length of 0.
    if (record == nullptr || !record->handle) return std::nullopt;
    return crowd_->RemainingLength(record->handle);
}

Vec3 NavigationScene::Velocity(const NavMeshAgent& agent) const {
    const AgentRecord* record = RecordOf(agent);
    return record != nullptr && record->handle ? crowd_->Velocity(record->handle) : Vec3(0.0f);
}

bool NavigationScene::IsOnNavMesh(const NavMeshAgent& agent) const {
    const AgentRecord* record = RecordOf(agent);
    return record != nullptr && record->handle;
}

}  // namespace sf
