#pragma once
// Memory for scene objects and components, kept for reuse: a retry builds its scene from the
// blocks the last scene's objects freed, not from the heap. Blocks are sorted by 16-byte size
// class (up to 16 KiB; larger ones go to the heap); a class with none free takes one block from the
// heap, and nothing is handed back, so the pool holds what the largest scene needed.
//
// Like the engine itself, the pool serves one thread at a time (the thread running the engine).
// Under AddressSanitizer every block goes to and from the heap, so a use after free is still seen.
#include <cstddef>

namespace td {

void* BlockAlloc(std::size_t n);
void BlockFree(void* p, std::size_t n) noexcept;
// False where blocks go straight back to the heap (AddressSanitizer builds).
bool BlockPoolKeepsBlocks();

} // namespace td

#include <vector>

namespace td {

// A standard allocator over the pool, for the small lists every scene object keeps (its children,
// its components): they too are made again from the blocks the last scene left.
template <class T> struct BlockAllocator {
    using value_type = T;
    BlockAllocator() noexcept = default;
    template <class U> BlockAllocator(const BlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(BlockAlloc(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BlockFree(p, n * sizeof(T)); }
    friend bool operator==(const BlockAllocator&, const BlockAllocator&) noexcept { return true; }
};

template <class T> using BlockVector = std::vector<T, BlockAllocator<T>>;

} // namespace td
