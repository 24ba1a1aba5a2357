/*
 * Registers the render types in a fresh TypeRegistry and checks that each expected name can be
 * found and that writes through type-erased field addresses land in the real members. A Text is
 * added through its ContentType, turned into the object pointer that the field records work on,
 * written by field name and read back as a plain Text. The current world is shared state, so the
 * test resets it before and after.
 */
#include "registration/render_types.h"
#include "engine/current_world.h"

#include "content/type_registry.h"
#include "platform/camera.h"
#include "platform/mesh_renderer.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <string>

namespace sf {
namespace {

TEST(RenderTypesTest, ContentNamesEveryTypeAndItsFieldsReachTheRightMembers) {
    Runtime runtime;
    detail::CurrentWorld().Reset();
    TypeRegistry types;
    RegisterRenderTypes(types);
    EXPECT_TRUE(types.Conflicts().empty());
    for (const char* name : {"MeshRenderer", "BlobShadow", "Camera", "VirtualCamera", "Canvas", "Text",
                             "Image", "Slider", "Button", "StackLayout", "SpriteRenderer", "Sprite"})
        EXPECT_NE(types.Find(name), nullptr) << name;

    const ContentType& textType = *types.Find("Text");
    GameObject& object = CreateObject("Label");
    Component& component = textType.addComponent(object);
    auto& text = static_cast<Text&>(component);
    // The casts below trust the name alone: each must spell the member's exact type, since
    // address() hands back an untyped pointer.
    void* self = textType.componentObject(component);
    const RecordInfo& fields = textType.fields();
    *static_cast<std::string*>(fields.Find("text")->address(self)) = "+3";
    *static_cast<float*>(fields.Find("fontSize")->address(self)) = 30.0f;
    *static_cast<Vec2*>(fields.Find("anchor")->address(self)) = {0.0f, 1.0f};  // from the Widget base
    EXPECT_EQ(text.text, "+3");
    EXPECT_EQ(text.fontSize, 30.0f);
    EXPECT_EQ(text.anchor, Vec2(0.0f, 1.0f));
    const ValueInfo& align = fields.Find("align")->value();
    // Asserted, not expected, because the next line indexes the list.
    ASSERT_EQ(align.enumNames.size(), 3u);
    EXPECT_EQ(align.enumNames[1], "Center");

    const RecordInfo& meshFields = types.Find("MeshRenderer")->fields();
    EXPECT_EQ(meshFields.Find("mesh")->value().enumNames.size(), 6u);
    const RecordInfo& rigFields = types.Find("VirtualCamera")->fields();
    ASSERT_NE(rigFields.Find("noise"), nullptr);
    detail::CurrentWorld().Reset();
}

}  // namespace
}  // namespace sf
