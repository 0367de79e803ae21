#pragma once
// Progress of the long phases, shown on a terminal only.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vek::network {

/// Told of each phase and how far it is; Update is called by one thread at
/// a time.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void Begin(std::string_view phase, std::uint64_t total) = 0;
  virtual void Update(std::uint64_t done) = 0;
  virtual void End() = 0;
};

/// Shows nothing.
class QuietProgress final : public Progress {
 public:
  void Begin(std::string_view, std::uint64_t) override {}
  void Update(std::uint64_t) override {}
  void End() override {}
};

/// A bar on a terminal: drawn once a phase has run for a second, redrawn at
/// most ten times a second, erased at the phase's end.
class TerminalProgress final : public Progress {
 public:
  explicit TerminalProgress(std::FILE* terminal) : terminal_(terminal) {}
  void Begin(std::string_view phase, std::uint64_t total) override;
  void Update(std::uint64_t done) override;
  void End() override;

 private:
  void Draw(std::uint64_t done);

  std::FILE* terminal_;
  std::string phase_;
  std::uint64_t total_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
  bool shown_ = false;
};

/// A TerminalProgress on standard error when it is a terminal and `quiet`
/// is false, else a QuietProgress.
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
