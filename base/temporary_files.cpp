#include "base/temporary_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace vek {

namespace {

enum SlotState : int { kFree = 0, kFilling = 1, kReady = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  std::array<char, PATH_MAX> path{};
};

/// A mapped input: its range and the message that tells it was cut short.
struct MappingSlot {
  std::atomic<int> state{kFree};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::array<char, PATH_MAX + 64> message{};
  std::size_t length = 0;
};

inline constexpr std::size_t kMappingSlots = 8;

/// The one table a signal handler reads (see the header). Lock-free atomics
/// only, so that the handler may read it at any moment.
struct SignalTable {
  std::array<Slot, kTemporarySlots> slots;
  std::array<MappingSlot, kMappingSlots> mappings;
  std::atomic<int> holds{0};
  std::atomic<int> heldSignal{0};
  /// SetTerminationNote's line; its length 0 while it changes.
  std::array<char, 512> note{};
  std::atomic<std::size_t> noteLength{0};
};

SignalTable& Table() {
  // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): see the header
  static SignalTable table;
  return table;
}

static_assert(std::atomic<int>::is_always_lock_free);

/// Unlinks every registered path; async-signal-safe.
void RemoveTemporaries() {
  for (Slot& slot : Table().slots) {
    if (slot.state.load() == kReady) static_cast<void>(::unlink(slot.path.data()));
  }
}

/// Unlinks every registered path and ends the process; async-signal-safe.
[[noreturn]] void CleanUpAndExit(int signal) {
  SignalTable& table = Table();
  if (const std::size_t length = table.noteLength.load(); length > 0) {
    static_cast<void>(::write(STDERR_FILENO, table.note.data(), length));
  }
  RemoveTemporaries();
  ::_exit(128 + signal);
}

/// A SIGBUS in a mapped input: the file was cut short. Anywhere else the
/// default action, taken when the faulting access runs again.
extern "C" void OnBusError(int signal, siginfo_t* info, void* /*context*/) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  // A bus error the memory raised (not one sent by a process).
  const bool fault = info->si_code > 0;
  for (MappingSlot& slot : Table().mappings) {
    if (!fault) break;
    if (slot.state.load() != kReady) continue;
    if (address < slot.begin.load() || address >= slot.end.load()) continue;
    static_cast<void>(::write(STDERR_FILENO, slot.message.data(), slot.length));
    RemoveTemporaries();
    ::_exit(1);
  }
  // Delivered once the handler returns, with the default action.
  static_cast<void>(std::signal(signal, SIG_DFL));
  static_cast<void>(::raise(signal));
}

extern "C" void OnTerminatingSignal(int signal) {
  SignalTable& table = Table();
  if (table.holds.load() > 0) {
    int none = 0;
    table.heldSignal.compare_exchange_strong(none, signal);
    return;
  }
  CleanUpAndExit(signal);
}

}  // namespace

void SetTerminationNote(const std::string& note) {
  SignalTable& table = Table();
  table.noteLength.store(0);
  const std::size_t length = std::min(note.size(), table.note.size());
  std::memcpy(table.note.data(), note.data(), length);
  table.noteLength.store(length);
}

void InstallTerminationCleanup() {
  static_cast<void>(Table());  // constructed before any handler can run
  struct sigaction action {};
  action.sa_handler = &OnTerminatingSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    static_cast<void>(::sigaction(signal, &action, nullptr));
  }
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

GuardedMapping::GuardedMapping(const void* begin, std::size_t bytes, const std::string& path) {
  static_cast<void>(Table());  // constructed before any handler can run
  for (std::size_t i = 0; i < kMappingSlots; ++i) {
    MappingSlot& slot = Table().mappings[i];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    const std::string message =
        "vek: " + path.substr(0, PATH_MAX) + ": the file was cut short while it was read\n";
    std::memcpy(slot.message.data(), message.data(), message.size());
    slot.length = message.size();
    slot.begin.store(reinterpret_cast<std::uintptr_t>(begin));
    slot.end.store(reinterpret_cast<std::uintptr_t>(begin) + bytes);
    slot.state.store(kReady);
    slot_ = static_cast<int>(i);
    struct sigaction action {};
    action.sa_sigaction = &OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    static_cast<void>(::sigaction(SIGBUS, &action, nullptr));
    return;
  }
  throw std::length_error("too many mapped inputs at once");
}

GuardedMapping::~GuardedMapping() {
  if (slot_ >= 0) Table().mappings[static_cast<std::size_t>(slot_)].state.store(kFree);
}

TemporaryPath::TemporaryPath(const std::string& path) {
  if (path.size() >= PATH_MAX) throw std::length_error("the path is too long: " + path);
  for (std::size_t i = 0; i < kTemporarySlots; ++i) {
    Slot& slot = Table().slots[i];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
    slot.state.store(kReady);
    slot_ = static_cast<int>(i);
    return;
  }
  throw std::length_error("too many temporary files at once");
}

TemporaryPath::TemporaryPath(TemporaryPath&& other) noexcept : slot_(other.slot_) {
  other.slot_ = -1;
}

TemporaryPath& TemporaryPath::operator=(TemporaryPath&& other) noexcept {
  if (this != &other) {
    Release();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

TemporaryPath::~TemporaryPath() { Release(); }

void TemporaryPath::Release() {
  if (slot_ < 0) return;
  Table().slots[static_cast<std::size_t>(slot_)].state.store(kFree);
  slot_ = -1;
}

TerminationHold::TerminationHold() { Table().holds.fetch_add(1); }

TerminationHold::~TerminationHold() {
  SignalTable& table = Table();
  if (table.holds.fetch_sub(1) == 1) {
    if (const int signal = table.heldSignal.exchange(0); signal != 0) CleanUpAndExit(signal);
  }
}

}  // namespace vek
