#pragma once
// Temporary files that a terminating signal removes. A file written under a
// temporary name is registered while it exists; SIGTERM, SIGINT and SIGHUP
// then unlink every registered path and end the process with 128 + the
// signal's number (143, 130, 129). SIGXFSZ is ignored, so that a file-size
// limit makes a write fail with EFBIG like any other failed write.
//
// The registry is the process's one table that a signal handler reads: a
// fixed number of slots, each a path in a fixed buffer and an atomic state,
// so that the handler needs neither a lock nor memory allocation.
//
// The same table holds the input files mapped into memory while they are
// read: a file cut short under its mapping makes the next read of the lost
// pages raise SIGBUS, which then ends the process as a fault of the input
// (a message naming the file, the temporary files removed, exit status 1)
// instead of a crash. A SIGBUS anywhere else keeps its default action.

#include <cstddef>
#include <string>

namespace vek {

/// Installs the handlers (idempotent): the three terminating signals clean
/// up and exit, SIGXFSZ is ignored.
void InstallTerminationCleanup();

/// A line that a terminating signal writes to standard error before the
/// clean-up (none when empty; cut at 512 bytes). Set it before a signal can
/// come: a handler that runs while it changes writes nothing.
void SetTerminationNote(const std::string& note);

/// While it lives, a SIGBUS in the `bytes` bytes from `begin`, where the
/// file `path` is mapped, ends the process with "vek: PATH: the file was cut
/// short while it was read" on standard error, the temporary files removed,
/// and exit status 1.
class GuardedMapping {
 public:
  GuardedMapping() = default;
  /// Registers the range (a path too long for the table is cut); throws
  /// std::length_error when the table is full.
  GuardedMapping(const void* begin, std::size_t bytes, const std::string& path);
  GuardedMapping(const GuardedMapping&) = delete;
  GuardedMapping& operator=(const GuardedMapping&) = delete;
  ~GuardedMapping();

 private:
  int slot_ = -1;
};

/// One registered temporary path; unregisters on destruction. The file
/// itself is left alone: its owner unlinks or renames it.
class TemporaryPath {
 public:
  TemporaryPath() = default;
  /// Registers `path`; throws std::length_error when it is too long or the
  /// table is full.
  explicit TemporaryPath(const std::string& path);
  TemporaryPath(TemporaryPath&& other) noexcept;
  TemporaryPath& operator=(TemporaryPath&& other) noexcept;
  TemporaryPath(const TemporaryPath&) = delete;
  TemporaryPath& operator=(const TemporaryPath&) = delete;
  ~TemporaryPath();

  /// Unregisters without touching the file.
  void Release();
  bool registered() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

/// While one exists, a terminating signal is held back: the handler notes
/// it and returns, and the last hold to end cleans up and exits. Renaming a
/// set of files into place runs under a hold, so that a signal leaves the
/// old set or the new one.
class TerminationHold {
 public:
  TerminationHold();
  TerminationHold(const TerminationHold&) = delete;
  TerminationHold& operator=(const TerminationHold&) = delete;
  ~TerminationHold();
};

/// The number of slots: outputs and their backups at once.
inline constexpr std::size_t kTemporarySlots = 32;

}  // namespace vek
