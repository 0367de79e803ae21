/*
 * Runs one job at a time on a fixed set of threads and the calling one, and shares out loops among
 * them. Run publishes the job and raises generation_; the waiting threads wake, run it and count
 * pending_ down, which Run waits for. The job and the count are shared members, so one Run must
 * return before the next begins, and a job must not call Run on its own team.
 */
#include "network/execution/worker_team.h"

#include <algorithm>
#include <system_error>

namespace vek::network {

int ResolveThreadCount(int requested) {
  if (requested > 0) return requested;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

WorkerTeam::WorkerTeam(int threads) : size_(std::max(threads, 1)) {
  threads_.reserve(static_cast<std::size_t>(size_ - 1));
  for (int worker = 1; worker < size_; ++worker) {
    try {
      threads_.emplace_back([this, worker] { Serve(worker); });
    } catch (const std::system_error&) {
      // The system gives no more threads (their stacks need address space):
      // the team works with those it has, the calling thread at least.
      size_ = worker;
      break;
    }
  }
}

WorkerTeam::~WorkerTeam() {
  // A plain bool is enough: the release increment below publishes it to the threads' acquire load.
  stopping_ = true;
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerTeam::Serve(int worker) {
  std::uint64_t seen = 0;
  for (;;) {
    // Starting from 0, a thread that gets here after the first Run raised the counter goes
    // straight on to the job.
    generation_.wait(seen, std::memory_order_acquire);
    seen = generation_.load(std::memory_order_acquire);
    if (stopping_) return;
    try {
      (*job_)(worker);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(errorMutex_);
      if (!error_) error_ = std::current_exception();
    }
    // Counted down after a throw as well, or Run would wait forever. Only the last worker has to
    // wake it.
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
  }
}

void WorkerTeam::Run(const std::function<void(int worker)>& job) {
  error_ = nullptr;
  job_ = &job;
  // Must precede the increment, whose release order publishes it together with job_ and error_.
  pending_.store(size_ - 1, std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  try {
    job(0);
  } catch (...) {
    const std::lock_guard<std::mutex> lock(errorMutex_);
    // The other workers may have stored theirs already; cppcheck 2.10 sees
    // only this thread's reset above.
    // cppcheck-suppress knownConditionTrueFalse
    if (!error_) error_ = std::current_exception();
  }
  for (int left = pending_.load(std::memory_order_acquire); left != 0;
       left = pending_.load(std::memory_order_acquire)) {
    pending_.wait(left, std::memory_order_acquire);
  }
  job_ = nullptr;
  if (error_) std::rethrow_exception(error_);
}

void ParallelFor(WorkerTeam& team, std::size_t count, std::size_t grain,
                 const std::function<void(std::size_t begin, std::size_t end, int worker)>& body) {
  if (count == 0) return;
  // A grain of 0 would never move the loops forward.
  grain = std::max<std::size_t>(grain, 1);
  if (team.size() == 1 || count <= grain) {
    for (std::size_t begin = 0; begin < count; begin += grain)
      body(begin, std::min(count, begin + grain), 0);
    return;
  }
  std::atomic<std::size_t> next{0};
  team.Run([&](int worker) {
    for (;;) {
      // Each call claims its own range: 10 items by 4 give 0-4, 4-8 and 8-10, and a begin of 12
      // ends the worker.
      const std::size_t begin = next.fetch_add(grain, std::memory_order_relaxed);
      if (begin >= count) return;
      body(begin, std::min(count, begin + grain), worker);
    }
  });
}

}  // namespace vek::network
