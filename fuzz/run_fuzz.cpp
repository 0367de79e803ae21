// The whole run of both programs, in-process, on arbitrary sequence files
// with the console answers fixed: it must end the way the program ends
// itself or with the memory-exhausted error of a too long tree list, and
// leave nothing but its input and results file behind.

#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "profiles/build_profile.h"
#include "run/fatal_error.h"
#include "run/run_driver.h"
#include "run/time_stamp.h"

namespace {

class FixedClock : public vek::Clock {
 public:
  vek::CalendarDate ReadDate() override { return {1997, 3, 7, 5}; }
  vek::ClockTime ReadTime() override { return {9, 5, 0, 7}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vek::fuzz::ScratchDirectory dir;
  dir.Write("in.chr", data, size);
  for (const vek::BuildProfile* profile : {&vek::kVek6Win, &vek::kVek5}) {
    std::istringstream in("\n");
    std::ostringstream out;
    std::ostringstream err;
    FixedClock clock;
    vek::RunEnvironment environment{.arguments = {"in.chr", "out.txt", "-o"},
                                    .consoleIn = in,
                                    .consoleOut = out,
                                    .errors = err,
                                    .clock = clock,
                                    .directoryFd = dir.fd(),
                                    .treeMemoryLimit = 256 * 1024};
    int code = vek::RunProgram(*profile, environment);
    if (code != 0 && code != vek::kMemoryExhausted) std::abort();
    if (dir.EntryCount() != 2) std::abort();  // in.chr and out.txt, no temporary file
  }
  return 0;
}
