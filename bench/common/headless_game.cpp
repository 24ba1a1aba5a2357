/*
 * Wires a runtime to in-memory services, registered types and a camera subsystem, then builds the
 * content folder into its world, alone or together with the caller's sources.
 */
#include "headless_game.h"

#include "app/game_types.h"
#include "engine/frame_stats.h"
#include "platform/random.h"

namespace sf::bench {

HeadlessGame::HeadlessGame() {
    ServiceSet& services = runtime_.services();
    services.SetSettings(&settings_);
    services.SetEvents(&events_);
    services.SetProgression(&progression_);
    services.SetHaptics(&haptics_);
    RegisterGameTypes(types_);
    runtime_.world().AddSubsystem(cameras_);
    runtime_.world().SetStatsSection(cameras_, FrameSection::Camera);
    Random::Seed(1);
}

HeadlessGame::~HeadlessGame() {
    runtime_.world().Reset();
    // cameras_ is declared after runtime_ and so is destroyed first; the world has to let go of it
    // while both still exist.
    runtime_.world().RemoveSubsystem(cameras_);
}

LoadedContent& HeadlessGame::LoadContent(std::span<const ContentSource> extra) {
    if (extra.empty()) return content_ = LoadContentFolder(runtime_.world(), STACKFORT_CONTENT_DIR, types_);
    ContentErrors errors;
    std::vector<ContentSource> sources = ReadContentFolder(STACKFORT_CONTENT_DIR, errors);
    sources.insert(sources.end(), extra.begin(), extra.end());
    content_ = sf::LoadContent(runtime_.world(), sources, STACKFORT_CONTENT_DIR, types_);
    // Assigning content_ replaced its error list, so the folder's read errors are put in
    // afterwards, ahead of the build's.
    content_.errors.insert(content_.errors.begin(), errors.All().begin(), errors.All().end());
    return content_;
}

}  // namespace sf::bench
