#pragma once
// The results file: created (emptied) once per run, every line ended by CR LF,
// buffered, every write checked. Whatever way the run ends, the lines written
// so far reach the file: Close() on the normal path, the destructor otherwise.

#include <string>
#include <string_view>

namespace vek {

class ResultsFile {
 public:
  /// Creates or empties `name`, relative to the directory `directoryFd`
  /// (AT_FDCWD for the process's working directory). Throws FatalError.
  ResultsFile(int directoryFd, std::string name);
  /// A file writing to an open descriptor that it owns (tests, /dev/full).
  static ResultsFile ForDescriptor(int fd, std::string name);
  ResultsFile(ResultsFile&& other) noexcept;
  ResultsFile& operator=(ResultsFile&&) = delete;
  ResultsFile(const ResultsFile&) = delete;
  ResultsFile& operator=(const ResultsFile&) = delete;
  /// Writes out what is buffered and closes, ignoring failures: on this path
  /// the run is already ending through a fatal error.
  ~ResultsFile();

  /// Appends text to the current line.
  void Write(std::string_view text);
  /// Appends a number right-aligned in `width` characters (plain for 0).
  void WriteNumber(long long value, int width = 0);
  /// Ends the current line with CR LF.
  void EndLine();
  /// Write(text), then EndLine().
  void WriteLine(std::string_view text = {});

  /// Writes out the buffer and closes the file; every failure is fatal.
  void Close();

  const std::string& name() const { return name_; }

 private:
  struct Adopt {};
  ResultsFile(Adopt, int fd, std::string name);
  void Flush();

  int fd_ = -1;
  std::string name_;
  std::string buffer_;
};

}  // namespace vek
