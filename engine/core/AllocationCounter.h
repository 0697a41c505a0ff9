#pragma once
// Counts heap allocations, so that benchmarks and the run summary can show that
// steady play allocates nothing. The counting replacements of the global
// allocation functions live beside AllocationCount(): a program that calls it
// links them in, and one that does not keeps the standard ones.

namespace td {

// Heap allocations made so far: operator new, and (with glibc, outside sanitizer builds)
// malloc, calloc and realloc from any code in the program.
long long AllocationCount();
// Those made through operator new alone: the program's own C++ code, without the C
// libraries beneath it (SDL's software renderer allocates as it draws).
long long NewAllocationCount();

} // namespace td
