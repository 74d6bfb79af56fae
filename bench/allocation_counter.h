#pragma once

#include <cstdint>

// Every allocation of the benchmark binary goes through the counting operator new of
// bench_allocation_counter.cpp, so that a benchmark can report how many its loop made.
namespace garvish::bench {
std::uint64_t allocationCount();
}  // namespace garvish::bench
