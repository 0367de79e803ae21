/*
 * Checks the tile search for minimal links against the search that grows one tree over all the
 * sequences. Small sets of rows, chosen for ties, copies and gaps, go through both, and the two
 * sorted lists must agree link by link as well as in total length. The pair filter and the choice
 * of block side are also tested on their own with hand-worked values. For the search shared
 * between processes, threads take the processes' place and meet in an in-memory exchange, where
 * process 0 must dismiss the others before the threads can be joined.
 */
#include "network/spanning/link_tiles.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "network/distances/comparable_pairs.h"
#include "network/distances/encoded_sequences.h"
#include "network/execution/progress.h"
#include "network/execution/worker_team.h"
#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

using test::EvolvedRows;
using test::RandomRows;

struct Case {
  const char* name;
  std::vector<std::string> rows;
  MissingRule rule;
};

/// Random rows over few letters (many ties), evolved rows with copies (ties
/// and distance 0), and rows with gaps under both rules (under the pairwise
/// rule some pairs share no column).
std::vector<Case> Cases() {
  // The fixed seed lets a failing case be run again on the same rows.
  std::mt19937_64 random(11);
  std::vector<Case> cases;
  cases.push_back({"random", RandomRows(random, 37, 6, "AC"), MissingRule::kReference});
  cases.push_back({"evolved", EvolvedRows(random, 41, 60, 0.8), MissingRule::kReference});
  std::vector<std::string> gapped = RandomRows(random, 29, 8, "ACN-");
  cases.push_back({"gaps, reference rule", gapped, MissingRule::kReference});
  // Mostly unknown rows, each known at column 0 or 1 and row 0 at both:
  // row 0 joins them all, though many pairs share no column.
  std::vector<std::string> sparse = RandomRows(random, 31, 7, "ACNNNN");
  // Rows 2 and 3, say, become "AN..." and "NC...": they share a column only if a later one happens
  // to be known in both. Row 0 becomes "AC...", so it meets every even row at column 0 and every
  // odd row at column 1, which keeps the tree connected.
  for (std::size_t r = 0; r < sparse.size(); ++r) {
    sparse[r][0] = r % 2 == 0 ? 'A' : 'N';
    sparse[r][1] = r % 2 == 0 ? 'N' : 'C';
  }
  sparse[0][1] = 'C';
  cases.push_back({"gaps, pairwise", sparse, MissingRule::kPairwise});
  return cases;
}

struct Encoded {
  EncodedSequences rows;
  std::optional<ComparablePairs> pairs;
};

// The table of comparable pairs is built under the pairwise rule only; left empty, it reaches the
// tile search as a null pointer.
Encoded Encode(const Case& c, WorkerTeam& team) {
  EncodeOptions options;
  options.rule = c.rule;
  Encoded encoded{EncodedSequences(c.rows, options, team), std::nullopt};
  if (c.rule == MissingRule::kPairwise) encoded.pairs.emplace(c.rows, team);
  return encoded;
}

// Gives the expected result, picking the overload that skips pairs without a shared column when
// the case has such a table.
MinimalLinks Today(const Encoded& encoded, WorkerTeam& team) {
  QuietProgress quiet;
  return encoded.pairs ? FindMinimalLinks(encoded.rows, *encoded.pairs, team, quiet)
                       : FindMinimalLinks(encoded.rows, team, quiet);
}

// Comparing index by index works because both searches return links sorted by distance, then pair
// number. The size is asserted first, since the loop indexes `expected` by positions of `found`.
void ExpectSame(const MinimalLinks& expected, const MinimalLinks& found) {
  EXPECT_EQ(found.minimalSum, expected.minimalSum);
  ASSERT_EQ(found.links.size(), expected.links.size());
  for (std::size_t k = 0; k < found.links.size(); ++k) {
    const CandidateLink& x = found.links[k];
    const CandidateLink& y = expected.links[k];
    ASSERT_TRUE(x == y) << "link " << k << ": " << x.a << "-" << x.b << " at " << x.distance
                        << ", expected " << y.a << "-" << y.b << " at " << y.distance;
  }
}

TEST(LinkTilesTest, EveryTileSideGivesTodaysLinks) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    WorkerTeam team(3);
    const Encoded encoded = Encode(c, team);
    const MinimalLinks expected = Today(encoded, team);
    ASSERT_FALSE(expected.links.empty());
    // Guards the test data: if every pair shared a column, the pairwise case would no longer
    // exercise the skipping of pairs.
    const bool someUncomparable = encoded.pairs && encoded.pairs->uncomparable() > 0;
    if (c.rule == MissingRule::kPairwise) {
      EXPECT_TRUE(someUncomparable);
    }
    // Runs from blocks of a single row up to one block holding all the rows, where the only tile
    // is the diagonal one.
    for (std::size_t side = 1; side <= c.rows.size(); ++side) {
      SCOPED_TRACE("side " + std::to_string(side));
      TileOptions options;
      options.side = side;
      QuietProgress quiet;
      ExpectSame(expected,
                 FindMinimalLinksByTiles(encoded.rows, encoded.pairs ? &*encoded.pairs : nullptr,
                                         options, team, quiet));
    }
  }
}

TEST(LinkTilesTest, ManyTilesAndThreadsOnLargerEvolvedData) {
  std::mt19937_64 random(5);
  const Case c{"evolved", EvolvedRows(random, 900, 300, 1.5), MissingRule::kReference};
  WorkerTeam team(4);
  const Encoded encoded = Encode(c, team);
  const MinimalLinks expected = Today(encoded, team);
  // Side 0 leaves the choice to the search, which takes it from the row length.
  for (const std::size_t side : {std::size_t{7}, std::size_t{64}, std::size_t{0}}) {
    SCOPED_TRACE("side " + std::to_string(side));
    TileOptions options;
    options.side = side;
    QuietProgress quiet;
    ExpectSame(expected, FindMinimalLinksByTiles(encoded.rows, nullptr, options, team, quiet));
  }
}

/// Keeps what some minimal forest may hold, ties included; drops what a
/// path of strictly shorter pairs bypasses.
TEST(LinkTilesTest, FilterKeepsTiesAndDropsBypassedPairs) {
  LinkFilter filter(5);
  std::vector<CandidateLink> links{{0, 1, 1}, {1, 2, 1}, {0, 2, 2}, {2, 3, 2},
                                   {1, 3, 2}, {0, 3, 3}, {3, 4, 5}};
  // Distance 1 joins 0-1-2, so 0-2 at 2 is bypassed. Both 1-3 and 2-3 at 2 link 3 to that
  // component: both are kept, but the sum counts 2 once. Then 0-3 at 3 is bypassed and 3-4 adds 5,
  // giving 9.
  EXPECT_EQ(filter.Keep(links), 1U + 1U + 2U + 5U);
  SortLinks(links);
  const std::vector<CandidateLink> kept{{0, 1, 1}, {1, 2, 1}, {1, 3, 2}, {2, 3, 2}, {3, 4, 5}};
  EXPECT_EQ(links, kept);
  // The filter is ready again: the same set once more gives the same.
  std::vector<CandidateLink> again = kept;
  EXPECT_EQ(filter.Keep(again), 9U);
  SortLinks(again);
  EXPECT_EQ(again, kept);
}

/// Processes stood in for by threads: a broadcast waits until every
/// process has taken the last one; each Gather hands its set to process 0.
class ThreadExchange {
 public:
  explicit ThreadExchange(int ranks) : sets_(static_cast<std::size_t>(ranks)) {}

  class Rank final : public LinkExchange {
   public:
    Rank(ThreadExchange& all, int rank) : all_(all), rank_(rank) {}
    int rank() const override { return rank_; }
    int ranks() const override { return static_cast<int>(all_.sets_.size()); }
    // Process 0 returns as soon as its bytes are copied to `sent_`, so its buffer may change at
    // once. The other processes must make matching calls with the same size, in the same order.
    void Broadcast(void* data, std::size_t bytes) override {
      std::unique_lock<std::mutex> lock(all_.mutex_);
      auto* at = static_cast<char*>(data);
      if (rank_ == 0) {
        all_.changed_.wait(lock, [&] { return all_.readers_ == 0; });
        all_.sent_.assign(at, at + bytes);
        all_.readers_ = ranks() - 1;
        ++all_.generation_;
        all_.changed_.notify_all();
        return;
      }
      // Process 0 cannot send again until all readers have taken this message, so the generation
      // is never more than one ahead of `seen_` and no message is skipped.
      all_.changed_.wait(lock, [&] { return all_.generation_ > seen_; });
      seen_ = all_.generation_;
      ASSERT_EQ(all_.sent_.size(), bytes);
      std::copy(all_.sent_.begin(), all_.sent_.end(), at);
      --all_.readers_;
      all_.changed_.notify_all();
    }
    // A slot holds one set, so a process may gather again only after process 0 has emptied its
    // slot; a broadcast from process 0 in between ensures that.
    std::vector<CandidateLink> Gather(
        std::vector<CandidateLink> mine, const std::string& failure,
        const std::function<void(std::vector<CandidateLink>&, std::vector<CandidateLink>&)>& merge)
        override {
      std::unique_lock<std::mutex> lock(all_.mutex_);
      all_.sets_[static_cast<std::size_t>(rank_)] = Slot{std::move(mine), failure, true};
      all_.changed_.notify_all();
      if (rank_ != 0) return {};
      all_.changed_.wait(lock, [&] {
        for (const Slot& slot : all_.sets_)
          if (!slot.ready) return false;
        return true;
      });
      std::vector<CandidateLink> whole;
      std::string fault;
      // Sets are merged in rank order and the failure of the lowest rank wins. Every slot is reset
      // before the throw, so the next round starts with none marked ready.
      for (Slot& slot : all_.sets_) {
        if (fault.empty()) fault = slot.failure;
        merge(whole, slot.links);
        slot = Slot{};
      }
      if (!fault.empty()) throw LinkExchangeError(fault);
      return whole;
    }

   private:
    ThreadExchange& all_;
    int rank_;
    std::uint64_t seen_ = 0;
  };

 private:
  struct Slot {
    std::vector<CandidateLink> links;
    std::string failure;
    // Tells an empty set that has been handed in from one still awaited.
    bool ready = false;
  };
  // Guards the members below; only the size of `sets_`, fixed at construction, is read without it.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> sets_;
  std::vector<char> sent_;
  // Processes yet to take the last broadcast: with 3 ranks it goes from 2 to 0, and only then may
  // process 0 send again.
  int readers_ = 0;
  std::uint64_t generation_ = 0;
};

/// Process 0 searches twice, as the grouped search may, while the others
/// help until it dismisses them.
TEST(LinkTilesTest, ProcessesSharingTheTilesGiveTodaysLinks) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    WorkerTeam one(1);
    const Encoded encoded = Encode(c, one);
    const MinimalLinks expected = Today(encoded, one);
    for (const int ranks : {2, 3, 5, 8}) {
      SCOPED_TRACE(std::to_string(ranks) + " processes");
      ThreadExchange exchange(ranks);
      // Only the thread of process 0 writes here, and it is read after the joins, so it needs no
      // lock.
      std::vector<MinimalLinks> found;
      std::vector<std::thread> threads;
      threads.reserve(static_cast<std::size_t>(ranks));
      for (int r = 0; r < ranks; ++r) {
        threads.emplace_back([&, r] {
          ThreadExchange::Rank rank(exchange, r);
          WorkerTeam team(2);
          if (r != 0) {
            HelpWithTiles(rank, team);
            return;
          }
          TileOptions options;
          options.side = 4;
          options.exchange = &rank;
          QuietProgress quiet;
          for (int search = 0; search < 2; ++search) {
            found.push_back(FindMinimalLinksByTiles(
                encoded.rows, encoded.pairs ? &*encoded.pairs : nullptr, options, team, quiet));
          }
          // The helpers stay in HelpWithTiles until this call; without it the joins below would
          // never finish.
          DismissHelpers(rank);
        });
      }
      for (std::thread& thread : threads) thread.join();
      ASSERT_EQ(found.size(), 2U);
      for (const MinimalLinks& links : found) ExpectSame(expected, links);
    }
  }
}

// The last two cases share a side though their blocks differ in size: two blocks take 1 MiB at
// 8192 bytes per row and 8 MiB at 65536. With only 10 rows, the count wins even over the smallest
// side of 64.
TEST(LinkTilesTest, ChosenSideKeepsTwoBlocksInTheCache) {
  EXPECT_EQ(ChooseTileSide(10, 256), 10U);        // never past the rows
  EXPECT_EQ(ChooseTileSide(100000, 256), 512U);   // short rows: the largest side
  EXPECT_EQ(ChooseTileSide(100000, 8192), 64U);   // long rows: 2 x 64 x 8 kB
  EXPECT_EQ(ChooseTileSide(100000, 65536), 64U);  // never below the smallest
}

}  // namespace
}  // namespace vek::network
