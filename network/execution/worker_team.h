#pragma once
// A fixed team of threads that run one job at a time, all of them together,
// and a parallel loop over it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vek::network {

/// The number of threads to use: `requested` when positive, else every core.
int ResolveThreadCount(int requested);

/// Threads 1 .. size() - 1 wait between jobs; the calling thread is worker 0.
class WorkerTeam {
 public:
  /// Starts `threads` - 1 threads, or as many of them as the system gives:
  /// size() tells how many work.
  explicit WorkerTeam(int threads);
  WorkerTeam(const WorkerTeam&) = delete;
  WorkerTeam& operator=(const WorkerTeam&) = delete;
  ~WorkerTeam();

  int size() const { return size_; }

  /// Runs `job(worker)` on every worker at once and returns when all are
  /// done; the first exception a worker threw is thrown again here.
  void Run(const std::function<void(int worker)>& job);

 private:
  void Serve(int worker);

  int size_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> pending_{0};
  bool stopping_ = false;
  std::mutex errorMutex_;
  std::exception_ptr error_;
};

/// Calls body(begin, end, worker) over [0, count) in pieces of at most
/// `grain` items, handed out in order to whichever worker is free.
void ParallelFor(WorkerTeam& team, std::size_t count, std::size_t grain,
                 const std::function<void(std::size_t begin, std::size_t end, int worker)>& body);

}  // namespace vek::network
