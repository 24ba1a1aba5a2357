#pragma once
// Particle effects: small meshes emitted from a shape, simulated on the CPU and drawn with the scene.
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace sf {

/// Where particles are born, in the effect object's local frame. Cone and box emit along local +y.
enum class ParticleShape : uint8_t {
    Sphere,  // anywhere inside `radius`, flying outward
    Cone,    // from a disc of `radius` in the xz plane, tilted outward up to `angle` degrees off +y
    Box,     // anywhere inside `boxSize` (centred), flying along +y
};

/// World: particles stay where they were born when the effect moves. Local: they move with it.
enum class SimulationSpace : uint8_t { Local, World };

/// The built-in mesh each particle is drawn as.
enum class ParticleMesh : uint8_t { Sphere, Box };

constexpr auto EnumNames(ParticleShape) {
    return std::array{EnumName{"Sphere", ParticleShape::Sphere}, EnumName{"Cone", ParticleShape::Cone},
                      EnumName{"Box", ParticleShape::Box}};
}
constexpr auto EnumNames(SimulationSpace) {
    return std::array{EnumName{"Local", SimulationSpace::Local}, EnumName{"World", SimulationSpace::World}};
}
constexpr auto EnumNames(ParticleMesh) {
    return std::array{EnumName{"Sphere", ParticleMesh::Sphere}, EnumName{"Box", ParticleMesh::Box}};
}

struct Particle {
    Vec3 position{0.0f};  // in the simulation space
    Vec3 velocity{0.0f};  // units per second, in the simulation space
    float age = 0.0f;     // seconds
    float lifetime = 0.0f;
};

/// One particle effect. While playing it emits a burst of `burstCount` at the start of each cycle and
/// `rateOverTime` particles per second; a cycle lasts `duration` seconds and repeats when `looping` is set,
/// otherwise emission ends with it. A particle lives `startLifetime` seconds, flies off at a speed drawn from
/// [startSpeedMin, startSpeedMax], falls under gravity x `gravityModifier` x the run-time multiplier, and
/// fades from `startColor` to `endColor` over its life. Emission and simulation happen in the effect's tick
/// (after the game's ticks, so a Play in a tick emits in the same frame), with the frame delta. The pool
/// holds `maxParticles` and is readied when the effect is copied from its template (for an effect added by
/// code, at its first emission), so a steady frame allocates nothing and a full pool emits nothing more. A
/// copy starts afresh: no particles, not playing. Randomness comes from the effect's own stream, seeded from
/// its object id, so effects never shift the game's random sequence.
///
/// With `playOnAwake` the effect begins playing in its start hook (once its object is active), unless game
/// code called Play or Stop before. Play, Stop and IsAlive act on this effect and every effect on objects
/// below it, as one effect made of parts. A one-shot copy (playOnAwake set, destroyed after Duration())
/// needs nothing more: it emits in its first tick.
class ParticleSystem : public Component {
public:
    static constexpr int kExecutionOrder = 1000;

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);
    ~ParticleSystem() override;

    /// Starts a new cycle (burst included) unless already emitting; live particles are kept.
    void Play();
    /// Emission ends; live particles fly on and die at the end of their lifetime. Cheap when already stopped.
    void Stop();
    /// Emitting (not counting particles still alive after a Stop or after the last cycle).
    bool IsPlaying() const { return emitting_; }
    /// Emitting, or particles still alive here or in a part below.
    bool IsAlive() const;
    /// The length of one cycle in seconds: how long a one-shot copy should live.
    float Duration() const { return duration; }

    /// Scales `gravityModifier` from now on, for live particles too (1 at start).
    void SetGravityModifierMultiplier(float multiplier) { gravityMultiplier_ = multiplier; }
    float GravityModifierMultiplier() const { return gravityMultiplier_; }

    std::span<const Particle> Particles() const { return particles_; }
    /// Where a particle of this effect is in the world now.
    Vec3 WorldPosition(const Particle& particle) const;
    Color ColorOf(const Particle& particle) const;

    // ---- designer-set ------------------------------------------------------------------------------------
    // Counts, times, sizes and the pool are >= 0 (below 0 counts as 0); startSpeedMin <= startSpeedMax.
    float duration = 1.0f;  // seconds per cycle
    bool looping = false;
    bool playOnAwake = true;
    int burstCount = 10;         // particles at the start of each cycle
    float rateOverTime = 0.0f;   // particles per second while emitting
    float startLifetime = 1.0f;  // seconds
    float startSpeedMin = 1.0f;  // units per second
    float startSpeedMax = 2.0f;
    float startSize = 0.15f;  // units, the mesh's width
    Color startColor{1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float gravityModifier = 0.0f;  // 1: falls as a dropped stone
    ParticleShape shape = ParticleShape::Sphere;
    float radius = 0.5f;  // units (sphere, cone)
    float angle = 25.0f;  // degrees (cone), [0, 90]
    Vec3 boxSize{1.0f};   // units (box)
    SimulationSpace simulationSpace = SimulationSpace::World;
    ParticleMesh mesh = ParticleMesh::Sphere;
    int maxParticles = 100;

    /// Particles an effect may hold, emit in one burst or emit per second: far beyond any effect's need,
    /// and what bounds the pool and the work of one frame.
    static constexpr Range kCountRange{0, 10000};

    static constexpr auto Fields() {
        using P = ParticleSystem;
        return sf::Fields(
            Field{"duration", &P::duration}, Field{"looping", &P::looping},
            Field{"playOnAwake", &P::playOnAwake}, Field{"burstCount", &P::burstCount, kCountRange},
            Field{"rateOverTime", &P::rateOverTime, kCountRange}, Field{"startLifetime", &P::startLifetime},
            Field{"startSpeedMin", &P::startSpeedMin}, Field{"startSpeedMax", &P::startSpeedMax},
            Field{"startSize", &P::startSize}, Field{"startColor", &P::startColor},
            Field{"endColor", &P::endColor}, Field{"gravityModifier", &P::gravityModifier},
            Field{"shape", &P::shape}, Field{"radius", &P::radius}, Field{"angle", &P::angle},
            Field{"boxSize", &P::boxSize}, Field{"simulationSpace", &P::simulationSpace},
            Field{"mesh", &P::mesh}, Field{"maxParticles", &P::maxParticles, kCountRange});
    }

    void Awake() override;
    void Start() override;
    void Tick(float deltaSeconds) override;

private:
    /// Position in the list of live effects. A copy starts unlisted: it joins when it wakes.
    struct RegistrySlot {
        static constexpr uint32_t kNone = UINT32_MAX;
        uint32_t index = kNone;
        RegistrySlot() = default;
        RegistrySlot(const RegistrySlot&) {}
        RegistrySlot& operator=(const RegistrySlot&) = delete;
    };
    void Begin();
    /// Gives the pool room for maxParticles, from the spare pools of destroyed effects when one fits.
    /// Readies the pool for maxParticles, taking the smallest fitting one of `spares` (null: none) if empty.
    void ReadyPool(std::vector<std::vector<Particle>>* spares);
    void Simulate(float dt);
    void Emit(float dt);
    void EmitOne();
    float NextUnit();

    std::vector<Particle> particles_;
    float gravityMultiplier_ = 1.0f;
    float cycleSeconds_ = 0.0f;
    float rateCarry_ = 0.0f;  // fraction of a particle owed by rate emission
    uint64_t random_ = 0;
    RegistrySlot registry_;
    bool emitting_ = false;
    bool burstDue_ = false;
    bool toldToPlayOrStop_ = false;  // Play or Stop before the start hook overrules playOnAwake
};

/// Appends one draw per live particle of each of `effects` whose object is active in a loaded scene: the
/// effect's `mesh`, centred on the particle, `startSize` wide, in the particle's colour of the moment. The
/// render integration calls it once per frame after the ticks with the world's awake effects, onto the
/// frame's draw list.
void CollectParticleDraws(std::span<ParticleSystem* const> effects, DrawList& out);

}  // namespace sf
