/*
 * Builds scenes for tests out of code alone, steps them frame by frame and reads back what
 * happened. SetUp prepares layers, services, assets and templates; the Spawn functions then
 * assemble objects from those and fill their fields by name through SetField. A spawned object
 * does not start until a frame runs, so a test spawns, calls Frame, RunFor or RunUntil, and then
 * inspects the rig, the rows, the loose drops, the journal or the recorded haptics. Layers and
 * input live outside the fixture object, which is why TearDown clears them as well as the world.
 */
#include "game_scene.h"
#include "engine/current_world.h"
#include "runtime/runtime.h"

#include "platform/joystick.h"
#include "platform/layers.h"
#include "platform/random.h"

#include <cmath>

namespace sf::test {

// A child whose destruction was requested stays in Children() until the frame ends, so it is
// filtered out here. RowTexts and RowIcons both go through this function, so index i means the
// same row in both as long as no frame runs between the calls.
std::vector<GameObject*> LiveChildren(const GameObject& parent) {
    std::vector<GameObject*> live;
    for (Transform* child : parent.transform().Children())
        if (!child->gameObject().IsDestroyRequested()) live.push_back(&child->gameObject());
    return live;
}

std::vector<std::string> RowTexts(const GameObject& rows) {
    std::vector<std::string> texts;
    for (GameObject* row : LiveChildren(rows)) {
        const Text* text = row->GetComponentInChildren<Text>();
        // A row without a text still adds an entry, so positions and the row count stay right:
        // three rows with the middle one bare give something like "3", "<no text>", "1". RowIcons
        // does the same with a null pointer.
        texts.push_back(text ? text->text : "<no text>");
    }
    return texts;
}

std::vector<const Sprite*> RowIcons(const GameObject& rows) {
    std::vector<const Sprite*> icons;
    for (GameObject* row : LiveChildren(rows)) {
        const Image* image = row->GetComponentInChildren<Image>();
        icons.push_back(image ? image->sprite : nullptr);
    }
    return icons;
}

// ---- journaling store -------------------------------------------------------------------------------------

void JournalingSettingsStore::SetString(std::string_view key, std::string_view value) {
    // The entry names the key but not the value; a test that needs the value reads it from
    // `values`. The same holds for the other setters, and deletes are noted whether or not the key
    // was there.
    journal.push_back("set " + std::string(key));
    values.SetString(key, value);
}
void JournalingSettingsStore::SetInt(std::string_view key, int32_t value) {
    journal.push_back("set " + std::string(key));
    values.SetInt(key, value);
}
void JournalingSettingsStore::SetFloat(std::string_view key, float value) {
    journal.push_back("set " + std::string(key));
    values.SetFloat(key, value);
}
void JournalingSettingsStore::DeleteKey(std::string_view key) {
    journal.push_back("delete " + std::string(key));
    values.DeleteKey(key);
}
void JournalingSettingsStore::DeleteAll() {
    journal.push_back("delete all");
    values.DeleteAll();
}
void JournalingSettingsStore::Flush() {
    journal.push_back("flush");
    values.Flush();
}
void JournalingSettingsStore::BeginTransaction() {
    // Transaction marks go into the same list as the writes, so the keys that belong to one change
    // are those between "begin" and the next "commit".
    journal.push_back("begin");
    values.BeginTransaction();
}
void JournalingSettingsStore::CommitTransaction() {
    journal.push_back("commit");
    values.CommitTransaction();
}

// ---- fixture ----------------------------------------------------------------------------------------------

void GameSceneTest::SetUp() {
    // The order matters from here on: layers must be defined before any template is made, because
    // a layer name that is not found is skipped silently and the object would keep its default
    // layer.
    world().Reset();
    world().SetFrameSettings({.fixedStepSeconds = kStep});
    Layers::Reset();
    Layers::Define(8, "Player");
    Layers::Define(9, "Drop");
    Layers::Define(10, "Resource");
    Layers::Define(11, "Enemy");
    Layers::Define(12, "Deposit");
    // A fixed seed restarts the random sequence for each test, so results do not depend on which
    // tests ran before.
    Random::Seed(20240611);
    Input::SetCurrent({});
    // The services receive pointers to members of this fixture, so they must be removed again
    // before the fixture goes; TearDown does that.
    detail::CurrentWorld().services().SetSettings(&settings);
    detail::CurrentWorld().services().SetEvents(&events);
    detail::CurrentWorld().services().SetProgression(&progression);
    detail::CurrentWorld().services().SetHaptics(&haptics);

    vault = &world().AddAsset<GameVaultManager>("Vault");
    woodIcon = &world().AddAsset<Sprite>("wood.png");
    stoneIcon = &world().AddAsset<Sprite>("stone.png");
    crystalIcon = &world().AddAsset<Sprite>("crystal.png");
    auto kind = [&](const char* name, const Sprite* icon) {
        DropInfo& info = world().AddAsset<DropInfo>(name);
        info.Name = name;
        info.Icon = icon;
        return &info;
    };
    wood = kind("Wood", woodIcon);
    stone = kind("Stone", stoneIcon);
    crystal = kind("Crystal", crystalIcon);
    // Needs the DropInfo assets from above, since a template stores a pointer to its kind. The
    // catalogue is assigned last, once all three templates exist.
    woodDrop = &MakeDropTemplate(*wood, "Wood Drop");
    stoneDrop = &MakeDropTemplate(*stone, "Stone Drop");
    crystalDrop = &MakeDropTemplate(*crystal, "Crystal Drop");
    vault->allDrops = {woodDrop, stoneDrop, crystalDrop};

    GameObject& row = world().CreateTemplate("Store Row");
    rowTemplate = &row.AddComponent<StoreUIElement>();
    Text& count = CreateObject("Count", &row.transform()).AddComponent<Text>();
    Image& icon = CreateObject("Icon", &row.transform()).AddComponent<Image>();
    // The fields point at children of the template itself. The count is the only Text under the
    // row, which is what lets RowTexts find it by searching the children.
    SetField(*rowTemplate, "dropCountText", &count);
    SetField(*rowTemplate, "icon", &icon);

    GameObject& label = world().CreateTemplate("Loot Label");
    labelTemplate = &label.AddComponent<LootEffect>();
    Text& labelText = CreateObject("Text", &label.transform()).AddComponent<Text>();
    Image& labelIcon = CreateObject("Icon", &label.transform()).AddComponent<Image>();
    SetField(*labelTemplate, "text", &labelText);
    SetField(*labelTemplate, "icon", &labelIcon);
}

void GameSceneTest::TearDown() {
    // The world is emptied while the services are still installed, so anything that reaches for
    // them as objects go still finds them.
    world().Reset();
    detail::CurrentWorld().services().Reset();
    Input::SetCurrent({});
    Layers::Reset();
}

void GameSceneTest::RunFor(float seconds, float dt) {
    // Rounds up to whole frames: 0.05 s at 0.02 s is 2.5, so 3 frames run. The small subtraction
    // absorbs float error in the division, so that 1 s at 0.02 s gives 50 frames and not 51 when
    // the quotient lands just above 50. Zero seconds run no frame.
    const int frames = static_cast<int>(std::ceil(seconds / dt - 1e-4f));
    for (int i = 0; i < frames; ++i) Frame(dt);
}

bool GameSceneTest::RunUntil(const std::function<bool()>& done, float limitSeconds, float dt) {
    // A frame runs before the first check, so a condition that already holds still costs one
    // frame. With a limit of zero no frame runs, `done` is not called and the result is false.
    for (float elapsed = 0.0f; elapsed < limitSeconds; elapsed += dt) {
        Frame(dt);
        if (done()) return true;
    }
    return false;
}

void GameSceneTest::Stick(Vec2 move) {
    // Starts from an empty frame, so any other input set earlier is dropped together with the old
    // stick position.
    InputFrame frame;
    frame.move = move;
    Input::SetCurrent(frame);
}

Drop& GameSceneTest::MakeDropTemplate(const DropInfo& kind, const std::string& name) {
    GameObject& object = world().CreateTemplate(name);
    if (auto layer = Layers::IndexOf("Drop")) object.SetLayer(*layer);
    Drop& drop = object.AddComponent<Drop>();
    SphereCollider& sphere = object.AddComponent<SphereCollider>();
    // A trigger on a kinematic body without gravity: the drop reports overlaps but neither blocks
    // the player nor falls. The sphere's centre is its radius above the origin, so it just touches
    // the ground when the object is at y = 0.
    sphere.isTrigger = true;
    sphere.radius = 0.3f;
    sphere.center = {0.0f, 0.3f, 0.0f};
    Rigidbody& body = object.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.isKinematic = true;
    body.mass = 0.5f;
    SetField(drop, "dropInfo", &kind);
    SetField(drop, "collider", &sphere);
    SetField(drop, "rigidbody", &body);
    SetField(drop, "removeDistance", 0.35f);
    SetField(drop, "moveSpeed", 14.0f);
    SetField(drop, "delayBetweenFly", 0.6f);
    SetField(drop, "startFlyY", 0.6f);
    SetField(drop, "deltaFlyY", 0.2f);
    SetField(drop, "timeToUp", 0.25f);
    SetField(drop, "deltaYOnBuildTarget", 1.2f);
    SetField(drop, "deltaYOnPlayerTarget", 0.8f);
    return drop;
}

PlayerRig GameSceneTest::SpawnPlayer(Vec3 at, const std::function<void(PlayerMoveController&)>& configure) {
    GameObject& object = CreateObject("Player");
    object.transform().SetPosition(at);
    if (auto layer = Layers::IndexOf("Player")) object.SetLayer(*layer);
    PlayerMoveController& player = object.AddComponent<PlayerMoveController>();
    CapsuleCollider& capsule = object.AddComponent<CapsuleCollider>();
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    // Half of 1.8 below 0.92 puts the capsule's lower end 0.02 above the origin, a small gap to a
    // floor at the player's height.
    capsule.center = {0.0f, 0.92f, 0.0f};
    Rigidbody& body = object.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.mass = 70.0f;
    Joystick& joystick = object.AddComponent<Joystick>();
    Animator& animator = object.AddComponent<Animator>();

    GameObject& stack = CreateObject("Stack", &object.transform());
    stack.transform().SetLocalPosition({0.0f, 1.0f, -0.42f});
    GameObject& hpCanvas = CreateObject("Hp Canvas", &object.transform());
    hpCanvas.transform().SetLocalPosition({0.0f, 2.35f, 0.0f});
    hpCanvas.AddComponent<Canvas>().space = Canvas::Space::World;
    Slider& bar = CreateObject("Bar", &hpCanvas.transform()).AddComponent<Slider>();
    GameObject& arm = CreateObject("Right Arm", &object.transform());
    GameObject& sword = CreateObject("Sword", &arm.transform());
    GameObject& pickaxe = CreateObject("Pickaxe", &arm.transform());
    GameObject& axe = CreateObject("Axe", &arm.transform());
    for (GameObject* tool : {&sword, &pickaxe, &axe}) tool->SetActive(false);
    GameObject& panel = CreateObject("Store Panel");
    panel.AddComponent<Canvas>();
    panel.AddComponent<StackLayout>();

    SetField(player, "moveSpeed", 5.0f);
    SetField(player, "baseHp", 100.0f);
    SetField(player, "collectDistance", 2.0f);
    SetField(player, "collectDelay", 0.5f);
    SetField(player, "delayBeforeAttack", 0.25f);
    SetField(player, "hpRecoverySpeed", 5.0f);
    SetField(player, "hpRecoveryTime", 2.0f);
    SetField(player, "collectDropRadius", 1.5f);
    SetField(player, "attackAngle", 60.0f);
    SetField(player, "isNeedStack", true);
    SetField(player, "gridSize", Int2{2, 2});
    SetField(player, "xOffset", 0.34f);
    SetField(player, "yOffset", 0.3f);
    SetField(player, "zOffset", 0.34f);
    SetField(player, "dropLimit", 12.0f);
    SetField(player, "stackPerDrop", 1);
    SetField(player, "joystick", &joystick);
    SetField(player, "rigidbody", &body);
    SetField(player, "animator", &animator);
    // Masks are built from layer names, which must match those given in SetUp and used by
    // SpawnNode and MakeDropTemplate; a node or drop on another layer would be outside them.
    SetField(player, "collectableMask", LayerMask::FromNames({"Resource", "Enemy"}));
    SetField(player, "storeCanvasContainer", &panel);
    SetField(player, "storeElementPrefab", rowTemplate);
    SetField(player, "gameVaultManager", vault);
    SetField(player, "lootEffectPrefab", labelTemplate);
    SetField(player, "hpBar", &bar);
    SetField(player, "canvasTransform", &hpCanvas);
    SetField(player, "dropMask", LayerMask::FromNames({"Drop"}));
    SetField(player, "stackContainer", &stack);
    SetField(player, "playerRecoveryDelay", 3.0f);
    SetField(player, "giveDropDelay", 0.25f);
    SetField(player, "giveDropDelayStep", 0.04f);
    SetField(player, "deltaDropCreate", 0.6f);
    SetField(player, "weapons",
             std::vector<PlayerWeapon>{{&sword, PlayerWeaponType::Sword},
                                       {&pickaxe, PlayerWeaponType::Pickaxe},
                                       {&axe, PlayerWeaponType::Axe}});
    // Runs after all the defaults, so `configure` can override any field set above, and no frame
    // has passed yet.
    if (configure) configure(player);
    return {player, body, animator, panel, stack, bar, sword, pickaxe, axe};
}

GameSceneTest::PointParts GameSceneTest::BuildPointParts(GameObject& object) {
    BoxCollider& pad = object.AddComponent<BoxCollider>();
    pad.isTrigger = true;
    pad.size = {2.4f, 2.0f, 2.4f};
    pad.center = {0.0f, 1.0f, 0.0f};
    GameObject& canvas = CreateObject("Canvas", &object.transform());
    canvas.transform().SetLocalPosition({-0.5f, 2.6f, 0.0f});
    canvas.AddComponent<Canvas>().space = Canvas::Space::World;
    GameObject& rows = CreateObject("Rows", &canvas.transform());
    rows.AddComponent<StackLayout>();
    GameObject& ring = CreateObject("Ring", &object.transform());
    return {&canvas, &rows, &ring};
}

NodeRig GameSceneTest::SpawnNode(Vec3 at, PlayerWeaponType tool, Drop& drop, int pieces, float respawnTime) {
    GameObject& object = CreateObject("Node");
    object.transform().SetPosition(at);
    if (auto layer = Layers::IndexOf("Resource")) object.SetLayer(*layer);
    Resource& node = object.AddComponent<Resource>();
    BoxCollider& box = object.AddComponent<BoxCollider>();
    box.size = {1.0f, 2.0f, 1.0f};
    box.center = {0.0f, 1.0f, 0.0f};
    GameObject& bounce = CreateObject("Bounce", &object.transform());
    std::vector<GameObject*> parts;
    std::vector<Ref<GameObject>> refs;
    for (int i = 0; i < pieces; ++i) {
        // The same pieces are kept twice: as plain pointers for the rig and as references for the
        // node's field. The resource count below is set to the same number, so pieces and yield
        // agree.
        parts.push_back(&CreateObject("Piece " + std::to_string(i), &bounce.transform()));
        refs.emplace_back(parts.back());
    }
    GameObject& leaves = CreateObject("Leaves", &bounce.transform());
    SetField(node, "respawnTime", respawnTime);
    SetField(node, "collectedMesh", refs);
    SetField(node, "toggleOffOnCollected", std::vector<Ref<GameObject>>{&leaves});
    SetField(node, "drop", &drop);
    SetField(node, "resourceCount", pieces);
    SetField(node, "collider", &box);
    SetField(node, "bounceTransform", &bounce);
    SetField(node, "bounceSize", 0.3f);
    SetField(node, "weaponType", tool);
    return {node, box, parts, leaves};
}

Camera& GameSceneTest::SpawnCamera() {
    GameObject& object = CreateObject("Main Camera");
    object.transform().SetPosition({0.0f, 11.0f, -7.5f});
    // Must follow the position, from which the direction is worked out: 10.5 down over 7.5
    // forward, a view tilted about 54 degrees below level.
    object.transform().LookAt({0.0f, 0.5f, 0.0f});
    return object.AddComponent<Camera>();
}

std::vector<Drop*> GameSceneTest::LooseDrops() const {
    std::vector<Drop*> loose;
    for (Drop* drop : FindObjectsOfType<Drop>())
        if (drop->transform().Parent() == nullptr && !drop->gameObject().IsDestroyRequested())
            loose.push_back(drop);
    return loose;
}

int GameSceneTest::Vibrations(int milliseconds) const {
    int n = 0;
    for (const auto& call : haptics.calls)
        if (call.kind == RecordingHaptics::Kind::Vibrate && call.milliseconds == milliseconds) ++n;
    return n;
}

int GameSceneTest::HapticCalls(RecordingHaptics::Kind kind) const {
    int n = 0;
    for (const auto& call : haptics.calls)
        if (call.kind == kind) ++n;
    return n;
}

}  // namespace sf::test
