#pragma once
// Progress of the long steps, shown on a terminal only.
//
// Every step that can take a second tells a Progress its name and how much
// of it is done: Begin, then Update as it goes, then End. A step that knows
// its size gives it (a bar, a share, a rate and the time left are shown); one
// that does not gives 0 (a count and a rate are shown). Any step can take part
// through a ProgressStep:
//
//   ProgressStep step(progress, "writing", bytes);
//   ... step.Advance(written); ...
//
// On a terminal the line is drawn once a step has run for a second and
// redrawn ten times a second by a thread of its own, so that a step that
// cannot report (a layout inside a library) still shows its name and its
// time; a step's share stays below 100 % until it ends.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vek::network {

/// Told of each step and how far it is; Update is called by one thread at
/// a time, Begin and End by the thread that runs the steps.
class Progress {
 public:
  virtual ~Progress() = default;
  /// `total`: the step's size in its own units, 0 when not known.
  virtual void Begin(std::string_view step, std::uint64_t total) = 0;
  virtual void Update(std::uint64_t done) = 0;
  virtual void End() = 0;
};

/// One step, from its construction to its destruction.
class ProgressStep {
 public:
  ProgressStep(Progress& progress, std::string_view step, std::uint64_t total)
      : progress_(progress) {
    progress_.Begin(step, total);
  }
  ProgressStep(const ProgressStep&) = delete;
  ProgressStep& operator=(const ProgressStep&) = delete;
  ~ProgressStep() { progress_.End(); }
  void Advance(std::uint64_t done) { progress_.Update(done); }

 private:
  Progress& progress_;
};

/// Shows nothing.
class QuietProgress final : public Progress {
 public:
  void Begin(std::string_view, std::uint64_t) override {}
  void Update(std::uint64_t) override {}
  void End() override {}
};

/// The line a terminal shows for a step `seconds` after its start: its name,
/// then with a known total a bar, the share (below 100 % until the step
/// ends), the rate and the time left; without one the count, the rate and
/// the time so far.
std::string ProgressLine(std::string_view step, std::uint64_t done, std::uint64_t total,
                         double seconds);

/// A line on a terminal: drawn once a step has run for `delay`, redrawn
/// every tenth of a second, erased at the step's end.
class TerminalProgress final : public Progress {
 public:
  explicit TerminalProgress(std::FILE* terminal,
                            std::chrono::milliseconds delay = std::chrono::seconds(1));
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;
  ~TerminalProgress() override;
  void Begin(std::string_view step, std::uint64_t total) override;
  void Update(std::uint64_t done) override;
  void End() override;

 private:
  void Redraw();  ///< the drawing thread
  void DrawLocked(std::chrono::steady_clock::time_point now);

  std::FILE* terminal_;
  const std::chrono::milliseconds delay_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string step_;
  bool active_ = false;
  bool stopping_ = false;
  std::uint64_t total_ = 0;
  std::atomic<std::uint64_t> done_{0};
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
  std::size_t shownWidth_ = 0;  ///< of the line on the terminal, 0: none
  std::thread drawer_;          ///< not started when threads cannot be made
};

/// A TerminalProgress on standard error when it is a terminal and `quiet`
/// is false, else a QuietProgress. VEK_PROGRESS_DELAY (milliseconds) sets
/// how long a step runs before its line is drawn.
class ProgressChoice {
 public:
  explicit ProgressChoice(bool quiet);
  Progress& progress() { return *chosen_; }

 private:
  QuietProgress quiet_;
  TerminalProgress terminal_;
  Progress* chosen_;
};

}  // namespace vek::network
