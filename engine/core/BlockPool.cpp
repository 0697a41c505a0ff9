#include "engine/core/BlockPool.h"
#include <new>

namespace td {

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Class c holds blocks of 16c + 8 bytes: the sizes the C heap's chunks hold (16-byte steps, 8
// bytes of each chunk its own), so a pooled block costs the heap exactly what the same request
// made directly would.
constexpr std::size_t kClassSize = 16;
constexpr std::size_t kClasses = 1025; // the largest holds 16 392 bytes
struct FreeBlock {
    FreeBlock* next;
};
// Constant-initialised, with no destructor: valid for objects freed during the program's exit.
FreeBlock* g_free[kClasses] = {};

std::size_t ClassOf(std::size_t n) {
    return n <= kClassSize + 8 ? 1 : (n - 8 + kClassSize - 1) / kClassSize;
}
std::size_t BytesOf(std::size_t c) {
    return c * kClassSize + 8;
}
} // namespace

bool BlockPoolKeepsBlocks() {
    return kPooled;
}

void* BlockAlloc(std::size_t n) {
    const std::size_t c = ClassOf(n);
    if (!kPooled || c >= kClasses) return ::operator new(n);
    if (FreeBlock* b = g_free[c]) {
        g_free[c] = b->next;
        return b;
    }
    return ::operator new(BytesOf(c));
}

void BlockFree(void* p, std::size_t n) noexcept {
    if (!p) return;
    const std::size_t c = ClassOf(n);
    if (!kPooled || c >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_free[c];
    g_free[c] = b;
}

} // namespace td
