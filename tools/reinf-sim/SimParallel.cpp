/*
 * Runs work(i) for each index in [0, count) across a small pool of threads, the calling thread
 * included. Indices are handed out through a shared atomic counter. The first exception thrown
 * stops further indices from being taken, and it is rethrown after all threads have joined.
 */
#include "SimParallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

void ForEachParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // The thread count is capped by count, by the core count (at least 1) and by 8. For example, 100
  // items on 16 cores gives 8 threads: the caller and 7 helpers.
  const std::size_t threads = std::min({count, cores, std::size_t{8}});
  // With zero or one item, or a single core, the calls run inline and any exception propagates
  // directly.
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex firstMu;
  auto run = [&] {
    // Each pass claims the next unclaimed index; once failed is set, no thread claims another one.
    for (std::size_t i; !failed && (i = next++) < count;) {
      try {
        work(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(firstMu);
        if (!first) first = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
  run();
  for (auto& h : helpers) h.join();
  if (first) std::rethrow_exception(first);
}

}  // namespace sim
