// Work spread over the machine's cores, for the mesher's large runs.
//
//   parallel_ranges(blocks.size(), [&](std::size_t begin, std::size_t end) { ... });
//   parallel_each(chunks, [&](std::size_t chunk) { ... });
//
// Both return when every call has returned. Built for ThreadSanitizer they run on plain
// threads: the system's TBB is not built for the sanitizer, and its own hand-offs between
// workers would read as races in our code.
#pragma once

#include <cstddef>
#include <functional>

namespace meshwright::mesher {

// How many calls may run at once.
std::size_t parallel_width();
// Calls `body(begin, end)` over disjoint ranges that together cover [0, count).
void parallel_ranges(std::size_t count, const std::function<void(std::size_t, std::size_t)>& body);
// Calls `body(i)` once for each i in [0, count).
void parallel_each(std::size_t count, const std::function<void(std::size_t)>& body);
// Hands the memory freed in every thread's malloc arena back to the system. The workers of a
// large run free what they built in their own arenas, which malloc would otherwise keep.
void return_free_memory();

}  // namespace meshwright::mesher
