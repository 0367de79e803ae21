#include "search/exhaustive_search_oracle.h"

#include <array>

namespace vek::test {

namespace {

// The tables are read without the bound checks of their accessors: every
// index below lies within 1 .. seqCount by construction, and the checks would
// cost the benchmark more than the search itself.

class ExhaustiveSearch {
 public:
  ExhaustiveSearch(const DistanceMatrix& distances, int seqCount, std::int16_t& minimalSum,
                   TreeList& trees, const CandidateObserver& observer)
      : seqCount_(static_cast<std::int16_t>(seqCount)),
        minimalSum_(minimalSum),
        trees_(trees),
        observer_(observer) {
    CheckIndex(seqCount, 2, kMaxSeqLimit, "sequence count");
    for (int a = 1; a <= seqCount; ++a) {
      for (int b = 1; b <= seqCount; ++b) {
        distance_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = distances.At(a, b);
      }
    }
    const int pairCount = seqCount * (seqCount - 1) / 2;
    for (int i = 1; i <= pairCount; ++i) {
      pairOfNumber_[static_cast<std::size_t>(i)] = PairOfNumber(static_cast<std::int16_t>(i));
    }
  }

  void Run() {
    const auto pairCount = static_cast<std::int16_t>(seqCount_ * (seqCount_ - 1) / 2);
    SearchTrees(pairCount, static_cast<std::int16_t>(seqCount_ - 1));
  }

 private:
  /// The pair with number i: (2,1) is 1, (3,1) is 2, (3,2) is 3, (4,1) is 4 ...
  static Edge PairOfNumber(std::int16_t i) {
    std::int16_t k = 2;
    while ((k - 1) * k / 2 < i) ++k;
    return Edge{k, static_cast<std::int16_t>(i - (k - 1) * (k - 2) / 2)};
  }

  Edge& Slot(int s) { return candidateTree_.slots[static_cast<std::size_t>(s - 1)]; }
  bool& Visited(int sequence) { return visited_[static_cast<std::size_t>(sequence)]; }
  void ClearVisited() {
    for (int v = 1; v <= seqCount_; ++v) Visited(v) = false;
  }

  void SearchTrees(std::int16_t last, std::int16_t slot) {
    for (std::int16_t i = slot; i <= last; ++i) {
      Slot(slot) = pairOfNumber_[static_cast<std::size_t>(i)];
      if (slot > 1) {
        SearchTrees(static_cast<std::int16_t>(i - 1), static_cast<std::int16_t>(slot - 1));
      } else {
        Evaluate();
      }
    }
  }

  bool AllVisited() {
    for (int v = 1; v <= seqCount_; ++v) {
      if (!Visited(v)) return false;
    }
    return true;
  }

  void Evaluate() {
    ClearVisited();
    for (int s = 1; s <= seqCount_ - 1; ++s) {
      Visited(Slot(s).first) = true;
      Visited(Slot(s).second) = true;
    }
    if (!AllVisited()) return Report(CandidateVerdict::kUntouched);

    ClearVisited();
    MarkReachable(1);
    if (!AllVisited()) return Report(CandidateVerdict::kDisconnected);

    std::int16_t candidateSum = 0;
    for (int s = 1; s <= seqCount_ - 1; ++s) {
      candidateSum = static_cast<std::int16_t>(candidateSum +
                                               distance_[static_cast<std::size_t>(Slot(s).first)]
                                                        [static_cast<std::size_t>(Slot(s).second)]);
    }
    if (candidateSum < minimalSum_) {
      minimalSum_ = candidateSum;
      trees_.ClearTrees();
      trees_.AppendTree(candidateTree_);
    } else if (candidateSum == minimalSum_) {
      trees_.AppendTree(candidateTree_);
    }
    Report(CandidateVerdict::kSpanning);
  }

  void MarkReachable(std::int16_t node) {
    for (int s = 1; s <= seqCount_ - 1; ++s) {
      const Edge edge = Slot(s);
      if (edge.first == node) {
        Visited(node) = true;
        if (!Visited(edge.second)) MarkReachable(edge.second);
      }
      if (edge.second == node) {
        Visited(node) = true;
        if (!Visited(edge.first)) MarkReachable(edge.first);
      }
    }
  }

  void Report(CandidateVerdict verdict) {
    if (observer_) observer_(candidateTree_, verdict);
  }

  const std::int16_t seqCount_;
  std::int16_t& minimalSum_;
  TreeList& trees_;
  const CandidateObserver& observer_;
  EdgeSet candidateTree_{};
  std::array<bool, kMaxSeqLimit + 1> visited_{};  // entries 1 .. seqCount
  std::array<std::array<std::int16_t, kMaxSeqLimit + 1>, kMaxSeqLimit + 1> distance_{};
  std::array<Edge, kMaxSeqLimit*(kMaxSeqLimit - 1) / 2 + 1> pairOfNumber_{};
};

}  // namespace

void ExhaustiveSearchTrees(const DistanceMatrix& distances, int seqCount, std::int16_t& minimalSum,
                           TreeList& trees, const CandidateObserver& observer) {
  ExhaustiveSearch(distances, seqCount, minimalSum, trees, observer).Run();
}

}  // namespace vek::test
