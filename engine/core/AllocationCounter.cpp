// A relaxed atomic add per allocation is all the counting costs.
#include "engine/core/AllocationCounter.h"
#include <atomic>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Constant-initialised, so it is ready before any static constructor runs and allocations made
// before main are counted too.
std::atomic<long long> g_allocs{0};
// A subset of g_allocs: Counted adds to both, while the malloc family below adds to g_allocs
// alone.
std::atomic<long long> g_news{0};

// Sanitizers bring their own malloc: clang says so through __has_feature, gcc through macros.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TD_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TD_SANITIZED 1
#endif
#if defined(__GLIBC__) && !defined(TD_SANITIZED)
#define TD_COUNT_MALLOC 1
#endif

#if TD_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
}
// Goes straight to glibc's allocator. Through the malloc defined below, each operator new would be
// counted twice.
void* Raw(std::size_t n) {
    return __libc_malloc(n);
}
#else
void* Raw(std::size_t n) {
    return std::malloc(n);
}
#endif

void Counted() {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    g_news.fetch_add(1, std::memory_order_relaxed);
}

// aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up: 40 bytes at
// alignment 32 become (40 + 31) / 32 * 32 = 64. A zero request rounds to 0 and takes one full
// alignment unit instead.
void* CountedAligned(std::size_t n, std::align_val_t al) {
    Counted();
    const std::size_t a = static_cast<std::size_t>(al);
    const std::size_t size = (n + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, size ? size : a)) return p;
    throw std::bad_alloc();
}
} // namespace

#if TD_COUNT_MALLOC
// glibc lets a program supply malloc itself: forwarding to glibc's own implementation counts the
// allocations of C code too (SDL, SQLite, Box2D's block allocator). free is glibc's, untouched.
extern "C" {
// Must not allocate through malloc or operator new itself, since either would add to the count it
// is keeping.
void* malloc(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t s) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, s);
}
// Every call counts as one allocation, even when the block is resized in place.
void* realloc(void* p, std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}
#endif

long long td::AllocationCount() {
    return g_allocs.load(std::memory_order_relaxed);
}

long long td::NewAllocationCount() {
    return g_news.load(std::memory_order_relaxed);
}

// operator new may not answer null, but malloc(0) may, so a zero request asks for one byte.
// Counting comes first, so a failed attempt is counted as well.
void* operator new(std::size_t n) {
    Counted();
    if (void* p = Raw(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    Counted();
    if (void* p = Raw(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Failure reaches the caller as null here instead of std::bad_alloc.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Counted();
    return Raw(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    Counted();
    return Raw(n ? n : 1);
}
// One free serves every form of delete, because both Raw and aligned_alloc hand out memory that
// free accepts.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void* operator new(std::size_t n, std::align_val_t al) {
    return CountedAligned(n, al);
}
void* operator new[](std::size_t n, std::align_val_t al) {
    return CountedAligned(n, al);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
