/*
 * Checks that values written in content arrive in the right members, using the types and fixture
 * of content_fixture.h. The tests load JSON texts through Load or LoadSound; those about scenes
 * then call LoadSceneNow, which puts the scene's objects in the world, and compare what they find
 * there. Others look at assets and templates, which are there without loading a scene. Pointers
 * are compared by identity, so a reference must lead to the very asset, object or component and
 * not to an equal copy.
 */
#include "content_fixture.h"
#include "engine/current_world.h"
#include "runtime/runtime.h"

#include "platform/scene.h"

#include <gmock/gmock.h>

namespace sf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;

// For values that pass through a division by 255 or a rotation and so may not come out exact.
constexpr float kEps = 1e-5f;

// Shows the ways to refer to an object: by name ("Other"), by id ("#m"), the holder itself ("."),
// nothing (null), and a template. Holder comes before Other, so its references point forward to an
// object not yet listed.
const char* const kEveryKindScene = R"({"scene": "Kinds", "objects": [
    {"name": "Holder", "components": [{"type": "EveryKind",
        "flag": true, "count": -7, "speed": 2.5, "precise": 0.125, "label": "hi", "tool": "Pickaxe",
        "flat": [1, 2], "offset": [1, 2, 3], "tint": "#ff800040", "shade": [0.5, 0.25, 1], "turn": [0, 90, 0],
        "gridSize": [3, 4], "mask": ["Player", "Enemy"],
        "curve": [{"time": 0, "value": 1}, {"time": 2, "value": 3, "inTangent": 0.5, "outTangent": -1}],
        "kind": "Wood", "target": "Other", "mover": "#m", "need": {"Drop": "Stone", "Count": 2},
        "floats": [1, 2.5], "needs": [{"Drop": "Wood", "Count": 1}, {"Count": 4}],
        "targets": ["Other", null, "."], "rows": [[1], [2, 3]],
        "upgrade": {"Drop": [{"Drop": "Wood", "Count": 3}], "Tower": {"template": "Mover T"}}}]},
    {"name": "Other", "id": "m", "components": [{"type": "Mover"}]}]})";

const char* const kMoverTemplate =
    R"({"templates": [{"name": "Mover T", "components": [{"type": "Mover"}]}]})";

TEST_F(ContentTest, EveryFieldKindLoadsTheAuthoredValue) {
    const LoadedContent content = LoadSound({{"assets/kinds.json", kKinds},
                                             {"templates/movers.json", kMoverTemplate},
                                             {"scenes/kinds.json", kEveryKindScene}});
    ASSERT_TRUE(content.Ok());
    // Loading the content only makes the scene known; its objects can be found once the scene
    // itself is loaded.
    ASSERT_TRUE(detail::CurrentWorld().LoadSceneNow("Kinds"));
    const EveryKind* k = FindObjectOfType<EveryKind>();
    ASSERT_NE(k, nullptr);
    const Kind* wood = detail::CurrentWorld().FindAsset<Kind>("Wood");
    const Kind* stone = detail::CurrentWorld().FindAsset<Kind>("Stone");
    GameObject& other = FindIn<Mover>("Other")->gameObject();

    EXPECT_TRUE(k->flag);
    EXPECT_EQ(k->count, -7);
    EXPECT_FLOAT_EQ(k->speed, 2.5f);
    EXPECT_DOUBLE_EQ(k->precise, 0.125);
    EXPECT_EQ(k->label, "hi");
    EXPECT_EQ(k->tool, Tool::Pickaxe);
    EXPECT_EQ(k->flat, Vec2(1.0f, 2.0f));
    EXPECT_EQ(k->offset, Vec3(1.0f, 2.0f, 3.0f));
    // Two hex digits make a channel, in the order red, green, blue, alpha. "#ff800040" gives 255,
    // 128, 0 and 64, each divided by 255: 1, about 0.502, 0 and about 0.251.
    EXPECT_NEAR(k->tint.x, 1.0f, kEps);
    EXPECT_NEAR(k->tint.y, 128.0f / 255.0f, kEps);
    EXPECT_NEAR(k->tint.z, 0.0f, kEps);
    EXPECT_NEAR(k->tint.w, 64.0f / 255.0f, kEps);
    // Written with three numbers, so alpha is filled in as 1.
    EXPECT_EQ(k->shade, Color(0.5f, 0.25f, 1.0f, 1.0f));
    const Vec3 facing = k->turn * kForward;  // a quarter turn about y faces +x
    EXPECT_NEAR(facing.x, 1.0f, kEps);
    EXPECT_NEAR(facing.z, 0.0f, kEps);
    EXPECT_EQ(k->gridSize, (Int2{3, 4}));
    // Player is layer 8 and Enemy layer 9 in kProject, and each sets the bit of its number: 256 +
    // 512 = 768.
    EXPECT_EQ(k->mask.bits, (1u << 8) | (1u << 9));
    // The first key gives no tangents, and both come out as 0.
    EXPECT_THAT(k->curve.Keys(),
                ElementsAre(Keyframe{0.0f, 1.0f, 0.0f, 0.0f}, Keyframe{2.0f, 3.0f, 0.5f, -1.0f}));
    EXPECT_EQ(k->kind, wood);
    EXPECT_EQ(k->target.Get(), &other);
    // "#m" finds the object by its id, and since the field is a Ref<Mover>, the reference leads to
    // that object's Mover rather than to the object.
    EXPECT_EQ(k->mover.Get(), other.GetComponent<Mover>());
    EXPECT_EQ(k->need.Drop, stone);
    EXPECT_EQ(k->need.Count, 2);
    EXPECT_THAT(k->floats, ElementsAre(FloatEq(1.0f), FloatEq(2.5f)));
    // An ASSERT, because the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(k->needs.size(), 2u);
    EXPECT_EQ(k->needs[0].Drop, wood);
    EXPECT_EQ(k->needs[0].Count, 1);
    EXPECT_EQ(k->needs[1].Drop, nullptr);  // left out: the record's default
    EXPECT_EQ(k->needs[1].Count, 4);
    ASSERT_EQ(k->targets.size(), 3u);
    EXPECT_EQ(k->targets[0].Get(), &other);
    // A null entry keeps its place in the list, so the entries after it do not shift.
    EXPECT_EQ(k->targets[1].Get(), nullptr);
    EXPECT_EQ(k->targets[2].Get(), &k->gameObject());
    EXPECT_THAT(k->rows, ElementsAre(ElementsAre(1), ElementsAre(2, 3)));
    ASSERT_EQ(k->upgrade.Drop.size(), 1u);
    EXPECT_EQ(k->upgrade.Drop[0].Drop, wood);
    EXPECT_EQ(k->upgrade.Drop[0].Count, 3);
    // Leads to the component on the template itself, not on an object made from it.
    EXPECT_EQ(k->upgrade.Tower.Get(), content.Template("Mover T")->GetComponent<Mover>());
}

TEST_F(ContentTest, FieldsLeftOutKeepTheirInitialisers) {
    // The returned content can be dropped, since LoadSound has already reported any fault.
    LoadSound({{"scenes/s.json",
                R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "EveryKind"}]}]})"}});
    ASSERT_TRUE(detail::CurrentWorld().LoadSceneNow("S"));
    const EveryKind* k = FindObjectOfType<EveryKind>();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->count, 1);
    EXPECT_EQ(k->label, "default");
    EXPECT_EQ(k->gridSize, (Int2{1, 1}));
    EXPECT_EQ(k->tint, Color(1.0f));
    EXPECT_TRUE(k->needs.empty());
}

TEST_F(ContentTest, DerivedTypesReadTheirBasesFieldsAndAssetsReadTheirs) {
    // The vault comes before the templates it names, so references must also work towards files
    // later in the list.
    LoadSound({{"assets/kinds.json", kKinds},
               {"assets/vault.json", R"({"assets": [{"type": "Vault", "name": "Vault", "main": "Stone",
                   "allMovers": [{"template": "Mover T"}, {"template": "Gun"}]}]})"},
               {"templates/movers.json", kMoverTemplate},
               {"templates/gun.json", R"({"templates": [{"name": "Gun", "components": [
                   {"type": "Turret", "moveSpeed": 0, "range": 7, "kind": "Wood",
                    "upgrades": [{"Drop": [{"Drop": "Stone", "Count": 5}]}]}]}]})"}});
    const Vault* vault = detail::CurrentWorld().FindAsset<Vault>("Vault");
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(vault->main, detail::CurrentWorld().FindAsset<Kind>("Stone"));
    ASSERT_EQ(vault->allMovers.size(), 2u);
    // The list is declared with Ref<Mover>, yet the Gun template has only a Turret. The cast shows
    // that the reference leads to that derived component.
    const Turret* gun = dynamic_cast<const Turret*>(vault->allMovers[1].Get());
    ASSERT_NE(gun, nullptr);
    EXPECT_TRUE(gun->gameObject().IsTemplate());
    // The initialiser is 3.5, so a 0 here proves that the base's field was read and that a written
    // zero is not taken for a missing value.
    EXPECT_FLOAT_EQ(gun->moveSpeed, 0.0f);
    EXPECT_FLOAT_EQ(gun->range, 7.0f);
    EXPECT_EQ(gun->kind, detail::CurrentWorld().FindAsset<Kind>("Wood"));
    ASSERT_EQ(gun->upgrades.size(), 1u);
    EXPECT_EQ(gun->upgrades[0].Drop[0].Count, 5);
}

TEST_F(ContentTest, ObjectEntriesSetNameLayerActiveTransformAndEnabled) {
    LoadSound({{"scenes/s.json", R"({"scene": "S", "objects": [
        {"name": "Root", "layer": "Enemy", "position": [1, 2, 3], "rotation": [0, 180, 0], "scale": [2, 2, 2],
         "children": [{"name": "Off", "active": false, "position": [0, 0, 1]}],
         "components": [{"type": "Mover", "enabled": false}]}]})"}});
    ASSERT_TRUE(detail::CurrentWorld().LoadSceneNow("S"));
    Mover* mover = nullptr;
    // The callback captures nothing, so its result travels through the void pointer, which is the
    // address of mover.
    detail::CurrentWorld().ForEachSceneComponent(
        [](Component& c, void* out) {
            *static_cast<Mover**>(out) = dynamic_cast<Mover*>(&c);
            // True carries on with the walk and false ends it. Stopping at the first Mover
            // matters, because the next component of another type would overwrite the result with
            // null.
            return *static_cast<Mover**>(out) == nullptr;
        },
        &mover);
    ASSERT_NE(mover, nullptr);
    GameObject& root = mover->gameObject();
    EXPECT_EQ(root.Name(), "Root");
    EXPECT_EQ(root.transform().Parent(), nullptr);
    EXPECT_EQ(root.Layer(), 9);
    EXPECT_FALSE(mover->Enabled());
    EXPECT_EQ(root.transform().Position(), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(root.transform().LocalScale(), Vec3(2.0f));
    ASSERT_EQ(root.transform().Children().size(), 1u);
    // An inactive child is still listed among its parent's children.
    GameObject& off = root.transform().Children()[0]->gameObject();
    EXPECT_FALSE(off.ActiveSelf());
    // Rotated half a turn and scaled twice: local +z 1 lands 2 units behind the root.
    EXPECT_NEAR(off.transform().Position().z, 1.0f, 1e-4f);
    // The offset has no x part and a half turn about y adds none, so x stays at the root's 1. The
    // z above is 3 - 2 = 1.
    EXPECT_NEAR(off.transform().Position().x, 1.0f, 1e-4f);
}

TEST_F(ContentTest, ATypeNameRegisteredTwiceIsReported) {
    // SetUp has already registered Mover under this name, so a second type now claims it.
    types.AddComponent<Turret>("Mover");
    // Uses Load because a fault is expected. With no files given, only the default project.json is
    // loaded, so the single error must come from the registry.
    const LoadedContent content = Load({});
    ASSERT_EQ(content.errors.size(), 1u);
    EXPECT_EQ(content.errors[0].message,
              "the type name \"Mover\" is registered twice; the first one is used");
}

}  // namespace
}  // namespace sf::test
