#pragma once
// The runner of a folder of end-to-end cases, one for the programs' cases
// (tests/cases) and the import's (tests/import/cases): each case runs the
// real programs in a fresh working directory and compares what they leave
// with the case's expectations, byte for byte. tests/update_expectations.sh
// writes the expectations by the same rules.
//
// A case directory holds:
//   files/            copied into a fresh working directory
//   args              the arguments, one per line (optional)
//   stdin             what the operator types (optional)
//   EXPECT/           every file the directory must hold afterwards (none when
//                     absent)
//   EXPECT + OUTPUT   standard output (optional: empty when absent)
//   EXPECT.err        standard error (optional: empty when absent)
//   EXPECT.exit       the exit code
// where EXPECT is the program's expectation prefix and OUTPUT the folder's
// name for standard output. A case without EXPECT.exit does not run that
// program; a case that runs none fails.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vek::test {

/// One program a folder's cases run, with its expectations' prefix.
struct CaseProgram {
  std::string name;    ///< the executable in the build tree
  std::string expect;  ///< "expect.VEK6WIN", "expect"
};

/// A folder of cases and how its expectations are named.
struct CaseFolder {
  std::string folder;  ///< below the source root
  std::vector<CaseProgram> programs;
  std::string output;        ///< standard output's suffix: ".console", ".out"
  bool masksStamps = false;  ///< time stamps in standard output read as <stamp>
};

/// One case of a folder.
struct CaseParam {
  const CaseFolder* folder = nullptr;
  std::string name;
};

/// Test output names a case by its name.
void PrintTo(const CaseParam& param, std::ostream* out);

/// Every case of `folder`, in name order.
std::vector<CaseParam> CasesOf(const CaseFolder& folder);

/// Instantiated once per folder: INSTANTIATE_TEST_SUITE_P(Cases, EndToEndTest,
/// ::testing::ValuesIn(CasesOf(folder)), CaseName()), its cases named by
/// their folders.
class EndToEndTest : public ::testing::TestWithParam<CaseParam> {};

}  // namespace vek::test
