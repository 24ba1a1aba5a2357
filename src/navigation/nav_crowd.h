#pragma once
// Agents walking on one navigation mesh, each along a path to its destination, giving way to the others.
// Built on Detour's parts (path corridor, local boundary, obstacle avoidance) with our own
// update: agents heading for the same goal share one search of the mesh (NavGoalField), and steering
// string-pulls only the start of each corridor. Driven by Update once per fixed step; everything else is a
// cheap read or a request that Update carries out.
#include "engine/generational_pool.h"
#include "navigation/nav_agent_handle.h"
#include "navigation/nav_crowd_avoidance.h"
#include "navigation/nav_mesh.h"
#include "navigation/nav_neighbour_grid.h"
#include "navigation/nav_result.h"
#include "platform/math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class dtNavMeshQuery;

namespace sf {
class NavGoalField;
}

namespace sf {

enum class NavPathStatus : uint8_t {
    Complete,  ///< the path ends at the destination
    Partial,   ///< the destination is off the mesh or unreachable: the path ends at the nearest point reached
    Invalid,   ///< no path: no destination, stopped, no mesh near the destination, or planning failed
};

struct NavCrowdSettings {
    int maxAgents = 512;  ///< in [1, 65534]; memory grows as agents first join, up to this many
    /// Largest agent radius (metres) the crowd will take; 0 means the mesh's agent radius.
    float maxAgentRadius = 0.0f;
    /// How far (half extents, metres) from a requested point the mesh is searched for the point to use.
    /// Spawn points and destinations inside an obstacle's hole need this to reach the hole's rim.
    Vec3 searchHalfExtents{8.0f, 4.0f, 8.0f};
    /// Each agent looks for its neighbours and samples its avoidance every this many ticks, in [1, 16], the
    /// agents taking turns; in between it keeps the velocity it chose and its neighbours, which still push
    /// it apart. 1 runs avoidance for every agent every tick, as Detour's crowd does.
    int avoidanceEveryTicks = 2;
    /// Each agent finds its next corners again every this many ticks, in [1, 16], and at once when it enters
    /// another polygon, its corridor changes or it comes near a turn. 1 finds them every tick.
    int cornersEveryTicks = 4;
};

struct NavAgentParams {
    float radius = 0.5f;        ///< metres, in (0, the crowd's maxAgentRadius]
    float height = 2.0f;        ///< metres, > 0
    float speed = 3.5f;         ///< top speed, metres per second, >= 0
    float acceleration = 8.0f;  ///< metres per second squared, > 0
    bool avoidOthers = true;    ///< steer around other agents
};

class NavCrowd {
public:
    /// The most corners PathCorners reports; longer paths are cut short.
    static constexpr size_t kMaxPathCorners = 256;

    /// `mesh` must outlive the crowd. Fails, naming the cause, on settings out of range.
    static NavResult<NavCrowd> Create(const NavMesh& mesh, const NavCrowdSettings& settings = {});
    /// Starts again on `mesh` (a rebuild of the crowd's mesh, or any other) as if just created, with no
    /// agents, keeping the memory the agents and searches have grown to: a rebuild during play allocates
    /// only where the new mesh is larger than any before. The old mesh may be freed afterwards.
    void Restart(const NavMesh& mesh);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    /// Places an agent at the mesh point nearest `position` (within searchHalfExtents), at rest, without a
    /// destination. Returns none when the crowd is full, no mesh is near, or `params` are out of range.
    NavAgentHandle AddAgent(Vec3 position, const NavAgentParams& params);
    /// What is wrong with `params` for this crowd, naming the field; empty when AddAgent would take them.
    std::string CheckAgentParams(const NavAgentParams& params) const;
    /// Frees the agent's slot; its handle, and every copy of it, reads as removed from then on. Harmless on a
    /// handle that names no agent.
    void RemoveAgent(NavAgentHandle agent);
    /// True while `agent` names an agent of this crowd that has not been removed.
    bool Contains(NavAgentHandle agent) const;
    int agentCount() const { return static_cast<int>(slots_.LiveCount()); }

    /// Sets where the agent walks. The path is planned during the following Updates (PathPending meanwhile;
    /// the agent follows a provisional path in the meantime). A point off the mesh is replaced by the
    /// nearest mesh point within searchHalfExtents and the path then reads Partial; with no mesh within
    /// that range the agent stops, has no path and its status is Invalid, and this returns false.
    /// Setting the destination it already has (within a millimetre) changes nothing and plans nothing.
    /// Returns whether the agent has a destination on the mesh.
    bool SetDestination(NavAgentHandle agent, Vec3 destination);
    /// Forgets the destination and its path and halts the agent where it stands.
    void Stop(NavAgentHandle agent);
    /// Top speed in metres per second; negative or non-finite values count as 0.
    void SetSpeed(NavAgentHandle agent, float speed);

    /// Reads. Like the calls above, they take an agent of this crowd: a handle of a removed agent (or none)
    /// is a bug of the caller, which SF_ASSERT stops in debug builds; release builds read it as at the
    /// origin, at rest, speed 0, with no path (Invalid, no corners), and the calls above leave it as it is.
    Vec3 Position(NavAgentHandle agent) const;  ///< on the mesh surface
    Vec3 Velocity(NavAgentHandle agent) const;  ///< metres per second
    float Speed(NavAgentHandle agent) const;
    /// True once a path to the current destination has been planned, and also while a new one is planned
    /// after that. It stays true after arrival (the remaining path is then near zero long) until Stop or a
    /// destination that cannot be placed on the mesh.
    bool HasPath(NavAgentHandle agent) const;
    /// True from SetDestination (or an automatic re-plan) until the full path is found.
    bool PathPending(NavAgentHandle agent) const;
    /// The status of the path the agent follows now; while a plan is pending that is the provisional path.
    NavPathStatus PathStatus(NavAgentHandle agent) const;
    /// Writes the remaining straight path: the agent's position first, the path's end last, the turning
    /// points between. Writes at most `out.size()` (and at most kMaxPathCorners) corners and returns how many
    /// it wrote; 0 when the agent has no destination. Costs a string-pulling query over the path.
    size_t PathCorners(NavAgentHandle agent, std::span<Vec3> out) const;
    /// The length of those corners (all kMaxPathCorners of them) end to end; none when there are none.
    /// Measured once per agent between Updates, however often it is read.
    std::optional<float> RemainingLength(NavAgentHandle agent) const;

    /// Moves every agent by `stepSeconds` (> 0; other values do nothing) and advances path planning.
    /// Allocates nothing.
    void Update(float stepSeconds);

private:
    // What a handle reaches cheaply; the agent's state (its corridor and boundary) is in agents_.
    struct Slot {
        bool hasDestination = false;  // a destination was set and placed on the mesh
        bool offMesh = false;         // that destination was moved onto the mesh from further than a cell
        bool planned = false;         // a full path has been found since the agent got a destination
        bool planPending = false;     // the destination is set and Update has not planned it yet
        Vec3 requested{0.0f};         // the destination as asked for, to recognise a repeat
    };
    struct Agent;
    struct DetourDeleter {
        void operator()(dtNavMeshQuery* query) const;
    };

    NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings);
    const Slot* Find(NavAgentHandle agent) const;
    const Agent* AgentOf(NavAgentHandle agent) const;
    bool GrowTo(uint32_t slotCount);
    void Plan(Slot& slot, Agent& agent, int& searchesLeft);
    const NavGoalField& FieldFor(const Agent& agent);
    bool AvoidanceDue(const Agent& agent, uint32_t index) const;
    void FindNeighbours(uint32_t index, Agent& agent);
    bool CornersDue(const Agent& agent, uint32_t index) const;
    void FindCorners(Agent& agent);
    void PullCorners(Agent& agent);
    bool CutThroughToSecondCorner(Agent& agent);
    void Steer(Agent& agent);
    void Separate(Agent& agent);
    void Avoid(Agent& agent);
    void SeparateCollisions();

    const NavMesh* mesh_;
    NavCrowdSettings settings_;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> query_;
    NavAvoidanceSampler avoidance_;
    NavNeighbourGrid grid_;
    GenerationalPool<Slot, NavAgentHandle> slots_;
    std::vector<std::unique_ptr<Agent>> agents_;  // by slot index; made when a slot is first used
    std::vector<std::unique_ptr<NavGoalField>> fields_;
    std::vector<uint64_t> fieldLastUsed_;
    uint64_t ticks_ = 0;
    mutable std::vector<float> cornerScratch_;
    mutable std::vector<Vec3> remainingScratch_;
};

}  // namespace sf
