/*
 * Each test places game objects in the current world, has FrameBuilder turn that world into a
 * frame, and checks the resulting draws, shadows, UI items or hit regions. A fake resource
 * provider hands out fixed ids and keeps the pointers it was asked about, so a test can follow a
 * sprite or material into the frame. The world is shared state: the fixture resets it before and
 * after each test, and a change to an object shows up in a frame once Build runs again. Expected
 * positions are worked out by hand from the screen size and the camera's place.
 */
#include "render/frame_builder.h"
#include "engine/current_world.h"
#include "runtime/runtime.h"

#include "engine/world.h"
#include "platform/blob_shadow.h"
#include "platform/camera.h"
#include "platform/mesh_renderer.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sf {
namespace {

constexpr Vec2 kScreen{540.0f, 960.0f};  // half the 1080 x 1920 reference: one reference pixel is 0.5 px

// Stands in for the real resources and records what the builder asks for. It keeps plain
// addresses, so a sprite or material has to outlive the checks that compare them.
class RecordingResources : public FrameResources {
public:
    SpriteId SpriteFor(const Sprite& sprite) override {
        sprites.push_back(&sprite);
        // One id for all sprites: a test learns which sprite was asked for from the recorded
        // address, and from the 7 that the answer reached the UI item.
        return SpriteId{7};
    }
    ScreenEffectId EffectFor(const ScreenMaterial& material) override {
        materials.push_back(&material);
        return ScreenEffectId{3};
    }
    // Both lists grow with each request and are not cleared between builds, so a size check counts
    // the requests of the whole test so far.
    std::vector<const Sprite*> sprites;
    std::vector<const ScreenMaterial*> materials;
};

// An image effect with a switch: while lost is false it returns null, which the frame shows as
// having no screen effect; once true it offers its own material, whose address the test can
// compare.
class LostLook : public ImageEffect {
public:
    const ScreenMaterial* ChooseScreenMaterial() override { return lost ? &material : nullptr; }
    bool lost = false;
    ScreenMaterial material{"shaders/lost_base.frag"};
};

class FrameBuilderTest : public testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so this reset happens with the runtime
    // and the builder already in place. Objects must therefore be created in the test body, not in
    // a member or constructor, or they would be wiped.
    void SetUp() override { detail::CurrentWorld().Reset(); }
    void TearDown() override { detail::CurrentWorld().Reset(); }

    // The default place is 10 units in front of the origin, so an object left at the origin is in
    // view and at a round distance for the projection sums below.
    Camera& MakeCamera(Vec3 position = {0.0f, 0.0f, -10.0f}) {
        GameObject& object = CreateObject("Main Camera");
        object.transform().SetPosition(position);
        return object.AddComponent<Camera>();
    }
    // Uses the whole screen. A test that needs a safe area inside it calls builder.Build itself
    // with a ScreenArea.
    const RenderFrame& Build() { return builder.Build(kScreen, resources); }

    RecordingResources resources;
    Runtime runtime;                        // last, so it ends first, while what it points at still exists
    FrameBuilder builder{runtime.world()};  // made for the runtime's world, and ends before it
};

// Five renderers are made and three are expected: an inactive object and a disabled component are
// both left out, by two different switches.
TEST_F(FrameBuilderTest, ActiveMeshRenderersBecomeDrawsWithTheirTransformAndOwnColour) {
    MakeCamera();
    GameObject& enemy = CreateObject("Enemy");
    enemy.transform().SetPosition({1.0f, 2.0f, 3.0f});
    enemy.transform().SetLocalScale({2.0f, 2.0f, 2.0f});
    auto& body = enemy.AddComponent<MeshRenderer>();
    body.mesh = MeshKind::Capsule;
    body.color = {0.2f, 0.4f, 0.6f, 1.0f};
    GameObject& head = CreateObject("Head", &enemy.transform());
    auto& headMesh = head.AddComponent<MeshRenderer>();
    headMesh.mesh = MeshKind::Sphere;
    // Linked before the body's colour changes below, so the head can turn red only if the colour
    // is looked up when the frame is built and not copied when the link is made.
    headMesh.sharedColorOf = &body;
    GameObject& other = CreateObject("Other enemy");
    auto& otherBody = other.AddComponent<MeshRenderer>();
    // Starts with the same colour as the first enemy, so the test would notice if equal colours
    // were treated as one shared colour.
    otherBody.color = {0.2f, 0.4f, 0.6f, 1.0f};
    GameObject& hidden = CreateObject("Hidden");
    hidden.AddComponent<MeshRenderer>();
    hidden.SetActive(false);
    GameObject& disabled = CreateObject("Disabled");
    disabled.AddComponent<MeshRenderer>().SetEnabled(false);

    body.color = {1.0f, 0.0f, 0.0f, 1.0f};  // the hit flash
    const RenderFrame& frame = Build();
    // A fatal check, because the lines below index three draws and would read past the end of a
    // shorter list. The order is that of creation: body, head, other enemy.
    ASSERT_EQ(frame.draws.size(), 3u);
    EXPECT_EQ(frame.draws[0].mesh, MeshKind::Capsule);
    EXPECT_EQ(frame.draws[0].model, enemy.transform().LocalToWorld());
    EXPECT_EQ(frame.draws[0].color, Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(frame.draws[1].mesh, MeshKind::Sphere);
    EXPECT_EQ(frame.draws[1].color, Color(1.0f, 0.0f, 0.0f, 1.0f)) << "a part follows its figure's colour";
    EXPECT_EQ(frame.draws[2].color, Color(0.2f, 0.4f, 0.6f, 1.0f)) << "another enemy does not flash";
}

TEST_F(FrameBuilderTest, WhatLiesWhollyOutsideTheViewIsLeftOutAndTheCallsAreCounted) {
    MakeCamera();  // at z = -10, looking along +z
    struct Placed {
        const char* name;
        Vec3 position;
        MeshKind mesh;
        float alpha;
        bool drawn;
    };
    // Opaque and half transparent shapes each have an item in view and one out of it, so the view
    // test is checked for both kinds. The sideways case lies in front of the camera but 80 units
    // off its axis.
    const Placed placed[] = {
        {"ahead", {0.0f, 0.0f, 0.0f}, MeshKind::Box, 1.0f, true},
        {"ahead too", {1.0f, 0.0f, 0.0f}, MeshKind::Box, 1.0f, true},
        {"behind", {0.0f, 0.0f, -20.0f}, MeshKind::Box, 1.0f, false},
        {"far off to the side", {80.0f, 0.0f, 0.0f}, MeshKind::Sphere, 1.0f, false},
        {"glass ahead", {0.0f, 1.0f, 0.0f}, MeshKind::Sphere, 0.5f, true},
        {"glass behind", {0.0f, 1.0f, -20.0f}, MeshKind::Cone, 0.5f, false},
    };
    for (const Placed& p : placed) {
        GameObject& object = CreateObject(p.name);
        object.transform().SetPosition(p.position);
        auto& mesh = object.AddComponent<MeshRenderer>();
        mesh.mesh = p.mesh;
        mesh.color = {1.0f, 1.0f, 1.0f, p.alpha};
    }
    // A shadow's disc is left out with what casts it.
    CreateObject("Shadow behind").AddComponent<BlobShadow>().transform().SetPosition({0.0f, 0.0f, -20.0f});

    const RenderFrame& frame = Build();
    std::vector<Vec3> drawn;
    // Column 3 of a glm model matrix holds the translation, which for these unparented objects is
    // the position they were given.
    for (const DrawItem& d : frame.draws) drawn.emplace_back(d.model[3]);
    std::vector<Vec3> expected;
    for (const Placed& p : placed)
        if (p.drawn) expected.push_back(p.position);
    // Comparing whole lists checks the count and the order as well as the positions.
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(frame.shadows.empty());
    EXPECT_EQ(builder.DrawCalls(), 2) << "one call for the boxes, one for the glass";

    // Left at its default position, which is in view. The count belongs to the latest build: it
    // goes from 2 to 3, where a running total would give 5.
    CreateObject("Shadow ahead").AddComponent<BlobShadow>();
    Build();
    EXPECT_EQ(builder.DrawCalls(), 3) << "and one for the shadows";
}

// The world lists what draws as it is shown, hidden, switched and destroyed; the frame keeps creation order
// all the same, so a panel shown again draws under the texts made after it, as it did before it was hidden.
TEST_F(FrameBuilderTest, WhatIsShownAgainDrawsInItsCreationPlaceAndWhatIsDestroyedLeavesAtOnce) {
    MakeCamera();
    std::vector<GameObject*> widgets;
    std::vector<GameObject*> meshes;
    for (int i = 0; i < 4; ++i) {
        GameObject& widget = CreateObject("Row");
        // The red channel serves as a label: row i gets (i + 1) / 10, so the third row has 0.3 and
        // is read back below as 3.
        widget.AddComponent<Image>().color = {0.1f * static_cast<float>(i + 1), 0.0f, 0.0f, 1.0f};
        widgets.push_back(&widget);
        GameObject& mesh = CreateObject("Part");
        mesh.AddComponent<MeshRenderer>().color = {0.1f * static_cast<float>(i + 1), 0.0f, 0.0f, 1.0f};
        meshes.push_back(&mesh);
    }
    // Which of the four are drawn, by their red: UI items and draws alike.
    const auto shown = [this] {
        // Rounding is needed because a tenth is not exact in binary: a product just under 3 would
        // be cut to 2 by a plain cast.
        const RenderFrame& frame = Build();
        std::vector<int> ui;
        for (const UiItem& item : frame.ui->Items())
            ui.push_back(static_cast<int>(std::lround(item.color.x * 10)));
        std::vector<int> draws;
        for (const DrawItem& d : frame.draws) draws.push_back(static_cast<int>(std::lround(d.color.x * 10)));
        // Each call also checks that UI items and mesh draws agree, which is why returning one of
        // the lists is enough. It has to be EXPECT, as gtest's fatal ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(ui, draws);
        return ui;
    };
    // Applies the same change to the widget and the mesh of one index, keeping the two lists
    // comparable. Indices start at 0 and labels at 1, so index 2 is the item shown as 3.
    const auto forBoth = [&](int index, auto change) {
        change(*widgets[static_cast<std::size_t>(index)]);
        change(*meshes[static_cast<std::size_t>(index)]);
    };
    const auto hide = [](GameObject& o) { o.SetActive(false); };
    const auto show = [](GameObject& o) { o.SetActive(true); };
    // The last component is the Image or MeshRenderer added above, so this switches off the
    // drawing while the object itself stays active.
    const auto disable = [](GameObject& o) { o.Components().back()->SetEnabled(false); };
    const auto enable = [](GameObject& o) { o.Components().back()->SetEnabled(true); };

    EXPECT_EQ(shown(), (std::vector{1, 2, 3, 4}));
    forBoth(0, hide);
    forBoth(2, disable);
    EXPECT_EQ(shown(), (std::vector{2, 4}));
    // Brought back in the opposite order on purpose: a list that simply appended what returns
    // would now read 2, 4, 3, 1 instead of 1, 2, 3, 4.
    forBoth(2, enable);
    forBoth(0, show);
    EXPECT_EQ(shown(), (std::vector{1, 2, 3, 4})) << "shown again after a frame without them";
    // No build happens between the two calls, so the item must neither be lost nor be listed
    // twice.
    forBoth(1, hide);
    forBoth(1, show);
    EXPECT_EQ(shown(), (std::vector{1, 2, 3, 4})) << "hidden and shown within one frame";
    // Checked before the world runs another frame, so the build itself has to leave out what is
    // already marked for destruction. Index 3 must not be used after this.
    forBoth(3, [](GameObject& o) { Destroy(o); });
    EXPECT_EQ(shown(), (std::vector{1, 2, 3})) << "what is destroyed this frame is not drawn";
    detail::CurrentWorld().RunFrame(1.0f / 60.0f);
    // One object carries both components and so appears in both lists as 5. Hiding and showing the
    // first row afterwards checks that an old item goes back in front of one created later.
    GameObject& later = CreateObject("Later row");
    later.AddComponent<Image>().color = {0.5f, 0.0f, 0.0f, 1.0f};
    later.AddComponent<MeshRenderer>().color = {0.5f, 0.0f, 0.0f, 1.0f};
    forBoth(0, hide);
    EXPECT_EQ(shown(), (std::vector{2, 3, 5}));
    forBoth(0, show);
    EXPECT_EQ(shown(), (std::vector{1, 2, 3, 5}));
}

TEST_F(FrameBuilderTest, TheMainCamerasViewAndImageEffectChooseHowTheFrameIsShown) {
    Camera& camera = MakeCamera({0.0f, 5.0f, -5.0f});
    camera.verticalFovDegrees = 40.0f;
    camera.background = {0.1f, 0.2f, 0.3f, 1.0f};
    auto& look = camera.gameObject().AddComponent<LostLook>();

    // The values of this frame are checked before the next Build, since both results come by
    // reference from the same builder.
    const RenderFrame& standing = Build();
    EXPECT_EQ(standing.camera.position, Vec3(0.0f, 5.0f, -5.0f));
    EXPECT_EQ(standing.camera.verticalFovDegrees, 40.0f);
    EXPECT_EQ(standing.clearColor, camera.background);
    EXPECT_FALSE(standing.screenEffect) << "the headquarters stands: a plain copy";
    EXPECT_TRUE(resources.materials.empty());

    look.lost = true;
    const RenderFrame& lost = Build();
    EXPECT_EQ(lost.screenEffect, ScreenEffectId{3});
    // Exactly one request over both builds: the first found no material to show and asked for
    // nothing.
    ASSERT_EQ(resources.materials.size(), 1u);
    EXPECT_EQ(resources.materials[0], &look.material);

    // The lost flag stays true, so the missing effect can only come from the component being
    // disabled.
    look.SetEnabled(false);
    EXPECT_FALSE(Build().screenEffect) << "a disabled effect is skipped";
}

TEST_F(FrameBuilderTest, ScreenWidgetsAreLaidOutFromTheirAnchorInReferencePixels) {
    MakeCamera();
    GameObject& canvasObject = CreateObject("Screen");
    canvasObject.AddComponent<Canvas>();
    GameObject& label = CreateObject("Label", &canvasObject.transform());
    // Offsets are in reference pixels with y up, while screen y runs down. The top centre anchor
    // is at (270, 0) px, so 100 right and 200 down at half scale puts the widget at (320, 100) px.
    label.transform().SetLocalPosition({100.0f, -200.0f, 0.0f});
    auto& text = label.AddComponent<Text>();
    text.anchor = {0.5f, 1.0f};  // top centre
    text.size = {400.0f, 80.0f};
    text.text = "Wood 3";
    text.fontSize = 40.0f;

    GameObject& rows = CreateObject("Rows", &canvasObject.transform());
    rows.AddComponent<StackLayout>().step = {0.0f, -100.0f};
    for (int i = 0; i < 3; ++i) {
        GameObject& row = CreateObject("Row", &rows.transform());
        auto& icon = row.AddComponent<Image>();
        icon.anchor = {0.0f, 0.0f};
        icon.pivot = {0.0f, 0.0f};
        icon.size = {80.0f, 80.0f};
        // With the first row inactive, the second takes the first place and starts at y 920. Had
        // the hidden row kept its place, it would start 50 px lower, at 970.
        if (i == 0) row.SetActive(false);  // inactive rows take no place
    }

    const UiDrawList& ui = *Build().ui;
    ASSERT_EQ(ui.Items().size(), 3u);
    const UiItem& textItem = ui.Items()[0];
    EXPECT_EQ(ui.TextOf(textItem), "Wood 3");
    EXPECT_FLOAT_EQ(textItem.value, 20.0f) << "font size in screen pixels";
    EXPECT_FLOAT_EQ(textItem.rect.min.x, 270.0f + 50.0f) << "centred on the widget";
    EXPECT_FLOAT_EQ(textItem.rect.min.y, 100.0f - 10.0f) << "vertically centred in its 40 px box";
    EXPECT_GT(textItem.backColor.w, 0.0f) << "a shadow by default";

    const UiItem& firstRow = ui.Items()[1];
    const UiItem& secondRow = ui.Items()[2];
    EXPECT_EQ(firstRow.rect.min, Vec2(0.0f, 920.0f));
    EXPECT_EQ(firstRow.rect.max, Vec2(40.0f, 960.0f));
    // This row begins below the bottom of the 960 px screen and is still listed: the layout does
    // not drop widgets that run off it.
    EXPECT_EQ(secondRow.rect.min, Vec2(0.0f, 970.0f)) << "the next row 100 reference pixels lower";

    text.SetAlpha(0.0f);
    EXPECT_EQ(Build().ui->Items().size(), 2u) << "a fully faded text draws nothing";
}

// Screen widgets keep to the safe area at every shape: anchors count from its corners and the reference
// screen is fitted into it, so a corner widget keeps its margin and its size follows the narrower fit.
// A blob shadow lies on the ground under its object, smaller and fainter as the object rises; none below
// the ground, too high up, hidden, or carried under another object when it is told not to be.
TEST_F(FrameBuilderTest, BlobShadowsLieOnTheGroundAndShrinkAndFadeWithHeight) {
    const Vec3 eye{0.0f, 10.0f, -10.0f};
    MakeCamera(eye).transform().SetRotation(LookRotation(-eye));  // looking down at the discs
    GameObject& carrier = CreateObject("Carrier");
    struct Case {
        const char* what;
        Vec3 position;
        float scale;
        bool carried;
        bool castWhileParented;
        // Empty means that no disc is expected at all, as opposed to one of zero size.
        std::optional<ShadowDisc> expected;
    } cases[] = {
        {"standing", {1.0f, 0.5f, 2.0f}, 1.0f, false, true, ShadowDisc{{1.0f, 0.5f, 2.0f}, 0.6f, 0.4f}},
        {"a little sunk in",
         {1.0f, 0.3f, 2.0f},
         1.0f,
         false,
         true,
         ShadowDisc{{1.0f, 0.5f, 2.0f}, 0.6f, 0.4f}},
        {"half way to faded",
         {0.0f, 3.5f, 0.0f},
         1.0f,
         false,
         true,
         ShadowDisc{{0.0f, 0.5f, 0.0f}, 0.3f, 0.2f}},
        {"scaled up", {0.0f, 0.5f, 0.0f}, 2.0f, false, true, ShadowDisc{{0.0f, 0.5f, 0.0f}, 1.2f, 0.4f}},
        {"carried, casting anyway",
         {0.0f, 0.5f, 0.0f},
         1.0f,
         true,
         true,
         ShadowDisc{{0.0f, 0.5f, 0.0f}, 0.6f, 0.4f}},
        {"carried", {0.0f, 0.5f, 0.0f}, 1.0f, true, false, std::nullopt},
        {"below the ground", {0.0f, -0.5f, 0.0f}, 1.0f, false, true, std::nullopt},
        {"too high", {0.0f, 6.5f, 0.0f}, 1.0f, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& object = CreateObject(c.what, c.carried ? &carrier.transform() : nullptr);
        object.transform().SetPosition(c.position);
        object.transform().SetLocalScale(Vec3{c.scale});
        auto& shadow = object.AddComponent<BlobShadow>();
        // With the ground at 0.5, an object at 3.5 is 3 above it and has half the radius and
        // opacity (0.3 and 0.2); at 6.5 it is 6 above and has no disc. Scale changes the radius
        // alone: 0.6 becomes 1.2 at scale 2. At 0.3 the object is slightly sunk and keeps a full
        // disc at ground level, but at -0.5 it has none.
        shadow.radius = 0.6f;
        shadow.opacity = 0.4f;
        shadow.groundHeight = 0.5f;
        shadow.castWhileParented = c.castWhileParented;
        // A span owns no data, so it is read before the next Build below.
        const std::span<const ShadowDisc> shadows = Build().shadows;
        // If this fails the whole test ends, not just this case, which keeps shadows[0] from being
        // read when the list is empty.
        ASSERT_EQ(shadows.size(), c.expected ? 1u : 0u);
        if (c.expected) {
            EXPECT_EQ(shadows[0].centre, c.expected->centre);
            EXPECT_NEAR(shadows[0].radius, c.expected->radius, 1e-5f);
            EXPECT_NEAR(shadows[0].opacity, c.expected->opacity, 1e-5f);
        }
        // Also clears the way for the next case: the objects stay in the world, and a shadow left
        // showing would spoil its count.
        object.SetActive(false);
        EXPECT_TRUE(Build().shadows.empty()) << "a hidden object casts none";
    }
}

TEST_F(FrameBuilderTest, ScreenWidgetsSitInTheSafeAreaFittedToItsNarrowerSide) {
    MakeCamera();
    GameObject& canvasObject = CreateObject("Screen");
    canvasObject.AddComponent<Canvas>();
    GameObject& corner = CreateObject("Corner", &canvasObject.transform());
    // Negative offsets from the top right corner point left and down, into the screen.
    corner.transform().SetLocalPosition({-40.0f, -40.0f, 0.0f});
    auto& badge = corner.AddComponent<Image>();
    badge.anchor = {1.0f, 1.0f};
    badge.pivot = {1.0f, 1.0f};
    badge.size = {200.0f, 100.0f};
    GameObject& line = CreateObject("Line", &canvasObject.transform());
    auto& text = line.AddComponent<Text>();
    text.size = {1000.0f, 100.0f};
    text.text = "A hint";

    struct Case {
        const char* what;
        ScreenArea screen;
        // The smaller of safe width / 1080 and safe height / 1920. For the rounded corners the
        // safe area is 672 x 864, giving 0.622 and 0.45, so 0.45 is used.
        float scale;  // drawable pixels per reference pixel
    } cases[] = {
        {"9:16", ScreenArea::Whole({540.0f, 960.0f}), 0.5f},
        {"9:19.5, fitted by width", ScreenArea::Whole({540.0f, 1170.0f}), 0.5f},
        {"3:4, fitted by height", ScreenArea::Whole({720.0f, 960.0f}), 0.5f},
        {"a notch and a gesture bar", {{540.0f, 1170.0f}, {{0.0f, 90.0f}, {540.0f, 1120.0f}}}, 0.5f},
        {"rounded corners", {{720.0f, 960.0f}, {{24.0f, 48.0f}, {696.0f, 912.0f}}}, 864.0f / 1920.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UiDrawList& ui = *builder.Build(c.screen, resources).ui;
        ASSERT_EQ(ui.Items().size(), 2u);
        const UiItem& image = ui.Items()[0];
        // The margins count from the safe area, not the screen edge. With rounded corners 40
        // reference pixels are 18 px, so the badge ends at x 696 - 18 = 678 and starts at y 48 +
        // 18 = 66.
        EXPECT_NEAR(image.rect.max.x, c.screen.safe.max.x - 40.0f * c.scale, 1e-3f);
        EXPECT_NEAR(image.rect.min.y, c.screen.safe.min.y + 40.0f * c.scale, 1e-3f);
        EXPECT_NEAR(image.rect.max.x - image.rect.min.x, 200.0f * c.scale, 1e-3f);
        const UiItem& hint = ui.Items()[1];
        EXPECT_NEAR(hint.rect.min.x, (c.screen.safe.min.x + c.screen.safe.max.x) * 0.5f, 1e-3f);
        // As with the label in the earlier layout test, the line starts half its font size above
        // the widget's centre. No font size is set here, so the 24 depends on the default of Text.
        EXPECT_NEAR(hint.rect.min.y, (c.screen.safe.min.y + c.screen.safe.max.y) * 0.5f - 24.0f * c.scale,
                    1e-3f);
        EXPECT_NEAR(hint.maxWidth, 1000.0f * c.scale, 1e-3f)
            << "a longer line is drawn smaller to fit its box";
    }
}

TEST_F(FrameBuilderTest, WorldCanvasesAndSpritesFollowTheirWorldPointAndShrinkWithDistance) {
    MakeCamera({0.0f, 0.0f, -10.0f});
    const auto makeBar = [](Vec3 at) -> Slider& {
        GameObject& canvas = CreateObject("Bar canvas");
        canvas.transform().SetPosition(at);
        canvas.AddComponent<Canvas>().space = Canvas::Space::World;
        GameObject& bar = CreateObject("Bar", &canvas.transform());
        auto& slider = bar.AddComponent<Slider>();
        slider.size = {100.0f, 10.0f};  // 1 x 0.1 world units at 0.01 units per pixel
        return slider;
    };
    Slider& near = makeBar({0.0f, 0.0f, 0.0f});
    near.value = 0.25f;
    // This bar is 20 units from the camera and the other 10, which is where the factor of two
    // below comes from.
    Slider& far = makeBar({0.0f, 0.0f, 10.0f});
    far.value = 3.0f;
    GameObject& icon = CreateObject("Icon");
    icon.transform().SetPosition({0.0f, 1.0f, 0.0f});
    Sprite wood;
    wood.file = "sprites/wood.png";
    auto& sprite = icon.AddComponent<SpriteRenderer>();
    sprite.sprite = &wood;
    sprite.worldSize = 0.5f;
    GameObject& behind = CreateObject("Behind");
    // The camera is at z = -10 and looks along +z, so this point is 10 units behind it.
    behind.transform().SetPosition({0.0f, 0.0f, -20.0f});
    behind.AddComponent<SpriteRenderer>();

    const UiDrawList& ui = *Build().ui;
    ASSERT_EQ(ui.Items().size(), 3u) << "nothing is drawn for a point behind the camera";
    const UiItem& farBar = ui.Items()[0];  // farther first, so nearer widgets cover it
    const UiItem& nearBar = ui.Items()[1];
    EXPECT_FLOAT_EQ(farBar.value, 1.0f) << "a value past the maximum shows full";
    EXPECT_FLOAT_EQ(nearBar.value, 0.25f);
    // The tangent of 25 degrees is about 0.466, so one world unit covers about 102.9 px at 10
    // units and half that at 20. The near bar is one unit wide, and the half unit sprite at the
    // same depth is about 51.5 px.
    const float nearWidth = nearBar.rect.max.x - nearBar.rect.min.x;
    EXPECT_NEAR(nearWidth, 2.0f * (farBar.rect.max.x - farBar.rect.min.x), 0.01f)
        << "twice as far, half as wide";
    const auto centre = WorldToScreen(Build().camera, kScreen, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(centre);
    const UiDrawList& again = *builder.Build(kScreen, resources).ui;
    EXPECT_NEAR((again.Items()[1].rect.min.x + again.Items()[1].rect.max.x) * 0.5f, centre->x, 0.01f);
    // One world unit spans 960 / (2 tan 25deg) / 10 pixels at 10 units away.
    EXPECT_NEAR(nearWidth, 960.0f / (2.0f * std::tan(glm::radians(25.0f))) / 10.0f, 0.05f);

    // Two more builds have run since this list was fetched, but nothing in the scene has changed,
    // so the items are the same.
    const UiItem& spriteItem = ui.Items()[2];
    EXPECT_EQ(spriteItem.kind, UiItem::Kind::Image);
    EXPECT_EQ(spriteItem.sprite, SpriteId{7});
    ASSERT_FALSE(resources.sprites.empty());
    EXPECT_EQ(resources.sprites[0], &wood);
    EXPECT_NEAR(spriteItem.rect.max.x - spriteItem.rect.min.x, nearWidth * 0.5f, 0.05f);
}

TEST_F(FrameBuilderTest, ButtonsBecomeHitRegionsThatFindTheirButtonWhileItLives) {
    MakeCamera();
    GameObject& panel = CreateObject("Win panel");
    auto& button = panel.AddComponent<Button>();
    button.size = {400.0f, 200.0f};
    int clicks = 0;
    // The listener is a plain function pointer, made from a lambda by the unary plus, and such a
    // lambda cannot capture a local. A static can be reached without capture; it is assigned
    // separately because its initialiser runs once while clicks is new on each run.
    static int* counter = nullptr;
    counter = &clicks;
    button.OnClick.AddListener(+[] { ++*counter; });

    const UiDrawList& ui = *Build().ui;
    ASSERT_EQ(ui.HitRegions().size(), 1u);
    // Copied by value, so its id can still be looked up after the panel has been hidden and
    // destroyed.
    const HitRegion region = ui.HitRegions()[0];
    // 400 x 200 reference pixels are 200 x 100 px, centred on (270, 480).
    EXPECT_EQ(region.rect.min, Vec2(170.0f, 430.0f));
    EXPECT_EQ(region.rect.max, Vec2(370.0f, 530.0f));
    Button* found = builder.ButtonFor(region.id);
    ASSERT_EQ(found, &button);
    found->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(builder.ButtonFor(0), nullptr);
    EXPECT_EQ(builder.ButtonFor(region.id + 1), nullptr);

    // No frame is built after this, so the lookup must check the button's present state and not
    // just what the last frame listed.
    panel.SetActive(false);
    EXPECT_EQ(builder.ButtonFor(region.id), nullptr) << "a hidden button takes no taps";
    // Made active again first, so that the null below is due to the destruction and not to the
    // panel being hidden.
    panel.SetActive(true);
    Destroy(panel);
    detail::CurrentWorld().RunFrame(1.0f / 60.0f);
    EXPECT_EQ(builder.ButtonFor(region.id), nullptr) << "nor a destroyed one";
}

TEST_F(FrameBuilderTest, AnEdgeCanvasShowsOnlyOffScreenPinnedInsideTheEdgeAndPointingOut) {
    MakeCamera({0.0f, 0.0f, -10.0f});  // looks along +z, x right, y up
    GameObject& pointer = CreateObject("Pointer");
    auto& canvas = pointer.AddComponent<Canvas>();
    canvas.space = Canvas::Space::World;
    canvas.edgeInset = 60.0f;      // 30 px at this screen's scale
    canvas.edgeClearTop = 400.0f;  // 200 px
    auto& arrow = pointer.AddComponent<EdgeArrow>();
    arrow.size = {100.0f, 100.0f};  // 50 px

    struct Case {
        const char* where;
        Vec3 at;
        bool shown;
        Vec2 centre;  // where the arrow's middle lands, px (for the shown ones)
        // Angles run clockwise from straight up: right is a quarter turn, down a half turn, left
        // minus a quarter.
        float radians;
    };
    const float pi = glm::pi<float>();
    const Case cases[] = {
        {"on screen", {1.0f, 1.0f, 0.0f}, false, {}, 0.0f},
        {"far to the right", {100.0f, 0.0f, 0.0f}, true, {540.0f - 30.0f, 480.0f}, pi * 0.5f},
        {"far to the left", {-100.0f, 0.0f, 0.0f}, true, {30.0f, 480.0f}, -pi * 0.5f},
        {"far below", {0.0f, -100.0f, 0.0f}, true, {270.0f, 960.0f - 30.0f}, pi},
        {"far above: under the overlay's band", {0.0f, 100.0f, 0.0f}, true, {270.0f, 200.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        pointer.transform().SetPosition(c.at);
        const UiDrawList& ui = *Build().ui;
        // The point (1, 1, 0) projects well inside the screen, so its arrow must be missing; the
        // other points lie far outside the view.
        ASSERT_EQ(ui.Items().size(), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        const UiItem& item = ui.Items()[0];
        EXPECT_EQ(item.kind, UiItem::Kind::Arrow);
        const Vec2 centre = (item.rect.min + item.rect.max) * 0.5f;
        EXPECT_NEAR(centre.x, c.centre.x, 0.5f);
        EXPECT_NEAR(centre.y, c.centre.y, 0.5f);
        EXPECT_NEAR(item.rect.max.x - item.rect.min.x, 50.0f, 0.01f)
            << "the screen's scale, not the distance's";
        // The remainder brings the difference into the range from -pi to pi, so angles a full turn
        // apart count as equal. Pointing down may come out as pi or -pi, and both pass.
        EXPECT_NEAR(std::remainder(item.value - c.radians, 2.0f * pi), 0.0f, 1e-3f);
    }
}

TEST_F(FrameBuilderTest, WorldWidgetsFadeOutUnderTheTopBand) {
    MakeCamera({0.0f, 0.0f, -10.0f});
    GameObject& label = CreateObject("Label");
    auto& canvas = label.AddComponent<Canvas>();
    canvas.space = Canvas::Space::World;
    canvas.fadeUnderTop = 400.0f;  // 200 px; faded over the 80 reference pixels (40 px) below
    auto& text = label.AddComponent<Text>();
    text.text = "-5";

    // The height whose point projects at screen row `y` (px) at 10 units ahead.
    const float unitsPerPx = 2.0f * 10.0f * std::tan(glm::radians(25.0f)) / 960.0f;
    // Row 480 is the middle of the screen and maps to height 0. Rows count downwards and heights
    // upwards, so row 220 is 260 px above the middle, about 2.53 units.
    const auto heightAt = [&](float y) { return (480.0f - y) * unitsPerPx; };
    struct Case {
        float row;
        float alpha;  // 0: not drawn
    };
    // The band ends at 200 px and the fade at 240, so row 240 is still fully opaque, row 220 is
    // half way through at 0.5, and row 190 lies inside the band and draws nothing.
    for (const Case c : {Case{600.0f, 1.0f}, Case{240.0f, 1.0f}, Case{220.0f, 0.5f}, Case{190.0f, 0.0f}}) {
        SCOPED_TRACE(c.row);
        label.transform().SetPosition({0.0f, heightAt(c.row), 0.0f});
        const UiDrawList& ui = *Build().ui;
        // Comparing with exact zero is sound here, as the value comes straight from the literals
        // in the table.
        if (c.alpha == 0.0f) {
            EXPECT_TRUE(ui.Items().empty());
            continue;
        }
        ASSERT_EQ(ui.Items().size(), 1u);
        EXPECT_NEAR(ui.Items()[0].color.w, c.alpha, 0.01f);
    }
}

}  // namespace
}  // namespace sf
