#include "network/spanning/tree_listing.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "network/spanning/minimal_network.h"

namespace vek::network {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

/// A link that the listing decides.
struct Choice {
  TreeEdge edge;
  std::uint32_t block = 0;
  std::uint32_t u = 0;  ///< global node numbers of its ends
  std::uint32_t v = 0;
};

class Lister {
 public:
  explicit Lister(const MinimalNetwork& network) : network_(network) { Prepare(); }

  std::uint64_t Run(std::uint64_t limit, const TreeVisitor& visit);

 private:
  void Prepare();
  std::uint32_t Find(std::uint32_t x) const {
    while (parent_[x] != x) x = parent_[x];
    return x;
  }
  bool CanLeaveOut(std::uint32_t i);
  /// Takes a link that is left out off its two ends' lists, so that the
  /// searches pass over only the links still open; Reopen undoes it. The
  /// listing opens and closes links in last-in first-out order, which lets
  /// each undo swap back exactly what its close swapped.
  void Close(std::uint32_t link);
  void Reopen(std::uint32_t link);
  /// Where where_ and before_ keep `end` (0: u, 1: v) of `link`.
  static std::size_t EndOf(std::uint32_t link, std::uint32_t end) {
    return 2 * std::size_t{link} + end;
  }
  /// Copies the links in every tree that lie between descending positions
  /// `from` and `to` (of the fixed links) into their slots.
  void PlaceFixed(std::uint32_t from, std::uint32_t to) {
    if (to <= from) return;
    const std::size_t slot = slots_.size() - to - taken_;
    std::memcpy(slots_.data() + slot, fixed_.data() + (fixed_.size() - to),
                (to - from) * sizeof(TreeEdge));
  }

  const MinimalNetwork& network_;
  std::vector<Choice> choices_;            ///< highest pair number first
  std::vector<TreeEdge> fixed_;            ///< links in every tree, ascending
  std::vector<std::uint32_t> fixedAbove_;  ///< per choice: fixed links numbered higher
  std::uint32_t needed_ = 0;
  // The blocks' nodes, numbered one after another over all blocks.
  std::vector<std::uint32_t> parent_;
  std::vector<std::uint32_t> size_;
  std::vector<std::uint32_t> adjacencyBegin_;  ///< per node, into adjacent_
  std::vector<std::uint32_t> adjacent_;        ///< choices at each node, the open ones first
  std::vector<std::uint32_t> openCount_;       ///< per node: its open choices
  std::vector<std::uint32_t> where_;           ///< per choice and end: its place in adjacent_
  std::vector<std::uint32_t> before_;          ///< per choice and end: its place before Close
  std::vector<std::uint64_t> seen_;            ///< per node: last search that reached it
  std::uint64_t search_ = 0;
  std::vector<std::uint32_t> queue_;
  std::vector<TreeEdge> slots_;
  std::uint32_t taken_ = 0;
};

void Lister::Prepare() {
  const MinimalNetwork& net = network_;
  std::vector<std::uint32_t> nodeBase(net.blocks.size(), kNone);
  std::uint32_t nodes = 0;
  for (std::size_t b = 0; b < net.blocks.size(); ++b) {
    if (net.blocks[b].links.size() > 1) {
      nodeBase[b] = nodes;
      nodes += net.blocks[b].nodeCount;
      needed_ += net.blocks[b].nodeCount - 1;
    }
  }
  // Highest pair number first.
  for (std::size_t i = net.links.size(); i-- > 0;) {
    const NetworkLink* it = &net.links[i];
    const TreeEdge edge{it->b, it->a};
    if (nodeBase[it->block] == kNone) {
      fixed_.push_back(edge);
    } else {
      fixedAbove_.push_back(static_cast<std::uint32_t>(fixed_.size()));
      choices_.push_back(
          Choice{edge, it->block, nodeBase[it->block] + it->u, nodeBase[it->block] + it->v});
    }
  }
  std::reverse(fixed_.begin(), fixed_.end());
  fixedAbove_.push_back(static_cast<std::uint32_t>(fixed_.size()));
  parent_.resize(nodes);
  for (std::uint32_t x = 0; x < nodes; ++x) parent_[x] = x;
  size_.assign(nodes, 1);
  adjacencyBegin_.assign(nodes + 1, 0);
  for (const Choice& c : choices_) {
    ++adjacencyBegin_[c.u + 1];
    ++adjacencyBegin_[c.v + 1];
  }
  for (std::uint32_t x = 0; x < nodes; ++x) adjacencyBegin_[x + 1] += adjacencyBegin_[x];
  adjacent_.resize(2 * choices_.size());
  std::vector<std::uint32_t> fill(adjacencyBegin_.begin(), adjacencyBegin_.end() - 1);
  where_.resize(2 * choices_.size());
  before_.resize(2 * choices_.size());
  for (std::uint32_t i = 0; i < choices_.size(); ++i) {
    where_[EndOf(i, 0)] = fill[choices_[i].u];
    adjacent_[fill[choices_[i].u]++] = i;
    where_[EndOf(i, 1)] = fill[choices_[i].v];
    adjacent_[fill[choices_[i].v]++] = i;
  }
  openCount_.resize(nodes);
  for (std::uint32_t x = 0; x < nodes; ++x) {
    openCount_[x] = adjacencyBegin_[x + 1] - adjacencyBegin_[x];
  }
  seen_.assign(nodes, 0);
  const std::size_t edges = net.sequenceCount == 0 ? 0 : net.sequenceCount - 1;
  slots_.resize(edges);
}

void Lister::Close(std::uint32_t link) {
  for (std::uint32_t end = 0; end < 2; ++end) {
    const std::uint32_t x = end == 0 ? choices_[link].u : choices_[link].v;
    const std::uint32_t at = where_[EndOf(link, end)];
    const std::uint32_t last = adjacencyBegin_[x] + --openCount_[x];
    const std::uint32_t moved = adjacent_[last];
    // The moved choice's end at x (a block's links join two different nodes).
    const std::uint32_t movedEnd = choices_[moved].u == x ? 0 : 1;
    adjacent_[at] = moved;
    where_[EndOf(moved, movedEnd)] = at;
    adjacent_[last] = link;
    where_[EndOf(link, end)] = last;
    before_[EndOf(link, end)] = at;
  }
}

void Lister::Reopen(std::uint32_t link) {
  for (std::uint32_t end = 2; end-- > 0;) {
    const std::uint32_t x = end == 0 ? choices_[link].u : choices_[link].v;
    const std::uint32_t last = adjacencyBegin_[x] + openCount_[x]++;
    const std::uint32_t at = before_[EndOf(link, end)];
    const std::uint32_t moved = adjacent_[at];
    const std::uint32_t movedEnd = choices_[moved].u == x ? 0 : 1;
    adjacent_[last] = moved;
    where_[EndOf(moved, movedEnd)] = last;
    adjacent_[at] = link;
    where_[EndOf(link, end)] = at;
  }
}

bool Lister::CanLeaveOut(std::uint32_t i) {
  const Choice& c = choices_[i];
  if (Find(c.u) == Find(c.v)) return true;  // the links taken join its ends
  // Is v reached from u over the block's open links other than this one?
  ++search_;
  queue_.clear();
  queue_.push_back(c.u);
  seen_[c.u] = search_;
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    const std::uint32_t x = queue_[head];
    const std::uint32_t end = adjacencyBegin_[x] + openCount_[x];
    for (std::uint32_t a = adjacencyBegin_[x]; a < end; ++a) {
      const std::uint32_t link = adjacent_[a];
      if (link == i) continue;
      const Choice& other = choices_[link];
      const std::uint32_t y = other.u == x ? other.v : other.u;
      if (seen_[y] == search_) continue;
      if (y == c.v) return true;
      seen_[y] = search_;
      queue_.push_back(y);
    }
  }
  return false;
}

std::uint64_t Lister::Run(std::uint64_t limit, const TreeVisitor& visit) {
  if (network_.sequenceCount < 2) {
    if (network_.sequenceCount == 1) visit(std::span<const TreeEdge>());
    return network_.sequenceCount;
  }
  enum Stage : std::uint8_t { kEnter, kLeftOut, kTaken };
  struct Frame {
    std::uint32_t index;
    Stage stage;
    bool closed;          ///< the link was left out
    std::uint32_t child;  ///< the root joined under another, or kNone
  };
  std::vector<Frame> frames;
  frames.reserve(choices_.size() + 1);
  frames.push_back(Frame{0, kEnter, false, kNone});
  std::uint64_t listed = 0;
  const auto choiceCount = static_cast<std::uint32_t>(choices_.size());
  while (!frames.empty()) {
    Frame& frame = frames.back();
    const std::uint32_t i = frame.index;
    switch (frame.stage) {
      case kEnter: {
        const std::uint32_t above = i == 0 ? 0 : fixedAbove_[i - 1];
        if (taken_ == needed_) {
          // Every block is complete: the links left are out, the fixed
          // links below are in.
          PlaceFixed(above, static_cast<std::uint32_t>(fixed_.size()));
          ++listed;
          if (!visit(std::span<const TreeEdge>(slots_)) || listed == limit) return listed;
          frames.pop_back();
          break;
        }
        PlaceFixed(above, fixedAbove_[i]);
        frame.stage = kLeftOut;
        if (i < choiceCount && CanLeaveOut(i)) {
          Close(i);
          frame.closed = true;
          frames.push_back(Frame{i + 1, kEnter, false, kNone});
        }
        break;
      }
      case kLeftOut: {
        if (frame.closed) Reopen(i);
        frame.stage = kTaken;
        if (i >= choiceCount) {
          frames.pop_back();
          break;
        }
        const Choice& c = choices_[i];
        std::uint32_t x = Find(c.u);
        std::uint32_t y = Find(c.v);
        if (x == y) {
          frames.pop_back();
          break;
        }
        if (size_[x] < size_[y]) std::swap(x, y);
        parent_[y] = x;
        size_[x] += size_[y];
        frame.child = y;
        slots_[slots_.size() - 1 - fixedAbove_[i] - taken_] = c.edge;
        ++taken_;
        frames.push_back(Frame{i + 1, kEnter, false, kNone});
        break;
      }
      case kTaken: {
        const std::uint32_t y = frame.child;
        const std::uint32_t x = parent_[y];
        size_[x] -= size_[y];
        parent_[y] = y;
        --taken_;
        frames.pop_back();
        break;
      }
    }
  }
  return listed;
}

}  // namespace

std::uint64_t ListMinimalTrees(const MinimalNetwork& network, std::uint64_t limit,
                               const TreeVisitor& visit) {
  if (!network.spelledOut) {
    throw std::runtime_error(
        "the trees are not listed: the links between identical sequences are more than " +
        std::to_string(kSpelledOutLinks) + " (--collapse merges them)");
  }
  Lister lister(network);
  return lister.Run(limit, visit);
}

}  // namespace vek::network
