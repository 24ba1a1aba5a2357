#include "physics/bullet_memory.h"

#include "platform/assert.h"
#include "platform/sanitizers.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace sf {
namespace {

// Each block starts with a header naming its class (or that it came from the heap), which keeps the
// 16-byte alignment Bullet asks for.
constexpr std::size_t kAlignment = 16;
constexpr std::size_t kHeader = kAlignment;
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 16;  // blocks up to 256 bytes are recycled, larger ones go to the heap
constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;
constexpr uint32_t kFromHeap = UINT32_MAX;

// Under the address sanitizer every block goes to the heap, so a use after free is still caught.
#if defined(SF_ADDRESS_SANITIZER)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

struct Link {
    Link* next;
};
Link* g_freeBlocks[kClasses] = {};
char* g_chunkNext = nullptr;
char* g_chunkEnd = nullptr;

void* HeapBlock(std::size_t bytes) { return ::operator new(bytes, std::align_val_t{kAlignment}); }

// Blocks are cut from a chunk in the order they are asked for, whatever their size: what Bullet makes
// together (a body's proxy and tree nodes) lies together.
char* CutBlock(std::size_t bytes) {
    if (static_cast<std::size_t>(g_chunkEnd - g_chunkNext) < bytes) {
        g_chunkNext = static_cast<char*>(HeapBlock(kChunkBytes));
        g_chunkEnd = g_chunkNext + kChunkBytes;
    }
    char* block = g_chunkNext;
    g_chunkNext += bytes;
    return block;
}

void* Allocate(std::size_t size, int alignment) {
    SF_ASSERT(alignment > 0 && static_cast<std::size_t>(alignment) <= kAlignment,
              "Bullet asked for an alignment the recycled blocks do not keep");
    const std::size_t c = size == 0 ? 0 : (size - 1) / kGranule;
    uint32_t kind = kFromHeap;
    char* block = nullptr;
    if (!kRecycle || c >= kClasses) {
        block = static_cast<char*>(HeapBlock(size + kHeader));
    } else if (Link* recycled = g_freeBlocks[c]) {
        g_freeBlocks[c] = recycled->next;
        block = reinterpret_cast<char*>(recycled);
        kind = static_cast<uint32_t>(c);
    } else {
        block = CutBlock((c + 1) * kGranule + kHeader);
        kind = static_cast<uint32_t>(c);
    }
    std::memcpy(block, &kind, sizeof kind);
    return block + kHeader;
}

void Free(void* memory) {
    if (memory == nullptr) return;
    char* block = static_cast<char*>(memory) - kHeader;
    uint32_t kind = 0;
    std::memcpy(&kind, block, sizeof kind);
    if (kind == kFromHeap) {
        ::operator delete(block, std::align_val_t{kAlignment});
        return;
    }
    auto* link = reinterpret_cast<Link*>(block);
    link->next = g_freeBlocks[kind];
    g_freeBlocks[kind] = link;
}

}  // namespace

void UseRecycledBulletMemory() {
    static const bool installed = [] {
        btAlignedAllocSetCustomAligned(&Allocate, &Free);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace sf
