// The traits table: TSV and CSV told apart, quoting, line ends, UTF-8
// names, the column chosen, and every fault at its line with its name; the
// assignment of a sequence set's members to the groups.
#include "groups/traits_table.h"

#include <gtest/gtest.h>

#include "groups/sample_groups.h"

namespace vek::groups {
namespace {

/// name -> group, as the table holds it (one group per name).
std::vector<std::pair<std::string, std::string>> Pairs(const TraitTable& table) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const TraitEntry& entry : table.entries) {
    std::string group;
    if (entry.counts.size() == 1 && entry.counts[0].count == 1) {
      group = table.groups.at(entry.counts[0].group);
    }
    pairs.emplace_back(entry.name, group);
  }
  return pairs;
}

/// Each member's samples per group, every group listed.
std::vector<std::vector<std::uint64_t>> DenseCounts(const Grouping& grouping) {
  std::vector<std::vector<std::uint64_t>> dense;
  for (const GroupCounts& counts : grouping.memberCounts) {
    dense.push_back(Dense(counts, grouping.groups.size()));
  }
  return dense;
}

struct ReadCase {
  const char* title;
  std::string text;
  std::string column;
  std::vector<std::pair<std::string, std::string>> expected;
  std::vector<long> lines;
};

TEST(TraitsTableTest, ReadsEveryLayout) {
  const std::vector<ReadCase> cases = {
      {"tsv, LF",
       "name\tsite\na\tLake\nb\tRiver\nc\tLake\n",
       "",
       {{"a", "Lake"}, {"b", "River"}, {"c", "Lake"}},
       {2, 3, 4}},
      {"csv, CR LF, no last line end",
       "name,site\r\na,Lake\r\nb,River",
       "",
       {{"a", "Lake"}, {"b", "River"}},
       {2, 3}},
      {"csv, CR alone",
       "name,site\ra,Lake\rb,River\r",
       "",
       {{"a", "Lake"}, {"b", "River"}},
       {2, 3}},
      {"semicolons", "name;site\na;Lake\n", "", {{"a", "Lake"}}, {2}},
      {"quoted fields: separator, quote, line end",
       "name,site\n\"a, b\",\"Lake \"\"X\"\"\"\n"
       "\"c\nd\",River\ne,Lake\n",
       "",
       {{"a, b", "Lake \"X\""}, {"c\nd", "River"}, {"e", "Lake"}},
       {2, 3, 5}},
      {"blanks around fields and blank lines",
       "name , site\n\n a , Lake \n   \nb,River\n",
       "",
       {{"a", "Lake"}, {"b", "River"}},
       {3, 5}},
      {"byte-order mark and UTF-8 names",
       "\xEF\xBB\xBFname\tsite\nJos\xC3\xA9\tS\xC3\xA3o Paulo\n",
       "",
       {{"Jos\xC3\xA9", "S\xC3\xA3o Paulo"}},
       {2}},
      {"column by name",
       "name\tsite\tyear\na\tLake\t2001\nb\tRiver\t2002\n",
       "year",
       {{"a", "2001"}, {"b", "2002"}},
       {2, 3}},
      {"column in another letter case", "name\tSite\na\tLake\n", "site", {{"a", "Lake"}}, {2}},
      {"empty group field: left out", "name,site\na,\nb,River\n", "", {{"b", "River"}}, {3}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.title);
    const TraitTable table = ReadTraitsTable(c.text, "t.tsv", c.column);
    EXPECT_EQ(Pairs(table), c.expected);
    std::vector<long> lines;
    for (const TraitEntry& entry : table.entries) lines.push_back(entry.line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(table.file, "t.tsv");
  }
}

TEST(TraitsTableTest, NotesTheColumnChosenAndEmptyFields) {
  const TraitTable many = ReadTraitsTable("name\tsite\tyear\na\tLake\t2001\n", "t.tsv", "");
  ASSERT_EQ(many.notes.size(), 1U);
  EXPECT_EQ(many.notes[0],
            "t.tsv: groups from column `site` of 2 group columns (--trait chooses "
            "another)");
  const TraitTable empty = ReadTraitsTable("name,site\na,\nb,River\n", "t.csv", "");
  ASSERT_EQ(empty.notes.size(), 1U);
  EXPECT_EQ(empty.notes[0], "t.csv: 1 sample has an empty field in column `site`: `a`");
}

TEST(TraitsTableTest, FaultsNameTheFileLineAndName) {
  const std::vector<std::tuple<const char*, std::string, std::string, std::string>> cases = {
      {"no separator", "name\na\n", "",
       "t.tsv:1: the header needs a name column and a group column, "
       "separated by tabs (TSV) or commas (CSV)"},
      {"empty", "", "",
       "t.tsv:1: the header needs a name column and a group column, "
       "separated by tabs (TSV) or commas (CSV)"},
      {"unknown column", "name\tsite\tyear\na\tb\tc\n", "place",
       "t.tsv:1: no column `place`; the group columns are `site`, `year`"},
      {"the name column is no group column", "name\tsite\na\tb\n", "name",
       "t.tsv:1: no column `name`; the group columns are `site`"},
      {"short row", "name\tsite\na\tLake\nb\n", "",
       "t.tsv:3: name `b`: 1 field where the header has 2"},
      {"listed twice", "name,site\na,Lake\nb,Lake\r\na,River\n", "",
       "t.tsv:4: name `a`: listed twice, first on line 2"},
      {"no name", "name,site\n,Lake\n", "", "t.tsv:2: a sample without a name"},
      {"unclosed quote", "name,site\na,Lake\n\"b,River\n", "", "t.tsv:3: a quote is not closed"},
      {"text after a quote", "name,site\n\"a\"x,Lake\n", "",
       "t.tsv:2: text after a quoted field's closing quote"},
      {"not UTF-8", "name,site\na,Lake\nb\xE9,River\n", "", "t.tsv:3: byte 233 is not UTF-8 text"},
      {"overlong UTF-8", "name,site\n\xC0\xAF,Lake\n", "", "t.tsv:2: byte 192 is not UTF-8 text"},
      {"escape", "name,site\na,Lake\x1B[2J\n", "",
       "t.tsv:2: the control byte 0x1B belongs in no traits table (only tab, CR and LF are read)"},
      {"NUL in quotes", std::string("name,site\n\"a\0\",Lake\n", 19), "",
       "t.tsv:2: the control byte 0x00 belongs in no traits table (only tab, CR and LF are read)"},
      {"DEL", "name\tsite\na\tLake\nb\tRi\x7Fver\n", "",
       "t.tsv:3: the control byte 0x7F belongs in no traits table (only tab, CR and LF are read)"},
  };
  for (const auto& [title, text, column, message] : cases) {
    SCOPED_TRACE(title);
    try {
      static_cast<void>(ReadTraitsTable(text, "t.tsv", column));
      ADD_FAILURE() << "no error";
    } catch (const TraitsError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

TEST(AssignGroupsTest, MembersGetTheirGroupsAndTheRestAreUnassigned) {
  const TraitTable table = ReadTraitsTable("name\tsite\na\tLake\nc\tRiver\nd\tLake\n", "t.tsv", "");
  // Row 1 stands for a and b (merged), row 2 for c, row 3 for d and e.
  const std::vector<std::vector<std::string>> names = {{"a", "b"}, {"c"}, {"d", "e"}};
  const Grouping grouping = AssignGroups(table, names);
  EXPECT_EQ(grouping.groups, (std::vector<std::string>{"Lake", "River", "unassigned"}));
  const std::vector<std::vector<std::uint64_t>> expected = {
      {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  EXPECT_EQ(DenseCounts(grouping), expected);
  ASSERT_EQ(grouping.notes.size(), 1U);
  EXPECT_EQ(grouping.notes[0],
            "t.tsv: 2 samples have no group and count as `unassigned`: `b`, `e`");
  for (std::size_t m = 0; m < expected.size(); ++m) EXPECT_EQ(Samples(grouping, m), 1U);
}

TEST(AssignGroupsTest, EveryMemberListedGivesNoUnassignedGroup) {
  const TraitTable table = ReadTraitsTable("name,site\na,X\nb,Y\n", "t.csv", "");
  const Grouping grouping = AssignGroups(table, {{"b"}, {"a"}});
  EXPECT_EQ(grouping.groups, (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(DenseCounts(grouping), (std::vector<std::vector<std::uint64_t>>{{0, 1}, {1, 0}}));
  EXPECT_TRUE(grouping.notes.empty());
}

// A table's name that no sequence has is counted in a note, not an error;
// the group that only such names were in is left out, the others renumbered.
TEST(AssignGroupsTest, AnUnknownNameIsANoteAndItsGroupGoes) {
  const TraitTable table = ReadTraitsTable("name\tsite\nzz\tRiver\na\tLake\nb\tSea\n", "t.tsv", "");
  const Grouping grouping = AssignGroups(table, {{"a"}, {"b"}});
  EXPECT_EQ(grouping.groups, (std::vector<std::string>{"Lake", "Sea"}));
  EXPECT_EQ(grouping.memberCounts, (std::vector<GroupCounts>{{{0, 1}}, {{1, 1}}}));
  ASSERT_EQ(grouping.notes.size(), 1U);
  EXPECT_EQ(grouping.notes[0], "t.tsv: 1 sample names no sequence here and is passed over: `zz`");
}

// The groups named come first in the order given, the rest after them;
// every member's counts follow their groups, still ascending.
TEST(InGroupOrderTest, NamedGroupsFirstTheRestInTheirOrder) {
  Grouping grouping;
  grouping.groups = {"Lake", "River", "Sea", "unassigned"};
  grouping.memberCounts = {{{0, 1}}, {{1, 2}, {2, 1}}, {{3, 1}}};
  const Grouping ordered = InGroupOrder(grouping, {"Sea", "Lake"}, "--group-order");
  EXPECT_EQ(ordered.groups, (std::vector<std::string>{"Sea", "Lake", "River", "unassigned"}));
  EXPECT_EQ(ordered.memberCounts, (std::vector<GroupCounts>{{{1, 1}}, {{0, 1}, {2, 2}}, {{3, 1}}}));
  EXPECT_EQ(InGroupOrder(grouping, {}, "--group-order").groups, grouping.groups);
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"Pond"}, std::vector<std::string>{"Sea", "Sea"}}) {
    EXPECT_THROW(static_cast<void>(InGroupOrder(grouping, bad, "--group-order")), TraitsError);
  }
}

TEST(AssignGroupsTest, NamesFoundWithUnderscoresAsBlanksOrByTheirFirstWord) {
  const TraitTable table =
      ReadTraitsTable("name,site\nHomo_sapiens,X\nPan troglodytes,Y\ns1,Z\n", "t.csv", "");
  const Grouping grouping =
      AssignGroups(table, {{"s1 from the lake"}, {"Homo sapiens"}, {"Pan_troglodytes"}});
  EXPECT_EQ(DenseCounts(grouping),
            (std::vector<std::vector<std::uint64_t>>{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}));
  // An exact name wins over a loose one.
  const Grouping exact =
      AssignGroups(table, {{"Homo sapiens"}, {"Homo_sapiens"}, {"s1"}, {"Pan troglodytes"}});
  EXPECT_EQ(DenseCounts(exact)[1], (std::vector<std::uint64_t>{1, 0, 0, 0}));
  EXPECT_EQ(DenseCounts(exact)[0], (std::vector<std::uint64_t>{0, 0, 0, 1}));
}

TEST(AssignGroupsTest, NamesThatFitTwiceOrFindOneSequenceTwice) {
  const std::vector<
      std::tuple<const char*, std::string, std::vector<std::vector<std::string>>, std::string>>
      cases = {
          {"two sequences begin with the word",
           "name,site\ns1,X\n",
           {{"s1 a"}, {"s1 b"}},
           "t.csv:2: name `s1`: fits more than one sequence: `s1 a`, `s1 b`"},
          {"two spellings of one sequence",
           "name,site\nHomo_sapiens,X\nHomo sapiens,Y\n",
           {{"Homo sapiens"}},
           "t.csv:3: name `Homo sapiens`: names the sequence that line 2 names"},
      };
  for (const auto& [title, text, names, message] : cases) {
    SCOPED_TRACE(title);
    try {
      static_cast<void>(AssignGroups(ReadTraitsTable(text, "t.csv", ""), names));
      ADD_FAILURE() << "no error";
    } catch (const TraitsError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

TEST(AssignGroupsTest, UngroupedMembersAreOneSampleEach) {
  const Grouping grouping = Ungrouped({{"a", "b"}, {"c"}});
  EXPECT_TRUE(grouping.groups.empty());
  ASSERT_EQ(grouping.memberCounts.size(), 3U);
  for (std::size_t m = 0; m < 3; ++m) EXPECT_EQ(Samples(grouping, m), 1U);
}

}  // namespace
}  // namespace vek::groups
