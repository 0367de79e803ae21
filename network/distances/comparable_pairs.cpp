#include "network/distances/comparable_pairs.h"

#include <algorithm>
#include <utility>

#include "network/distances/encoded_sequences.h"
#include "network/execution/worker_team.h"

namespace vek::network {

namespace {

constexpr std::size_t kBitsPerWord = 64;
constexpr std::size_t kRowsPerPiece = 64;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool Meet(const std::uint64_t* x, const std::uint64_t* y, std::size_t words) {
  for (std::size_t w = 0; w < words; ++w) {
    if ((x[w] & y[w]) != 0) return true;
  }
  return false;
}

bool PairBefore(const SequencePair& x, const SequencePair& y) {
  return x.a != y.a ? x.a < y.a : x.b < y.b;
}

/// Keeps the smallest `limit` pairs of `pairs`, sorted.
void KeepFirst(std::vector<SequencePair>& pairs, std::size_t limit) {
  std::sort(pairs.begin(), pairs.end(), PairBefore);
  if (pairs.size() > limit) pairs.resize(limit);
}

}  // namespace

ComparablePairs::ComparablePairs(std::span<const std::string> rows, WorkerTeam& team)
    : count_(rows.size()) {
  std::size_t columns = rows.empty() ? 0 : rows[0].size();
  for (const auto& row : rows) columns = std::min(columns, row.size());
  words_ = (columns + kBitsPerWord - 1) / kBitsPerWord;
  planes_.assign(count_ * words_, 0);
  flagged_.assign(count_, 0);
  core_ = count_;
  unjoined_ = count_;
  const std::size_t best = FillPlanes(rows, columns, team);
  std::vector<std::uint8_t> outside(count_, 1);
  const std::vector<std::uint32_t> others = RowsOutside(best, columns, outside);
  if (others.empty()) return;
  FindUncomparable(others, outside, team);
  FindUnjoined(others, outside);
}

std::size_t ComparablePairs::FillPlanes(std::span<const std::string> rows, std::size_t columns,
                                        WorkerTeam& team) {
  // The planes, and how many rows know each column.
  std::vector<std::vector<std::uint32_t>> known(static_cast<std::size_t>(team.size()));
  ParallelFor(team, count_, kRowsPerPiece, [&](std::size_t begin, std::size_t end, int worker) {
    auto& mine = known[static_cast<std::size_t>(worker)];
    if (mine.empty()) mine.assign(columns, 0);
    for (std::size_t r = begin; r < end; ++r) {
      std::uint64_t* plane = planes_.data() + r * words_;
      for (std::size_t c = 0; c < columns; ++c) {
        if (!IsDeterminedBase(Upper(rows[r][c]))) continue;
        plane[c / kBitsPerWord] |= std::uint64_t{1} << (c % kBitsPerWord);
        ++mine[c];
      }
    }
  });
  std::vector<std::uint32_t> perColumn(columns, 0);
  for (const auto& mine : known) {
    for (std::size_t c = 0; c < mine.size(); ++c) perColumn[c] += mine[c];
  }
  std::size_t best = columns;
  for (std::size_t c = 0; c < columns; ++c) {
    if (best == columns || perColumn[c] > perColumn[best]) best = c;
  }
  return best;
}

std::vector<std::uint32_t> ComparablePairs::RowsOutside(std::size_t best, std::size_t columns,
                                                        std::vector<std::uint8_t>& outside) {
  std::vector<std::uint32_t> others;
  for (std::size_t r = 0; r < count_; ++r) {
    const std::uint64_t* plane = Plane(r);
    if (best < columns && ((plane[best / kBitsPerWord] >> (best % kBitsPerWord)) & 1) != 0) {
      outside[r] = 0;
      if (core_ == count_) core_ = r;
    } else {
      others.push_back(static_cast<std::uint32_t>(r));
    }
    if (std::none_of(plane, plane + words_, [](std::uint64_t w) { return w != 0; })) {
      empty_.push_back(static_cast<std::uint32_t>(r));
    }
  }
  return others;
}

void ComparablePairs::FindUncomparable(const std::vector<std::uint32_t>& others,
                                       const std::vector<std::uint8_t>& outside, WorkerTeam& team) {
  struct Found {
    std::uint64_t count = 0;
    std::vector<SequencePair> first;
    std::vector<std::uint32_t> flagged;
  };
  std::vector<Found> found(static_cast<std::size_t>(team.size()));
  ParallelFor(team, others.size(), 1, [&](std::size_t begin, std::size_t end, int worker) {
    Found& mine = found[static_cast<std::size_t>(worker)];
    for (std::size_t i = begin; i < end; ++i) {
      const std::uint32_t a = others[i];
      bool any = false;
      for (std::uint32_t b = 0; b < count_; ++b) {
        if (b == a || (b < a && outside[b] != 0)) continue;
        if (Meet(Plane(a), Plane(b), words_)) continue;
        any = true;
        ++mine.count;
        mine.flagged.push_back(b);
        mine.first.push_back(SequencePair{std::min(a, b), std::max(a, b)});
        if (mine.first.size() > 4 * kFirstPairs) KeepFirst(mine.first, kFirstPairs);
      }
      if (any) mine.flagged.push_back(a);
    }
  });
  for (Found& mine : found) {
    uncomparable_ += mine.count;
    for (const std::uint32_t r : mine.flagged) flagged_[r] = 1;
    firstPairs_.insert(firstPairs_.end(), mine.first.begin(), mine.first.end());
  }
  KeepFirst(firstPairs_, kFirstPairs);
}

void ComparablePairs::FindUnjoined(const std::vector<std::uint32_t>& others,
                                   const std::vector<std::uint8_t>& outside) {
  // The rows joined to the core: the columns they know spread from the
  // core's, pass after pass, until a pass joins no row.
  if (core_ == count_) {
    unjoined_ = 0;
    return;
  }
  std::vector<std::uint64_t> reached(words_, 0);
  for (std::size_t r = 0; r < count_; ++r) {
    if (outside[r] != 0) continue;
    for (std::size_t w = 0; w < words_; ++w) reached[w] |= Plane(r)[w];
  }
  std::vector<std::uint32_t> waiting = others;
  for (bool grew = true; grew && !waiting.empty();) {
    grew = false;
    std::vector<std::uint32_t> still;
    for (const std::uint32_t r : waiting) {
      if (Meet(Plane(r), reached.data(), words_)) {
        for (std::size_t w = 0; w < words_; ++w) reached[w] |= Plane(r)[w];
        grew = true;
      } else {
        still.push_back(r);
      }
    }
    waiting = std::move(still);
  }
  if (!waiting.empty()) unjoined_ = waiting.front();
}

ComparablePairs::ComparablePairs(std::size_t words, std::vector<std::uint64_t> planes,
                                 std::vector<std::uint8_t> flags)
    : count_(flags.size()),
      words_(words),
      planes_(std::move(planes)),
      flagged_(std::move(flags)),
      core_(flagged_.size()),
      unjoined_(flagged_.size()) {}

bool ComparablePairs::Comparable(std::size_t a, std::size_t b) const {
  if (flagged_[a] == 0 || flagged_[b] == 0) return true;
  return Meet(Plane(a), Plane(b), words_);
}

ComparablePairs ComparablePairs::Subset(std::span<const std::uint32_t> keep) const {
  ComparablePairs out;
  out.count_ = keep.size();
  out.words_ = words_;
  out.planes_.resize(keep.size() * words_);
  out.flagged_.resize(keep.size());
  for (std::size_t i = 0; i < keep.size(); ++i) {
    std::copy_n(Plane(keep[i]), words_,
                out.planes_.begin() + static_cast<std::ptrdiff_t>(i * words_));
    out.flagged_[i] = flagged_[keep[i]];
  }
  out.uncomparable_ = uncomparable_;
  out.firstPairs_ = firstPairs_;
  out.core_ = out.count_;
  out.unjoined_ = out.count_;
  return out;
}

}  // namespace vek::network
