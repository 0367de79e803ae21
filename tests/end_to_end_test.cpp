// Runs both real programs on every case under tests/cases (the layout of a
// case is in tests/case_runner.h): the console with its time stamps masked,
// the error stream, the exit code and every file in the working directory.

#include "tests/case_runner.h"
#include "tests/support/param_names.h"

namespace vek::test {
namespace {

const CaseFolder kProgramCases{
    "tests/cases",
    {{"VEK6WIN", "expect.VEK6WIN"}, {"vek5", "expect.vek5"}},
    ".console",
    true,
};

INSTANTIATE_TEST_SUITE_P(Cases, EndToEndTest, ::testing::ValuesIn(CasesOf(kProgramCases)),
                         CaseName());

}  // namespace
}  // namespace vek::test
