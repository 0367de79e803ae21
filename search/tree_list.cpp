#include "search/tree_list.h"

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>

namespace vek {

// A block header followed by room for `capacity` nodes. Blocks grow from a
// few nodes (most runs list one or two trees) to a fixed size, so that the
// unused tail of the last block stays small against a long list.
struct TreeList::Block {
  Block* previous;
  std::size_t capacity;
  std::size_t used;

  TreeNode* nodes() { return reinterpret_cast<TreeNode*>(this + 1); }
};

namespace {

constexpr std::size_t kFirstBlockNodes = 4;
constexpr std::size_t kLargestBlockNodes = 4096;

static_assert(std::is_trivially_destructible_v<TreeNode>);
static_assert(sizeof(TreeNode) <= 56, "a listed tree should cost at most 56 bytes");

}  // namespace

TreeList::~TreeList() { ClearTrees(); }

std::int64_t TreeList::ReservedBytesFor(std::int64_t trees) {
  // The blocks NewNode obtains: kFirstBlockNodes, doubling up to
  // kLargestBlockNodes, then kLargestBlockNodes each.
  std::int64_t bytes = 0;
  auto capacity = static_cast<std::int64_t>(kFirstBlockNodes);
  constexpr auto kLargest = static_cast<std::int64_t>(kLargestBlockNodes);
  constexpr auto kHeader = static_cast<std::int64_t>(sizeof(Block));
  constexpr auto kNode = static_cast<std::int64_t>(sizeof(TreeNode));
  while (trees > 0 && capacity < kLargest) {
    bytes += kHeader + capacity * kNode;
    trees -= capacity;
    capacity *= 2;
  }
  if (trees > 0) {
    const std::int64_t blocks = (trees + kLargest - 1) / kLargest;
    bytes += blocks * (kHeader + kLargest * kNode);
  }
  return bytes;
}

void TreeList::CheckRoomFor(std::int64_t moreTrees) const {
  if (memoryLimit_ <= 0 || moreTrees <= 0) return;
  // Beyond the bound in bytes: more nodes than any machine holds.
  constexpr std::int64_t kCountBeyondAnyBound = std::int64_t{1} << 56;
  if (moreTrees >= kCountBeyondAnyBound - size_ ||
      ReservedBytesFor(size_ + moreTrees) > memoryLimit_) {
    ThrowMemoryExhausted(std::to_string(size_ + moreTrees) + " trees do not fit in " +
                         std::to_string(memoryLimit_) + " bytes");
  }
}

TreeNode* TreeList::NewNode() {
  static_assert(sizeof(Block) % alignof(TreeNode) == 0, "nodes follow the header aligned");
  if (lastBlock_ == nullptr || lastBlock_->used == lastBlock_->capacity) {
    std::size_t capacity = kFirstBlockNodes;
    if (lastBlock_ != nullptr && lastBlock_->capacity < kLargestBlockNodes) {
      capacity = lastBlock_->capacity * 2;
    } else if (lastBlock_ != nullptr) {
      capacity = kLargestBlockNodes;
    }
    const std::size_t bytes = sizeof(Block) + capacity * sizeof(TreeNode);
    // Some searches would list astronomically many trees; they must end
    // with the memory-exhausted error while the machine still has room,
    // not drive it into swapping.
    if (memoryLimit_ > 0 && reservedBytes_ + static_cast<std::int64_t>(bytes) > memoryLimit_) {
      ThrowMemoryExhausted("more trees than fit in " + std::to_string(memoryLimit_) + " bytes");
    }
    void* memory = ::operator new(bytes, std::nothrow);
    if (memory == nullptr) ThrowMemoryExhausted("no memory for a tree node");
    lastBlock_ = new (memory) Block{lastBlock_, capacity, 0};
    reservedBytes_ += static_cast<std::int64_t>(bytes);
  }
  return lastBlock_->nodes() + lastBlock_->used++;
}

void TreeList::AppendTree(const EdgeSet& tree) {
  // cppcheck 2.10 loses track of a pointer made by placement new with a
  // braced initialiser; `node` is read just below.
  // cppcheck-suppress [unreadVariable, unusedAllocatedMemory]
  TreeNode* node = new (NewNode()) TreeNode{tree, nullptr};
  if (empty_) {
    head_ = node;
    empty_ = false;
  } else {
    tail_->next = node;
  }
  tail_ = node;
  ++size_;
}

void TreeList::ClearTrees() {
  while (lastBlock_ != nullptr) {
    Block* previous = lastBlock_->previous;
    ::operator delete(static_cast<void*>(lastBlock_));
    lastBlock_ = previous;
  }
  head_ = nullptr;
  tail_ = nullptr;
  empty_ = true;
  size_ = 0;
  reservedBytes_ = 0;
}

void TreeList::MarkEmpty() { ClearTrees(); }

}  // namespace vek
