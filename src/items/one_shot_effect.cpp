/*
 * Copies an effect at a place and queues the copy for destruction after the duration the copy
 * reports.
 */
#include "items/one_shot_effect.h"

#include "platform/particles.h"
#include "platform/scene.h"

namespace sf {

ParticleSystem& SpawnOneShot(const ParticleSystem& effectTemplate, Vec3 position, Quat rotation) {
    ParticleSystem& copy = Instantiate(effectTemplate, position, rotation);
    Destroy(copy.gameObject(), copy.Duration());
    return copy;
}

}  // namespace sf
