// The picture with groups, read back from the DOT it writes: each node's
// wedges against its samples per group, the legend against the groups'
// totals, the ticks against the links' lengths, and the title escaped.
#include <graphviz/cgraph.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "network_reports/dot_report.h"
#include "network_reports/picture_network.h"
#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

struct GroupedNetwork {
  SequenceSet sequences;
  NetworkAnalysis analysis;
  PictureGroups groups;
  PictureOptions options;
  [[nodiscard]] ReportInput Input() const {
    return ReportInput{sequences, analysis, 0, false, &groups};
  }
};

/// Five sequences, links of 1, 2, 3, 11 and 12 mutations among them; the
/// nodes of one, two and three groups, one with 30 samples.
GroupedNetwork Grouped() {
  GroupedNetwork network;
  const std::string base(30, 'A');
  std::string b = base;
  b[0] = 'C';
  std::string c = b;
  c[1] = 'C';
  c[2] = 'C';
  std::string d = c;
  for (int i = 3; i < 14; ++i) d[i] = 'G';  // 11 from c
  std::string e = base;
  for (int i = 14; i < 26; ++i) e[i] = 'T';  // 12 from the reference
  network.sequences.rows = {base, b, c, d, e};
  network.sequences.names = {{"r \"one\""}, {"b"}, {"c"}, {"d"}, {"e"}};
  network.analysis = test::Analyze(network.sequences.rows);
  network.groups.names = {"Lake <1>", "River", "Sea"};
  network.groups.colours = {"#E69F00", "#56B4E9", "#009E73"};
  network.groups.nodes = {
      {{0, 2}, {1, 1}}, {{1, 1}}, {{0, 10}, {1, 3}, {2, 17}}, {{2, 1}}, {{0, 1}, {2, 2}}};
  return network;
}

/// The DOT text read back by the library.
struct ReadDot {
  explicit ReadDot(const std::string& text) : graph(agmemread(text.c_str())) {}
  ~ReadDot() {
    if (graph != nullptr) agclose(graph);
  }
  ReadDot(const ReadDot&) = delete;
  ReadDot& operator=(const ReadDot&) = delete;
  ReadDot(ReadDot&&) = delete;
  ReadDot& operator=(ReadDot&&) = delete;
  [[nodiscard]] std::string Get(void* object, const char* name) const {
    std::string key(name);
    const char* value = agget(object, key.data());
    return value == nullptr ? "" : value;
  }
  [[nodiscard]] Agnode_t* Node(const std::string& name) const {
    std::string key(name);
    return agnode(graph, key.data(), 0);
  }
  Agraph_t* graph;
};

std::string Dot(const GroupedNetwork& network) {
  std::ostringstream out;
  WriteGraphReport(network.Input(), network.options, "dot", out);
  return out.str();
}

/// A fillcolor list "c1;f1:c2;f2:c3" as colours and shares of the whole;
/// a colour without a share takes what the others leave.
std::vector<std::pair<std::string, double>> Wedges(const std::string& fill) {
  std::vector<std::pair<std::string, double>> wedges;
  double given = 0;
  std::size_t open = 0;
  std::stringstream list(fill);
  std::string item;
  while (std::getline(list, item, ':')) {
    const std::size_t semicolon = item.find(';');
    if (semicolon == std::string::npos) {
      wedges.emplace_back(item, -1);
      ++open;
    } else {
      const double share = std::stod(item.substr(semicolon + 1));
      given += share;
      wedges.emplace_back(item.substr(0, semicolon), share);
    }
  }
  for (auto& wedge : wedges) {
    if (wedge.second < 0) wedge.second = (1 - given) / static_cast<double>(open);
  }
  return wedges;
}

TEST(PiePictureTest, EachNodesWedgesAddUpToItsSamplesPerGroup) {
  const GroupedNetwork network = Grouped();
  const ReadDot dot(Dot(network));
  ASSERT_NE(dot.graph, nullptr);
  for (std::size_t k = 0; k < network.groups.nodes.size(); ++k) {
    SCOPED_TRACE(k);
    Agnode_t* node = dot.Node("n" + std::to_string(k + 1));
    ASSERT_NE(node, nullptr);
    const auto& shares = network.groups.nodes[k];
    const double samples = static_cast<double>(network.groups.Samples(k));
    const std::vector<std::pair<std::string, double>> wedges = Wedges(dot.Get(node, "fillcolor"));
    ASSERT_EQ(wedges.size(), shares.size());
    EXPECT_EQ(dot.Get(node, "style") == "wedged", shares.size() > 1);
    double total = 0;
    for (std::size_t w = 0; w < shares.size(); ++w) {
      EXPECT_EQ(wedges[w].first, network.groups.colours[shares[w].first]);
      EXPECT_NEAR(wedges[w].second * samples, static_cast<double>(shares[w].second), 1e-9);
      total += wedges[w].second;
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    // The area by the samples: the diameter by their root.
    // The library keeps sizes to whole points.
    EXPECT_NEAR(std::stod(dot.Get(node, "width")) * 72,
                PieDiameter(network.options, network.groups.Samples(k)), 0.51);
  }
}

TEST(PiePictureTest, TheLegendListsEveryGroupWithItsSamplesAndItsColour) {
  const GroupedNetwork network = Grouped();
  const ReadDot dot(Dot(network));
  ASSERT_NE(dot.graph, nullptr);
  const std::vector<std::string> expected{"Lake <1> (13)", "River (5)", "Sea (20)"};
  for (std::size_t g = 0; g < expected.size(); ++g) {
    Agnode_t* text = dot.Node("legend_group" + std::to_string(g));
    Agnode_t* swatch = dot.Node("legend_swatch" + std::to_string(g));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(dot.Get(text, "label"), expected[g] + "\\l");
    EXPECT_EQ(dot.Get(swatch, "fillcolor"), network.groups.colours[g]);
  }
  EXPECT_EQ(dot.Node("legend_group3"), nullptr);
  EXPECT_EQ(dot.Node("legend_more"), nullptr);
  // Sizes 1, a round one and the largest, clear of the network on its right.
  EXPECT_EQ(dot.Get(dot.Node("legend_size_text0"), "label"), "1\\l");
  EXPECT_EQ(dot.Get(dot.Node("legend_size_text1"), "label"), "10\\l");
  EXPECT_EQ(dot.Get(dot.Node("legend_size_text2"), "label"), "30\\l");
  double networkRight = -1e300;
  for (int k = 1; k <= 5; ++k) {
    Agnode_t* node = dot.Node("n" + std::to_string(k));
    const std::string pos = dot.Get(node, "pos");
    networkRight = std::max(networkRight, std::stod(pos) + 36 * std::stod(dot.Get(node, "width")));
  }
  EXPECT_GT(std::stod(dot.Get(dot.Node("legend_swatch0"), "pos")), networkRight);
}

TEST(PiePictureTest, TheLegendListsSixtyGroupsThenHowManyMore) {
  GroupedNetwork network = Grouped();
  for (std::size_t g = 3; g < 100; ++g) {
    network.groups.names.push_back("g" + std::to_string(g));
    network.groups.colours.push_back(PaletteColour(g));
  }
  network.groups.nodes[1] = {{1, 1}, {99, 2}};
  const ReadDot dot(Dot(network));
  ASSERT_NE(dot.graph, nullptr);
  EXPECT_EQ(dot.Get(dot.Node("legend_group59"), "label"), "g59 (0)\\l");
  EXPECT_EQ(dot.Node("legend_group60"), nullptr);
  EXPECT_EQ(dot.Get(dot.Node("legend_more"), "label"),
            "and 40 more (--format json or haplotypes lists them)\\l");
  // The wedges of a group beyond the legend still drawn in its colour.
  EXPECT_EQ(dot.Get(dot.Node("n2"), "fillcolor"),
            "#56B4E9;0.3333333333333333:" + PaletteColour(99));
}

TEST(PiePictureTest, OneTickPerMutationUpToTheLimitThenNone) {
  const GroupedNetwork network = Grouped();
  const ReadDot dot(Dot(network));
  ASSERT_NE(dot.graph, nullptr);
  const std::vector<NetworkLink>& links = network.analysis.network.links;
  std::map<std::uint32_t, int> seen;
  for (const NetworkLink& link : links) {
    Agnode_t* a = dot.Node("n" + std::to_string(link.a));
    Agnode_t* b = dot.Node("n" + std::to_string(link.b));
    Agedge_t* edge = agedge(dot.graph, a, b, nullptr, 0);
    ASSERT_NE(edge, nullptr);
    const std::string pos = dot.Get(edge, "pos");
    const auto pieces = static_cast<std::uint32_t>(std::count(pos.begin(), pos.end(), ';'));
    EXPECT_EQ(pieces, link.distance <= kTickLimit ? link.distance : 0) << pos;
    // Its ticks or its number, never both.
    EXPECT_EQ(dot.Get(edge, "label"), pieces == 0 ? std::to_string(link.distance) : "");
    ++seen[link.distance];
  }
  // Both sides of the limit are drawn.
  EXPECT_TRUE(seen.contains(1) && seen.contains(2) && seen.contains(11) && seen.contains(12));
}

/// The box of node `name` as the DOT keeps it: its position and size.
Box NodeBox(const ReadDot& dot, Agnode_t* node) {
  const std::string pos = dot.Get(node, "pos");
  const std::size_t comma = pos.find(',');
  return {{std::stod(pos.substr(0, comma)), std::stod(pos.substr(comma + 1))},
          std::stod(dot.Get(node, "width")) * 72,
          std::stod(dot.Get(node, "height")) * 72};
}

TEST(PiePictureTest, NoNameOverANodeOrAnotherNameAt250Nodes) {
  std::mt19937_64 random(250);
  GroupedNetwork network;
  network.sequences.rows = test::EvolvedRows(random, 330, 600, 3.0);
  network.sequences.names = NumberedNames(330);
  for (auto& names : network.sequences.names) names.front() = "sample_" + names.front();
  network.analysis = test::Analyze(network.sequences.rows);
  network.groups.names = {"A", "B", "C"};
  network.groups.colours = {"#E69F00", "#56B4E9", "#009E73"};
  for (std::size_t k = 0; k < 330; ++k) {
    network.groups.nodes.push_back({{k % 3, 1 + k % 4}});
  }
  const PictureNetwork picture = MinimalPicture(network.Input());
  ASSERT_GE(picture.nodes.size(), 250U);
  const ReadDot dot(Dot(network));
  ASSERT_NE(dot.graph, nullptr);
  std::vector<Box> nodes;
  std::vector<Box> texts;
  for (std::size_t k = 1; k <= picture.nodes.size(); ++k) {
    nodes.push_back(NodeBox(dot, dot.Node("n" + std::to_string(k))));
    Agnode_t* text = dot.Node("text" + std::to_string(k));
    ASSERT_NE(text, nullptr) << k;
    texts.push_back(NodeBox(dot, text));
  }
  // Sizes kept to 1/100 inch: a hair's overlap is none.
  for (Box& box : texts) {
    box.width -= 1;
    box.height -= 1;
  }
  EXPECT_EQ(LabelsOverNodes(nodes, texts), 0U);
  std::size_t crowded = 0;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    for (std::size_t j = k + 1; j < texts.size(); ++j)
      crowded += Overlap(texts[k], texts[j]) ? 1 : 0;
  }
  EXPECT_EQ(crowded, 0U);
}

TEST(TicksTest, EvenlyAlongTheLineAndAcrossIt) {
  const std::vector<Point> line{{0, 0}, {0, 0}, {100, 0}, {100, 0}};
  const auto ticks = Ticks(line, 4, 5, 10);
  ASSERT_EQ(ticks.size(), 4U);
  for (std::size_t t = 0; t < ticks.size(); ++t) {
    EXPECT_NEAR(ticks[t].first.x, 20.0 * static_cast<double>(t + 1), 1e-9);
    EXPECT_NEAR(ticks[t].second.x, ticks[t].first.x, 1e-9);
    EXPECT_NEAR(std::abs(ticks[t].first.y - ticks[t].second.y), 10, 1e-9);
  }
  EXPECT_TRUE(Ticks(line, 0, 5, 10).empty());
  EXPECT_TRUE(Ticks({{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 3, 5, 0).empty());  // no length
  EXPECT_EQ(Ticks(line, 4, 5, 20).size(), 4U);
  EXPECT_TRUE(Ticks(line, 4, 5, 20.5).empty());  // no room to keep them apart
}

TEST(PiePictureTest, TitleAndCaptionEscapedAsTheyRead) {
  GroupedNetwork network = Grouped();
  network.options.title = "Lakes \"2001\" \\ <b>&";
  network.options.caption = "line\nnext";
  const std::string text = Dot(network);
  const ReadDot dot(text);
  ASSERT_NE(dot.graph, nullptr) << text;
  EXPECT_EQ(dot.Get(dot.Node("title"), "label"), "Lakes \"2001\" \\\\ <b>&");
  EXPECT_EQ(dot.Get(dot.graph, "label").rfind("line\\nnext\\nminimal distance sum", 0), 0U);
  std::ostringstream svg;
  WriteGraphReport(network.Input(), network.options, "svg", svg);
  EXPECT_NE(svg.str().find("Lakes &quot;2001&quot; \\ &lt;b&gt;&amp;"), std::string::npos);
  EXPECT_NE(svg.str().find("Lake &lt;1&gt; (13)"), std::string::npos);
  EXPECT_NE(svg.str().find("r &quot;one&quot;"), std::string::npos);
}

}  // namespace
}  // namespace vek::network
