#pragma once
// Bullet's memory from a recycling pool: the broadphase's tree nodes, contact manifolds, pooled
// bodies coming back and the solver's arrays are freed and taken again all the time while a level
// plays, and each of those would otherwise be a malloc. Blocks up to 64 KB come from size classes
// in one reserved address range and go back to their class when freed; larger ones and those asked
// for with a wider alignment go to malloc. Installed once per process before the first Bullet
// object (PhysicsWorld does it); not under AddressSanitizer, which should see Bullet's own use of
// its memory. Thread-safe.

#include <cstddef>

namespace eng {

struct BulletMemoryStats {
    long fresh = 0;   // blocks carved new out of the range: the pool growing
    long reused = 0;  // blocks handed out again from a free list
    long large = 0;   // went to malloc
};

void InstallBulletMemory();
BulletMemoryStats BulletMemory();
// Makes sure at least `count` blocks for `bytes` are free in the pool, carving them now: a load
// calls it for what its objects will take later, so the frames that enable them find it ready.
void WarmBulletMemory(std::size_t bytes, int count);
// Called (on the allocating thread, without Bullet's lock) each time the pool carves a new block,
// for a benchmark that wants the call stack of every allocation; null to stop.
void SetBulletMemoryGrowthHook(void (*hook)());

}  // namespace eng
