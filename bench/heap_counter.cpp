// Counts the bytes obtained through operator new, with the allocator's own
// header of each chunk, so that the memory per listed tree counts what the
// system gives. Replaces the global operator new and delete of the benchmark.

#include "bench/heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> heapBytes{0};

std::int64_t ChunkBytes(void* memory) {
  return static_cast<std::int64_t>(malloc_usable_size(memory) + sizeof(std::size_t));
}

void* Counted(void* memory) {
  if (memory != nullptr) heapBytes.fetch_add(ChunkBytes(memory), std::memory_order_relaxed);
  return memory;
}

void Release(void* memory) {
  if (memory == nullptr) return;
  heapBytes.fetch_sub(ChunkBytes(memory), std::memory_order_relaxed);
  std::free(memory);
}

}  // namespace

std::int64_t HeapBytes() { return heapBytes.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) {
  void* memory = Counted(std::malloc(size == 0 ? 1 : size));
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Counted(std::malloc(size == 0 ? 1 : size));
}
void operator delete(void* memory) noexcept { Release(memory); }
void operator delete[](void* memory) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Release(memory); }
