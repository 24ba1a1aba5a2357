#include "player/player_move_controller.h"

#include "core/analytics_controller.h"
#include "core/game_vault_manager.h"
#include "core/progression.h"
#include "core/save_data_manager.h"
#include "economy/portal.h"
#include "economy/take_drop.h"
#include "items/drop.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/joystick.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "widgets/face_camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sf {

void PlayerMoveController::Start() {
    Services::Haptic().Initialize();
    authored_ = {moveSpeed, damage, giveDropDelay, giveDropDelayStep};
    ApplyUpgrades();
    if (gameVaultManager && gameVaultManager->progression)
        gameVaultManager->progression->OnUpgradeBought.AddListener<&PlayerMoveController::OnUpgradeBought>(
            this);
    if (gameVaultManager) {
        gameVaultManager->RecoveryPlayerBase();
        gameVaultManager->Player = this;
        gameVaultManager->StartLevel();
    }
    store_.Clear();
    currentGiveDrop.clear();

    saveStore = SaveDataManager::PlayerStore();
    // A saved kind the catalogue no longer has (or a name saved twice) cannot be carried: it is dropped from
    // the saved form too, so the store and its save stay one record per carried kind.
    std::erase_if(saveStore, [&](const StoreData& record) {
        const Drop* pattern = gameVaultManager ? gameVaultManager->GetDropByName(record.DropName) : nullptr;
        if (pattern == nullptr || store_.Contains(pattern->GetDropInfo())) return true;
        store_.Set(pattern->GetDropInfo(), record.Count);
        return false;
    });

    camera = Camera::Main();
    currentHp = SaveDataManager::PlayerHp() * baseHp;
    if (!(currentHp > 0.0f)) currentHp = baseHp;
    if (stackContainer) startStackScale = stackContainer->transform().LocalScale();
    PrewarmCarrying();
    RefreshStoreCanvas();
    RefreshStack();
    RefreshHpBar();
    lastHpRecoveryTime = 0.0;
    levelTime = 0.0f;
    playedBefore_ = SaveDataManager::LevelPlaySeconds();
    itemsGathered = 0;
    deathCount = 0;
    startPosition = transform().Position();
    if (playerCollectResources) playerCollectResources->SetPlayer(*this);
    AnalyticsController::LevelStart(SaveDataManager::LastLevel());
}

void PlayerMoveController::PhysicsTick(float stepSeconds) {
    if (!isCanMove_ || !joystick) return;
    const Vec3 direction{joystick->Horizontal(), 0.0f, joystick->Vertical()};
    // A centred stick has no direction to normalize. The limit is on the squared length, so it
    // stands for a tilt of 0.00001.
    if (glm::length2(direction) < 1e-10f) {
        if (animator) animator->SetBool("IsRun", false);
        return;
    }
    // Only the stick's direction counts, not its tilt: at speed 6 a step of 0.02 s moves 0.12
    // units whether the stick reads 0.3 or 1.
    const Vec3 unit = glm::normalize(direction);
    const Vec3 from = rigidbody ? rigidbody->Position() : transform().Position();
    const Vec3 to = from + unit * moveSpeed * stepSeconds;
    const Quat facing = LookRotation(unit, kUp);
    if (rigidbody) {
        rigidbody->MovePosition(to);
        rigidbody->MoveRotation(facing);
    } else {
        transform().SetPositionAndRotation(to, facing);
    }
    if (animator) animator->SetBool("IsRun", true);
    if (gameVaultManager) gameVaultManager->PlayerMove();
}

void PlayerMoveController::Tick(float deltaSeconds) {
    // Counted before the movement check, so time spent dead is part of the level time.
    levelTime += deltaSeconds;
    if (!isCanMove_) return;
    SwingScan();
    RegenerateHp();
    if (canvasTransform) FaceCameraDirection(canvasTransform->transform(), camera.Get());
    PickUpDrop();
}

bool PlayerMoveController::IsHandingOverTo(const TakeDrop& point) const {
    return std::any_of(currentGiveDrop.begin(), currentGiveDrop.end(),
                       [&](const auto& entry) { return entry.first.Get() == &point; });
}

void PlayerMoveController::OnTriggerEnter(Collider& other) {
    GameObject& object = other.gameObject();
    TakeDrop* point = object.GetComponent<TakeDrop>();
    Portal* portal = object.GetComponent<Portal>();
    if (point != nullptr && point->CanAddDrop() && !IsHandingOverTo(*point)) StartHandOver(*point);
    if (portal != nullptr && portal->IsActive()) {
        SavePlaySeconds();
        if (gameVaultManager) gameVaultManager->PlayerWin(static_cast<int>(levelTime), deathCount);
        isCanMove_ = false;
        currentHp = baseHp;
        if (animator) animator->SetBool("IsRun", false);
    }
}

void PlayerMoveController::ApplyUpgrades() {
    const Progression* progression = gameVaultManager ? gameVaultManager->progression : nullptr;
    if (progression == nullptr) return;
    moveSpeed = authored_.moveSpeed * progression->Strength(UpgradeKind::MoveSpeed);
    damage = authored_.damage * progression->Strength(UpgradeKind::SwingDamage);
    const float handOver = progression->Strength(UpgradeKind::HandOverSpeed);
    giveDropDelay = authored_.giveDropDelay / handOver;
    giveDropDelayStep = authored_.giveDropDelayStep / handOver;
}

// Bought in the pause menu, an upgrade is felt as play resumes: the strengths are the ones a restart of the
// level would read from the save, so quitting and coming back changes nothing.
void PlayerMoveController::OnUpgradeBought(UpgradeKind /*kind*/) { ApplyUpgrades(); }

void PlayerMoveController::SaveCloseData() {
    SaveEarnedCoins();
    // A level that is over has had its health reset to full for the next one.
    if (gameVaultManager != nullptr && gameVaultManager->IsLevelOver()) return;
    SaveDataManager::SetPlayerHp(currentHp / baseHp);
    SavePlaySeconds();
}

int PlayerMoveController::LevelPlaySeconds() const {
    // Rounded, not truncated: a quit and resume neither gains nor costs the player a second on average.
    const long long total = static_cast<long long>(playedBefore_) + std::llround(levelTime);
    return static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max()));
}

void PlayerMoveController::SavePlaySeconds() const {
    // The level's own clock starts again with each scene (analytics reports that); the save carries the
    // seconds of the scenes before, so quitting and resuming does not earn the par star.
    if (gameVaultManager != nullptr && gameVaultManager->IsLevelOver()) return;
    SaveDataManager::SetLevelPlaySeconds(LevelPlaySeconds());
}

void PlayerMoveController::SaveEarnedCoins() const {
    // Kills are frequent and not worth a write of their own: their coins ride along with the player's saves.
    if (gameVaultManager && gameVaultManager->progression) gameVaultManager->progression->SaveCoins();
}

void PlayerMoveController::OnPauseChange(bool paused) {
    if (paused) SaveCloseData();
}

void PlayerMoveController::OnTeardown() {
    if (gameVaultManager && gameVaultManager->progression)
        gameVaultManager->progression->OnUpgradeBought.RemoveListener<&PlayerMoveController::OnUpgradeBought>(
            this);
    SaveCloseData();
}

}  // namespace sf
