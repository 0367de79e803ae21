/*
 * Shows how far a long step has come on one terminal line, rewritten in place. The first Begin
 * starts a drawing thread that serves the later steps too; Update then merely stores an atomic
 * count, which the thread reads at each tick. Where no thread could be started, Update draws by
 * itself. The mutex keeps drawing, Begin and End apart, so that a line is not drawn over one just
 * erased.
 */
#include "network/execution/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace vek::network {

namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;
// Prints as 99.9 %, and 0.999 * 30 is cut to 29 marks, so the bar keeps its last dot.
constexpr double kLargestShare = 0.999;

/// 999 as "999", 12345 as "12.3 k", up to "G".
std::string Amount(double value) {
  static const char* const kUnits[] = {"", " k", " M", " G"};
  int unit = 0;
  // Stops at G, after which the number itself grows: 5e12 is "5000.0 G".
  while (value >= 1000.0 && unit < 3) {
    value /= 1000.0;
    ++unit;
  }
  char text[32];
  static_cast<void>(
      std::snprintf(text, sizeof text, unit == 0 ? "%.0f%s" : "%.1f%s", value, kUnits[unit]));
  return text;
}

/// 75 s as "1:15", 4000 s as "1:06:40".
std::string Duration(double seconds) {
  // Rounded before it is split, so 59.6 s is "1:00" and not "0:60"; a negative time counts as 0.
  const auto whole = static_cast<long long>(std::max(0.0, std::round(seconds)));
  char text[32];
  if (whole >= 3600) {
    static_cast<void>(std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600,
                                    whole / 60 % 60, whole % 60));
  } else {
    static_cast<void>(std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60));
  }
  return text;
}

}  // namespace

std::string ProgressLine(std::string_view step, std::uint64_t done, std::uint64_t total,
                         double seconds) {
  std::string line(step);
  // Pads short names so that the bars line up; a name longer than 12 stays whole.
  line.resize(std::max<std::size_t>(line.size(), 12), ' ');
  const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
  if (total == 0 && done == 0) {  // a step that cannot count: its time only
    line += " " + Duration(seconds);
    return line;
  }
  if (total == 0) {
    line += " " + Amount(static_cast<double>(done)) + " done, " + Amount(rate) + "/s, " +
            Duration(seconds);
    return line;
  }
  // Below 100 % until the step ends: work may go on after the last item.
  const double share =
      std::min(kLargestShare, static_cast<double>(done) / static_cast<double>(total));
  const int filled = static_cast<int>(share * kBarWidth);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kBarWidth, '.');
  char percent[16];
  static_cast<void>(std::snprintf(percent, sizeof percent, "%5.1f %%", share * 100.0));
  line += " [" + bar + "] " + percent + "  " + Amount(rate) + "/s  ";
  // Tested before the subtraction below, which is unsigned and would wrap if more was done than
  // announced.
  if (done >= total) {
    line += "finishing";
  } else if (rate > 0.0) {
    // 250 of 1000 in 10 s is 25/s, so the 750 left take 30 s: "0:30 left".
    line += Duration(static_cast<double>(total - done) / rate) + " left";
  } else {
    line += Duration(seconds);
  }
  return line;
}

TerminalProgress::TerminalProgress(std::FILE* terminal, std::chrono::milliseconds delay)
    : terminal_(terminal), delay_(delay) {}

TerminalProgress::~TerminalProgress() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so that the thread cannot test it, miss the wake-up and then sleep. The
    // join comes after the lock is released, because Redraw needs the mutex to return.
    stopping_ = true;
  }
  wake_.notify_all();
  if (drawer_.joinable()) drawer_.join();
}

void TerminalProgress::Begin(std::string_view step, std::uint64_t total) {
  const std::lock_guard<std::mutex> lock(mutex_);
  step_ = step;
  total_ = total;
  done_.store(0, std::memory_order_relaxed);
  start_ = std::chrono::steady_clock::now();
  lastDrawn_ = start_;
  active_ = true;
  if (!drawer_.joinable()) {
    try {
      drawer_ = std::thread([this] { Redraw(); });
    } catch (const std::system_error&) {
      // No thread: the updates draw.
    }
  }
  // With no delay the line appears at once, even for a step that ends before the thread's first
  // tick.
  if (delay_.count() == 0) DrawLocked(start_);
}

void TerminalProgress::Update(std::uint64_t done) {
  done_.store(done, std::memory_order_relaxed);
  if (drawer_.joinable()) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  // Without a thread the same limits hold: nothing before the delay, and at most one line per
  // interval.
  if (now - start_ >= delay_ && now - lastDrawn_ >= kInterval) DrawLocked(now);
}

void TerminalProgress::End() {
  const std::lock_guard<std::mutex> lock(mutex_);
  active_ = false;
  if (shownWidth_ > 0) {
    // An empty string padded to the shown width blanks the line, and the carriage returns leave
    // the cursor at its start.
    static_cast<void>(std::fprintf(terminal_, "\r%*s\r", static_cast<int>(shownWidth_), ""));
    static_cast<void>(std::fflush(terminal_));
  }
  shownWidth_ = 0;
}

void TerminalProgress::Redraw() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // The wait gives up the mutex while it sleeps. It returns true only when stopping; a timeout
    // is the tick that redraws.
    if (wake_.wait_for(lock, kInterval, [this] { return stopping_; })) break;
    const auto now = std::chrono::steady_clock::now();
    if (active_ && now - start_ >= delay_) DrawLocked(now);
  }
}

// The caller holds mutex_.
void TerminalProgress::DrawLocked(std::chrono::steady_clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::string line =
      ProgressLine(step_, done_.load(std::memory_order_relaxed), total_, seconds);
  // Blanks over what a longer line before left.
  const int blanks = shownWidth_ > line.size() ? static_cast<int>(shownWidth_ - line.size()) : 0;
  static_cast<void>(std::fprintf(terminal_, "\r%s%*s", line.c_str(), blanks, ""));
  static_cast<void>(std::fflush(terminal_));
  // Keeps the widest line so far, so that End blanks all of it.
  shownWidth_ = std::max(shownWidth_, line.size());
  lastDrawn_ = now;
}

namespace {

std::chrono::milliseconds DelayFromEnvironment() {
  const char* text = std::getenv("VEK_PROGRESS_DELAY");
  if (text == nullptr || *text == '\0') return std::chrono::seconds(1);
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Trailing text such as "5s" or a negative number falls back to one second; "0" is valid and
  // means no delay.
  if (*end != '\0' || value < 0) return std::chrono::seconds(1);
  return std::chrono::milliseconds(value);
}

}  // namespace

// Building terminal_ starts no thread; that waits for its first Begin, so a quiet choice costs
// none.
ProgressChoice::ProgressChoice(bool quiet)
    : terminal_(stderr, DelayFromEnvironment()),
      chosen_(!quiet && ::isatty(STDERR_FILENO) == 1 ? static_cast<Progress*>(&terminal_)
                                                     : &quiet_) {}

}  // namespace vek::network
