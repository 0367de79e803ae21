#include "network/progress.h"

#include <unistd.h>

#include <algorithm>

namespace vek::network {

namespace {

constexpr auto kDelay = std::chrono::seconds(1);
constexpr auto kInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

}  // namespace

void TerminalProgress::Begin(std::string_view phase, std::uint64_t total) {
  phase_ = phase;
  total_ = total;
  start_ = std::chrono::steady_clock::now();
  lastDrawn_ = start_;
  shown_ = false;
}

void TerminalProgress::Update(std::uint64_t done) {
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < kDelay || now - lastDrawn_ < kInterval) return;
  lastDrawn_ = now;
  Draw(done);
}

void TerminalProgress::Draw(std::uint64_t done) {
  const double share =
      total_ == 0 ? 0.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total_));
  const int filled = static_cast<int>(share * kBarWidth);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kBarWidth, '.');
  static_cast<void>(
      std::fprintf(terminal_, "\r%-12s [%s] %5.1f %%", phase_.c_str(), bar.c_str(), share * 100.0));
  static_cast<void>(std::fflush(terminal_));
  shown_ = true;
}

void TerminalProgress::End() {
  if (shown_) {
    static_cast<void>(std::fprintf(terminal_, "\r%*s\r", kBarWidth + 24, ""));
    static_cast<void>(std::fflush(terminal_));
  }
  shown_ = false;
}

ProgressChoice::ProgressChoice(bool quiet)
    : terminal_(stderr),
      chosen_(!quiet && ::isatty(STDERR_FILENO) == 1 ? static_cast<Progress*>(&terminal_)
                                                     : &quiet_) {}

}  // namespace vek::network
