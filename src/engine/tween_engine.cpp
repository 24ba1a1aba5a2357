#include "engine/tween_engine.h"

namespace sf {

void TweenEngine::Update(float) {}
void TweenEngine::KillTarget(ObjectId) {}
void TweenEngine::Clear() {}

}  // namespace sf
