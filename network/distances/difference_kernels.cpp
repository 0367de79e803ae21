#include "network/distances/difference_kernels.h"

#include "network/distances/difference_kernels_scalar.h"

namespace vek::network {

namespace internal {

DifferenceKernel PortableKernel(int planes, bool masked) {
  return masked ? ScalarKernelFor<true>(planes) : ScalarKernelFor<false>(planes);
}

}  // namespace internal

namespace {

bool HasAvx2() {
  __builtin_cpu_init();
  return static_cast<bool>(__builtin_cpu_supports("avx2")) &&
         static_cast<bool>(__builtin_cpu_supports("popcnt"));
}

bool HasPopcnt() {
  __builtin_cpu_init();
  return static_cast<bool>(__builtin_cpu_supports("popcnt"));
}

}  // namespace

DifferenceKernel SelectDifferenceKernel(int planes, bool masked, KernelChoice choice) {
  if (choice == KernelChoice::kBest) {
    if (HasAvx2()) return internal::Avx2Kernel(planes, masked);
    if (HasPopcnt()) return internal::PopcntKernel(planes, masked);
  }
  return internal::PortableKernel(planes, masked);
}

}  // namespace vek::network
