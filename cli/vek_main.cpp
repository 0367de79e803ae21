// vek: the companion program of VEK6WIN and vek5.

#include <iostream>
#include <string>
#include <vector>

#include "cli/vek_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return vek::cli::RunVek(arguments, std::cout, std::cerr);
}
