#pragma once
// Tests of the bundled levels: a fresh runtime per test with the game's types and the bundled content loaded
// as the game loads them, and the in-memory settings store; each test loads the scene it plays.
#include "app/game_types.h"
#include "content/content_loader.h"
#include "engine/world.h"
#include "platform/joystick.h"
#include "render/camera_system.h"
#include "runtime/runtime.h"
#include "storage/memory_settings_store.h"

#include <gtest/gtest.h>

namespace sf {

class BundledContentTest : public testing::Test {
protected:
    void SetUp() override {
        runtime.services().SetSettings(&store);
        RegisterGameTypes(types);
        bundled = LoadContentFolder(runtime.world(), STACKFORT_CONTENT_DIR, types);
        for (const ContentError& e : bundled.errors) ADD_FAILURE() << e.ToString();
    }
    void TearDown() override {
        Input::SetCurrent({});
        runtime.world().Reset();
        runtime.services().Reset();
    }

    Runtime runtime;  // first, so it ends last, after everything that reaches into it
    MemorySettingsStore store;
    TypeRegistry types;
    LoadedContent bundled;  // its templates, for a test that places one of its own
};

/// With the camera rig running, so the main camera follows the player and frames the fight as in the game,
/// and a frame built from it shows what a player would see.
class BundledContentOnCameraTest : public BundledContentTest {
protected:
    void SetUp() override {
        BundledContentTest::SetUp();
        runtime.world().AddSubsystem(cameras);
    }
    void TearDown() override {
        runtime.world().RemoveSubsystem(cameras);
        BundledContentTest::TearDown();
    }

    CameraSystem cameras{runtime.world()};
};

}  // namespace sf
