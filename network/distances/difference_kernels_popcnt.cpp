// Built with the population-count instruction enabled.
#include "network/distances/difference_kernels.h"
#include "network/distances/difference_kernels_scalar.h"

namespace vek::network::internal {

DifferenceKernel PopcntKernel(int planes, bool masked) {
  return masked ? ScalarKernelFor<true>(planes) : ScalarKernelFor<false>(planes);
}

}  // namespace vek::network::internal
