#include "search/tree_list.h"

#include <new>
#include <utility>

namespace vek {

TreeList::~TreeList() { ClearTrees(); }

void TreeList::AppendTree(const EdgeSet& tree) {
  auto* node = new (std::nothrow) TreeNode{tree, nullptr};
  if (node == nullptr) ThrowMemoryExhausted("no memory for a tree node");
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
  while (head_ != nullptr) delete std::exchange(head_, head_->next);
  tail_ = nullptr;
  empty_ = true;
  size_ = 0;
}

void TreeList::MarkEmpty() { ClearTrees(); }

}  // namespace vek
