#pragma once
// Procedural animation of the authored characters and turrets, driven by named parameters.
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ref.h"

#include <array>
#include <string_view>

namespace sf {

class FigureCulling;

/// Moves the primitive parts a character is built from, the way an authored state machine would, from four
/// parameters:
/// - "IsRun" (bool): legs and arms swing in a stride, the body bobs and leans forward.
/// - "Attack" (trigger): one swing of the right arm and one recoil of the barrel, `attackDuration` long.
/// - "IsDeath" (bool): once seen true, the character lies down and stays down, whatever "IsDeath" does next,
///   until "Recovery" arrives while "IsDeath" is false.
/// - "Recovery" (trigger): gets a lying character up again.
///
/// Parameters are read in the animator's tick, which runs after the game's own ticks (see kExecutionOrder),
/// so a parameter set in a tick or physics tick shows in the pose of the same frame. Triggers stay set until
/// that tick uses them: an "Attack" that arrives mid-swing plays once the swing ends; an "Attack" while down
/// and a "Recovery" while up (or while "IsDeath" is still true) are dropped. ResetTrigger drops a waiting
/// trigger.
/// Names other than the four are ignored (GetBool reads false); HasParameter tells them apart.
///
/// Each part is a reference to a child object. Its local pose when the animator starts is its rest pose (a
/// copy of a figure that has started keeps the original's rest pose, whatever pose its parts hold); each
/// tick writes rest pose + animation into the part's local position and rotation, so nothing else should move
/// a referenced part (a turret's head is turned by its tower: reference only the barrel under it). Missing or
/// destroyed parts are left alone. Weights move toward their targets at `blendSpeed` per second, so every
/// change is smooth; the motion depends only on the frame deltas, and a tick allocates nothing.
///
/// With `offScreenRadius` above 0 the parts are left alone while a sphere of that radius around the object
/// (scaled as the object is) lies wholly outside the main camera's view; the motion runs on meanwhile, so
/// the first frame the figure may show is posed as if it had been all along. Only for figures whose parts
/// nothing but the picture reads: a collider or a muzzle on a part would stop where it was.
///
/// Angles are in degrees about the part's own x axis; positive swings a limb, or tips the body, toward the
/// character's forward (+z). Distances are in the parent's local units.
class Animator : public Component {
public:
    static constexpr int kExecutionOrder = 1000;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    static bool HasParameter(std::string_view name);

    /// True from the tick that saw "IsDeath" until the tick that used "Recovery"; lying down and getting up
    /// blend in and out around it.
    bool IsDown() const { return down_; }
    /// True while an attack swing plays.
    bool IsSwinging() const { return swingSeconds_ >= 0.0f; }

    // ---- designer-set ------------------------------------------------------------------------------------
    /// Carries the rest of the figure: bobs and leans while running, lies down on death.
    Ref<GameObject> body;
    Ref<GameObject> head;
    Ref<GameObject> leftArm;
    /// Swings on "Attack"; a weapon or tool under it swings with it.
    Ref<GameObject> rightArm;
    Ref<GameObject> leftLeg;
    Ref<GameObject> rightLeg;
    /// Kicks back along its own -z on "Attack" (turrets).
    Ref<GameObject> barrel;

    // Speeds, distances and the duration are >= 0.
    float blendSpeed = 6.0f;      // weight per second for running, lying down and getting up
    float strideRate = 1.6f;      // stride cycles per second at full run (two steps each)
    float legSwing = 35.0f;       // degrees
    float armSwing = 30.0f;       // degrees
    float bodyBob = 0.06f;        // units, highest at each step
    float bodyLean = 6.0f;        // degrees
    float headNod = 4.0f;         // degrees
    float attackDuration = 0.4f;  // seconds
    float attackSwing = 110.0f;   // degrees of the right arm at the height of the swing
    float barrelRecoil = 0.15f;   // units
    float deathAngle = -90.0f;    // degrees; negative falls on the back
    float deathDrop = 0.0f;       // units the body sinks when fully down
    float offScreenRadius =
        0.0f;  // units around the object that hold the figure in any pose; 0: always posed

    static constexpr auto Fields() {
        using A = Animator;
        return sf::Fields(Field{"body", &A::body}, Field{"head", &A::head}, Field{"leftArm", &A::leftArm},
                          Field{"rightArm", &A::rightArm}, Field{"leftLeg", &A::leftLeg},
                          Field{"rightLeg", &A::rightLeg}, Field{"barrel", &A::barrel},
                          Field{"blendSpeed", &A::blendSpeed}, Field{"strideRate", &A::strideRate},
                          Field{"legSwing", &A::legSwing}, Field{"armSwing", &A::armSwing},
                          Field{"bodyBob", &A::bodyBob}, Field{"bodyLean", &A::bodyLean},
                          Field{"headNod", &A::headNod}, Field{"attackDuration", &A::attackDuration},
                          Field{"attackSwing", &A::attackSwing}, Field{"barrelRecoil", &A::barrelRecoil},
                          Field{"deathAngle", &A::deathAngle}, Field{"deathDrop", &A::deathDrop},
                          Field{"offScreenRadius", &A::offScreenRadius});
    }

    void Start() override;
    void Tick(float deltaSeconds) override;
    void OnTeardown() override;

private:
    friend class FigureCulling;  // poses the figures it was left with once the camera is placed

    enum Part { kBody, kHead, kLeftArm, kRightArm, kLeftLeg, kRightLeg, kBarrel, kPartCount };
    struct Pose {
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    GameObject* PartObject(Part part) const;
    void UseParameters();
    void Advance(float deltaSeconds);
    void ApplyPose() const;
    /// Whether the figure may show from the main camera (always, without an off-screen radius).
    bool MayShow() const;
    void PoseIfShown() const;
    // `parts` holds each part's transform (null for a part the figure lacks), looked up once a pose.
    using PartTransforms = std::array<Transform*, kPartCount>;
    void TipForward(const PartTransforms& parts, Part part, float degrees) const;
    void SwingForward(const PartTransforms& parts, Part part, float degrees) const;

    std::array<Pose, kPartCount> rest_{};
    bool isRun_ = false;
    bool isDeath_ = false;
    bool attackWaiting_ = false;
    bool recoveryWaiting_ = false;
    bool down_ = false;
    bool deferred_ = false;  // left unposed in this frame's tick, waiting for the camera (FigureCulling)
    bool started_ = false;   // rest_ holds the rest pose (copied along with it)
    float runWeight_ = 0.0f;
    float downWeight_ = 0.0f;
    float stridePhase_ = 0.0f;    // radians, [0, 2 pi)
    float swingSeconds_ = -1.0f;  // time into the current swing; negative when none plays
};

}  // namespace sf
