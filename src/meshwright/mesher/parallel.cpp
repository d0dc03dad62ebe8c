/*
 * Spreads index ranges over threads in one of two ways chosen when compiling: TBB, or plain
 * threads that draw indices from a shared counter. In both, the caller waits for the work, so a
 * body may refer to the caller's locals. Bodies run at the same time and in no set order.
 */
#include "meshwright/mesher/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_THREAD__)
// GCC announces ThreadSanitizer with this macro, while Clang answers through __has_feature.
#define MESHWRIGHT_PLAIN_THREADS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MESHWRIGHT_PLAIN_THREADS 1
#endif
#endif

#ifndef MESHWRIGHT_PLAIN_THREADS
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#endif

namespace meshwright::mesher {

void return_free_memory() {
#if defined(__GLIBC__)
  (void)malloc_trim(0);
#endif
}

#ifdef MESHWRIGHT_PLAIN_THREADS

// hardware_concurrency may return 0 when the number is unknown.
std::size_t parallel_width() { return std::max(1u, std::thread::hardware_concurrency()); }

void parallel_each(std::size_t count, const std::function<void(std::size_t)>& body) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // Each fetch of the counter hands out an index once, so a slow call does not hold up the
    // others.
    for (std::size_t i = next++; i < count; i = next++) body(i);
  };
  // Declared after the counter and the lambda, so it is destroyed first and joins the threads
  // while both still exist.
  std::vector<std::jthread> threads;
  // The calling thread works too, so one helper fewer is started; a count of 0 starts none.
  const std::size_t helpers = std::min(count, parallel_width()) - (count > 0 ? 1 : 0);
  for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
  work();
}

void parallel_ranges(std::size_t count, const std::function<void(std::size_t, std::size_t)>& body) {
  // Four parts per thread even out uneven work. Each part ends where the next begins: 10 items in
  // 4 parts split at 0, 2, 5, 7 and 10.
  const std::size_t parts = std::min(count, parallel_width() * 4);
  if (parts == 0) return;
  parallel_each(parts, [&](std::size_t part) { body(count * part / parts, count * (part + 1) / parts); });
}

#else

std::size_t parallel_width() { return static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()); }

void parallel_each(std::size_t count, const std::function<void(std::size_t)>& body) {
  tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) { body(i); });
}

void parallel_ranges(std::size_t count, const std::function<void(std::size_t, std::size_t)>& body) {
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count),
                    [&](const tbb::blocked_range<std::size_t>& range) { body(range.begin(), range.end()); });
}

#endif

}  // namespace meshwright::mesher
