#include "platform/particles.h"

#include "engine/world.h"
#include "platform/object.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace sf {

namespace {
constexpr float kGravity = 9.81f;  // units per second squared, straight down in the world
constexpr float kTwoPi = glm::two_pi<float>();

// Particle pools of destroyed effects, handed to the next effects made: one-shot bursts made for every hit
// then cost no allocation once as many have lived at once (or were prewarmed). An effect not attached (yet)
// has no world and so no spares.
constexpr std::size_t kMaxSparePools = 256;
std::vector<std::vector<Particle>>* SparePoolsOf(const Component& effect) {
    World* world = World::OfAttached(effect);
    return world != nullptr ? &world->spareParticlePools() : nullptr;
}

// Goes depth first, the object before its children. The visitor is passed by reference, so what it
// gathers is shared by the whole tree.
template <class Visit>
void VisitEffectsInTree(const GameObject& object, Visit& visit) {
    for (const auto& component : object.Components())
        if (auto* effect = dynamic_cast<ParticleSystem*>(component.get())) visit(*effect);
    for (const Transform* child : object.transform().Children())
        VisitEffectsInTree(child->gameObject(), visit);
}

// The state moves on by a fixed odd step, so it passes through all 2^64 values before repeating;
// the shifts and multiplications then scatter neighbouring states.
uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), gravityMultiplier_(other.gravityMultiplier_) {
    std::apply([&](const auto&... field) { ((this->*field.member = other.*field.member), ...); }, Fields());
    // A copy is made to play, so its pool is readied now, from its own settings: a copy made and freed by
    // World::Prewarm leaves a pool behind for the copies that will play.
    ReadyPool(SparePoolsOf(other));
}

ParticleSystem::~ParticleSystem() {
    std::vector<std::vector<Particle>>* spares = SparePoolsOf(*this);
    if (particles_.capacity() > 0 && spares != nullptr) {
        // Room for every spare at once with the first one, so handing pools back never grows the list.
        if (spares->capacity() == 0) spares->reserve(kMaxSparePools);
        if (spares->size() < kMaxSparePools) {
            particles_.clear();
            spares->push_back(std::move(particles_));
        }
    }
    const uint32_t index = registry_.index;
    if (index == RegistrySlot::kNone) return;
    std::vector<ParticleSystem*>& live = World::Of(*this).particleEffects();
    live[index] = live.back();
    live[index]->registry_.index = index;
    live.pop_back();
}

void ParticleSystem::Awake() {
    std::vector<ParticleSystem*>& live = World::Of(*this).particleEffects();
    registry_.index = static_cast<uint32_t>(live.size());
    live.push_back(this);
    const ObjectId id = objectId();
    random_ = (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

// A Play or Stop that came between Awake and Start wins over playOnAwake.
void ParticleSystem::Start() {
    if (playOnAwake && !toldToPlayOrStop_) Begin();
}

void ParticleSystem::Begin() {
    toldToPlayOrStop_ = true;
    if (emitting_) return;
    emitting_ = true;
    burstDue_ = true;
    cycleSeconds_ = 0.0f;
    rateCarry_ = 0.0f;
    // Copies have theirs already; an effect added by code, or whose maxParticles grew since, gets it here.
    ReadyPool(SparePoolsOf(*this));
}

void ParticleSystem::ReadyPool(std::vector<std::vector<Particle>>* spares) {
    const auto capacity = static_cast<std::size_t>(std::max(maxParticles, 0));
    if (particles_.capacity() >= capacity) return;
    if (spares == nullptr || !particles_.empty()) {
        particles_.reserve(capacity);  // keeps what is alive
        return;
    }
    // The smallest spare that holds the pool, so small effects leave the large spares to large effects.
    auto best = spares->end();
    for (auto it = spares->begin(); it != spares->end(); ++it)
        if (it->capacity() >= capacity && (best == spares->end() || it->capacity() < best->capacity()))
            best = it;
    if (best == spares->end()) {
        particles_.reserve(capacity);
        return;
    }
    particles_.swap(*best);
    std::swap(*best, spares->back());
    spares->pop_back();
}

void ParticleSystem::Play() {
    auto start = [](ParticleSystem& effect) { effect.Begin(); };
    VisitEffectsInTree(gameObject(), start);
}

void ParticleSystem::Stop() {
    auto stop = [](ParticleSystem& effect) {
        effect.toldToPlayOrStop_ = true;
        // Only emission ends. Particles already out live on to the end of their lifetime, and
        // IsAlive stays true until they are gone.
        effect.emitting_ = false;
        effect.burstDue_ = false;
    };
    VisitEffectsInTree(gameObject(), stop);
}

bool ParticleSystem::IsAlive() const {
    bool alive = false;
    auto check = [&alive](const ParticleSystem& effect) {
        alive = alive || effect.emitting_ || !effect.particles_.empty();
    };
    VisitEffectsInTree(gameObject(), check);
    return alive;
}

Vec3 ParticleSystem::WorldPosition(const Particle& particle) const {
    if (simulationSpace == SimulationSpace::World) return particle.position;
    return transform().TransformPoint(particle.position);
}

Color ParticleSystem::ColorOf(const Particle& particle) const {
    // A particle aged 0.5 of a lifetime of 2 is a quarter of the way to endColor; one without a
    // lifetime shows endColor.
    const float life = particle.lifetime > 0.0f ? particle.age / particle.lifetime : 1.0f;
    return startColor + (endColor - startColor) * std::clamp(life, 0.0f, 1.0f);
}

void ParticleSystem::Tick(float deltaSeconds) {
    Simulate(deltaSeconds);
    Emit(deltaSeconds);
}

void ParticleSystem::Simulate(float dt) {
    // Most effects of a crowd wait stopped; working out their world rotation would reach their objects.
    if (particles_.empty()) return;
    Vec3 gravity{0.0f, -kGravity * gravityModifier * gravityMultiplier_, 0.0f};
    if (simulationSpace == SimulationSpace::Local) gravity = glm::inverse(transform().Rotation()) * gravity;
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
}

void ParticleSystem::Emit(float dt) {
    if (!emitting_) return;
    // A full pool takes no more, so neither loop runs past the room left: a huge count costs nothing, and
    // the whole part of the carry goes at once (subtracting 1 no longer changes a float past 2^24).
    const auto room = [&] {
        // This goes negative when maxParticles drops below the number alive; the loops then emit
        // nothing.
        return static_cast<double>(std::max(maxParticles, 0)) - static_cast<double>(particles_.size());
    };
    if (burstDue_) {
        burstDue_ = false;
        const double count = std::min(static_cast<double>(std::max(burstCount, 0)), room());
        for (double i = 0; i < count; ++i) EmitOne();
    }
    // Fractions of a particle carry over: at 10 per second and 0.25 s, 2.5 are owed, 2 come out
    // and 0.5 waits, so the next such frame emits 3. What a full pool cannot take is dropped, not
    // owed on.
    rateCarry_ += std::max(rateOverTime, 0.0f) * dt;
    const double owed = std::floor(static_cast<double>(rateCarry_));
    rateCarry_ -= static_cast<float>(owed);
    for (double i = 0, count = std::min(owed, room()); i < count; ++i) EmitOne();

    cycleSeconds_ += dt;
    if (cycleSeconds_ < duration) return;
    if (!looping) {
        emitting_ = false;
        return;
    }
    // Keeps the overrun, so the rhythm does not drift: 1.25 s in a cycle of 1 s goes on at 0.25.
    // However many cycles a long frame covers, one burst follows, in the next Tick.
    cycleSeconds_ = duration > 0.0f ? std::fmod(cycleSeconds_, duration) : 0.0f;
    burstDue_ = true;
}

// Keeps the top 24 bits, as many as a float holds exactly, so the result is at least 0 and cannot
// round up to 1.
float ParticleSystem::NextUnit() { return static_cast<float>(SplitMix(random_) >> 40) * 0x1p-24f; }

void ParticleSystem::EmitOne() {
    // The sizes differ in sign: a plain comparison would turn a negative maxParticles into a huge
    // limit.
    if (std::cmp_greater_equal(particles_.size(), maxParticles) || startLifetime <= 0.0f) return;

    Vec3 from{0.0f};
    Vec3 direction = kUp;
    switch (shape) {
        case ParticleShape::Sphere: {
            // A direction uniform over the sphere, and a distance that fills its volume evenly.
            const float y = 2.0f * NextUnit() - 1.0f;
            const float around = kTwoPi * NextUnit();
            // Rounding may push the difference just below 0, where the square root would give NaN.
            const float across = std::sqrt(std::max(0.0f, 1.0f - y * y));
            direction = {across * std::cos(around), y, across * std::sin(around)};
            from = direction * (radius * std::cbrt(NextUnit()));
            break;
        }
        case ParticleShape::Cone: {
            // Particles born further out lean further out, as from a nozzle.
            const float out = std::sqrt(NextUnit());
            const float around = kTwoPi * NextUnit();
            const Vec3 outward{std::cos(around), 0.0f, std::sin(around)};
            // The tilt grows from 0 at the centre to the full angle at the rim: with an angle of
            // 30, a particle born halfway out leans 15 degrees.
            const float tilt = glm::radians(angle) * out;
            from = outward * (radius * out);
            direction = outward * std::sin(tilt) + kUp * std::cos(tilt);
            break;
        }
        // Subtracting 0.5 centres the box on the object. The direction stays straight up.
        case ParticleShape::Box: from = (Vec3{NextUnit(), NextUnit(), NextUnit()} - 0.5f) * boxSize; break;
    }
    const float speed = startSpeedMin + (startSpeedMax - startSpeedMin) * NextUnit();

    Particle p;
    p.lifetime = startLifetime;
    // World particles take the object's pose once, at birth, and do not follow it later; local
    // ones stay in its space and move with it.
    if (simulationSpace == SimulationSpace::World) {
        p.position = transform().TransformPoint(from);
        p.velocity = transform().Rotation() * direction * speed;
    } else {
        p.position = from;
        p.velocity = direction * speed;
    }
    particles_.push_back(p);
}

void CollectParticleDraws(std::span<ParticleSystem* const> effects, DrawList& out) {
    for (const ParticleSystem* effect : effects) {
        if (effect->Particles().empty() || !effect->IsActiveAndEnabled()) continue;
        const float size = effect->startSize;
        const MeshKind mesh = effect->mesh == ParticleMesh::Box ? MeshKind::Box : MeshKind::Sphere;
        for (const Particle& p : effect->Particles()) {
            Mat4 model(size);
            model[3] = Vec4(effect->WorldPosition(p), 1.0f);
            out.Submit(mesh, model, effect->ColorOf(p));
        }
    }
}

}  // namespace sf
