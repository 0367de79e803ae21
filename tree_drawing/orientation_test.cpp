/*
 * Checks that trees stored with edges in arbitrary order and direction come out rooted at sequence
 * 1. Each test fills a `TreeList`, runs `OrientTrees` on it with working tables of its own, and
 * reads the same list again, since the result replaces the input. The cases fix the order of edges
 * and children; the later tests cover several trees, no tree, and a tree already in its final
 * form.
 */
#include "tree_drawing/orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/param_names.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

using test::Edges;

using test::MakeEdgeSet;

// Edge sets are one-based and a tree of n sequences uses n - 1 entries, so callers pass `seqCount
// - 1` and whatever lies beyond is left out.
Edges ReadEdges(const EdgeSet& set, int count) {
  Edges edges;
  for (int e = 1; e <= count; ++e) edges.emplace_back(set[e].first, set[e].second);
  return edges;
}

// `stored` is the tree as listed, `oriented` the exact sequence expected, so a right tree in
// another edge order still fails.
struct OrientationCase {
  const char* name;
  int seqCount;
  Edges stored;
  Edges oriented;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

class OrientTreesCasesTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(OrientTreesCasesTest, RootsTheTreeAtSequenceOneInPreorder) {
  const OrientationCase& c = GetParam();
  TreeList trees;
  trees.AppendTree(MakeEdgeSet(c.stored));
  VisitedFlags visited;
  EdgeSet orientedEdges;
  // `OrientTrees` adds to this counter without resetting it, so it has to start at 0.
  std::int64_t treeCount = 0;

  OrientTrees(c.seqCount, trees, visited, orientedEdges, treeCount);

  EXPECT_EQ(ReadEdges(trees.at(0), c.seqCount - 1), c.oriented);
  EXPECT_EQ(treeCount, 1);
}

// In "SequenceOneALeaf" the walk finds 1 in (4, 1), turns it to (1, 4) and goes on from 4. There
// (4, 3) comes first and leads down to (3, 2); only then does the scan of 4 reach (5, 4), recorded
// as (4, 5).
INSTANTIATE_TEST_SUITE_P(
    Trees, OrientTreesCasesTest,
    ::testing::Values(
        OrientationCase{"TwoSequences", 2, {{2, 1}}, {{1, 2}}},
        OrientationCase{"ParentChildKeptChildParentSwapped", 3, {{1, 2}, {3, 2}}, {{1, 2}, {2, 3}}},
        OrientationCase{"SequenceOneALeaf",
                        5,
                        {{3, 2}, {4, 1}, {4, 3}, {5, 4}},
                        {{1, 4}, {4, 3}, {3, 2}, {4, 5}}},
        OrientationCase{
            "StarAroundOne", 5, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}, {{1, 2}, {1, 3}, {1, 4}, {1, 5}}},
        OrientationCase{
            "PathOneThreeTwoFour", 4, {{3, 1}, {3, 2}, {4, 2}}, {{1, 3}, {3, 2}, {2, 4}}},
        // The subtree of 2 is walked to its end before the scan of 1 resumes.
        OrientationCase{"SevenSequences",
                        7,
                        {{2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 4}},
                        {{1, 2}, {2, 5}, {2, 6}, {1, 3}, {1, 4}, {4, 7}}},
        // Children follow the order their edges had on entry, not their numbers.
        OrientationCase{
            "ChildrenInEntryOrder", 4, {{4, 1}, {1, 2}, {3, 1}}, {{1, 4}, {1, 2}, {1, 3}}},
        OrientationCase{"TwelveSequencePath",
                        12,
                        {{12, 11},
                         {11, 10},
                         {10, 9},
                         {9, 8},
                         {8, 7},
                         {7, 6},
                         {6, 5},
                         {5, 4},
                         {4, 3},
                         {3, 2},
                         {2, 1}},
                        {{1, 2},
                         {2, 3},
                         {3, 4},
                         {4, 5},
                         {5, 6},
                         {6, 7},
                         {7, 8},
                         {8, 9},
                         {9, 10},
                         {10, 11},
                         {11, 12}}}),
    test::CaseName());

// The three trees share `visited` and `orientedEdges`. With flags left from the first tree, the
// second walk would record nothing, and the first tree's edges would be copied over the second.
TEST(OrientTreesTest, CountsEveryTreeAndOrientsEachOnItsOwn) {
  TreeList trees;
  trees.AppendTree(MakeEdgeSet({{2, 1}, {3, 1}, {4, 2}}));
  trees.AppendTree(MakeEdgeSet({{3, 1}, {3, 2}, {4, 2}}));
  trees.AppendTree(MakeEdgeSet({{4, 1}, {4, 2}, {4, 3}}));
  VisitedFlags visited;
  EdgeSet orientedEdges;
  std::int64_t treeCount = 0;

  OrientTrees(4, trees, visited, orientedEdges, treeCount);

  EXPECT_EQ(treeCount, 3);
  ASSERT_EQ(trees.size(), 3);
  EXPECT_EQ(ReadEdges(trees.at(0), 3), (Edges{{1, 2}, {2, 4}, {1, 3}}));
  EXPECT_EQ(ReadEdges(trees.at(1), 3), (Edges{{1, 3}, {3, 2}, {2, 4}}));
  EXPECT_EQ(ReadEdges(trees.at(2), 3), (Edges{{1, 4}, {4, 2}, {4, 3}}));
}

TEST(OrientTreesTest, EmptyListChangesNothing) {
  TreeList trees;
  trees.MarkEmpty();
  VisitedFlags visited;
  // A marker in the working table: with no tree to walk, nothing may overwrite it.
  EdgeSet orientedEdges = MakeEdgeSet({{5, 6}});
  std::int64_t treeCount = 0;

  OrientTrees(6, trees, visited, orientedEdges, treeCount);

  EXPECT_EQ(treeCount, 0);
  EXPECT_EQ(orientedEdges, MakeEdgeSet({{5, 6}}));
}

// Each parent already stands first, so no edge is swapped, and the scan meets the edges in the
// order they are stored. Orienting a tree twice is therefore the same as once.
TEST(OrientTreesTest, AnOrientedTreeStaysUnchanged) {
  const EdgeSet oriented = MakeEdgeSet({{1, 2}, {2, 5}, {2, 6}, {1, 3}, {1, 4}, {4, 7}});
  TreeList trees;
  trees.AppendTree(oriented);
  VisitedFlags visited;
  EdgeSet orientedEdges;
  std::int64_t treeCount = 0;

  OrientTrees(7, trees, visited, orientedEdges, treeCount);
  EXPECT_EQ(trees.at(0), oriented);
}

}  // namespace
}  // namespace vek
