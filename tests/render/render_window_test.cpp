// Runs against a real window and GL context (under Xvfb with Mesa in CI) and checks what reaches the screen.
#include "device/render_error.h"
#include "device/window.h"
#include "device/window_input.h"
#include "engine/current_world.h"
#include "platform/blob_shadow.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/mesh_renderer.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "render/frame_builder.h"
#include "render/render_system.h"
#include "render/renderer.h"
#include "runtime/runtime.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <glm/gtc/matrix_transform.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sf {
namespace {

namespace fs = std::filesystem;

// kContent supplies the real lost_base.frag effect; kData supplies the small effects made for
// these tests, one that passes the image on and one that does not compile.
const fs::path kContent = STACKFORT_CONTENT_DIR;
const fs::path kData = STACKFORT_TEST_DATA_DIR;

// Alpha is dropped, since the tests judge colours only.
struct Rgb {
    int r, g, b;
};

// Reads four bytes per pixel from rows stored without padding: in an image 270 wide, (60, 35)
// starts at byte (35 * 270 + 60) * 4 = 38040. Fractions are cut off, and a point outside the image
// reads the nearest edge pixel instead of running off the buffer. The image must not be empty, or
// the clamp's upper bound falls below its lower one.
Rgb PixelAt(const PixelImage& image, Vec2 p) {
    const int x = std::clamp(static_cast<int>(p.x), 0, image.size.x - 1);
    const int y = std::clamp(static_cast<int>(p.y), 0, image.size.y - 1);
    const uint8_t* px = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.size.x) + x) * 4];
    return {px[0], px[1], px[2]};
}

// The scale applies first and the translation after it, so a shape is stretched about its own
// origin and the position is not multiplied by the scale.
Mat4 Place(Vec3 position, Vec3 scale = Vec3{1.0f}) {
    return glm::scale(glm::translate(Mat4{1.0f}, position), scale);
}

// All tests of the suite share one window and one renderer, so loaded effects and sprites, the
// last frame's draw count and queued SDL events carry over from test to test. Each test therefore
// sets up the whole frame or input it depends on.
class RenderWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The window comes first because the renderer is built on it.
        window_ = std::make_unique<Window>(WindowConfig{.title = "render test", .width = 270, .height = 480});
        renderer_ = std::make_unique<Renderer>(*window_);
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the renderer must be gone before the window it was built on.
        renderer_.reset();
        window_.reset();
    }

    // A camera in front of the origin, a little above, looking at it.
    static CameraView FrontCamera() {
        // The camera sits on the negative z side, so a smaller z is nearer: a unit box at the
        // origin shows it the face at z = -0.5.
        const Vec3 position{0.0f, 2.5f, -5.0f};
        return {.position = position, .rotation = LookRotation(-position), .verticalFovDegrees = 50.0f};
    }

    Vec2 Viewport() const {
        // The drawable size counts pixels, which can be more than the window's own units on a
        // high-density display, and captured images are measured in pixels.
        const Int2 size = window_->DrawableSize();
        return {static_cast<float>(size.x), static_cast<float>(size.y)};
    }
    // Gives the pixel where a world point should appear, to be passed to PixelAt. A point that
    // does not project fails the test but still yields (0, 0), so the caller can go on without
    // reading an empty optional.
    Vec2 ScreenOf(const CameraView& camera, Vec3 world) const {
        const auto p = WorldToScreen(camera, Viewport(), world);
        EXPECT_TRUE(p.has_value());
        return p.value_or(Vec2{0.0f});
    }

    // Draws one frame and returns its pixels. The capture has to come before Present, because
    // CaptureFrame throws when nothing has been drawn since the last one. Checking for GL errors
    // straight after Render pins them on this frame.
    PixelImage Draw(const RenderFrame& frame) {
        renderer_->Render(frame);
        Renderer::ThrowOnGlError("test frame");
        PixelImage image = renderer_->CaptureFrame();
        renderer_->Present();
        return image;
    }

    // Static because the suite's set-up runs without a fixture object, and GoogleTest makes a new
    // fixture object for each test.
    static std::unique_ptr<Window> window_;
    static std::unique_ptr<Renderer> renderer_;
};

std::unique_ptr<Window> RenderWindowTest::window_;
std::unique_ptr<Renderer> RenderWindowTest::renderer_;

TEST_F(RenderWindowTest, LitShapesReachTheScreenshotWhereTheCameraProjectsThem) {
    const CameraView camera = FrontCamera();
    DrawList draws;
    // The ground lies at y = -0.5, exactly where the unit boxes centred on y = 0 end.
    draws.Submit(MeshKind::Plane, Place({0.0f, -0.5f, 0.0f}, {8.0f, 1.0f, 8.0f}), {0.3f, 0.6f, 0.3f, 1.0f});
    draws.Submit(MeshKind::Box, Place({-1.2f, 0.0f, 0.0f}), {0.9f, 0.1f, 0.1f, 1.0f});
    draws.Submit(MeshKind::Box, Place({1.2f, 0.0f, 0.0f}),
                 {0.1f, 0.1f, 0.9f, 1.0f});  // same mesh, own colour
    draws.Submit(MeshKind::Sphere, Place({0.0f, 0.0f, 1.5f}), {0.9f, 0.9f, 0.2f, 1.0f});
    draws.Submit(MeshKind::Cylinder, Place({-1.2f, 0.0f, 2.0f}), {0.8f, 0.4f, 0.1f, 1.0f});
    draws.Submit(MeshKind::Cone, Place({1.2f, 0.0f, 2.0f}), {0.6f, 0.2f, 0.8f, 1.0f});
    draws.Submit(MeshKind::Capsule, Place({0.0f, 0.0f, -1.0f}), {0.9f, 0.9f, 0.9f, 1.0f});
    RenderFrame frame{.camera = camera, .draws = draws.Items()};

    // Does not go through Draw, because here the picture has to travel through the saved file and
    // back.
    renderer_->Render(frame);
    // Seven shapes are submitted, but the two boxes share a call although their colours differ.
    EXPECT_EQ(renderer_->LastDrawCalls(), 6) << "one instanced call per mesh kind";
    // The process id in the name keeps test runs going on side by side from overwriting each
    // other's file.
    const fs::path shot =
        fs::temp_directory_path() / ("stackfort_render_" + std::to_string(getpid()) + ".png");
    // Saved before Present, for the same reason as the capture in Draw.
    renderer_->SaveScreenshot(shot);
    renderer_->Present();

    int width = 0, height = 0, channels = 0;
    // Asking for 3 channels fixes the layout at three bytes per pixel, whatever the file itself
    // holds.
    stbi_uc* png = stbi_load(shot.string().c_str(), &width, &height, &channels, 3);
    ASSERT_NE(png, nullptr) << stbi_failure_reason();
    const Int2 size = window_->DrawableSize();
    EXPECT_EQ(width, size.x);
    EXPECT_EQ(height, size.y);
    // Widened to four bytes per pixel so that PixelAt can read it; the alpha bytes stay 0 and are
    // not looked at.
    PixelImage image{{width, height}, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    std::set<int> colours;
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        for (int c = 0; c < 3; ++c) image.rgba[i * 4 + c] = png[i * 3 + c];
        // Packs a colour into one int so the set can count distinct ones: (255, 128, 0) becomes
        // 0xFF8000.
        colours.insert(png[i * 3] << 16 | png[i * 3 + 1] << 8 | png[i * 3 + 2]);
    }
    stbi_image_free(png);
    fs::remove(shot);
    EXPECT_GT(colours.size(), 20u) << "shaded shapes give many colours, not a blank or flat image";

    // The points lie on the surfaces, not at the centres: the boxes' front faces at z = -0.5, and
    // the top of the sphere, 0.5 above its middle. The line of sight to the sphere's top is still
    // about 1.27 high where it crosses the capsule's z of -1.
    const Rgb red = PixelAt(image, ScreenOf(camera, {-1.2f, 0.0f, -0.5f}));
    const Rgb blue = PixelAt(image, ScreenOf(camera, {1.2f, 0.0f, -0.5f}));
    const Rgb yellow = PixelAt(image, ScreenOf(camera, {0.0f, 0.5f, 1.5f}));
    // Ratios are compared, not values, since shading scales the channels together. The box's red
    // is nine times its blue, so a factor of two leaves ample room.
    EXPECT_GT(red.r, 2 * red.b) << "left box is red";
    EXPECT_GT(blue.b, 2 * blue.r) << "right box is blue";
    EXPECT_GT(yellow.r, 2 * yellow.b) << "sphere top is yellow";
    EXPECT_GT(yellow.g, 2 * yellow.b);
}

TEST_F(RenderWindowTest, FacesTowardTheLightAreBrightAndOnlyOutsideFacesAreDrawn) {
    const CameraView camera = FrontCamera();
    DrawList draws;
    // Doubled in size, the box reaches from -1 to 1 on each axis, which puts the middle of its top
    // at y = 1 and of its front at z = -1.
    draws.Submit(MeshKind::Box, Place({0.0f, 0.0f, 0.0f}, Vec3{2.0f}), Color{1.0f});
    const RenderFrame frame{.camera = camera,
                            .light = {.direction = {0.0f, -1.0f, 0.0f}, .ambient = 0.3f},
                            .clearColor = {0.0f, 0.0f, 0.0f, 1.0f},
                            .draws = draws.Items()};
    const PixelImage image = Draw(frame);
    const Rgb top = PixelAt(image, ScreenOf(camera, {0.0f, 1.0f, 0.0f}));
    const Rgb front = PixelAt(image, ScreenOf(camera, {0.0f, 0.0f, -1.0f}));
    // Lit from straight above: the top gets everything, the front only the ambient part. Drawing the inside
    // faces instead would show the unlit bottom where the top should be.
    EXPECT_GE(top.r, 245);
    // The ambient part alone gives 0.3 * 255 = 76.5 on a white surface.
    EXPECT_NEAR(front.r, 77, 6);
}

TEST_F(RenderWindowTest, TranslucentColoursBlendOverWhatIsBehind) {
    const CameraView camera = FrontCamera();
    DrawList draws;
    // An opaque blue slab whose near face is at z = 0.9. The line of sight through the sampled
    // point meets that face at about y = -1.19, inside the slab's range of -1.5 to 1.5, so there
    // is blue behind the red.
    draws.Submit(MeshKind::Box, Place({0.0f, 0.0f, 1.0f}, {3.0f, 3.0f, 0.2f}), {0.0f, 0.0f, 1.0f, 1.0f});
    draws.Submit(MeshKind::Box, Place({0.0f, 0.0f, -0.5f}), {1.0f, 0.0f, 0.0f, 0.5f});
    // Full ambient light takes shading out of the sum, leaving only the blend to measure.
    const RenderFrame frame{.camera = camera,
                            .light = {.direction = {0.0f, 0.0f, 1.0f}, .ambient = 1.0f},
                            .draws = draws.Items()};
    const Rgb mixed = PixelAt(Draw(frame), ScreenOf(camera, {0.0f, 0.0f, -1.0f}));
    // Half of red over blue is 0.5 * 255, about 128, in both channels. Were the red box blended
    // twice along this line, red would rise to about 191 and blue would fall to about 64.
    EXPECT_NEAR(mixed.r, 128, 8);
    EXPECT_NEAR(mixed.b, 128, 8);
}

// Blob shadows darken the ground under them, softly toward their rim, stay hidden behind nearer surfaces,
// and cost one draw call between the opaque and the translucent draws, which still blend as before.
TEST_F(RenderWindowTest, BlobShadowsDarkenTheGroundSoftlyAndHideBehindNearerSurfaces) {
    const CameraView camera = FrontCamera();
    DrawList draws;
    // Centred 0.05 below zero and 0.1 thick, so its upper face lies at y = 0, the height of the
    // shadow discs.
    draws.Submit(MeshKind::Box, Place({0.0f, -0.05f, 0.0f}, {8.0f, 0.1f, 8.0f}), Color{1.0f});  // the ground
    draws.Submit(MeshKind::Box, Place({0.8f, 0.3f, -1.0f}, {0.6f, 0.6f, 0.6f}), {1.0f, 0.0f, 0.0f, 1.0f});
    draws.Submit(MeshKind::Box, Place({-0.6f, 0.3f, -2.5f}, {0.6f, 0.6f, 0.6f}), {0.0f, 0.0f, 1.0f, 0.5f});
    // Each disc is a centre, a radius and a strength. The middle of the ground lies in the first
    // disc only, being about 1.79 away from the second, whose radius is 0.8.
    const ShadowDisc shadows[] = {{{0.0f, 0.0f, 0.0f}, 1.2f, 0.5f}, {{0.8f, 0.0f, -1.6f}, 0.8f, 1.0f}};
    const RenderFrame frame{.camera = camera,
                            .light = {.direction = {0.0f, -1.0f, 0.0f}, .ambient = 1.0f},
                            .clearColor = {0.0f, 0.0f, 0.0f, 1.0f},
                            .draws = draws.Items(),
                            .shadows = shadows};
    const PixelImage image = Draw(frame);
    EXPECT_EQ(renderer_->LastDrawCalls(), 3) << "the boxes, the shadows, the translucent box";
    // White ground at strength 0.5 keeps half its brightness, about 128.
    EXPECT_NEAR(PixelAt(image, ScreenOf(camera, {0.0f, 0.0f, 0.0f})).g, 128, 8) << "half dark in the middle";
    // 0.85 out of a radius of 1.2 is about 71 percent of the way to the rim, so some darkness must
    // remain, but less than in the middle.
    const int nearRim = PixelAt(image, ScreenOf(camera, {-0.85f, 0.0f, 0.0f})).g;
    EXPECT_GT(nearRim, 140) << "softer toward the rim";
    EXPECT_LT(nearRim, 245);
    EXPECT_GE(PixelAt(image, ScreenOf(camera, {1.2f, 0.0f, 2.0f})).g, 250)
        << "the ground beyond is untouched";
    const Rgb box = PixelAt(image, ScreenOf(camera, {0.8f, 0.3f, -1.3f}));
    EXPECT_GE(box.r, 250) << "a nearer surface hides the shadow behind it";
    EXPECT_LE(box.g, 5);
    // The ground seen through this face lies outside both discs and is plain white, so half of
    // blue over it gives about (128, 128, 255).
    const Rgb glass = PixelAt(image, ScreenOf(camera, {-0.6f, 0.3f, -2.8f}));
    EXPECT_NEAR(glass.r, 128, 10) << "the translucent box still blends over the ground";
    EXPECT_NEAR(glass.b, 255, 10);
}

TEST_F(RenderWindowTest, TheImagePassCopiesUnchangedOrDrawsThroughTheEffect) {
    DrawList draws;
    draws.Submit(MeshKind::Sphere, Place({0.0f, 0.0f, 0.0f}, Vec3{2.0f}), {0.2f, 0.8f, 0.3f, 1.0f});
    draws.Submit(MeshKind::Box, Place({1.0f, 0.5f, 1.0f}), {0.9f, 0.5f, 0.1f, 1.0f});
    // The time is fixed, so an effect that depends on it gives the same picture in each run.
    RenderFrame frame{.camera = FrontCamera(), .draws = draws.Items(), .timeSeconds = 1.0f};

    // No effect is set yet, so this is the plain copy that the later pictures are held against.
    const PixelImage copied = Draw(frame);
    frame.screenEffect = renderer_->LoadScreenEffect(kData / "identity.frag");
    const PixelImage throughIdentity = Draw(frame);
    // Asserted because the loop reads both images with one index.
    ASSERT_EQ(copied.rgba.size(), throughIdentity.rgba.size());
    // The bytes are promoted to int before the subtraction, so a difference may be negative
    // without wrapping round. One step of difference is tolerated for rounding.
    int largest = 0;
    for (size_t i = 0; i < copied.rgba.size(); ++i)
        largest = std::max(largest, std::abs(copied.rgba[i] - throughIdentity.rgba[i]));
    EXPECT_LE(largest, 1) << "an effect that passes the image on shows the copy, the right way up";

    frame.screenEffect = renderer_->LoadScreenEffect(kContent / "shaders" / "lost_base.frag");
    const PixelImage lost = Draw(frame);
    const Vec2 centre = Viewport() * 0.5f;
    // The effect is judged by how far green stands above red. If the gap is 100 in the copy, it
    // must fall below 60 here, and the first check makes sure there was a gap worth draining.
    const Rgb before = PixelAt(copied, centre), after = PixelAt(lost, centre);
    EXPECT_GT(before.g - before.r, 60) << "the scene's green sphere";
    EXPECT_LT(std::abs(after.g - after.r), before.g - before.r - 40) << "drained toward grey";
    EXPECT_GT(PixelAt(lost, {2.0f, 2.0f}).r, PixelAt(lost, {2.0f, 2.0f}).b + 40) << "red at the edges";

    // An id the renderer has not handed out must stop the frame with an error, not fall back to
    // the plain copy.
    frame.screenEffect = ScreenEffectId{999};
    EXPECT_THROW(renderer_->Render(frame), RenderError);
}

TEST_F(RenderWindowTest, BadEffectAndSpriteFilesAreRefusedNamingTheFile) {
    // Runs a load and turns its RenderError into text. A load that wrongly succeeds gives "no
    // error", which contains none of the names searched for, so the checks below fail. Other
    // exceptions pass through and fail the test.
    const auto messageOf = [](auto&& load) -> std::string {
        try {
            load();
        } catch (const RenderError& e) {
            return e.what();
        }
        return "no error";
    };
    // The lambda captures nothing: renderer_ is a static member.
    const std::string broken = messageOf([] { renderer_->LoadScreenEffect(kData / "broken.frag"); });
    EXPECT_NE(broken.find("broken.frag"), std::string::npos) << broken;
    EXPECT_NE(broken.find("undefinedThing"), std::string::npos)
        << "the compiler's complaint is passed on: " << broken;

    const std::string missing = messageOf([] { renderer_->LoadScreenEffect(kData / "no_such.frag"); });
    EXPECT_NE(missing.find("no_such.frag"), std::string::npos) << missing;

    // A shader's source text serves as a file that is not an image.
    const std::string sprite = messageOf([] { renderer_->LoadSprite(kData / "broken.frag"); });
    EXPECT_NE(sprite.find("broken.frag"), std::string::npos) << sprite;
    EXPECT_NE(sprite.find("sprite"), std::string::npos) << sprite;

    // Uses up whatever frame an earlier test may have left, so that the capture has nothing to
    // read.
    renderer_->Present();
    EXPECT_THROW(renderer_->CaptureFrame(), RenderError) << "no frame drawn since the last Present";
}

TEST_F(RenderWindowTest, UiPanelsSpritesTextBarsAndTheJoystickAreDrawnOverTheScene) {
    const fs::path png =
        fs::temp_directory_path() / ("stackfort_sprite_" + std::to_string(getpid()) + ".png");
    // Two by two pixels of four bytes each, hence the row stride of 8 passed to the writer.
    const uint8_t magenta[4 * 4] = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255};
    ASSERT_NE(stbi_write_png(png.string().c_str(), 2, 2, 4, magenta, 8), 0);
    const SpriteId sprite = renderer_->LoadSprite(png);
    // Removed before the sprite is drawn, so drawing it must not need the file any more.
    fs::remove(png);

    UiDrawList ui;
    ui.Panel({{10.0f, 10.0f}, {110.0f, 60.0f}}, {1.0f, 1.0f, 0.0f, 1.0f}, 6.0f);
    ui.Image({{130.0f, 10.0f}, {180.0f, 60.0f}}, sprite);
    // A default SpriteId stands for no sprite, and the rectangle is filled with the given colour
    // alone.
    ui.Image({{190.0f, 10.0f}, {240.0f, 60.0f}}, SpriteId{}, {0.0f, 1.0f, 1.0f, 1.0f});
    // The bar is 200 pixels wide, so a quarter fills it from x = 10 to x = 60; the samples at x =
    // 30 and x = 100 fall on either side of that edge.
    ui.Bar({{10.0f, 80.0f}, {210.0f, 100.0f}}, 0.25f, {0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    ui.Panel({{10.0f, 120.0f}, {260.0f, 190.0f}}, {0.0f, 0.0f, 0.0f, 1.0f});
    ui.Text({135.0f, 130.0f}, "+12", 48.0f, Color{1.0f});
    ui.Panel({{0.0f, 200.0f}, {270.0f, 240.0f}}, {0.0f, 0.0f, 0.0f, 1.0f});
    // The last argument caps the width at 100 pixels. Centred on x = 135, the line may cover x =
    // 85 to 185.
    ui.Text({135.0f, 205.0f}, "A line far too long for its box", 28.0f, Color{1.0f}, TextAlign::Center,
            Color{0.0f}, 100.0f);
    JoystickView joystick{
        .active = true, .origin = {135.0f, 380.0f}, .knob = {175.0f, 380.0f}, .radius = 60.0f};
    // The frame points at ui and joystick, so both must outlive the drawing. With nothing
    // submitted to the scene, the blue clear colour is all that shows between the widgets.
    const RenderFrame frame{.clearColor = {0.0f, 0.0f, 1.0f, 1.0f}, .ui = &ui, .joystick = &joystick};
    const PixelImage image = Draw(frame);

    const auto expectColour = [&image](Vec2 p, Rgb expected, const char* what) {
        const Rgb actual = PixelAt(image, p);
        EXPECT_NEAR(actual.r, expected.r, 3) << what;
        EXPECT_NEAR(actual.g, expected.g, 3) << what;
        EXPECT_NEAR(actual.b, expected.b, 3) << what;
    };
    expectColour({60.0f, 35.0f}, {255, 255, 0}, "panel");
    expectColour({155.0f, 35.0f}, {255, 0, 255}, "sprite");
    expectColour({215.0f, 35.0f}, {0, 255, 255}, "solid-colour image");
    expectColour({30.0f, 90.0f}, {0, 255, 0}, "bar's filled quarter");
    expectColour({100.0f, 90.0f}, {255, 0, 0}, "bar's empty part");
    expectColour({135.0f, 250.0f}, {0, 0, 255}, "scene shows between widgets");

    // White text on a black panel: a pixel with red above 200 belongs to a glyph.
    int lit = 0;
    for (float y = 125.0f; y < 185.0f; y += 1.0f)
        for (float x = 80.0f; x < 190.0f; x += 1.0f) lit += PixelAt(image, {x, y}).r > 200;
    EXPECT_GT(lit, 100) << "the text's glyphs";
    // Checked only where the font file is installed; elsewhere the fallback font is acceptable.
    if (fs::is_regular_file(RendererConfig{}.fontFile)) {
        EXPECT_FALSE(renderer_->UsingFallbackFont()) << "the TrueType font is there and must be used";
    }
    int litLeft = 0;
    for (float y = 125.0f; y < 185.0f; y += 1.0f)
        for (float x = 12.0f; x < 70.0f; x += 1.0f) litLeft += PixelAt(image, {x, y}).r > 200;
    EXPECT_EQ(litLeft, 0) << "centred on its anchor, the text leaves the panel's left end dark";

    // The conditional below yields one of the two counters itself, so the += lands in the right
    // one. The bounds of 84 and 186 leave a pixel of slack on each side of the text's 100.
    int litInBox = 0, litBeside = 0;
    for (float y = 200.0f; y < 240.0f; y += 1.0f)
        for (float x = 0.0f; x < 270.0f; x += 1.0f)
            (x >= 84.0f && x <= 186.0f ? litInBox : litBeside) += PixelAt(image, {x, y}).r > 200;
    EXPECT_GT(litInBox, 40) << "the long line is drawn";
    EXPECT_EQ(litBeside, 0) << "smaller, within its 100 pixels";

    const Rgb knob = PixelAt(image, joystick.knob);
    EXPECT_GT(knob.r, 150) << "knob disc";
    // Half a radius to the left of the origin, away from the knob, which is pushed 40 pixels to
    // the right.
    const Rgb inside = PixelAt(image, joystick.origin - Vec2{30.0f, 0.0f});
    EXPECT_LT(inside.r, 60) << "base ring is hollow but shaded";
    // The clear colour's blue is 255, so anything under 250 shows that the base has darkened it.
    EXPECT_LT(inside.b, 250);
}

TEST_F(RenderWindowTest, MouseDragsDriveTheJoystickAndClosingAsksToQuit) {
    WindowInput input(*window_, 0.2f, 0.1f);  // radius: 0.2 x 270 = 54 px
    InputFrame frame;
    // An empty first poll takes in events left over from opening the window or from earlier tests,
    // so that later polls answer only to the events pushed here.
    input.Poll(frame, {});
    const Uint32 windowId = SDL_GetWindowID(window_->Handle());

    // Builds a left-button event as SDL would send it. SDL_Event is a union, so the type is
    // written through the button member; x and y count from the window's top left corner, with y
    // growing downward.
    const auto mouseButton = [windowId](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.button.type = type;
        e.button.windowID = windowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    };
    SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, 100, 300);
    SDL_Event move{};
    move.motion.type = SDL_MOUSEMOTION;
    move.motion.windowID = windowId;
    // Marks the left button as held during the motion, which makes it a drag.
    move.motion.state = SDL_BUTTON_LMASK;
    move.motion.x = 100;
    // 300 - 246 = 54 pixels, exactly the joystick's radius, so the stick is fully deflected.
    // Screen y grows downward while move.y grows upward, hence +1 and not -1.
    move.motion.y = 246;
    // SDL copies the event into its queue, so the locals can be refilled and pushed again later.
    SDL_PushEvent(&down);
    SDL_PushEvent(&move);
    input.Poll(frame, {});
    EXPECT_TRUE(frame.joystick.active);
    EXPECT_EQ(frame.joystick.origin, Vec2(100.0f, 300.0f));
    EXPECT_NEAR(frame.move.x, 0.0f, 1e-3f);
    EXPECT_NEAR(frame.move.y, 1.0f, 1e-3f) << "dragged up by the radius";

    SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, 100, 246);
    SDL_PushEvent(&up);
    input.Poll(frame, {});
    EXPECT_FALSE(frame.joystick.active);
    EXPECT_EQ(frame.move, Vec2(0.0f));

    // A region of 50 by 50 pixels in the corner, reported as 5 when clicked.
    const HitRegion button{{{0.0f, 0.0f}, {50.0f, 50.0f}}, 5};
    down = mouseButton(SDL_MOUSEBUTTONDOWN, 20, 20);
    up = mouseButton(SDL_MOUSEBUTTONUP, 20, 20);
    // Press and release arrive within one poll and must still count as a click, without starting
    // the joystick.
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    input.Poll(frame, std::span(&button, 1));
    EXPECT_EQ(frame.clicked, 5u);
    EXPECT_FALSE(frame.joystick.active);
    EXPECT_FALSE(frame.quitRequested);

    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.windowID = windowId;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&escape);
    input.Poll(frame, {});
    EXPECT_TRUE(frame.backPressed) << "Escape, like the back key, goes back; it does not quit";
    EXPECT_FALSE(frame.quitRequested);
    // Polls again without new events: a press must not linger in the reused InputFrame.
    input.Poll(frame, {});
    EXPECT_FALSE(frame.backPressed) << "reported in one frame only";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    input.Poll(frame, {});
    EXPECT_TRUE(frame.quitRequested);
}

// Put on the camera object, it makes the scene ask for the effect. The returned pointer refers to
// a member, so it stays valid as long as the component lives.
class LostLook : public ImageEffect {
public:
    const ScreenMaterial* ChooseScreenMaterial() override { return &material; }
    ScreenMaterial material{"shaders/lost_base.frag"};
};

// Answers each request with a default id. The culling test uses neither sprites nor effects, so
// nothing has to be loaded for it.
class NoResources : public FrameResources {
public:
    SpriteId SpriteFor(const Sprite&) override { return SpriteId{}; }
    ScreenEffectId EffectFor(const ScreenMaterial&) override { return ScreenEffectId{}; }
};

TEST_F(RenderWindowTest, LeavingOutWhatTheViewCannotShowChangesNoPixel) {
    Runtime runtime;
    // The world is shared between tests, and leftover objects would end up in the frame.
    detail::CurrentWorld().Reset();
    GameObject& cameraObject = CreateObject("Main Camera");
    const Vec3 eye{0.0f, 6.0f, -9.0f};
    cameraObject.transform().SetPositionAndRotation(eye, LookRotation(Vec3{0.0f, 0.0f, 4.0f} - eye));
    cameraObject.AddComponent<Camera>();
    // A field of shapes of every kind, turned and stretched, all around the camera: most of them outside the
    // view, some across its edges, some see-through, a third casting shadows.
    constexpr MeshKind kKinds[] = {MeshKind::Box,  MeshKind::Sphere,  MeshKind::Cylinder,
                                   MeshKind::Cone, MeshKind::Capsule, MeshKind::Plane};
    // 25 rows of 24 shapes, spanning about -40 to 39 in both x and z. The periods differ, so
    // kinds, turns, sizes and colours meet in many combinations.
    for (int i = 0; i < 600; ++i) {
        GameObject& shape = CreateObject("Shape");
        // Counts up in steps and starts again after each period: at(24, 3.4f) gives 0 for i = 24
        // and 3.4 for i = 25.
        const auto at = [i](int period, float step) { return static_cast<float>(i % period) * step; };
        shape.transform().SetPosition(
            {-40.0f + at(24, 3.4f), at(3, 0.5f), -40.0f + static_cast<float>(i / 24) * 3.3f});
        shape.transform().SetRotation(EulerDegrees({at(5, 17.0f), at(13, 29.0f), 0.0f}));
        shape.transform().SetLocalScale({1.0f + at(4, 0.8f), 1.0f, 1.0f + at(5, 0.6f)});
        auto& mesh = shape.AddComponent<MeshRenderer>();
        mesh.mesh = kKinds[i % 6];
        // Each seventh shape is half transparent, so blending is part of the comparison too.
        mesh.color = {at(7, 0.14f), at(5, 0.2f), 0.6f, i % 7 == 0 ? 0.5f : 1.0f};
        if (i % 3 == 0) shape.AddComponent<BlobShadow>().radius = 1.2f;
    }
    FrameBuilder builder(detail::CurrentWorld());
    NoResources resources;
    const RenderFrame culled = builder.Build(Viewport(), resources);
    const PixelImage withCulling = Draw(culled);
    // Has to be read before the second Draw, which replaces the count.
    EXPECT_EQ(renderer_->LastDrawCalls(), builder.DrawCalls())
        << "the builder counts the calls the pass makes";

    // The same frame with every shape and every shadow.
    DrawList all;
    for (const MeshRenderer* mesh : FindObjectsOfType<MeshRenderer>())
        all.Submit(mesh->mesh, mesh->transform().LocalToWorld(), mesh->DrawColor());
    std::vector<ShadowDisc> discs;
    // A shadow may have no disc to draw, in which case it adds nothing.
    for (const BlobShadow* shadow : FindObjectsOfType<BlobShadow>())
        if (const std::optional<ShadowDisc> disc = shadow->Disc()) discs.push_back(*disc);
    // Starting from a copy keeps the camera, light and clear colour identical, so only the two
    // lists can make a difference.
    RenderFrame everything = culled;
    everything.draws = all.Items();
    everything.shadows = discs;
    // Without these bounds the comparison could pass while proving nothing, with culling that
    // drops no shape or a view that shows hardly any.
    ASSERT_LT(culled.draws.size() * 2, all.Items().size()) << "most of the field lies outside the view";
    ASSERT_LT(culled.shadows.size(), discs.size());
    EXPECT_GT(culled.draws.size(), 20u);
    const PixelImage unculled = Draw(everything);
    // Compared byte for byte without tolerance, since a shape rightly left out touches no pixel at
    // all.
    EXPECT_TRUE(withCulling.rgba == unculled.rgba) << "the picture does not change";
}

TEST_F(RenderWindowTest, TheRenderSystemShowsTheSceneAndDeliversButtonTaps) {
    Runtime runtime;
    detail::CurrentWorld().Reset();
    GameObject& cameraObject = CreateObject("Main Camera");
    const Vec3 eye{0.0f, 3.0f, -6.0f};
    cameraObject.transform().SetPositionAndRotation(eye, LookRotation(-eye));
    cameraObject.AddComponent<Camera>();
    cameraObject.AddComponent<LostLook>();
    CreateObject("Crate").AddComponent<MeshRenderer>().color = {0.9f, 0.6f, 0.1f, 1.0f};
    GameObject& label = CreateObject("Label");
    label.AddComponent<Text>().text = "Level 1";
    // The Image below points at this local, so it has to live until the world is reset at the end.
    Sprite missing;
    missing.SetName("missing icon");
    missing.file = "sprites/no_such_icon.png";
    auto& icon = CreateObject("Icon").AddComponent<Image>();
    icon.sprite = &missing;
    icon.anchor = {0.0f, 1.0f};
    icon.pivot = {0.0f, 1.0f};
    GameObject& panel = CreateObject("Next level");
    auto& button = panel.AddComponent<Button>();
    // Anchor and pivot at (0.5, 0) set the button's bottom edge on the middle of the screen's
    // bottom edge; heights here count upward from the bottom.
    button.anchor = {0.5f, 0.0f};
    button.pivot = {0.5f, 0.0f};
    button.size = {600.0f, 300.0f};
    // Static, so that the listener can count without a capture; a lambda with captures would not
    // convert to the plain function pointer that the + asks for.
    static int clicks = 0;
    button.OnClick.AddListener(+[] { ++clicks; });

    RenderSystem system(detail::CurrentWorld(), *window_, *renderer_, kContent);
    const fs::path shot =
        fs::temp_directory_path() / ("stackfort_system_" + std::to_string(getpid()) + ".png");
    // The request is made first and served by the next Render, after which the file can be read.
    system.RequestScreenshot(shot);
    system.Render();  // the missing sprite is reported, not thrown
    int width = 0, height = 0, channels = 0;
    stbi_uc* png = stbi_load(shot.string().c_str(), &width, &height, &channels, 3);
    ASSERT_NE(png, nullptr) << "the screenshot was written";
    std::set<int> colours;
    for (int i = 0; i < width * height; ++i)
        colours.insert(png[i * 3] << 16 | png[i * 3 + 1] << 8 | png[i * 3 + 2]);
    stbi_image_free(png);
    fs::remove(shot);
    EXPECT_GT(colours.size(), 20u);

    // A tap at the bottom centre, where the button sits.
    const Int2 size = window_->DrawableSize();
    // Press and release are both queued before the single PollInput, so one poll must deliver the
    // whole tap.
    for (const Uint32 type : {Uint32{SDL_MOUSEBUTTONDOWN}, Uint32{SDL_MOUSEBUTTONUP}}) {
        SDL_Event e{};
        e.button.type = type;
        e.button.windowID = SDL_GetWindowID(window_->Handle());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = size.x / 2;
        // Mouse heights count from the top, so this is 10 pixels above the bottom edge.
        e.button.y = size.y - 10;
        SDL_PushEvent(&e);
    }
    const InputFrame& input = system.PollInput();
    // A tap on a button must not also start the joystick.
    EXPECT_FALSE(input.joystick.active);
    EXPECT_EQ(clicks, 1);
    detail::CurrentWorld().Reset();
}

}  // namespace
}  // namespace sf
