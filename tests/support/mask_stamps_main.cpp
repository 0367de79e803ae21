// Copies standard input to standard output with every time stamp masked, as
// the end-to-end tests compare consoles: tests/update_expectations.sh writes
// the expectations through it.
#include <iostream>
#include <iterator>
#include <string>

#include "tests/support/stamp_mask.h"

int main() {
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::cout << vek::test::MaskStamps(text);
  return std::cout.good() ? 0 : 1;
}
