/*
 * Loads templates and scenes from JSON text and checks what the placed objects end up with: field
 * values, transforms and references. References get the closest look, since one written inside a
 * template must lead into each copy, while one to another template must stay on that template. The
 * tests load content first, then play a scene or instantiate a template, and finally compare the
 * copies with each other and with the template they came from. The last test follows a scene
 * through its awake step, one frame and a second load.
 */
#include "content_fixture.h"
#include "engine/current_world.h"
#include "runtime/runtime.h"

#include "platform/scene.h"

namespace sf::test {
namespace {

// Tower points at its own Head in two notations, "./Head" from the object itself and "Tower/Head"
// from the template's root. Its two upgrades name Tower itself and Post, so one template holds
// both a reference that must move with a copy and one that must not. Fort holds a Tower with a
// changed Head, which gives overrides two levels to work through.
const char* const kTowerTemplates = R"({"templates": [
    {"name": "Tower",
     "components": [{"type": "Turret", "range": 5, "target": "./Head", "partner": "Tower/Head",
                     "upgrades": [{"Tower": {"template": "Tower"}}, {"Tower": {"template": "Post"}}]}],
     "children": [{"name": "Head", "components": [{"type": "Mover", "moveSpeed": 2}]}]},
    // A variant: a template that is a placement of another.
    {"template": "Tower", "name": "Big Tower", "overrides": {".": {"Turret": {"range": 20}}}},
    {"name": "Post", "components": [{"type": "Mover"}]},
    {"name": "Fort", "children": [
        {"template": "Tower", "overrides": {"Head": {"Mover": {"moveSpeed": 3}}}}]}]})";

// The object must carry a Turret: the result is dereferenced unchecked, so use this only on
// towers.
Turret& TurretOf(const GameObject& object) { return *object.GetComponent<Turret>(); }
// Takes the first child by position, not by name, and needs it to have a Mover. A template change
// that puts another child before Head would break every test using this.
Mover& HeadOf(const GameObject& object) {
    return *object.transform().Children()[0]->gameObject().GetComponent<Mover>();
}

TEST_F(ContentTest, PlacementsOverrideFieldsAndTransformsAndLeaveTheTemplateAlone) {
    // West overrides its own Turret and its Head, while East overrides nothing and so shows
    // whether West's values leak. West's Head also names East, which comes later in the file.
    const LoadedContent content = LoadSound(
        {{"templates/towers.json", kTowerTemplates}, {"scenes/s.json", R"({"scene": "S", "objects": [
        {"template": "Tower", "name": "West", "position": [5, 0, 0],
         "overrides": {".": {"Turret": {"range": 9}}, "Head": {"Mover": {"moveSpeed": 4, "target": "East"}}}},
        {"template": "Tower", "name": "East", "position": [-5, 0, 0]},
        {"name": "Sign", "components": [{"type": "Mover", "target": "West/Head"}]}]})"}});
    ASSERT_TRUE(detail::CurrentWorld().LoadSceneNow("S"));
    Turret* west = FindIn<Turret>("West");
    Turret* east = FindIn<Turret>("East");
    // Stop before the pointers are used if either tower is absent.
    ASSERT_TRUE(west && east);

    EXPECT_EQ(west->transform().Position(), Vec3(5.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(west->range, 9.0f);
    EXPECT_FLOAT_EQ(HeadOf(west->gameObject()).moveSpeed, 4.0f);
    EXPECT_EQ(HeadOf(west->gameObject()).target.Get(), &east->gameObject());
    // The template's own references lead into this placement, not into the other one.
    EXPECT_EQ(west->target.Get(), &HeadOf(west->gameObject()).gameObject());
    // The path was written as "Tower/Head", yet this object is called West: the reference follows
    // the place in the template, not the placed object's new name.
    EXPECT_EQ(west->partner.Get(), &HeadOf(west->gameObject()));

    // East keeps the template's 5 and 2 although West, made from the same template, has 9 and 4.
    EXPECT_FLOAT_EQ(east->range, 5.0f);
    EXPECT_FLOAT_EQ(HeadOf(east->gameObject()).moveSpeed, 2.0f);
    EXPECT_EQ(east->target.Get(), &HeadOf(east->gameObject()).gameObject());
    // A scene object can reach inside a placement by path, here to the Head that West got from its
    // template.
    EXPECT_EQ(FindIn<Mover>("Sign")->target.Get(), &HeadOf(west->gameObject()).gameObject());

    // Read after the scene was played, so this would show overrides that had been written into the
    // shared template instead of the copy.
    const GameObject& tower = *content.Template("Tower");
    EXPECT_FLOAT_EQ(TurretOf(tower).range, 5.0f);
    EXPECT_FLOAT_EQ(HeadOf(tower).moveSpeed, 2.0f);
    // A template's reference to itself leads to the placed copy, as Instantiate re-points it; references to
    // other templates stay on those.
    EXPECT_EQ(west->upgrades[0].Tower.Get(), west);
    EXPECT_EQ(west->upgrades[1].Tower.Get(), content.Template("Post")->GetComponent<Mover>());
}

TEST_F(ContentTest, OverridesApplyInsideOutAndVariantsAreTemplates) {
    // The Tower inside Fort is given no name of its own and keeps the template's, which is why the
    // scene reaches its Head as "Tower/Head".
    const LoadedContent content = LoadSound(
        {{"templates/towers.json", kTowerTemplates}, {"scenes/s.json", R"({"scene": "S", "objects": [
        {"template": "Fort", "name": "Plain Fort"},
        {"template": "Fort", "name": "Fast Fort",
         "overrides": {"Tower/Head": {"Mover": {"moveSpeed": 8}}}}]})"}});
    // The variant changes the range to 20 and inherits the rest, so its Head still moves at 2.
    EXPECT_FLOAT_EQ(TurretOf(*content.Template("Big Tower")).range, 20.0f);
    EXPECT_FLOAT_EQ(HeadOf(*content.Template("Big Tower")).moveSpeed, 2.0f);

    ASSERT_TRUE(detail::CurrentWorld().LoadSceneNow("S"));
    std::vector<float> speeds;  // the Tower's own 2, the Fort's 3, the scene's 8
    // Each Fort holds one Tower, so two speeds are expected. The templates have Turrets too, and
    // the exact comparison fails if the search returns those: the Tower template would add a 2.
    for (Turret* t : FindObjectsOfType<Turret>()) speeds.push_back(HeadOf(t->gameObject()).moveSpeed);
    EXPECT_EQ(speeds, (std::vector<float>{3.0f, 8.0f}));
}

TEST_F(ContentTest, ReferencesInsideATemplatePointIntoEachCopy) {
    const LoadedContent content = LoadSound({{"templates/towers.json", kTowerTemplates}});
    const GameObject& tower = *content.Template("Tower");
    // No scene is played here; the copies are made directly from the template, so re-pointing is
    // tested apart from scene loading.
    GameObject& a = Instantiate(tower, Vec3{1.0f, 0.0f, 0.0f}, kIdentity);
    GameObject& b = Instantiate(tower, Vec3{2.0f, 0.0f, 0.0f}, kIdentity);
    // Two copies are needed to tell a reference into the copy from one that stays on the template
    // or leads to the other copy. Post is the exception: both copies must share the same Mover on
    // that template.
    for (GameObject* copy : {&a, &b}) {
        EXPECT_FALSE(copy->IsTemplate());
        EXPECT_EQ(TurretOf(*copy).target.Get(), &HeadOf(*copy).gameObject());
        EXPECT_EQ(TurretOf(*copy).partner.Get(), &HeadOf(*copy));
        EXPECT_EQ(TurretOf(*copy).upgrades[0].Tower.Get(), &TurretOf(*copy));
        EXPECT_EQ(TurretOf(*copy).upgrades[1].Tower.Get(), content.Template("Post")->GetComponent<Mover>());
    }
}

TEST_F(ContentTest, LoadingASceneRunsAwakeWithEveryObjectAndFieldInPlace) {
    LoadSound({{"scenes/s.json", R"({"scene": "S", "objects": [
        {"name": "A", "components": [{"type": "Mover", "target": "B", "partner": "B"}]},
        {"name": "B", "components": [{"type": "Mover", "moveSpeed": 6}]}]})"}});
    ASSERT_TRUE(detail::CurrentWorld().LoadSceneNow("S"));
    Mover* a = FindIn<Mover>("A");
    Mover* b = FindIn<Mover>("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->awakeTarget, "B");  // B comes later in the file, yet A's awake finds it
    EXPECT_EQ(a->awakePartner, "B");
    // The fields are checked as well as what awake recorded, so a reference that was right during
    // awake and lost afterwards would be caught.
    EXPECT_EQ(a->target.Get(), &b->gameObject());
    EXPECT_EQ(a->partner.Get(), b);
    // The objects are copied under a holder, and must come out of it as roots of the scene.
    EXPECT_EQ(a->transform().Parent(), nullptr);
    EXPECT_EQ(b->transform().Parent(), nullptr);

    // The scene's own hidden template stays; its copy's holder goes at the end of the frame.
    detail::CurrentWorld().RunFrame(1.0f / 60.0f);
    std::size_t sceneObjects = 0;
    // The lambda captures nothing so that it can be passed as a plain function pointer, and the
    // counter travels through the void pointer. Returning true keeps the walk going to the next
    // component.
    detail::CurrentWorld().ForEachSceneComponent(
        [](Component&, void* n) { return ++*static_cast<std::size_t*>(n), true; }, &sceneObjects);
    EXPECT_EQ(sceneObjects, 2u);
    EXPECT_EQ(detail::CurrentWorld().ObjectCount(), 2u + 3u);  // A, B, and the template's holder, A, B

    // Every load starts from the authored values.
    b->moveSpeed = 1.0f;
    ASSERT_TRUE(detail::CurrentWorld().LoadSceneNow("S"));
    EXPECT_FLOAT_EQ(FindIn<Mover>("B")->moveSpeed, 6.0f);
}

}  // namespace
}  // namespace sf::test
