#include "app/game_app.h"

#include "engine/world.h"
#include "platform/random.h"

#include <filesystem>
#include <ostream>

#ifndef STACKFORT_CONTENT_DIR
#define STACKFORT_CONTENT_DIR "content"
#endif

namespace sf {
namespace {

constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

int Play(const GameOptions& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path content = options.contentDir.empty() ? STACKFORT_CONTENT_DIR : options.contentDir;
    World& world = World::Get();
    Random::Seed(options.seed);
    if (!world.HasScene("Level 1")) {
        out << "stackfort: no level content yet in " << content.string() << "; nothing to play\n";
        (void)err;
        return 0;
    }
    const long frames = options.frames.value_or(-1);
    for (long f = 0; frames < 0 || f < frames; ++f) world.RunFrame(kHeadlessFrameSeconds);
    world.Reset();
    return 0;
}

}  // namespace

int RunGameCommand(const Command& command, std::ostream& out, std::ostream& err) {
    switch (command.kind) {
    case Command::Kind::Help:
        out << UsageText();
        return 0;
    case Command::Kind::Save:
    case Command::Kind::ContentCheck:
        err << "stackfort: this command is not part of this build yet\n";
        return 2;
    case Command::Kind::Play:
        return Play(command.options, out, err);
    }
    return 2;
}

}  // namespace sf
