#include "run/dialogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/console.h"
#include "base/text.h"

namespace vek {

namespace {

/// Refuses a results name that denotes the sequence file: creating the
/// results file would destroy the sequences before they are read.
bool RefuseSameFile(const FileNames& names, Console& console, int directoryFd) {
  if (!SameFile(directoryFd, names.inputFileName, names.resultsFileName)) return false;
  console.WriteLine("Results file " + Quoted(names.resultsFileName) + " is the input file " +
                    Quoted(names.inputFileName) + "; it cannot be overwritten.");
  return true;
}

}  // namespace

bool FileExists(int directoryFd, const std::string& name) {
  if (name.empty()) return false;
  // Non-blocking, so that probing a FIFO does not wait for a writer.
  int fd = ::openat(directoryFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;  // the probe's answer, not an error
  struct stat info {};
  bool isFile = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  ::close(fd);
  return isFile;
}

bool SameFile(int directoryFd, const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat infoA {};
  struct stat infoB {};
  if (::fstatat(directoryFd, a.c_str(), &infoA, 0) != 0) return false;
  if (::fstatat(directoryFd, b.c_str(), &infoB, 0) != 0) return false;
  return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

FileNames SettleFileNames(const BuildProfile& profile, const std::vector<std::string>& arguments,
                          Console& console, int directoryFd) {
  FileNames names;
  const std::size_t count = arguments.size();
  if (count > 3) {
    console.WriteLine("Too many arguments. (vek5 {sequences file} {results file} {-o})");
    return names;
  }
  bool overwriteOption = false;
  if (count == 3) {
    if (arguments[2] == "-O" || arguments[2] == "-o") {
      overwriteOption = true;
    } else {
      console.WriteLine("Undefined option: " + arguments[2] + ".");
      return names;
    }
  }

  if (count >= 2) {
    names.inputFileName = arguments[0];
    names.resultsFileName = arguments[1];
  } else if (count == 1) {
    names.inputFileName = arguments[0];
  } else {
    names.inputFileName = console.Ask(std::string("Input sequence file name =? ([Enter] = ") +
                                      Quoted(kDefaultInputName) + ") ");
    if (names.inputFileName.empty()) names.inputFileName = kDefaultInputName;
  }

  if (!FileExists(directoryFd, names.inputFileName)) {
    console.WriteLine("Input file " + Quoted(names.inputFileName) + " not found.");
    return names;
  }
  if (overwriteOption) {
    names.proceed = !RefuseSameFile(names, console, directoryFd);
    return names;
  }
  if (count <= 1) {
    names.resultsFileName = console.Ask(std::string("Output results file name =? ([Enter] = ") +
                                        Quoted(kDefaultResultsName) + ") ");
    if (names.resultsFileName.empty()) names.resultsFileName = kDefaultResultsName;
  }
  if (RefuseSameFile(names, console, directoryFd)) return names;

  char decision = '\0';
  if (!FileExists(directoryFd, names.resultsFileName)) {
    names.proceed = true;
    return names;
  }
  while (decision != 'N' && decision != 'Y' && decision != 'n' && decision != 'y') {
    std::string answer = console.Ask("File " + Quoted(names.resultsFileName) +
                                     " exists. Overwrite? ([Y]/[N]; [Enter] =[N]) ");
    if (answer.empty()) {
      decision = 'N';
    } else if (answer.size() == 1) {
      decision = answer[0];
    } else {
      console.WriteLine("Invalid input. Retry.");
    }
  }
  if (decision == 'N' || decision == 'n') {
    // The refusal's tail closes the quote itself, in the profile's words.
    console.WriteLine("Cannot overwrite file `" + names.resultsFileName +
                      std::string(profile.refusalTail));
    return names;
  }
  names.proceed = true;
  return names;
}

}  // namespace vek
