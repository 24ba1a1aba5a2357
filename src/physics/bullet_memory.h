#pragma once
// Where Bullet's own small allocations come from.

namespace sf {

/// Makes Bullet take its small blocks (the broadphase's tree nodes and proxies, above all) from size-class
/// free lists filled from large chunks, instead of one heap allocation each. A crowd's tree then lies in
/// few cache lines and pages, which its updates and queries walk every step. Blocks are reused, never given
/// back, like the engine's own object memory. Takes effect for the whole process at the first call, which
/// must come before Bullet allocates anything; later calls do nothing. Main thread only, like the physics.
void UseRecycledBulletMemory();

}  // namespace sf
