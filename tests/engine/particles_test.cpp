/*
 * Runs particle emitters in a test world frame by frame and checks them from two sides: the live
 * particles an emitter holds, and the draw items that CollectParticleDraws gathers from the
 * world's effects. Settings go into an emitter's public fields before the frame that starts it,
 * since its first burst comes out in that frame. The expected counts and ages follow from frames
 * of a sixtieth of a second, so durations in seconds are turned into frame counts first. Checks on
 * times sit a few frames to either side of the moment that matters, which keeps them clear of
 * rounding and of the birth frame.
 */
#include "platform/particles.h"
#include "allocation_counter.h"
#include "engine/current_world.h"
#include "engine/world.h"
#include "platform/ref.h"
#include "platform/sanitizers.h"
#include "platform/scene.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sf::test {
namespace {

// Length in seconds that the expected values take for a frame run without an explicit step. If the
// fixture's default step changed, this would have to change with it.
constexpr float kDt = 1.0f / 60.0f;

// Rounds to the nearest frame instead of truncating, because a quotient such as 0.25 / kDt may
// land just under 15 and would then lose a frame.
int SecondsToFrames(float seconds) { return static_cast<int>(std::lround(seconds / kDt)); }

// Counts draw items over the whole world, so with several emitters the result is their sum.
std::size_t DrawCount() {
    DrawList list;
    CollectParticleDraws(detail::CurrentWorld().particleEffects(), list);
    return list.Items().size();
}

/// A still emitter: particles are born on its origin at rest, so only gravity moves them.
ParticleSystem& StillEmitter(GameObject& object) {
    ParticleSystem& e = object.AddComponent<ParticleSystem>();
    e.radius = 0.0f;
    e.startSpeedMin = e.startSpeedMax = 0.0f;
    // One particle per emitter, so Particles()[0] is the one under test. Its five seconds of life
    // outlast the second or so that the tests run.
    e.burstCount = 1;
    e.startLifetime = 5.0f;
    e.duration = 5.0f;
    return e;
}

class ParticlesTest : public WorldTest {};

// The timeline in frames after the burst is 15, 27, 33 and 63. A lifetime of 0.5 s is 30 frames,
// so the particles must be there at 27 and gone at 33. The duration of 1 s is 60 frames, so the
// emitter still plays at 33 and has finished at 63.
TEST_F(ParticlesTest, BurstEmitsItsCountAsColouredMeshesThatFlyAndDieAfterTheirLifetime) {
    GameObject& object = CreateObject("Sparks");
    object.transform().SetPosition({2.0f, 1.0f, 0.0f});
    ParticleSystem& e = object.AddComponent<ParticleSystem>();
    e.burstCount = 12;
    e.startLifetime = 0.5f;
    e.duration = 1.0f;
    // With no radius each particle is born exactly at the object's position, which lets the checks
    // below compare positions exactly and measure the distance flown from that point.
    e.radius = 0.0f;
    e.startSize = 0.3f;
    e.mesh = ParticleMesh::Box;
    e.startColor = {1.0f, 0.0f, 0.0f, 1.0f};
    e.endColor = {0.0f, 0.0f, 1.0f, 0.0f};

    Frame();
    EXPECT_TRUE(e.IsPlaying()) << "plays on awake";
    ASSERT_EQ(e.Particles().size(), 12u);
    DrawList list;
    CollectParticleDraws(detail::CurrentWorld().particleEffects(), list);
    ASSERT_EQ(list.Items().size(), 12u);
    for (const DrawItem& item : list.Items()) {
        EXPECT_EQ(item.mesh, MeshKind::Box);
        EXPECT_EQ(item.color, e.startColor);
        EXPECT_FLOAT_EQ(item.model[0][0], 0.3f);
        EXPECT_FLOAT_EQ(item.model[1][1], 0.3f);
        // Exact equality also shows that particles are not moved in the frame that emits them.
        EXPECT_EQ(Vec3(item.model[3]), Vec3(2.0f, 1.0f, 0.0f));
    }

    Frames(SecondsToFrames(0.25f));
    for (const Particle& p : e.Particles()) {
        const float travelled = glm::length(p.position - Vec3(2.0f, 1.0f, 0.0f));
        // The distance flown is the particle's own start speed times its age, so it must lie
        // between the slowest and fastest speeds times that age. This relies on the speed staying
        // as it was at birth.
        EXPECT_GE(travelled, e.startSpeedMin * p.age - 1e-4f);
        EXPECT_LE(travelled, e.startSpeedMax * p.age + 1e-4f);
        // Red and alpha both run from 1 at birth to 0 at death, so each equals the share of life
        // left: at an age of 0.25 s out of 0.5 s that is 0.5.
        EXPECT_NEAR(e.ColorOf(p).x, 1.0f - p.age / e.startLifetime, 1e-5f);
        EXPECT_NEAR(e.ColorOf(p).w, 1.0f - p.age / e.startLifetime, 1e-5f);
    }
    Frames(SecondsToFrames(0.2f));  // 0.45 s after the burst
    EXPECT_EQ(e.Particles().size(), 12u);
    Frames(SecondsToFrames(0.1f));  // 0.55 s
    EXPECT_EQ(e.Particles().size(), 0u);
    EXPECT_EQ(DrawCount(), 0u);
    EXPECT_TRUE(e.IsPlaying()) << "the cycle lasts its duration";

    // Thirty frames more bring the run to about 1.05 s, just past the duration.
    Frames(SecondsToFrames(0.5f));
    // IsPlaying is about the emission cycle, while IsAlive also stays true as long as particles
    // remain. Both are false here because the cycle is over and the pool is empty.
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_FALSE(e.IsAlive());
    Frames(60);
    EXPECT_EQ(e.Particles().size(), 0u) << "a one-shot emits once";
}

TEST_F(ParticlesTest, StopEndsEmissionWhileLiveParticlesPlayOutAndPlayStartsAgain) {
    GameObject& object = CreateObject("Smoke");
    ParticleSystem& e = object.AddComponent<ParticleSystem>();
    e.looping = true;
    e.duration = 0.5f;
    e.burstCount = 0;
    // Sixty a second is one particle a frame, so after 30 frames about 30 are out, and none of
    // them has reached its 1 s lifetime. The tolerance of one allows for the first frame.
    e.rateOverTime = 60.0f;
    e.startLifetime = 1.0f;
    ParticleSystem& stoppedAtOnce = CreateObject("Quiet").AddComponent<ParticleSystem>();
    stoppedAtOnce.Stop();  // before its start: overrules playOnAwake
    Frames(30);
    EXPECT_NEAR(static_cast<float>(e.Particles().size()), 30.0f, 1.0f);
    EXPECT_FALSE(stoppedAtOnce.IsAlive());

    e.Stop();
    e.Stop();  // repeated stops are harmless
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_TRUE(e.IsAlive());
    const std::size_t atStop = e.Particles().size();
    // Comparing back() across a frame is valid because no particle is born or dies in between, so
    // it remains the same particle.
    const Vec3 before = e.WorldPosition(e.Particles().back());
    Frame();
    EXPECT_EQ(e.Particles().size(), atStop) << "none emitted, none died yet";
    EXPECT_NE(e.WorldPosition(e.Particles().back()), before) << "live particles fly on";
    // When stopped, the particles are between 0 and 0.5 s old. After 0.6 s more the oldest have
    // passed their 1 s lifetime and the youngest have not, so some but not all are left. Another
    // 0.5 s ends the youngest too.
    Frames(SecondsToFrames(0.6f));
    EXPECT_GT(e.Particles().size(), 0u);
    EXPECT_LT(e.Particles().size(), atStop);
    Frames(SecondsToFrames(0.5f));
    EXPECT_EQ(e.Particles().size(), 0u);
    EXPECT_FALSE(e.IsAlive());

    // Playing again resumes emission at one particle a frame, hence about 10 after 10 frames.
    e.Play();
    EXPECT_TRUE(e.IsPlaying());
    Frames(10);
    EXPECT_NEAR(static_cast<float>(e.Particles().size()), 10.0f, 1.0f);
}

TEST_F(ParticlesTest, LoopingRepeatsTheBurstEveryCycleAndAOneShotEmitsOnce) {
    struct Case {
        bool looping;
        std::size_t afterOneSecond;
        bool playingAfterOneSecond;
    };
    // A cycle of 0.25 s is 15 frames, so 60 frames hold bursts at 0, 0.25, 0.5 and 0.75 s: 4 times
    // 5 is 20. Without looping just the first 5 come out.
    for (const Case c : {Case{true, 20, true}, Case{false, 5, false}}) {
        detail::CurrentWorld().Reset();
        ParticleSystem& e = CreateObject("Fountain").AddComponent<ParticleSystem>();
        e.looping = c.looping;
        e.burstCount = 5;
        e.duration = 0.25f;
        // Far longer than the run, so no particle dies and the count equals the number emitted.
        e.startLifetime = 10.0f;
        Frames(60);
        EXPECT_EQ(e.Particles().size(), c.afterOneSecond) << "looping " << c.looping;
        EXPECT_EQ(e.IsPlaying(), c.playingAfterOneSecond) << "looping " << c.looping;
    }
}

TEST_F(ParticlesTest, GravityMultiplierScalesTheFallOfLiveParticles) {
    struct Case {
        float multiplier;
        ParticleSystem* effect;
    };
    Case cases[] = {{1.0f, nullptr}, {0.5f, nullptr}, {0.0f, nullptr}};
    float x = 0.0f;
    for (Case& c : cases) {
        GameObject& object = CreateObject("Drip");
        // The emitters stand apart at x = 2, 4 and 6 but share the height of 10, from which the
        // fall is measured.
        object.transform().SetPosition({x += 2.0f, 10.0f, 0.0f});
        c.effect = &StillEmitter(object);
        c.effect->gravityModifier = 1.0f;
    }
    Frame();
    // The multiplier has to act on particles in flight, not just on those born later. Since the
    // birth frame moves nothing, the whole fall happens under the new multiplier, which is why the
    // ratio below can be held to 1e-4.
    for (Case& c : cases) c.effect->SetGravityModifierMultiplier(c.multiplier);  // on particles already out
    Frames(60);
    auto fall = [](const ParticleSystem& e) { return 10.0f - e.WorldPosition(e.Particles()[0]).y; };
    const float full = fall(*cases[0].effect);
    // One second of free fall is 4.905 units. Sixty discrete steps miss that by about one part in
    // sixty, which the tolerance of 5% covers.
    EXPECT_NEAR(full, 0.5f * 9.81f, 0.5f * 9.81f * 0.05f);
    EXPECT_NEAR(fall(*cases[1].effect) / full, 0.5f, 1e-4f);
    EXPECT_EQ(fall(*cases[2].effect), 0.0f);
    EXPECT_EQ(cases[1].effect->GravityModifierMultiplier(), 0.5f);
}

TEST_F(ParticlesTest, WorldParticlesStayBehindAMovingEmitterAndLocalOnesMoveWithIt) {
    GameObject& worldObject = CreateObject("Trail");
    GameObject& localObject = CreateObject("Aura");
    ParticleSystem& inWorld = StillEmitter(worldObject);
    ParticleSystem& inLocal = StillEmitter(localObject);
    inLocal.simulationSpace = SimulationSpace::Local;
    Frame();
    worldObject.transform().SetPosition({10.0f, 0.0f, 0.0f});
    // Both emitters move the same way after their particles are out. The turn is added to show
    // that a local particle sitting on the origin is carried along without being displaced by the
    // rotation.
    localObject.transform().SetPositionAndRotation({10.0f, 0.0f, 0.0f}, EulerDegrees({0.0f, 90.0f, 0.0f}));
    Frame();
    EXPECT_EQ(inWorld.WorldPosition(inWorld.Particles()[0]), Vec3(0.0f));
    EXPECT_EQ(inLocal.WorldPosition(inLocal.Particles()[0]), Vec3(10.0f, 0.0f, 0.0f));
    DrawList list;
    CollectParticleDraws(detail::CurrentWorld().particleEffects(), list);
    ASSERT_EQ(list.Items().size(), 2u);
    // Both emitters were born at the origin and now stand at the same place, so draws that ignored
    // the simulation space would put the two particles on one spot.
    EXPECT_NE(Vec3(list.Items()[0].model[3]), Vec3(list.Items()[1].model[3]));
}

// Emits one large burst per shape and takes every particle back into the emitter's own space,
// where the shape's limits are simple to state. Each particle is checked against those limits,
// then the extremes over the burst show that the volume is filled.
TEST_F(ParticlesTest, ShapesEmitInsideTheirVolumeAlongTheirDirectionTurnedWithTheEmitter) {
    struct Case {
        ParticleShape shape;
        Quat rotation;
    };
    // Half a turn about X maps up to down, so an emitter that left its rotation out would send
    // cone and box particles the wrong way.
    const Quat upsideDown = EulerDegrees({180.0f, 0.0f, 0.0f});
    for (const Case c : {Case{ParticleShape::Sphere, kIdentity}, Case{ParticleShape::Cone, upsideDown},
                         Case{ParticleShape::Box, upsideDown}}) {
        detail::CurrentWorld().Reset();
        GameObject& object = CreateObject("Emitter");
        object.transform().SetPositionAndRotation({1.0f, 5.0f, -2.0f}, c.rotation);
        ParticleSystem& e = object.AddComponent<ParticleSystem>();
        e.shape = c.shape;
        e.radius = 1.0f;
        e.angle = 30.0f;
        e.boxSize = {2.0f, 1.0f, 4.0f};
        // At unit speed the velocity is itself the direction, so heading.y below is the cosine of
        // the tilt away from the emitter's up axis.
        e.startSpeedMin = e.startSpeedMax = 1.0f;
        e.burstCount = 400;
        // Matches the burst, so that the cap cannot cut it short.
        e.maxParticles = 400;
        Frame();
        ASSERT_EQ(e.Particles().size(), 400u);

        const Transform& t = object.transform();
        Vec3 reach{0.0f};
        float widestTilt = 0.0f;
        for (const Particle& p : e.Particles()) {
            const Vec3 at = t.InverseTransformPoint(p.position);
            const Vec3 heading = glm::inverse(t.Rotation()) * p.velocity;
            ASSERT_NEAR(glm::length(heading), 1.0f, 1e-4f);
            // Keeps the largest absolute offset on each axis separately, so the three values may
            // come from different particles.
            reach = glm::max(reach, glm::abs(at));
            // The clamp keeps a cosine that rounding has pushed just past 1 out of acos, which
            // would return NaN for it.
            widestTilt = std::max(widestTilt, glm::degrees(std::acos(std::clamp(heading.y, -1.0f, 1.0f))));
            switch (c.shape) {
                case ParticleShape::Sphere:
                    ASSERT_LE(glm::length(at), 1.0f + 1e-4f);
                    // Sphere particles fly straight out from the centre. Those almost on the
                    // centre are skipped, as normalising so short an offset gives no dependable
                    // direction.
                    if (glm::length(at) > 1e-3f) {
                        ASSERT_GT(glm::dot(glm::normalize(at), heading), 0.9999f);
                    }
                    break;
                case ParticleShape::Cone:
                    // The cone's particles start on a flat disc of the given radius, and their
                    // directions spread up to the angle of 30 degrees around the up axis.
                    ASSERT_NEAR(at.y, 0.0f, 1e-4f);
                    ASSERT_LE(glm::length(Vec2(at.x, at.z)), 1.0f + 1e-4f);
                    ASSERT_LE(glm::degrees(std::acos(std::min(heading.y, 1.0f))), 30.0f + 0.01f);
                    ASSERT_LT(p.velocity.y, 0.0f) << "turned upside down, it sprays down";
                    break;
                case ParticleShape::Box:
                    // boxSize holds full edge lengths, so a size of 2, 1 and 4 allows offsets of
                    // 1, 0.5 and 2 from the centre.
                    ASSERT_LE(std::abs(at.x), 1.0f + 1e-4f);
                    ASSERT_LE(std::abs(at.y), 0.5f + 1e-4f);
                    ASSERT_LE(std::abs(at.z), 2.0f + 1e-4f);
                    ASSERT_NEAR(heading.y, 1.0f, 1e-4f);
                    ASSERT_LT(p.velocity.y, 0.0f);
                    break;
            }
        }
        // The whole volume is used, not one point of it.
        switch (c.shape) {
            // The lower bounds stay short of the true limits, because 400 random samples come near
            // the edges without having to touch them. For the sphere a tilt above 150 of the
            // possible 180 degrees shows that particles also leave downwards.
            case ParticleShape::Sphere:
                EXPECT_GT(std::min({reach.x, reach.y, reach.z}), 0.8f);
                EXPECT_GT(widestTilt, 150.0f);
                break;
            case ParticleShape::Cone:
                EXPECT_GT(std::min(reach.x, reach.z), 0.7f);
                EXPECT_GT(widestTilt, 25.0f);
                break;
            case ParticleShape::Box:
                EXPECT_GT(reach.x, 0.9f);
                EXPECT_GT(reach.y, 0.45f);
                EXPECT_GT(reach.z, 1.8f);
                break;
        }
    }
}

TEST_F(ParticlesTest, OneShotCopiesOfATemplateEmitWhereTheyAreMadeAndVanishAfterTheirDuration) {
    GameObject& pattern = detail::CurrentWorld().CreateTemplate("HitEffect");
    ParticleSystem& effect = pattern.AddComponent<ParticleSystem>();
    effect.burstCount = 8;
    effect.duration = 0.5f;
    effect.startLifetime = 2.0f;  // outlives the copy: destroying it ends them
    effect.radius = 0.0f;
    effect.startSpeedMin = effect.startSpeedMax = 0.0f;
    const std::size_t objectsBefore = detail::CurrentWorld().ObjectCount();

    // Ref can still be asked after its object is destroyed, which a plain reference cannot; the
    // check after the last frames needs that.
    std::vector<Ref<GameObject>> copies;
    for (int i = 0; i < 3; ++i) {
        ParticleSystem& copy = Instantiate(effect, {static_cast<float>(i), 0.0f, 0.0f}, kIdentity);
        // The delayed destruction is requested at once, 0.5 s or 30 frames ahead, so each copy
        // cleans up after itself.
        Destroy(copy.gameObject(), copy.Duration());
        copies.emplace_back(copy.gameObject());
        // Five frames between copies leave them 15, 10 and 5 frames old at the check, all short of
        // 30. That gives 3 times 8, or 24 draws.
        Frames(5);
    }
    DrawList list;
    CollectParticleDraws(detail::CurrentWorld().particleEffects(), list);
    ASSERT_EQ(list.Items().size(), 24u);
    for (int i = 0; i < 3; ++i) {
        const Vec3 where{static_cast<float>(i), 0.0f, 0.0f};
        const auto at = [where](const DrawItem& d) { return Vec3(d.model[3]) == where; };
        EXPECT_EQ(std::count_if(list.Items().begin(), list.Items().end(), at), 8) << "copy " << i;
    }
    EXPECT_TRUE(effect.Particles().empty()) << "the template itself never plays";

    // The youngest copy is then 35 frames old, so all three have passed their destruction time.
    Frames(SecondsToFrames(0.5f));
    for (const auto& copy : copies) EXPECT_FALSE(copy);
    EXPECT_EQ(DrawCount(), 0u);
    EXPECT_EQ(detail::CurrentWorld().ObjectCount(), objectsBefore);
}

TEST_F(ParticlesTest, ACopyOfAPlayingEffectStartsAfreshWithItsSettings) {
    ParticleSystem& source = StillEmitter(CreateObject("Fountain"));
    source.burstCount = 4;
    // Above the burst of 4, so the cap plays no part in the counts.
    source.maxParticles = 6;
    source.gravityModifier = 1.0f;
    source.SetGravityModifierMultiplier(0.5f);
    Frame();
    ASSERT_EQ(source.Particles().size(), 4u);

    ParticleSystem& copy = Instantiate(source, {3.0f, 0.0f, 0.0f}, kIdentity);
    // Settings and the gravity multiplier are copied, while the source's live particles and
    // playing state are not.
    EXPECT_TRUE(copy.Particles().empty());
    EXPECT_FALSE(copy.IsPlaying()) << "it begins in its own start hook";
    EXPECT_EQ(copy.GravityModifierMultiplier(), 0.5f);
    Frames(2);
    ASSERT_EQ(copy.Particles().size(), 4u) << "the source's burst, not the default one";
    EXPECT_EQ(copy.Particles()[0].lifetime, 5.0f);
    // The first of the two frames starts the copy and emits, the second applies one step of
    // gravity: -9.81 * 0.5 / 60 is about -0.082.
    EXPECT_FLOAT_EQ(copy.Particles()[0].velocity.y, -9.81f * 0.5f * kDt) << "the source's gravity, halved";
}

// Bursts made for every hit, as a fight makes them: once World::Prewarm has readied as many as are held at
// once, making, playing and destroying them reaches the heap no more.
TEST_F(ParticlesTest, PrewarmedBurstsPlayAndGoWithoutReachingTheHeap) {
#if defined(SF_ADDRESS_SANITIZER)
    GTEST_SKIP() << "under the address sanitizer object and component memory goes to the heap each time";
#endif
    constexpr std::size_t kBursts = 30;
    // Builds a template of two emitters, one on the root and one on a child, so each copy brings
    // two particle pools.
    const auto burst = [this](const char* name, int maxParticles) -> GameObject& {
        GameObject& pattern = world().CreateTemplate(name);
        GameObject& part = world().CreateTemplate("part", &pattern.transform());
        for (GameObject* object : {&pattern, &part}) {
            ParticleSystem& effect = object->AddComponent<ParticleSystem>();
            effect.burstCount = 5;
            effect.maxParticles = maxParticles;
        }
        return pattern;
    };
    // Made outside the lambda and fixed in size, so the counted run does not allocate for its own
    // bookkeeping.
    std::array<GameObject*, kBursts> made{};
    const auto fight = [&](const GameObject& pattern) {
        for (std::size_t i = 0; i < kBursts; ++i)
            made[i] = &Instantiate(pattern, {static_cast<float>(i), 0.0f, 0.0f}, kIdentity);
        Frames(3);
        std::size_t alive = 0;
        // Adds up the root emitters only: 30 copies with 5 particles each give 150, although the
        // children emit as well.
        for (GameObject* copy : made) alive += copy->GetComponent<ParticleSystem>()->Particles().size();
        for (GameObject* copy : made) Destroy(*copy);
        // Destruction is carried out during the frame, so running one here puts the release of the
        // copies inside the counted span.
        Frame();
        return alive;
    };
    // Bursts of the same shape that hold no particles ready the world's lists, kept objects and blocks, so
    // what is left to count is the particle pools.
    EXPECT_EQ(fight(burst("empty", 0)), 0u);
    const GameObject& hit = burst("hit", 700);
    world().Prewarm(hit, kBursts);

    // Without a working counter the difference below would be zero whatever happened.
    ASSERT_TRUE(bench::AllocationCounterIsLive());
    const uint64_t before = bench::AllocationCount();
    EXPECT_EQ(fight(hit), 5 * kBursts);
    EXPECT_EQ(bench::AllocationCount() - before, 0u);
}

TEST_F(ParticlesTest, PartsBelowAnEffectPlayStopAndStayAliveWithIt) {
    GameObject& root = CreateObject("Explosion");
    GameObject& below = CreateObject("Debris", &root.transform());
    ParticleSystem& flash = root.AddComponent<ParticleSystem>();
    ParticleSystem& debris = below.AddComponent<ParticleSystem>();
    for (ParticleSystem* e : {&flash, &debris}) {
        e->playOnAwake = false;
        // With looping set, IsPlaying can turn false here through Stop but not through a cycle
        // running out.
        e->looping = true;
    }
    flash.burstCount = 3;
    flash.startLifetime = 0.1f;
    debris.burstCount = 4;
    debris.startLifetime = 1.0f;
    Frame();
    EXPECT_EQ(DrawCount(), 0u);
    EXPECT_FALSE(flash.IsAlive());

    flash.Play();
    // Play on the root reaches the emitter on the child object, so the next frame draws 3 + 4 = 7
    // particles.
    EXPECT_TRUE(debris.IsPlaying());
    Frame();
    EXPECT_EQ(DrawCount(), 7u);
    flash.Stop();
    EXPECT_FALSE(debris.IsPlaying());
    // The flash particles live 0.1 s and the debris 1 s. At 0.3 s only debris is left, and IsAlive
    // on the root must still count it; at 1.1 s that is gone too.
    Frames(SecondsToFrames(0.3f));
    EXPECT_TRUE(flash.Particles().empty());
    EXPECT_TRUE(flash.IsAlive()) << "its debris still flies";
    Frames(SecondsToFrames(0.8f));
    EXPECT_FALSE(flash.IsAlive());

    debris.Play();  // a part alone plays alone
    EXPECT_FALSE(flash.IsPlaying());
}

TEST_F(ParticlesTest, PoolIsCappedAndSwitchedOffEffectsNeitherAdvanceNorDraw) {
    GameObject& object = CreateObject("Burst");
    ParticleSystem& e = object.AddComponent<ParticleSystem>();
    e.maxParticles = 5;
    e.burstCount = 20;
    e.startLifetime = 1.0f;
    Frame();
    EXPECT_EQ(e.Particles().size(), 5u);
    const Vec3 before = e.Particles()[0].position;

    object.SetActive(false);
    // Two seconds, twice the lifetime: had the effect gone on ageing while inactive, its particles
    // would be gone.
    Frames(120);
    EXPECT_EQ(DrawCount(), 0u);
    ASSERT_EQ(e.Particles().size(), 5u);
    EXPECT_EQ(e.Particles()[0].position, before);

    object.SetActive(true);
    // The object's active state and the component's enabled state are separate switches, and
    // either one stops drawing. No frame runs between these checks, so the change shows at once
    // and the particles do not age.
    e.SetEnabled(false);
    EXPECT_EQ(DrawCount(), 0u);
    e.SetEnabled(true);
    EXPECT_EQ(DrawCount(), 5u);
}

TEST_F(ParticlesTest, HugeCountsAndRatesFillThePoolInOneFrameAndNoMore) {
    // Set in code, past what content allows: emission must still cost no more than the pool's room.
    GameObject& object = CreateObject("Flood");
    ParticleSystem& burst = StillEmitter(object);
    burst.burstCount = INT32_MAX;
    burst.maxParticles = 10;
    ParticleSystem& stream = StillEmitter(CreateObject("Stream"));
    stream.burstCount = 0;
    // Floats of that size lie 1024 apart, so a loop that took 1 off the carry per particle would
    // never finish. Emission has to be bounded by the free room in the pool.
    stream.rateOverTime = 1e12f;  // a carry of 1.7e10 a frame, past where subtracting 1 changes a float
    stream.maxParticles = 50;
    Frame();
    EXPECT_EQ(burst.Particles().size(), 10u);
    EXPECT_EQ(stream.Particles().size(), 50u);
    // The pool is full and its particles live 5 s, so further frames must add nothing, however
    // large the emission still owed.
    Frames(3);
    EXPECT_EQ(stream.Particles().size(), 50u);
}

}  // namespace
}  // namespace sf::test
