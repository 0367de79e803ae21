#pragma once
// Names for the cases of parameterised tests, so that a test's name (and
// CTest's) says which case it runs and stays put when cases are added or
// reordered.

#include <string>
#include <string_view>

namespace vek::test {

/// `text` as a test name: ASCII letters and digits kept, any other byte as
/// '_' (GoogleTest takes nothing else).
inline std::string TestNameOf(std::string_view text) {
  std::string name(text);
  for (char& c : name) {
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric) c = '_';
  }
  return name;
}

/// The name generator of cases with a `name`:
/// INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::Values(...), test::CaseName()).
struct CaseName {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return TestNameOf(info.param.name);
  }
};

}  // namespace vek::test
