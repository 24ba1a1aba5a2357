// Memory for routine frames, scene objects and components, recycled by size class: once a game has made as
// many of them as it holds at its peak, making and destroying more reaches the heap no more. Blocks are never
// given back; they are memory only, like the allocator's own free lists, and hold no game state.
#include "platform/component.h"
#include "platform/routine.h"
#include "platform/sanitizers.h"

#include <cstddef>
#include <new>

namespace sf {
namespace {
constexpr std::size_t kGranule = 16;   // every block keeps the alignment the allocator gives
constexpr std::size_t kClasses = 128;  // blocks up to 2 KiB are recycled, larger ones go to the heap

struct Link {
    Link* next;
};
Link* g_freeBlocks[kClasses] = {};

std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size + kGranule - 1) / kGranule - 1; }

// Under the address sanitizer every block goes to the heap, so a use after free is still caught.
#if defined(SF_ADDRESS_SANITIZER)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

void* AllocateBlock(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (!kRecycle || c >= kClasses) return ::operator new(size);
    if (Link* block = g_freeBlocks[c]) {
        g_freeBlocks[c] = block->next;
        return block;
    }
    // One block at a time, so that what is made together lies together, as the heap would place it: blocks
    // taken in chunks would group a crowd's objects by size instead of by tree, which costs at scale.
    return ::operator new((c + 1) * kGranule);
}

void ReleaseBlock(void* memory, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (!kRecycle || c >= kClasses) {
        ::operator delete(memory);
        return;
    }
    auto* block = static_cast<Link*>(memory);
    block->next = g_freeBlocks[c];
    g_freeBlocks[c] = block;
}
}  // namespace

namespace detail {
void* AllocateRoutineFrame(std::size_t size) { return AllocateBlock(size); }
void FreeRoutineFrame(void* frame, std::size_t size) noexcept { ReleaseBlock(frame, size); }
void* AllocateObjectMemory(std::size_t size) { return AllocateBlock(size); }
void FreeObjectMemory(void* memory, std::size_t size) noexcept { ReleaseBlock(memory, size); }
}  // namespace detail

}  // namespace sf
