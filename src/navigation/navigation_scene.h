#pragma once
// The engine subsystem behind platform/navigation.h: builds the scene's mesh from its declarations and runs
// its agents on a NavCrowd each physics step.
#include "engine/subsystem.h"
#include "engine/world.h"
#include "navigation/nav_crowd.h"
#include "navigation/nav_mesh.h"
#include "platform/navigation.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sf {

/// Builds happen when a scene has loaded and, after a declaration was added, removed or switched on or off,
/// at the start of the next physics step (see platform/navigation.h for what agents see); such a rebuild
/// builds only the mesh's tiles that what changed (and what moved since the last build) reaches. A build that
/// fails, and a declaration or agent with fields out of range, is reported on stderr naming the object and
/// the field, and kept in BuildProblems(); a failed build leaves the scene without a mesh, so agents have
/// no path. Allocates nothing in a step in which nothing is built, joins or leaves. Main thread only.
class NavigationScene final : public Subsystem {
public:
    /// Joins `world`'s frame loop until destroyed; the Runtime makes the one of each world.
    explicit NavigationScene(World& world);
    ~NavigationScene() override;
    NavigationScene(const NavigationScene&) = delete;
    NavigationScene& operator=(const NavigationScene&) = delete;

    void PhysicsStep(float stepSeconds) override;
    void SceneLoaded() override;
    void SceneUnloading() override;

    /// The mesh of the last build, or null (nothing declared yet, or the build failed).
    const NavMesh* Mesh() const { return mesh_.get(); }
    /// What the last build and the agents' joins found wrong, one line each; empty when all was well.
    const std::vector<std::string>& BuildProblems() const { return problems_; }

    // ---- called by the components -------------------------------------------------------------------------
    void Register(Component& declaration);
    void Unregister(Component& declaration);
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);

    bool SetDestination(NavMeshAgent& agent);
    void ResetPath(NavMeshAgent& agent);
    bool HasPath(const NavMeshAgent& agent) const;
    bool PathPending(const NavMeshAgent& agent) const;
    NavMeshPathStatus PathStatus(const NavMeshAgent& agent) const;
    std::span<const Vec3> PathCorners(const NavMeshAgent& agent) const;
    /// None without corners (platform/navigation.h reads that as -1).
    std::optional<float> RemainingPathLength(const NavMeshAgent& agent) const;
    Vec3 Velocity(const NavMeshAgent& agent) const;
    bool IsOnNavMesh(const NavMeshAgent& agent) const;

private:
    // Where a box declared itself: a box round it and its turn, which the box round it does not show.
    struct Placement {
        NavBounds bounds;
        Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
        bool operator==(const Placement& other) const {
            return bounds.min == other.bounds.min && bounds.max == other.bounds.max && turn == other.turn;
        }
    };
    struct Declaration {
        Component* component = nullptr;
        bool builtActive = false;          // whether it was active at the last build
        std::optional<Placement> builtAt;  // where it was in the last build's geometry, if it was
    };
    struct AgentRecord {
        NavMeshAgent* agent = nullptr;
        NavAgentHandle handle;  // none while not in the crowd
        bool refused = false;   // could not join the current crowd; tried again after the next build
    };

    void Build();
    /// Fills geometry_ from the active declarations and adds to changed_ where what changed lay and lies.
    void Gather(NavBuildSettings& settings);
    /// Adds what `declaration` declares to `geometry` (or `settings`) and returns where.
    std::optional<Placement> Add(const Component& declaration, NavGeometry& geometry,
                                 NavBuildSettings& settings, const NavMeshSurface*& surfaceUsed);
    bool DeclarationsChanged() const;
    void Join(AgentRecord& record);
    void Leave(AgentRecord& record);
    void MoveObject(AgentRecord& record, float stepSeconds);
    const AgentRecord* RecordOf(const NavMeshAgent& agent) const;
    void Report(std::string problem);

    World& world_;
    std::vector<Declaration> declarations_;
    std::vector<NavBounds> removed_;  // what declarations gone since the last build covered
    // A build's gathering, kept between builds for its memory: a tower built gathers the level again.
    NavGeometry geometry_;
    std::vector<NavBounds> changed_;
    std::vector<AgentRecord> agents_;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<std::string> problems_;
    mutable std::vector<Vec3> corners_;
    bool declarationsChanged_ = false;
};

}  // namespace sf
