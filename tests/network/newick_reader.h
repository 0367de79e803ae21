#pragma once
// A small Newick reader for the tests: a tree as its edges.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vek::network::test {

/// A Newick tree as its edges (parent name, child name, length) and root.
struct NewickTree {
  std::string root;
  std::set<std::tuple<std::string, std::string, std::uint32_t>> edges;
};

/// Reads one tree; unquoted underscores read as blanks.
class NewickReader {
 public:
  explicit NewickReader(std::string text) : text_(std::move(text)) {}
  NewickTree Read() {
    NewickTree tree;
    tree.root = Node(tree);
    EXPECT_EQ(Peek(), ';');
    ++at_;
    EXPECT_EQ(at_, text_.size());
    return tree;
  }

 private:
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  std::string Label() {
    std::string label;
    if (Peek() == '\'') {
      ++at_;
      for (;;) {
        if (at_ >= text_.size()) throw std::runtime_error("unclosed quote");
        const char c = text_[at_++];
        if (c == '\'') {
          if (Peek() != '\'') break;
          ++at_;
        }
        label += c;
      }
      return label;
    }
    while (at_ < text_.size() && std::string("(),:;").find(text_[at_]) == std::string::npos) {
      label += text_[at_] == '_' ? ' ' : text_[at_];
      ++at_;
    }
    return label;
  }
  std::string Node(NewickTree& tree) {
    std::vector<std::pair<std::string, std::uint32_t>> children;
    if (Peek() == '(') {
      do {
        ++at_;
        const std::string child = Node(tree);
        EXPECT_EQ(Peek(), ':');
        ++at_;
        std::size_t used = 0;
        const auto length = static_cast<std::uint32_t>(std::stoul(text_.substr(at_), &used));
        at_ += used;
        children.emplace_back(child, length);
      } while (Peek() == ',');
      EXPECT_EQ(Peek(), ')');
      ++at_;
    }
    std::string name = Label();
    for (const auto& [child, length] : children) tree.edges.emplace(name, child, length);
    return name;
  }

  std::string text_;
  std::size_t at_ = 0;
};

}  // namespace vek::network::test
