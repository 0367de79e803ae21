#include "network/input/sequence_set.h"

namespace vek::network {

std::vector<std::vector<std::string>> NumberedNames(std::size_t count) {
  std::vector<std::vector<std::string>> names;
  names.reserve(count);
  for (std::size_t k = 1; k <= count; ++k) names.push_back({std::to_string(k)});
  return names;
}

}  // namespace vek::network
