/*
 * Checks the drawing of trees from the text layout up to the bytes in the results file, and how
 * the scratch file behaves when names are taken, replaced or unwritable. The layout tests pass an
 * edge list through `DrawInto` and compare grid rows; the `DrawTrees` tests build a
 * `DrawingFixture` with `MakeTables`, run it through `DrawAll` and compare the captured output.
 * Edge lists to be drawn stand as (parent, child) in depth-first preorder. Directory listings
 * taken afterwards show whether a scratch file was left behind.
 */
#include "tree_drawing/drawing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "base/results_file.h"
#include "search/tree_list.h"
#include "sequences/distribution.h"
#include "sequences/mutation_counts.h"
#include "sequences/sequence_table.h"
#include "tests/support/param_names.h"
#include "tests/support/test_support.h"
#include "tree_drawing/drawing_file.h"
#include "tree_drawing/tree_distribution.h"

namespace vek {
namespace {

using test::Crlf;
using test::Edges;
using test::ScratchDir;
using Rows = std::vector<std::string>;

using test::MakeEdgeSet;

// Preorder puts the whole subtree of 2 (5 and 6) before 3 and 4, the later children of 1.
const Edges kSevenSequenceTree = {{1, 2}, {2, 5}, {2, 6}, {1, 3}, {1, 4}, {4, 7}};

// Four leaves give 3 * 4 - 2 = 10 rows: one per leaf and two between neighbours. A number takes
// two columns and "---" three, so three levels are 3 * 5 - 3 = 12 wide, and the bars stand in
// columns 2 and 7, under the last digit of their parent.
const Rows kSevenSequenceRows = {
    " 1--- 2--- 5",  //
    " |    |     ",  //
    " |    |     ",  //
    " |     --- 6",  //
    " |          ",  //
    " |          ",  //
    " |--- 3     ",  //
    " |          ",  //
    " |          ",  //
    "  --- 4--- 7",
};

/// Rows 1 .. last row of a drawing held in `grid`.
Rows RowsOf(DrawingGrid& grid, DrawingExtent extent) {
  Rows rows;
  // Each row is cut to the same extent, so expected rows carry trailing blanks up to the widest
  // column.
  for (int r = 1; r <= extent.lastRow; ++r) rows.emplace_back(DrawingRow(grid, r, extent));
  return rows;
}

// Grid and levels are new for each call, so no case can see cells or levels of an earlier one. The
// scratch file is made in `dir`, which the callers inspect afterwards.
Rows DrawInto(ScratchDir& dir, const BuildProfile& profile, const Edges& edges, int seqCount) {
  auto grid = std::make_unique<DrawingGrid>();
  NodeLevel levels;
  DrawingExtent extent = DrawTree(profile, MakeEdgeSet(edges), seqCount, levels, *grid, dir.fd());
  return RowsOf(*grid, extent);
}

// The text has no bars yet and no padding: a leaf line, then two empty lines before the next leaf.
// A branch under a parent of level p is indented 5p - 3, so 2 blanks for the children of 1 and 7
// for sequence 6, whose parent has level 2.
TEST(DrawingFileTextTest, HoldsOneLinePerLeafWithBranchesIndentedToTheirParent) {
  NodeLevel levels;
  EXPECT_EQ(DrawingFileText(MakeEdgeSet(kSevenSequenceTree), 7, levels),
            " 1--- 2--- 5\r\n\r\n\r\n"
            "       --- 6\r\n\r\n\r\n"
            "  --- 3\r\n\r\n\r\n"
            "  --- 4--- 7");
  // The levels come out as a by-product of the same call: 1 for the root, 2 for sequences 2 to 4,
  // 3 for 5 to 7.
  const std::vector<int> expected = {1, 2, 2, 2, 3, 3, 3};
  for (int s = 1; s <= 7; ++s)
    EXPECT_EQ(levels.At(s), expected[static_cast<std::size_t>(s - 1)]) << s;

  EXPECT_EQ(DrawingFileText(MakeEdgeSet({{1, 2}}), 2, levels), " 1--- 2");
  // Two-digit numbers fill both columns; a branch of level 10 is indented 47.
  EXPECT_EQ(DrawingFileText(MakeEdgeSet({{1, 12}, {12, 10}, {12, 11}}), 4, levels),
            " 1---12---10\r\n\r\n\r\n       ---11");
}

// A star of `seqCount` sequences around 1: 3 seqCount - 5 rows of 7
// characters, a bar in column 2 from row 2 to the row above the last branch,
// which shows a blank there.
Rows StarRows(int seqCount) {
  // The first child shares the row of the root; each further child adds two bar rows and its own,
  // hence 1 + 3(n - 2) = 3n - 5, or 31 rows for twelve sequences. With two sequences the loop does
  // not run and one row remains.
  Rows rows = {" 1--- 2"};
  for (int child = 3; child <= seqCount; ++child) {
    // Padded by hand to two characters, as in the drawing, so child 9 ends the row with "--- 9"
    // and child 10 with "---10".
    std::string number = child < 10 ? " " + std::to_string(child) : std::to_string(child);
    rows.push_back(" |     ");
    rows.push_back(" |     ");
    rows.push_back((child < seqCount ? " |---" : "  ---") + number);
  }
  return rows;
}

Edges StarEdges(int seqCount) {
  Edges edges;
  for (int child = 2; child <= seqCount; ++child) edges.emplace_back(1, child);
  return edges;
}

struct DrawingCase {
  const char* name;
  const BuildProfile* profile;
  int seqCount;
  Edges edges;
  Rows rows;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.name; }

class DrawTreeCasesTest : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(DrawTreeCasesTest, DrawsTheRowsWithTheirBars) {
  const DrawingCase& c = GetParam();
  ScratchDir dir;
  EXPECT_EQ(DrawInto(dir, *c.profile, c.edges, c.seqCount), c.rows);
  // The drawing passes through a scratch file in this directory, so an empty listing shows that it
  // was deleted on the normal path.
  EXPECT_TRUE(dir.Entries().empty());
}

// The path of twelve is the widest picture, one row of 12 * 5 - 3 = 57 characters, and the star of
// twelve the tallest, 31 rows. The remaining shapes fix where a bar starts and ends when parents
// nest or carry two digits.
INSTANTIATE_TEST_SUITE_P(
    Trees, DrawTreeCasesTest,
    ::testing::Values(
        DrawingCase{"SevenSequences", &kVek6Win, 7, kSevenSequenceTree, kSevenSequenceRows},
        DrawingCase{"SevenSequencesVek5", &kVek5, 7, kSevenSequenceTree, kSevenSequenceRows},
        DrawingCase{"TwoSequences", &kVek6Win, 2, {{1, 2}}, {" 1--- 2"}},
        DrawingCase{"PathOfTwelve",
                    &kVek6Win,
                    12,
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
                     {11, 12}},
                    {" 1--- 2--- 3--- 4--- 5--- 6--- 7--- 8--- 9---10---11---12"}},
        DrawingCase{"StarOfTwelve", &kVek6Win, 12, StarEdges(12), StarRows(12)},
        DrawingCase{"StarOfElevenVek5", &kVek5, 11, StarEdges(11), StarRows(11)},
        // The bar of a parent numbered 10 stands under its second digit.
        DrawingCase{"TwoDigitParent",
                    &kVek6Win,
                    12,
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
                     {10, 12}},
                    {" 1--- 2--- 3--- 4--- 5--- 6--- 7--- 8--- 9---10---11",
                     std::string(46, ' ') + "|     ", std::string(46, ' ') + "|     ",
                     std::string(47, ' ') + "---12"}},
        // The bar runs through the second child's line just before its "---".
        DrawingCase{"ThreeLeafChildren",
                    &kVek6Win,
                    5,
                    {{1, 2}, {2, 3}, {2, 4}, {2, 5}},
                    {" 1--- 2--- 3", "      |     ", "      |     ", "      |--- 4", "      |     ",
                     "      |     ", "       --- 5"}},
        // The bar of a branch of 1 stops at the bar of 1's earlier branch.
        DrawingCase{
            "BarsOfTwoParents",
            &kVek6Win,
            6,
            {{1, 2}, {2, 3}, {2, 4}, {1, 5}, {1, 6}},
            {" 1--- 2--- 3", " |    |     ", " |    |     ", " |     --- 4", " |          ",
             " |          ", " |--- 5     ", " |          ", " |          ", "  --- 6     "}}),
    test::CaseName());

TEST(ReadDrawingTest, TakesNothingBeyondTheProfilesGrid) {
  auto grid = std::make_unique<DrawingGrid>();
  // A marker just below the profile's rows: it survives only if neither the blanking nor the
  // reading goes past `gridRows`.
  grid->At(kVek5.gridRows + 1, 1) = 'x';
  std::string text;
  for (int r = 1; r <= 40; ++r) text += std::string(70, static_cast<char>('a' + r % 26)) + "\r\n";

  DrawingExtent extent = ReadDrawing(text, kVek5, *grid);

  EXPECT_EQ(extent.lastRow, kVek5.gridRows);
  EXPECT_EQ(extent.widestColumn, kVek5.gridCols);
  EXPECT_EQ(grid->At(kVek5.gridRows + 1, 1), 'x');
  // The cells start as zero bytes, so '\0' here shows that this column was neither filled nor
  // blanked; a blank would mean the fill ran too wide.
  EXPECT_EQ(grid->At(1, kVek5.gridCols + 1), '\0');
  // The rest of a line too long for a row fills the next row, the line
  // after it the row after that.
  ASSERT_LT(kVek5.gridCols, 70);
  const int rest = 70 - kVek5.gridCols;
  EXPECT_EQ(grid->At(2, rest), 'b');
  EXPECT_EQ(grid->At(2, rest + 1), ' ');
  EXPECT_EQ(grid->At(3, 1), 'c');
}

// Four is a minimum width: 12 gets two blanks, 9999 none, so it touches "of". The last pair
// exceeds 16 and 32 bits respectively and must still appear in full.
TEST(DrawTreesHeaderTest, NumbersStandRightAlignedInFourAndAreNeverCut) {
  EXPECT_EQ(TreeHeader(12, 150), "    * Tree #  12 of 150.");
  EXPECT_EQ(TreeHeader(1, 1), "    * Tree #   1 of   1.");
  EXPECT_EQ(TreeHeader(9999, 9999), "    * Tree #9999 of9999.");
  EXPECT_EQ(TreeHeader(40000, 5000000000), "    * Tree #40000 of5000000000.");
}

/// What the drawing reads and works in.
struct DrawingFixture {
  // `visited` to `counts`, apart from `orientedEdges` being an edge list, are working tables that
  // one `DrawTrees` call uses for all its trees. `treeCount` is kept apart from the list, so a
  // test can announce a total that the list does not have.
  SequenceTable sequences;
  RunFigures figures;
  TreeList trees;
  std::int64_t treeCount = 0;
  VisitedFlags visited;
  EdgeSet orientedEdges;
  NodeLevel levels;
  DrawingGrid grid;
  MutationCounts counts;
};

/// The tables of one run with `rows` as its sequences and `trees` listed.
std::unique_ptr<DrawingFixture> MakeTables(const std::vector<std::string>& rows,
                                           const std::vector<Edges>& trees) {
  // Sequences and positions are one-based in the table and zero-based in `rows`, hence the + 1.
  // `rows` must not be empty, and its first entry sets the used length for all, so the entries
  // need equal lengths.
  auto tables = std::make_unique<DrawingFixture>();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      tables->sequences.At(static_cast<int>(r + 1), static_cast<int>(c + 1)) =
          static_cast<unsigned char>(rows[r][c]);
    }
  }
  tables->figures.seqCount = static_cast<std::int16_t>(rows.size());
  tables->figures.usedLength = static_cast<std::int16_t>(rows.front().size());
  // Done before the appends, so that a call without trees still yields a list marked as empty.
  tables->trees.MarkEmpty();
  for (const Edges& tree : trees) tables->trees.AppendTree(MakeEdgeSet(tree));
  tables->treeCount = static_cast<std::int64_t>(trees.size());
  return tables;
}

void DrawAll(const BuildProfile& profile, DrawingFixture& tables, ResultsFile& results,
             int directoryFd) {
  DrawTrees(profile, tables.trees, tables.treeCount, tables.sequences, tables.figures,
            DrawingTables{tables.visited, tables.orientedEdges, tables.levels, tables.grid,
                          tables.counts},
            DrawingOutput{results, directoryFd, {}});
}

/// What the distribution writer makes of `counts`, whatever its layout.
std::string DistributionBlock(const std::vector<int>& counts, const RunFigures& figures) {
  // A directory of its own keeps this results file out of the one whose entries the calling test
  // compares.
  ScratchDir dir;
  auto table = std::make_unique<MutationCounts>();
  for (std::size_t p = 0; p < counts.size(); ++p) {
    // Entry p of the vector is the count for position p + 1. Expected blocks come from the writer
    // itself, so the tests that use them fix the counts and their place in the output, not the
    // layout.
    table->At(static_cast<int>(p + 1)) = static_cast<std::int16_t>(counts[p]);
  }
  return test::CaptureResults(
      dir, [&](ResultsFile& results) { WriteDistribution(*table, figures, results); });
}

// Sequences 1 and 2 differ at position 5, 2 and 3 at position 3, 1 and 4 at position 1, and 2 and
// 4 at positions 1 and 5. The expected counts below follow from these.
const std::vector<std::string> kFourSequences = {"ACGTAC", "ACGTTC", "ACCTTC", "TCGTAC"};

TEST(DrawTreesTest, WritesHeaderDrawingAndDistributionOfEveryTreeInListOrder) {
  ScratchDir dir;
  auto tables = MakeTables(kFourSequences, {{{1, 2}, {2, 3}, {1, 4}}, {{1, 2}, {2, 3}, {2, 4}}});

  std::string bytes = test::CaptureResults(
      dir, [&](ResultsFile& results) { DrawAll(kVek6Win, *tables, results, dir.fd()); });

  // Tree 1 has one change each at positions 1, 3 and 5. In tree 2 the edge (2, 4) replaces (1, 4)
  // and changes position 5 a second time, giving 2 there. Counts carried over from tree 1 would
  // give 2, 0, 2, 0, 3, 0 instead.
  std::string expected = Crlf({"    * Tree #   1 of   2.", "", " 1--- 2--- 3", " |          ",
                               " |          ", "  --- 4     ", ""}) +
                         DistributionBlock({1, 0, 1, 0, 1, 0}, tables->figures) + Crlf({"", ""}) +
                         Crlf({"    * Tree #   2 of   2.", "", " 1--- 2--- 3", "      |     ",
                               "      |     ", "       --- 4", ""}) +
                         DistributionBlock({1, 0, 1, 0, 2, 0}, tables->figures) + Crlf({"", ""});
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"results.out"});
}

TEST(DrawTreesTest, TreeCountBeyondSixteenBitsIsWrittenWhole) {
  ScratchDir dir;
  auto tables = MakeTables({"AC", "AG"}, {{{1, 2}}});
  // The list holds a single tree; only the announced total is raised. Cut to 16 bits, 70000 would
  // read 4464.
  tables->treeCount = 70000;
  std::string bytes = test::CaptureResults(
      dir, [&](ResultsFile& results) { DrawAll(kVek5, *tables, results, dir.fd()); });
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), "    * Tree #   1 of70000.");
}

TEST(DrawTreesTest, EmptyListWritesNothingAndMakesNoFile) {
  ScratchDir dir;
  auto tables = MakeTables(kFourSequences, {});
  std::string bytes = test::CaptureResults(
      dir, [&](ResultsFile& results) { DrawAll(kVek6Win, *tables, results, dir.fd()); });
  EXPECT_EQ(bytes, "");
}

// --- The temporary drawing file is always one of the program's own. ---

std::string LinkTarget(const ScratchDir& dir, const std::string& name) {
  char buffer[256];
  ssize_t n = ::readlinkat(dir.fd(), name.c_str(), buffer, sizeof buffer);
  // `readlinkat` adds no terminating zero, so the string is built from the returned length. If the
  // name is no link, the placeholder makes the comparison fail with a readable text.
  return n < 0 ? std::string("(not a link)") : std::string(buffer, static_cast<std::size_t>(n));
}

// `make` puts something under the scratch names before the drawing and `check` looks at it
// afterwards. Both are plain function pointers, so the lambdas given for them cannot capture
// anything.
struct Occupant {
  const char* name;
  void (*make)(const ScratchDir& dir);
  void (*check)(const ScratchDir& dir);
};

void PrintTo(const Occupant& c, std::ostream* os) { *os << c.name; }

class DrawingFileOccupiedTest : public ::testing::TestWithParam<Occupant> {};

TEST_P(DrawingFileOccupiedTest, LeavesWhatItFindsAndStillDraws) {
  ScratchDir dir;
  GetParam().make(dir);
  const std::vector<std::string> before = dir.Entries();

  EXPECT_EQ(DrawInto(dir, kVek6Win, kSevenSequenceTree, 7), kSevenSequenceRows);

  // Equal listings show two things: the occupant is still there, and the scratch file made under a
  // later name is gone. Changed content would not show in a listing, which is why `check` follows.
  EXPECT_EQ(dir.Entries(), before);
  GetParam().check(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DrawingFileOccupiedTest,
    ::testing::Values(
        Occupant{"RegularFile", [](const ScratchDir& dir) { dir.Write("vek.tmp", "keep me\r\n"); },
                 [](const ScratchDir& dir) { EXPECT_EQ(dir.Read("vek.tmp"), "keep me\r\n"); }},
        Occupant{"LinkToVictim",
                 [](const ScratchDir& dir) {
                   dir.Write("victim", "precious");
                   // Opening through this link would put the drawing into "victim", so both the
                   // link and the content behind it are compared.
                   ASSERT_EQ(::symlinkat(dir.PathOf("victim").c_str(), dir.fd(), "vek.tmp"), 0);
                 },
                 [](const ScratchDir& dir) {
                   EXPECT_EQ(LinkTarget(dir, "vek.tmp"), dir.PathOf("victim"));
                   EXPECT_EQ(dir.Read("victim"), "precious");
                 }},
        Occupant{
            "DanglingLink",
            [](const ScratchDir& dir) { ASSERT_EQ(::symlinkat("absent", dir.fd(), "vek.tmp"), 0); },
            [](const ScratchDir& dir) {
              EXPECT_EQ(LinkTarget(dir, "vek.tmp"), "absent");
              // Creating a file through a dangling link would bring its target into being;
              // "absent" must therefore still be missing.
              EXPECT_FALSE(dir.Exists("absent"));
            }},
        Occupant{"FirstTwoNames",
                 [](const ScratchDir& dir) {
                   dir.Write("vek.tmp", "zero");
                   // A directory counts as taken just as a file does, so the drawing has to go on
                   // to "vek.tmp.2".
                   ASSERT_EQ(::mkdirat(dir.fd(), "vek.tmp.1", 0700), 0);
                 },
                 [](const ScratchDir& dir) { EXPECT_EQ(dir.Read("vek.tmp"), "zero"); }}),
    test::CaseName());

TEST(DrawingFileTest, IsPrivateUnderTheNextFreeNameAndGoesWithItsOwner) {
  ScratchDir dir;
  dir.Write("vek.tmp", "");
  {
    DrawingFile file(dir.fd());
    EXPECT_EQ(file.name(), "vek.tmp.1");
    struct stat status {};
    ASSERT_EQ(::fstatat(dir.fd(), "vek.tmp.1", &status, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // No permission bit may be set for group or others. The file is created with mode 0600, and a
    // umask can only take bits away.
    EXPECT_EQ(status.st_mode & 0077, 0u);
    file.Write("abc");
    file.Write("de");
    // After two writes the descriptor stands at offset 5, where a plain read would return nothing;
    // `ReadAll` has to start from offset 0 by itself.
    EXPECT_EQ(file.ReadAll(), "abcde");
  }  // destroyed without Remove, as on a fatal error
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"vek.tmp"});
}

TEST(DrawingFileTest, NeverDeletesAFileThatReplacedItsOwn) {
  ScratchDir dir;
  {
    DrawingFile file(dir.fd());
    ASSERT_EQ(::unlinkat(dir.fd(), "vek.tmp", 0), 0);
    // The open descriptor keeps the deleted file's inode in use, so the new file cannot be given
    // the same number and the comparison of identities tells them apart.
    dir.Write("vek.tmp", "someone else's");
    // The throw also clears `linked_`, so the destructor at the end of this block leaves the
    // foreign file alone too.
    EXPECT_THROW(file.Remove(), FatalError);
  }
  EXPECT_EQ(dir.Read("vek.tmp"), "someone else's");
}

TEST(DrawingFileTest, NoFreeNameIsFatalAndTouchesNothing) {
  ScratchDir dir;
  dir.Write("vek.tmp", "0");
  // With "vek.tmp" itself this takes all 100 names, the last being "vek.tmp.99".
  for (int i = 1; i < DrawingFile::kNamesTried; ++i) dir.Write("vek.tmp." + std::to_string(i), "x");
  const std::vector<std::string> before = dir.Entries();
  try {
    DrawingFile file(dir.fd());
    FAIL() << "created " << file.name();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), EEXIST);
  }
  EXPECT_EQ(dir.Entries(), before);
  EXPECT_EQ(dir.Read("vek.tmp"), "0");
}

/// Draws the four-sequence tree into `directoryFd` and expects the fatal
/// error `number` naming "vek.tmp", with nothing written to the results.
void ExpectCreationFails(int directoryFd, int number) {
  // The results need a directory of their own, because the one behind `directoryFd` cannot take
  // new files.
  ScratchDir resultsDir;
  auto tables = MakeTables(kFourSequences, {{{1, 2}, {2, 3}, {1, 4}}});
  std::string bytes = test::CaptureResults(resultsDir, [&](ResultsFile& results) {
    // Caught inside the callback, so `CaptureResults` returns normally and the bytes written up to
    // the error can be examined.
    try {
      DrawAll(kVek6Win, *tables, results, directoryFd);
      ADD_FAILURE() << "no fatal error";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number(), number);
      // The first name in the message shows that an error other than EEXIST ends the search at
      // once instead of trying the next name.
      EXPECT_NE(std::string(error.what()).find("cannot create temporary drawing file `vek.tmp`"),
                std::string::npos)
          << error.what();
    }
  });
  EXPECT_EQ(bytes, "");
}

TEST(DrawTreesTest, RemovedWorkingDirectoryIsFatalBeforeTheHeader) {
  ScratchDir dir;
  ASSERT_EQ(::mkdirat(dir.fd(), "gone", 0700), 0);
  int gone = ::openat(dir.fd(), "gone", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(gone, 0);
  // The descriptor stays valid after the directory is removed, but creating a file through it
  // fails with ENOENT.
  ASSERT_EQ(::unlinkat(dir.fd(), "gone", AT_REMOVEDIR), 0);
  ExpectCreationFails(gone, ENOENT);
  ::close(gone);
}

TEST(DrawTreesTest, ReadOnlyWorkingDirectoryIsFatal) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from creating files";
  ScratchDir dir;
  // Without write permission on the directory no entry can be added, which gives EACCES.
  ASSERT_EQ(::fchmod(dir.fd(), 0500), 0);
  ExpectCreationFails(dir.fd(), EACCES);
  EXPECT_TRUE(dir.Entries().empty());
}

/// Caps the size of every file the process writes, for as long as it lives;
/// a write beyond the cap then fails with EFBIG instead of raising SIGXFSZ.
class FileSizeCap {
 public:
  // The signal is ignored before the limit is lowered, since its default action would end the
  // process. Only the soft limit changes, because an unprivileged process may raise that again but
  // not the hard one.
  explicit FileSizeCap(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit capped = previous_;
    capped.rlim_cur = bytes;
    applied_ = ::setrlimit(RLIMIT_FSIZE, &capped) == 0;
  }
  // The reverse order of the constructor: the limit goes back first, so the cap is never in force
  // with the earlier handler.
  ~FileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    static_cast<void>(std::signal(SIGXFSZ, previousHandler_));
  }
  bool applied() const { return applied_; }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
  bool applied_ = false;
};

TEST(DrawTreesTest, FailedWriteOfTheDrawingFileStopsBeforeThatTreesHeaderAndLeavesNoFile) {
  ScratchDir dir;
  // The path's file holds 17 bytes, the star's 33: only the second fails.
  auto tables = MakeTables(kFourSequences, {{{1, 2}, {2, 3}, {3, 4}}, {{1, 2}, {1, 3}, {1, 4}}});
  std::string bytes = test::CaptureResults(dir, [&](ResultsFile& results) {
    // 20 lies between the two sizes of 17 and 33. The cap is process-wide, so it is confined to
    // this callback.
    FileSizeCap cap(20);
    ASSERT_TRUE(cap.applied());
    try {
      DrawAll(kVek6Win, *tables, results, dir.fd());
      ADD_FAILURE() << "no fatal error";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number(), EFBIG);
      EXPECT_NE(std::string(error.what()).find("cannot write temporary drawing file `vek.tmp`"),
                std::string::npos)
          << error.what();
    }
  });
  // Tree 1 is present with its header and row, while not even the header of tree 2 is: a tree's
  // scratch file is written before its header.
  EXPECT_NE(bytes.find("    * Tree #   1 of   2.\r\n\r\n 1--- 2--- 3--- 4\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("Tree #   2"), std::string::npos);
  // `Remove` was not reached for the second tree, so the destructor deleted the partly written
  // file during unwinding.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"results.out"});
}

}  // namespace
}  // namespace vek
