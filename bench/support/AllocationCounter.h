// Heap allocations made through operator new in this process, counted by a replacement of the
// global operator new (bench/support/AllocationCounter.cpp, linked into the benchmark that uses it).
#pragma once

namespace bench {
long long Allocations();
}  // namespace bench
