/*
 * Serves Bullet's allocations out of one reserved address range that is cut into runs, each run
 * holding blocks of a single size class. An allocation first takes a block off its class's free
 * list, then carves a new one from the class's current run, and goes to malloc when neither can
 * serve it. A free tells pool blocks from malloc blocks by address alone and pushes pool blocks
 * back on their class's list. The free lists, runs and counters sit behind one mutex, while the
 * range itself is set up once, before Bullet is given the two functions.
 */
#include "platform/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace eng {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

constexpr std::size_t kRangeBytes = std::size_t(1) << 30;  // reserved address space, touched as used
constexpr std::size_t kRunBytes = 64 * 1024;               // each run serves one size class
constexpr std::size_t kRuns = kRangeBytes / kRunBytes;
constexpr std::size_t kSmallStep = 16, kSmallLimit = 1024;
// Classes: 16, 32, ... 1024 bytes, then 2, 4, ... 64 KB.
constexpr int kSmallClasses = static_cast<int>(kSmallLimit / kSmallStep);
// The six classes above 1024 bytes end at 64 KB, exactly one run, so a block never spans two runs.
// The total of 70 fits the one byte per run in `runClass`.
constexpr int kClasses = kSmallClasses + 6;
constexpr std::size_t kAlignment = 16;

// Class 0 gives 16 bytes and class 63 gives 1024; from there each class doubles, so class 64 gives
// 1024 << 1 = 2048 and class 69 gives 65536.
std::size_t ClassBytes(int c) {
    return c < kSmallClasses ? (static_cast<std::size_t>(c) + 1) * kSmallStep
                             : kSmallLimit << (c - kSmallClasses + 1);
}

// Smallest class that holds `size`, or -1 above 64 KB. Size 0 counts as 1; 16 gives class 0, 17
// gives class 1, 1025 gives class 64 and 65537 gives -1.
int ClassOf(std::size_t size) {
    if (size <= kSmallLimit) return static_cast<int>((std::max<std::size_t>(size, 1) - 1) / kSmallStep);
    int c = kSmallClasses;
    for (std::size_t bytes = kSmallLimit * 2; bytes < size; bytes <<= 1) ++c;
    return c < kClasses ? c : -1;
}

// The link is written into the freed block's own first bytes, so a free list costs no extra
// memory; the smallest class, 16 bytes, has room for it.
struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    char* base = nullptr;
    std::size_t usedRuns = 0;
    // Indexed by run number, so a free finds the size class from the address and blocks need no
    // header.
    std::array<std::uint8_t, kRuns>* runClass = nullptr;
    std::array<FreeBlock*, kClasses> freeLists{};
    std::array<int, kClasses> freeCounts{};
    // The unused part of each class's current run; null until the class gets its first run.
    std::array<char*, kClasses> carve{}, carveEnd{};
    BulletMemoryStats stats;
};

std::atomic<void (*)()> gGrowthHook{nullptr};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: Bullet objects may outlive every static
    return *pool;
}

// Bullet's own default, for blocks outside the range: malloc with the real pointer kept in front.
void* LargeAlloc(std::size_t size, int alignment) {
    // At least pointer alignment, so that the slot just below the returned address can hold a
    // pointer.
    std::size_t align = std::max<std::size_t>(static_cast<std::size_t>(alignment), sizeof(void*));
    char* real = static_cast<char*>(std::malloc(size + sizeof(void*) + align - 1));
    if (!real) return nullptr;
    auto at = reinterpret_cast<std::uintptr_t>(real + sizeof(void*));
    // Rounds up by masking, which needs a power of two. With 8-byte pointers, alignment 16 and
    // `real` at 0x1000, `at` is 0x1008, the result 0x1010, and the real pointer goes to 0x1008.
    char* ret = reinterpret_cast<char*>((at + align - 1) & ~(align - 1));
    reinterpret_cast<void**>(ret)[-1] = real;
    return ret;
}

void LargeFree(void* p) {
    std::free(reinterpret_cast<void**>(p)[-1]);
}

// A new block of class c, or null when the range is used up; the caller holds the lock.
void* Carve(Pool& pool, int c) {
    std::size_t bytes = ClassBytes(c);
    // A tail too short for another block is left unused: a run holds 1365 blocks of 48 bytes and
    // 16 bytes remain.
    if (pool.carve[c] + bytes > pool.carveEnd[c] || !pool.carve[c]) {
        if (pool.usedRuns == kRuns) return nullptr;
        std::size_t run = pool.usedRuns++;
        (*pool.runClass)[run] = static_cast<std::uint8_t>(c);
        pool.carve[c] = pool.base + run * kRunBytes;
        pool.carveEnd[c] = pool.carve[c] + kRunBytes;
    }
    void* block = pool.carve[c];
    pool.carve[c] += bytes;
    ++pool.stats.fresh;
    return block;
}

void* PoolAlloc(size_t size, int alignment) {
    Pool& pool = ThePool();
    // Pool blocks promise 16-byte alignment and no more: runs start on 64 KB steps from a page
    // boundary and every class size is a multiple of 16.
    int c = static_cast<std::size_t>(alignment) <= kAlignment ? ClassOf(size) : -1;
    std::unique_lock lock(pool.mutex);
    if (c < 0 || !pool.base) {
        ++pool.stats.large;
        return LargeAlloc(size, alignment);
    }
    if (FreeBlock* block = pool.freeLists[c]) {
        pool.freeLists[c] = block->next;
        --pool.freeCounts[c];
        ++pool.stats.reused;
        return block;
    }
    void* block = Carve(pool, c);
    if (!block) {
        ++pool.stats.large;
        return LargeAlloc(size, alignment);
    }
    if (auto hook = gGrowthHook.load(std::memory_order_relaxed)) {
        // The hook runs unlocked because it may itself allocate or read the stats, which would
        // deadlock on this mutex.
        lock.unlock();
        hook();
    }
    return block;
}

void PoolFree(void* p) {
    if (!p) return;
    Pool& pool = ThePool();
    char* at = static_cast<char*>(p);
    // Needs no lock, since the range does not change once Bullet can call this function.
    if (!pool.base || at < pool.base || at >= pool.base + kRangeBytes) {
        LargeFree(p);
        return;
    }
    std::lock_guard lock(pool.mutex);
    int c = (*pool.runClass)[static_cast<std::size_t>(at - pool.base) / kRunBytes];
    auto* block = static_cast<FreeBlock*>(p);
    block->next = pool.freeLists[c];
    pool.freeLists[c] = block;
    ++pool.freeCounts[c];
}

}  // namespace

void InstallBulletMemory() {
    // The static's initialiser runs once even when several threads arrive together; later calls do
    // nothing.
    static const bool installed = [] {
        if (kUnderAddressSanitizer) return false;
        Pool& pool = ThePool();
        void* range = mmap(nullptr, kRangeBytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // On failure Bullet keeps its own allocator and `base` stays null, which also turns
        // WarmBulletMemory into a no-op.
        if (range == MAP_FAILED) return false;
        pool.base = static_cast<char*>(range);
        pool.runClass = new std::array<std::uint8_t, kRuns>{};
        // Blocks Bullet took before this still free correctly: they have the default's layout.
        btAlignedAllocSetCustomAligned(PoolAlloc, PoolFree);
        return true;
    }();
    (void)installed;
}

void WarmBulletMemory(std::size_t bytes, int count) {
    Pool& pool = ThePool();
    int c = ClassOf(bytes);
    std::lock_guard lock(pool.mutex);
    if (c < 0 || !pool.base) return;
    // Counts blocks that are already free, so repeated calls for the same size do not add up.
    // Carving here raises `fresh` but does not call the growth hook, and it stops early when the
    // range is used up.
    while (pool.freeCounts[c] < count) {
        auto* block = static_cast<FreeBlock*>(Carve(pool, c));
        if (!block) return;
        block->next = pool.freeLists[c];
        pool.freeLists[c] = block;
        ++pool.freeCounts[c];
    }
}

void SetBulletMemoryGrowthHook(void (*hook)()) {
    gGrowthHook.store(hook);
}

BulletMemoryStats BulletMemory() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return pool.stats;
}

}  // namespace eng
