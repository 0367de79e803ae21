// The output formats read back: JSON by a JSON parser, Newick by a small
// reader, the links table by splitting its lines.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "base/text.h"
#include "network/execution/progress.h"
#include "network/spanning/network_analysis.h"
#include "tests/support/network_test_inputs.h"
#ifdef VEK_HAS_GRAPHVIZ
#include "network_reports/dot_report.h"
#endif
#include "network_reports/graphml_report.h"
#include "network_reports/html_report.h"
#include "network_reports/json_report.h"
#include "network_reports/newick_report.h"
#include "network_reports/picture_network.h"
#include "network_reports/text_report.h"
#include "network_reports/tsv_report.h"
#include "tests/network/newick_reader.h"

namespace vek::network {
namespace {

using test::Tree;

/// Four sequences each one change from the others (16 trees), named with
/// characters that need quoting, and a fifth far away.
struct Sample {
  SequenceSet sequences;
  NetworkAnalysis analysis;
};

Sample MakeSample() {
  Sample s;
  s.sequences.rows = {"ACAAGG", "CAAAGG", "AAACGG", "AACAGG", "AACATT"};
  s.sequences.names = {{"Homo sapiens"}, {"Pan \"chimp\""}, {"it's"}, {"a,b"}, {"x_y", "x_z"}};
  s.analysis = test::Analyze(s.sequences.rows);
  return s;
}

std::string Written(void (*write)(const ReportInput&, std::ostream&), const ReportInput& input) {
  std::ostringstream out;
  write(input, out);
  return out.str();
}

TEST(JsonReportTest, ReadsBackWithEveryKey) {
  const Sample s = MakeSample();
  const ReportInput input{s.sequences, s.analysis, 5};
  const auto json = nlohmann::json::parse(Written(&WriteJsonReport, input));
  EXPECT_EQ(json["sequences"],
            (nlohmann::json{"Homo sapiens", "Pan \"chimp\"", "it's", "a,b", "x_y"}));
  EXPECT_EQ(json["members"][4], (nlohmann::json{"x_y", "x_z"}));
  EXPECT_EQ(json["minimal_sum"], 8);
  EXPECT_EQ(json["tree_count"], "16");
  EXPECT_DOUBLE_EQ(json["tree_count_log10"].get<double>(), std::log10(16.0));
  const auto& network = s.analysis.network;
  ASSERT_EQ(json["links"].size(), network.links.size());
  for (std::size_t i = 0; i < network.links.size(); ++i) {
    const auto& link = json["links"][i];
    EXPECT_EQ(link["a"], network.links[i].a);
    EXPECT_EQ(link["b"], network.links[i].b);
    EXPECT_LT(link["a"].get<int>(), link["b"].get<int>());
    EXPECT_EQ(link["distance"], network.links[i].distance);
    EXPECT_EQ(link["trees"], network.LinkTrees(i)->get_str());
    EXPECT_EQ(link["support"].get<double>(), network.links[i].support);  // exact round trip
  }
  // The tie: the six links of the first four have support 1/2; the far
  // one is in every tree.
  EXPECT_EQ(json["links"].back()["support"], 1.0);
  EXPECT_EQ(json["links"][0]["trees"], "8");
  const auto listed = test::ListAll(network, 5);
  ASSERT_EQ(json["trees"].size(), 5U);
  for (std::size_t t = 0; t < listed.size(); ++t) {
    ASSERT_EQ(json["trees"][t].size(), listed[t].size());
    for (std::size_t e = 0; e < listed[t].size(); ++e) {
      EXPECT_EQ(json["trees"][t][e], (nlohmann::json{listed[t][e].k, listed[t][e].j}));
    }
  }
}

TEST(JsonReportTest, NoTreesAndApproximateCountsAreNull) {
  Sample s = MakeSample();
  auto json =
      nlohmann::json::parse(Written(&WriteJsonReport, ReportInput{s.sequences, s.analysis, 0}));
  EXPECT_TRUE(json["trees"].is_array());
  EXPECT_TRUE(json["trees"].empty());
  s.analysis.network.exact = false;
  json = nlohmann::json::parse(Written(&WriteJsonReport, ReportInput{s.sequences, s.analysis, 0}));
  EXPECT_TRUE(json["tree_count"].is_null());
  EXPECT_TRUE(json["links"][0]["trees"].is_null());
  EXPECT_EQ(json["links"][0]["support"], 0.5);
  EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
}

TEST(NewickReportTest, EachListedTreeReadsBackRootedAtTheReference) {
  const Sample s = MakeSample();
  const ReportInput input{s.sequences, s.analysis, kAllTrees};
  std::istringstream lines(Written(&WriteNewickReport, input));
  const auto listed = test::ListAll(s.analysis.network);
  std::string line;
  std::size_t t = 0;
  const auto d = test::DirectDistances(s.sequences.rows, MissingRule::kReference);
  while (std::getline(lines, line)) {
    ASSERT_LT(t, listed.size());
    const test::NewickTree tree = test::NewickReader(line).Read();
    EXPECT_EQ(tree.root, "Homo sapiens");
    // The same edges, oriented away from sequence 1, with their distances.
    std::set<std::pair<std::string, std::string>> expected;
    for (const TreeEdge& e : listed[t]) {
      expected.emplace(DisplayName(input, e.k), DisplayName(input, e.j));
    }
    ASSERT_EQ(tree.edges.size(), listed[t].size());
    for (const auto& [parent, child, length] : tree.edges) {
      const bool present = expected.count({parent, child}) + expected.count({child, parent}) == 1;
      EXPECT_TRUE(present) << parent << " - " << child;
      std::uint32_t pk = 0;
      std::uint32_t ck = 0;
      for (std::uint32_t k = 1; k <= 5; ++k) {
        if (DisplayName(input, k) == parent) pk = k;
        if (DisplayName(input, k) == child) ck = k;
      }
      EXPECT_EQ(length, d[pk - 1][ck - 1]);
    }
    ++t;
  }
  EXPECT_EQ(t, 16U);
  EXPECT_EQ(NewickLabel("Pan"), "Pan");
  EXPECT_EQ(NewickLabel("it's"), "'it''s'");
  EXPECT_EQ(NewickLabel("x_y"), "'x_y'");
}

TEST(TsvReportTest, HeaderThenOneLinePerLink) {
  const Sample s = MakeSample();
  std::istringstream lines(Written(&WriteTsvReport, ReportInput{s.sequences, s.analysis, 0}));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line,
            "a\tb\tname_a\tname_b\tdistance\ttrees\tsupport\tin_every_tree\ttrees_log10\tpairs\t"
            "support_error\ttrees_log10_error\tmutations");
  std::size_t i = 0;
  const auto& network = s.analysis.network;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    // The last column is empty for a link of length 0.
    ASSERT_EQ(fields.size(), network.links[i].distance == 0 ? 12U : 13U) << line;
    EXPECT_EQ(fields[0], std::to_string(network.links[i].a));
    // One mutation a difference, each as FROM POSITION TO.
    const std::string mutations = fields.size() > 12 ? fields[12] : "";
    EXPECT_EQ(mutations.empty() ? 0 : std::count(mutations.begin(), mutations.end(), ',') + 1,
              network.links[i].distance)
        << line;
    EXPECT_EQ(fields[4], std::to_string(network.links[i].distance));
    EXPECT_EQ(fields[5], network.LinkTrees(i)->get_str());
    EXPECT_EQ(std::stod(fields[6]), network.links[i].support);
    EXPECT_EQ(fields[7], network.InEveryTree(i) ? "1" : "0");
    EXPECT_NEAR(std::stod(fields[8]), std::log10(network.LinkTrees(i)->get_d()), 1e-12);
    EXPECT_EQ(fields[9], "1");
    // Exact: no support error, and the count's interval is a point.
    EXPECT_EQ(fields[10], "");
    EXPECT_EQ(fields[11], "0");
    ++i;
  }
  EXPECT_EQ(i, network.links.size());
}

TEST(TextReportTest, SummaryLinksAndTrees) {
  const Sample s = MakeSample();
  const std::string text = Written(&WriteTextReport, ReportInput{s.sequences, s.analysis, 2});
  for (const char* expected :
       {"Sequences (5; sequence 1 is the reference):",
        "  5  x_y  (2 identical sequences: x_y, x_z)", "Minimal distance sum: 8\n",
        "Minimal trees: 16\n", "Links in some minimal tree: 7 (1 in every one)",
        "its share of them as support, both exact):", "Tree 1: 2-1 3-1 4-1 5-4\n", "Tree 2: "}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  EXPECT_EQ(text.find("Tree 3:"), std::string::npos);
}

/// Splits `text` into lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// Splits `line` at runs of blanks.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

/// `count` identical sequences: count^(count-2) trees, each link with
/// support 2/count.
Sample Identical(std::size_t count) {
  Sample s;
  s.sequences.rows.assign(count, "ACGTACGT");
  for (std::size_t k = 1; k <= count; ++k) s.sequences.names.push_back({"s" + std::to_string(k)});
  s.analysis = test::Analyze(s.sequences.rows);
  return s;
}

// Beyond the listing's size, a link between two groups of identical
// sequences stands for their member pairs: every format says how many.
TEST(ReportTest, LinksBetweenGroupsSayHowManyPairsTheyStandFor) {
  Sample s;
  s.sequences.rows = {"AAAA", "AAAA", "AAAA", "AAAC", "AAAC", "CCCC", "CCCG"};
  s.sequences.names = NumberedNames(s.sequences.rows.size());
  AnalysisOptions options;
  options.threads = 1;
  options.spelledOutLinks = 1;
  QuietProgress quiet;
  s.analysis = AnalyzeSequences(s.sequences, options, quiet);
  const MinimalNetwork& network = s.analysis.network;
  ASSERT_FALSE(network.spelledOut);
  std::uint64_t pairs = 0;
  for (const NetworkLink& link : network.links) pairs += link.copies;
  // The groups {1,2,3}, {4,5}, {6}, {7} along a line: the last link stands
  // for one pair.
  EXPECT_EQ(pairs, 3U * 2U + 2U * 1U + 1U);
  const ReportInput input{s.sequences, s.analysis, 0};
  std::istringstream tsv(Written(&WriteTsvReport, input));
  std::string line;
  std::getline(tsv, line);
  std::uint64_t tsvPairs = 0;
  while (std::getline(tsv, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    ASSERT_GE(fields.size(), 10U) << line;
    tsvPairs += std::stoull(fields[9]);  // the pairs column
  }
  EXPECT_EQ(tsvPairs, pairs);
  const auto json = nlohmann::json::parse(Written(&WriteJsonReport, input));
  EXPECT_FALSE(json["links_spelled_out"].get<bool>());
  std::uint64_t jsonPairs = 0;
  // Written on every link when links are grouped, 1 included.
  for (const auto& link : json["links"]) jsonPairs += link.at("pairs").get<std::uint64_t>();
  EXPECT_EQ(jsonPairs, pairs);
  EXPECT_NE(Written(&WriteTextReport, input).find("too many to list pair by pair"),
            std::string::npos);
}

/// A picture with its links' mutations, as text.
std::string PictureText(const ReportInput& input) {
  const PictureNetwork picture = MinimalPicture(input, true);
  std::string text;
  for (const PictureNode& node : picture.nodes) {
    text += "node";
    for (const std::uint32_t row : node.rows) text += " " + std::to_string(row);
    text += "\n";
  }
  for (const PictureLink& link : picture.links) {
    text += std::to_string(link.a) + "-" + std::to_string(link.b) + " " + link.mutations + "\n";
  }
  return text;
}

// The writers read nothing of the rows that the analysis does not keep:
// from an analysis that let go of the rows as it encoded them, every format
// is written byte for byte as from the rows, under every rule.
TEST(ReportTest, EveryFormatAlikeOnceTheAnalysisLetGoOfTheRows) {
  const std::vector<std::string> mixed = {"ACGTTACGGA", "ACGATACGNA", "AC-TTACGGA", "ACGATACGNA",
                                          "TCGTTAcGGA", "ACGATAUGGA", "NNGTTACGGC", "ACGTTACGGA"};
  const std::vector<std::string> bases = {"ACGTTACGGA", "ACGATACGTA", "ACGATACGTA",
                                          "TCGTTACGGA", "ACGTTACGGC", "ACGTTACGGA"};
  for (const MissingRule rule :
       {MissingRule::kReference, MissingRule::kPairwise, MissingRule::kComplete}) {
    SCOPED_TRACE(RuleName(rule));
    SequenceSet kept;
    // Under complete deletion every row holds a base in every column.
    kept.rows = rule == MissingRule::kComplete ? bases : mixed;
    kept.names = NumberedNames(kept.rows.size());
    kept.sites.resize(kept.rows[0].size());
    for (std::size_t c = 0; c < kept.sites.size(); ++c)
      kept.sites[c] = 3 * static_cast<long>(c) + 2;
    SequenceSet released = kept;
    AnalysisOptions options;
    options.rule = rule;
    QuietProgress quiet;
    const NetworkAnalysis fromRows = AnalyzeSequences(kept, options, quiet);
    const NetworkAnalysis fromEncoding = AnalyzeReleasingRows(released, options, quiet);
    EXPECT_EQ(released.rows, std::vector<std::string>(kept.rows.size()));
    const ReportInput a{kept, fromRows, kAllTrees};
    const ReportInput b{released, fromEncoding, kAllTrees};
    for (const auto write : {WriteTextReport, WriteJsonReport, WriteTsvReport, WriteNewickReport,
                             WriteGraphmlReport}) {
      const std::string written = Written(write, a);
      EXPECT_EQ(Written(write, b), written);
    }
    EXPECT_NE(Written(WriteTsvReport, a).find("T11A"), std::string::npos) << "a mutation written";
    std::ostringstream x;
    std::ostringstream y;
    WriteHtmlReport(a, {}, x);
    WriteHtmlReport(b, {}, y);
    EXPECT_EQ(y.str(), x.str());
    EXPECT_EQ(PictureText(b), PictureText(a));
  }
}

TEST(CountTextTest, ShortCountsInFullLongOnesAsMantissaAndPower) {
  struct Case {
    const char* count;
    const char* shown;
  };
  for (const Case& c :
       {Case{"1", "1"}, Case{"16", "16"}, Case{"999999999999999", "999999999999999"},
        Case{"1000000000000000", "1e15"}, Case{"1328091234567890123", "1.32809e18"},
        Case{"99999940000000000000", "9.99999e19"}, Case{"99999960000000000000", "1e20"}}) {
    const mpz_class count(c.count);
    EXPECT_EQ(CountForReading(count, false), c.shown) << c.count;
    EXPECT_EQ(CountForReading(count, true), c.count) << c.count;
    EXPECT_EQ(CountDigits(count, true), std::optional<std::string>(c.count));
    EXPECT_EQ(CountDigits(count, false).has_value(), std::string(c.count).size() <= 15) << c.count;
    EXPECT_EQ(DecimalDigits(count), std::string(c.count).size()) << c.count;
  }
  mpz_class huge;
  mpz_ui_pow_ui(huge.get_mpz_t(), 10, 13461);
  EXPECT_EQ(CountForReading(huge * 132809 / 100000, false), "1.32809e13461");
  EXPECT_EQ(DecimalDigits(huge), 13462U);
}

TEST(NameEscapeTest, NoNameChangesTheColumnsOrTheLines) {
  struct Case {
    std::string name;
    std::string escaped;
  };
  for (const Case& c :
       {Case{"Homo sapiens", "Homo sapiens"}, Case{"a\tb", "a\\tb"}, Case{"a\nb\r", "a\\nb\\r"},
        Case{"back\\slash", "back\\\\slash"}, Case{std::string("nul\0x", 5), "nul\\x00x"},
        Case{"del\x7f", "del\\x7f"}, Case{"caf\xc3\xa9", "caf\xc3\xa9"}}) {
    EXPECT_EQ(EscapedName(c.name), c.escaped) << c.name;
  }
}

TEST(JsonReportTest, AlwaysValidUtf8) {
  struct Case {
    std::string name;
    std::string read;  // as the parser gives it back
  };
  for (const Case& c :
       {Case{"caf\xc3\xa9", "caf\xc3\xa9"}, Case{"\xe2\x82\xac 4", "\xe2\x82\xac 4"},
        Case{"\xf0\x9f\xa7\xac", "\xf0\x9f\xa7\xac"},
        Case{"latin1 caf\xe9", "latin1 caf\xef\xbf\xbd"},
        Case{"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
        Case{"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
        Case{"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}}) {
    const auto parsed = nlohmann::json::parse(JsonString(c.name));
    EXPECT_EQ(parsed.get<std::string>(), c.read) << c.name;
  }
}

TEST(NewickReportTest, NumericNamesAndControlCharactersKeepTheTree) {
  Sample s = MakeSample();
  s.sequences.names = {{"12"}, {"0.5"}, {"tab\there"}, {"line\nend"}, {"-3"}};
  const std::string text = Written(&WriteNewickReport, ReportInput{s.sequences, s.analysis, 1});
  ASSERT_EQ(Lines(text).size(), 1U) << text;
  const test::NewickTree tree = test::NewickReader(Lines(text)[0]).Read();
  EXPECT_EQ(tree.root, "12");
  std::set<std::string> names;
  for (const auto& [parent, child, length] : tree.edges) names.insert(child);
  EXPECT_EQ(names, (std::set<std::string>{"0.5", "tab here", "line end", "-3"}));
  EXPECT_EQ(NewickLabel("12"), "'12'");
  EXPECT_EQ(NewickLabel("tab\there"), "'tab here'");
}

TEST(TsvReportTest, NamesWithTabsAndLineEndsKeepOneLinePerLink) {
  Sample s = MakeSample();
  s.sequences.names[1] = {"tab\there"};
  s.sequences.names[2] = {"line\nend"};
  const std::vector<std::string> lines =
      Lines(Written(&WriteTsvReport, ReportInput{s.sequences, s.analysis, 0}));
  ASSERT_EQ(lines.size(), s.analysis.network.links.size() + 1);
  for (const std::string& line : lines) {
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 12) << line;
  }
  EXPECT_NE(lines[1].find("\ttab\\there\t"), std::string::npos) << lines[1];
}

// An approximate count shows the digits its interval allows: the half-width
// to one significant digit, rounded up, and the logarithm to its place.
TEST(ReportTest, ApproximateCountsShowOnlyTheDigitsTheyKnow) {
  struct Case {
    double log10;
    double halfWidth;
    const char* shown;
  };
  for (const Case& c :
       {Case{18485.18, 3.47, "about 10^(18485 \u00b1 4)"},
        Case{18485.18, 11.1, "about 10^(18485 \u00b1 12)"},
        Case{245.3149, 0.37, "about 10^(245.3 \u00b1 0.4)"},
        Case{100.0, 0.05, "about 10^(100.00 \u00b1 0.05)"},
        Case{2081.705476, 2e-10, "about 10^2081.71"}, Case{12.0, 0.0, "about 10^12"}}) {
    EXPECT_EQ(Log10ForReading(c.log10, c.halfWidth), c.shown) << c.log10 << " " << c.halfWidth;
  }
}

TEST(ReportTest, LongCountsShortenedUnlessEveryDigitIsAsked) {
  // 30 identical sequences: 30^28 trees, 42 digits; each link in 2/30 of them.
  const Sample s = Identical(30);
  const auto& network = s.analysis.network;
  ASSERT_EQ(network.treeCount.get_str().size(), 42U);
  const ReportInput shortened{s.sequences, s.analysis, 0};
  const ReportInput every{s.sequences, s.analysis, 0, true};

  const std::string text = Written(&WriteTextReport, shortened);
  EXPECT_NE(text.find("Minimal trees: 2.28768e41 (42 digits; --exact-counts writes every one)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(
      Written(&WriteTextReport, every).find("Minimal trees: " + network.treeCount.get_str() + "\n"),
      std::string::npos);

  const auto json = nlohmann::json::parse(Written(&WriteJsonReport, shortened));
  EXPECT_TRUE(json["tree_count"].is_null());
  EXPECT_EQ(json["tree_count_exact"], true);
  EXPECT_EQ(json["tree_count_text"], "2.28768e41");
  EXPECT_NEAR(json["tree_count_log10"].get<double>(), 28 * std::log10(30.0), 1e-9);
  EXPECT_TRUE(json["identical"].is_array());
  EXPECT_EQ(json["identical"][0].size(), 30U);
  for (const auto& link : json["links"]) {
    EXPECT_TRUE(link["trees"].is_null());
    EXPECT_NEAR(link["trees_log10"].get<double>(), 28 * std::log10(30.0) + std::log10(2.0 / 30),
                1e-9);
    EXPECT_DOUBLE_EQ(link["support"].get<double>(), 2.0 / 30);
  }
  const auto full = nlohmann::json::parse(Written(&WriteJsonReport, every));
  EXPECT_EQ(full["tree_count"], network.treeCount.get_str());
  EXPECT_EQ(full["links"][0]["trees"], network.LinkTrees(0)->get_str());

  const std::vector<std::string> tsv = Lines(Written(&WriteTsvReport, shortened));
  EXPECT_NE(tsv[1].find("\t0\t\t0.06666666666666667\t0\t"), std::string::npos) << tsv[1];
  const std::vector<std::string> tsvEvery = Lines(Written(&WriteTsvReport, every));
  EXPECT_NE(tsvEvery[1].find("\t" + network.LinkTrees(0)->get_str() + "\t"), std::string::npos);
  // Within the size targets per link.
  for (std::size_t i = 1; i < tsv.size(); ++i) EXPECT_LE(tsv[i].size() + 1, 200U);
  EXPECT_LE(Written(&WriteJsonReport, shortened).size() / network.links.size(), 300U);
}

TEST(TextReportTest, ColumnsAreAlwaysApart) {
  // 23 identical sequences: support 2/23 = 0.0869565, nine characters.
  const Sample s = Identical(23);
  const std::vector<std::string> lines =
      Lines(Written(&WriteTextReport, ReportInput{s.sequences, s.analysis, 0}));
  std::size_t rows = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> words = Words(line);
    if (words.size() != 8 || words[6] != "--") continue;
    // a b distance support trees name -- name
    EXPECT_EQ(words[2], "0") << line;
    EXPECT_EQ(words[3], "0.0869565") << line;
    ++rows;
  }
  EXPECT_EQ(rows, 100U) << "the first 100 of 253 links";
}

TEST(TextReportTest, ALargeNetworkIsSummarisedInAFewHundredLines) {
  std::mt19937_64 random(7);
  SequenceSet sequences;
  sequences.rows = test::EvolvedRows(random, 400, 60, 2.0);
  for (std::size_t k = 1; k <= sequences.rows.size(); ++k) {
    sequences.names.push_back({"name" + std::to_string(k)});
  }
  const NetworkAnalysis analysis = test::Analyze(sequences.rows);
  ASSERT_GT(analysis.network.links.size(), kTextRows);
  const std::string text = Written(&WriteTextReport, ReportInput{sequences, analysis, 0});
  const std::vector<std::string> lines = Lines(text);
  EXPECT_LE(lines.size(), 3 * kTextRows + 20);
  // The figures come first.
  ASSERT_GE(lines.size(), 6U);
  EXPECT_EQ(lines[0], "Sequences: 400 (sequence 1 is the reference)");
  EXPECT_EQ(lines[1].rfind("Positions compared: 60", 0), 0U) << lines[1];
  EXPECT_EQ(lines[3].rfind("Minimal distance sum: ", 0), 0U) << lines[3];
  EXPECT_EQ(lines[4].rfind("Minimal trees: ", 0), 0U) << lines[4];
  EXPECT_NE(text.find("\n  100  name100\n"), std::string::npos);
  EXPECT_EQ(text.find("\n  101  name101\n"), std::string::npos);
  EXPECT_NE(text.find("  ... 300 more sequences (400 in all; --format json lists them all)\n"),
            std::string::npos)
      << text;
  const std::string moreLinks = "  ... " + std::to_string(analysis.network.links.size() - 100) +
                                " more links (" + std::to_string(analysis.network.links.size()) +
                                " in all; --format tsv or json lists them all)\n";
  EXPECT_NE(text.find(moreLinks), std::string::npos) << text;
}

// dot and svg are built only with Graphviz.
#ifdef VEK_HAS_GRAPHVIZ
TEST(DotReportTest, OneNodePerSequenceOneLinePerLinkStyledBySupport) {
  const Sample s = MakeSample();
  const ReportInput input{s.sequences, s.analysis, 0};
  const PictureOptions options;
  const std::string dot = NetworkDot(input, options);
  std::size_t dashed = 0;
  std::size_t solid = 0;
  for (std::size_t at = dot.find("style=dashed"); at != std::string::npos;
       at = dot.find("style=dashed", at + 1))
    ++dashed;
  for (std::size_t at = dot.find("style=solid"); at != std::string::npos;
       at = dot.find("style=solid", at + 1))
    ++solid;
  EXPECT_EQ(dashed, 6U);
  EXPECT_EQ(solid, 1U);
  EXPECT_NE(dot.find("n2 [label=\"Pan \\\"chimp\\\"\""), std::string::npos) << dot;
  EXPECT_NE(dot.find("n5 [label=\"x_y\\n(2)\""), std::string::npos) << dot;
  // Laid out by the library: positions for every node.
  std::ostringstream laidOut;
  WriteGraphReport(input, options, "dot", laidOut);
  std::size_t positions = 0;
  for (std::size_t at = laidOut.str().find("pos=\""); at != std::string::npos;
       at = laidOut.str().find("pos=\"", at + 1))
    ++positions;
  EXPECT_EQ(positions, 5U + 7U);  // nodes and links
  std::ostringstream svg;
  WriteGraphReport(input, options, "svg", svg);
  EXPECT_NE(svg.str().find("<svg"), std::string::npos);
  PictureOptions unknown;
  unknown.layout = "no-such-layout";
  EXPECT_THROW(WriteGraphReport(input, unknown, "svg", svg), std::runtime_error);
}

#endif

}  // namespace
}  // namespace vek::network
