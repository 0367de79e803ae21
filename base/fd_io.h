#pragma once
// Checked operations on file descriptors. Each retries what a signal
// interrupted; the throwing forms end the run with a FatalError that names
// what failed and the system's reason, the Try forms hand the error number
// back to a caller that decides for itself.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vek {

/// openat(directoryFd, name, flags, mode); -1 with errno set on failure.
int TryOpenAt(int directoryFd, const std::string& name, int flags, mode_t mode = 0);

/// TryOpenAt, or a FatalError "what: reason".
int OpenAt(int directoryFd, const std::string& name, int flags, mode_t mode, std::string_view what);

/// Writes all of `data`, adding the bytes written to `done`; 0, or the error
/// number of the write that failed.
int TryWriteAll(int fd, std::string_view data, std::size_t& done);

/// TryWriteAll, or a FatalError "what: reason".
void WriteAll(int fd, std::string_view data, std::string_view what);

/// Reads up to `size` bytes; 0 at the end of the file. A failure is a
/// FatalError "what: reason".
std::size_t ReadSome(int fd, void* buffer, std::size_t size, std::string_view what);

/// Closes `fd`; a failure other than an interruption is a FatalError
/// "what: reason". The descriptor is gone either way.
void CloseChecked(int fd, std::string_view what);

}  // namespace vek
