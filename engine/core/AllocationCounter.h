#pragma once
#include <atomic>

// Heap allocations made by the program so far.
long long AllocationCount();
