// The picture as Graphviz lays it out and draws it: labels measured from the
// layout on generated networks, each figure option against what it
// changes, and each format by its content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "network_reports/dot_report.h"
#include "tests/support/network_test_inputs.h"
#include "tests/support/test_support.h"

namespace vek::network {
namespace {

/// A network and what its writers read.
struct Network {
  SequenceSet sequences;
  NetworkAnalysis analysis;
  [[nodiscard]] ReportInput Input() const { return ReportInput{sequences, analysis, 0}; }
};

/// `count` sequences evolved along a random tree, a few changes a branch,
/// so that distances tie as in real data.
Network Evolved(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  Network network;
  network.sequences.rows = test::EvolvedRows(random, count, 600, 2.0);
  network.sequences.names = NumberedNames(count);
  network.analysis = test::Analyze(network.sequences.rows);
  return network;
}

/// Four sequences tied in a square and a fifth far off, one of them merged
/// from two, with names to be escaped.
Network Small() {
  Network network;
  network.sequences.rows = {"ACAAGG", "CAAAGG", "AAACGG", "AACAGG", "AACATT"};
  network.sequences.names = {
      {"Homo sapiens"}, {"Pan \"chimp\""}, {"it's"}, {"a,b"}, {"x_y", "x_z"}};
  network.analysis = test::Analyze(network.sequences.rows);
  return network;
}

double ToPolyline(Point p, const std::vector<Point>& line) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < line.size(); ++i) {
    const Point a = line[i - 1];
    const Point b = line[i];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double squared = dx * dx + dy * dy;
    const double t =
        squared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class GeneratedPictureTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(GeneratedPictureTest, NoLabelUnderANodeAndEachBesideItsLine) {
  const Network network = Evolved(GetParam(), GetParam());
  const ReportInput input = network.Input();
  const PictureOptions options;
  const auto graph = DrawNetwork(input, options);
  const PictureGeometry geometry = graph->Geometry();
  const std::vector<Box> labels = graph->EdgeLabels();
  // Identical sequences are one node.
  const PictureNetwork picture = MinimalPicture(input);
  ASSERT_EQ(geometry.nodes.size(), picture.nodes.size());
  ASSERT_EQ(labels.size(), picture.links.size());
  // Measured where the library put them, at the size it measured.
  EXPECT_EQ(LabelsOverNodes(geometry.nodes, labels), 0U);
  const std::vector<Box> room = LinkLabelSizes(picture, LinkLabelTexts(picture), options);
  std::size_t near = 0;
  std::size_t numbered = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_LE(labels[i].width, room[i].width) << "link " << i;
    EXPECT_LE(labels[i].height, room[i].height) << "link " << i;
    if (labels[i].width == 0) continue;  // drawn with its ticks
    ++numbered;
    const double reach = ToPolyline(labels[i].centre, Flatten(geometry.links[i], 8));
    near += reach <= 3 * room[i].height ? 1 : 0;
  }
  // A few go further out where the nodes crowd them.
  EXPECT_GE(static_cast<double>(near), 0.9 * static_cast<double>(numbered))
      << near << " of " << numbered;
  RecordProperty("links_with_their_number", static_cast<int>(numbered));
  // Centred on their lines' middles, some would sit under a node.
  std::vector<Box> middles = room;
  for (std::size_t i = 0; i < middles.size(); ++i) {
    const std::vector<Point> line = Flatten(geometry.links[i], 8);
    middles[i].centre = line[line.size() / 2];
  }
  RecordProperty("labels_under_nodes_at_the_middle",
                 static_cast<int>(LabelsOverNodes(geometry.nodes, middles)));
  std::size_t crowded = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    std::vector<Box> others(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(i));
    crowded += LabelsOverNodes(others, {labels[i]});
  }
  RecordProperty("labels_over_an_earlier_label", static_cast<int>(crowded));
  std::size_t overLines = 0;
  for (const Box& label : labels) {
    bool over = false;
    for (const std::vector<Point>& controls : geometry.links) {
      const std::vector<Point> line = Flatten(controls, 8);
      for (std::size_t k = 1; k < line.size() && !over; ++k) {
        // Sampled: a point of the segment inside the box.
        for (int s = 0; s <= 20 && !over; ++s) {
          const double t = s / 20.0;
          over = Overlap(label, {{line[k - 1].x + t * (line[k].x - line[k - 1].x),
                                  line[k - 1].y + t * (line[k].y - line[k - 1].y)},
                                 0.01,
                                 0.01});
        }
      }
      if (over) break;
    }
    overLines += over ? 1 : 0;
  }
  RecordProperty("labels_over_a_line", static_cast<int>(overLines));
}

INSTANTIATE_TEST_SUITE_P(Sizes, GeneratedPictureTest, ::testing::Values(40, 150, 400),
                         [](const ::testing::TestParamInfo<std::size_t>& sequences) {
                           return "Sequences" + std::to_string(sequences.param);
                         });

TEST(PictureOptionsTest, EachOptionChangesWhatItShould) {
  struct Case {
    const char* name;
    PictureOptions options;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const auto with = [](auto change) {
    PictureOptions options;
    change(options);
    return options;
  };
  const std::vector<Case> cases = {
      {"defaults",
       {},
       {"n2 [label=\"Pan \\\"chimp\\\"\"", "n5 [label=\"x_y\\n(2)\"", "shape=ellipse",
        "fontsize=11", "splines=true", "layout=\"neato\""},
       {"fixedsize", "label=<"}},
      {"numbers",
       with([](PictureOptions& o) { o.labels = NodeLabels::kNumbers; }),
       {"n2 [label=\"2\"", "n5 [label=\"5\\n(2)\"", "tooltip=\"2: Pan \\\"chimp\\\"\""},
       {"label=\"Pan"}},
      {"none",
       with([](PictureOptions& o) { o.labels = NodeLabels::kNone; }),
       {"n2 [label=\"\"", "shape=circle, fixedsize=true", "tooltip=\"5: x_y and 1 identical\""},
       {"label=\"Pan", "label=\"2\""}},
      {"font size",
       with([](PictureOptions& o) { o.fontSize = 22; }),
       {"fontsize=22", "fontsize=18", "fontsize=20"},  // nodes, links, caption
       {"fontsize=11"}},
      {"node scale",
       with([](PictureOptions& o) { o.nodeScale = 2; }),
       {"width=1.5, height=1]", "len=4.25"},  // the longest link: 1.5 + 0.35 + 2.4
       {"width=0.75, height=0.5]"}},
      {"straight",
       with([](PictureOptions& o) { o.lines = LinkLines::kStraight; }),
       {"splines=line"},
       {"splines=true"}},
      {"layout", with([](PictureOptions& o) { o.layout = "fdp"; }), {"layout=\"fdp\""}, {}},
  };
  const Network network = Small();
  for (const Case& c : cases) {
    const std::string dot = NetworkDot(network.Input(), c.options);
    for (const std::string& part : c.present)
      EXPECT_NE(dot.find(part), std::string::npos) << c.name << ": " << part << "\n" << dot;
    for (const std::string& part : c.absent)
      EXPECT_EQ(dot.find(part), std::string::npos) << c.name << ": " << part << "\n" << dot;
  }
}

TEST(PictureCaptionTest, TheCountInFullUpTo40Digits) {
  Network network = Small();
  const PictureOptions options;
  const auto caption = [&] { return NetworkDot(network.Input(), options); };
  EXPECT_NE(caption().find("minimal distance sum 8, 16 minimal trees;"), std::string::npos);
  MinimalNetwork& counted = network.analysis.network;
  counted.treeCount = mpz_class("1" + std::string(39, '0'));  // 40 digits
  counted.log10TreeCount = 39;
  EXPECT_NE(caption().find(", 1" + std::string(39, '0') + " minimal trees;"), std::string::npos);
  counted.treeCount *= 10;
  counted.log10TreeCount = 40;
  EXPECT_NE(caption().find(", about 10^40 minimal trees;"), std::string::npos) << caption();
  counted.exact = false;
  counted.log10TreeCount = 1.5;
  EXPECT_NE(caption().find(", about 10^1.5 minimal trees;"), std::string::npos);
  counted.exact = true;
  counted.treeCount = 1;
  counted.log10TreeCount = 0;
  EXPECT_NE(caption().find(", 1 minimal tree;"), std::string::npos);
}

TEST(PictureOptionsTest, CurvedUpToTheLimitUnlessAskedOtherwise) {
  PictureOptions options;
  EXPECT_TRUE(CurvedLines(options, 50, kCurvedLimit / 50));
  EXPECT_FALSE(CurvedLines(options, 50, kCurvedLimit / 50 + 1));
  EXPECT_TRUE(CurvedLines(options, kCurvedLimit, 1));
  EXPECT_FALSE(CurvedLines(options, kCurvedLimit + 1, 1));
  EXPECT_FALSE(CurvedLines(options, std::size_t{1} << 40, std::size_t{1} << 40));
  options.lines = LinkLines::kStraight;
  EXPECT_FALSE(CurvedLines(options, 2, 1));
  options.lines = LinkLines::kCurved;
  EXPECT_TRUE(CurvedLines(options, 100000, 100000));
  EXPECT_EQ(DefaultLayout(1000), "neato");
  EXPECT_EQ(DefaultLayout(1001), "sfdp");
}

TEST(PictureOptionsTest, ScaleAndFontSizeReachTheLayout) {
  const Network network = Evolved(60, 3);
  PictureOptions dots;
  dots.labels = NodeLabels::kNone;
  PictureOptions large = dots;
  large.nodeScale = 2;
  large.fontSize = 22;
  const PictureGeometry small = DrawNetwork(network.Input(), dots)->Geometry();
  const auto graph = DrawNetwork(network.Input(), large);
  const PictureGeometry big = graph->Geometry();
  const PictureNetwork picture = MinimalPicture(network.Input());
  ASSERT_EQ(small.nodes.size(), big.nodes.size());
  ASSERT_EQ(small.nodes.size(), picture.nodes.size());
  for (std::size_t k = 0; k < small.nodes.size(); ++k) {
    EXPECT_NEAR(big.nodes[k].width, 2 * small.nodes[k].width, 1.0) << k;  // whole points
    // The area by the members (whole points).
    const double members = static_cast<double>(picture.nodes[k].members);
    EXPECT_NEAR(small.nodes[k].width, 0.2 * 72 * std::sqrt(members), 1.0) << k;
  }
  const auto smallLabels = DrawNetwork(network.Input(), dots)->EdgeLabels();
  const auto bigLabels = graph->EdgeLabels();
  EXPECT_GT(bigLabels.front().height, 1.8 * smallLabels.front().height);
  EXPECT_EQ(LabelsOverNodes(big.nodes, bigLabels), 0U);
}

TEST(PictureOptionsTest, StraightLinksAreStraightCurvedOnesBend) {
  const Network network = Evolved(50, 5);
  const auto bends = [&](LinkLines lines) {
    PictureOptions options;
    options.lines = lines;
    std::size_t bent = 0;
    for (const std::vector<Point>& controls :
         DrawNetwork(network.Input(), options)->Geometry().links) {
      const Point a = controls.front();
      const Point b = controls.back();
      bool off = controls.size() != 4;
      for (const Point& p : controls) {
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        off = off || std::abs(cross) > 0.01 * std::hypot(b.x - a.x, b.y - a.y) * 1.0;
      }
      bent += off ? 1 : 0;
    }
    return bent;
  };
  EXPECT_EQ(bends(LinkLines::kStraight), 0U);
  EXPECT_GT(bends(LinkLines::kCurved), 0U);
}

TEST(PictureTextTest, NamesReachThePictureAsTheyReadAndNothingElse) {
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Homo sapiens", "\"Homo sapiens\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"two\nlines", "\"two\\nlines\""},
      {"tab\there", "\"tab" + bad + "here\""},
      {std::string("nul\0x", 5), "\"nul" + bad + "x\""},
      {"del\x7F", "\"del" + bad + "\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},                         // é
      {"\xF0\x9F\xA7\xAC", "\"\xF0\x9F\xA7\xAC\""},               // four bytes
      {"\xFF\xFEx", "\"" + bad + bad + "x\""},                    // no lead byte
      {"\xC0\xAF", "\"" + bad + bad + "\""},                      // overlong
      {"\xE0\x80\xAF", "\"" + bad + bad + bad + "\""},            // overlong
      {"\xED\xA0\x80", "\"" + bad + bad + bad + "\""},            // a surrogate
      {"\xF4\x90\x80\x80", "\"" + bad + bad + bad + bad + "\""},  // past U+10FFFF
      {"cut\xE2\x82", "\"cut" + bad + bad + "\""},                // the end too soon
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(DotString(text), expected) << text;
}

TEST(PictureFormatTest, EachFormatByItsContent) {
  const Network network = Small();
  const PictureOptions options;
  const auto written = [&](const char* format) {
    std::ostringstream out;
    WriteGraphReport(network.Input(), options, format, out);
    return out.str();
  };
  EXPECT_EQ(written("png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(written("pdf").substr(0, 5), "%PDF-");
  const std::string svg = written("svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  // No box behind a distance notches its line: the background is the only
  // white shape.
  EXPECT_EQ(Occurrences(svg, "fill=\"white\""), 1U) << svg;
  EXPECT_EQ(Occurrences(svg, "class=\"edge\""), 7U);
  // The DOT keeps every position: laid out again as written, nothing moves
  // against anything else (the whole may shift to make room for the caption).
  const std::string dot = written("dot");
  EXPECT_NE(dot.find("layout=nop2"), std::string::npos);
  // The links with a number (the others have their ticks) and the caption.
  std::size_t numbered = 0;
  for (const Box& label : DrawNetwork(network.Input(), options)->EdgeLabels())
    numbered += label.width > 0 ? 1 : 0;
  EXPECT_EQ(Occurrences(dot, "lp=\""), numbered + 1U);
  const auto first = DrawNetwork(network.Input(), options);
  const LaidOutGraph again(dot, "nop2");
  const auto offsets = [](const LaidOutGraph& graph) {
    std::vector<Box> boxes = graph.Geometry().nodes;
    // The DOT written lists the links in another order.
    std::vector<Box> labels = graph.EdgeLabels();
    // A link drawn with its ticks has no label.
    std::erase_if(labels, [](const Box& label) { return label.width == 0; });
    std::sort(labels.begin(), labels.end(), [](const Box& a, const Box& b) {
      return std::pair(a.centre.x, a.centre.y) < std::pair(b.centre.x, b.centre.y);
    });
    boxes.insert(boxes.end(), labels.begin(), labels.end());
    const Point origin = boxes.front().centre;
    for (Box& box : boxes) box.centre = {box.centre.x - origin.x, box.centre.y - origin.y};
    return boxes;
  };
  const std::vector<Box> before = offsets(*first);
  const std::vector<Box> after = offsets(again);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < before.size(); ++k) {
    // Written to 1/100 of a point, the sizes to 1/100 of an inch.
    EXPECT_NEAR(after[k].centre.x, before[k].centre.x, 0.02) << k;
    EXPECT_NEAR(after[k].centre.y, before[k].centre.y, 0.02) << k;
    EXPECT_NEAR(after[k].width, before[k].width, 0.5) << k;
  }
  EXPECT_THROW(written("no-such-format"), std::runtime_error);
}

TEST(PictureFormatTest, SvgOfALargeNetworkWithHostileNamesRendersElsewhere) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert is not installed";
  Network network = Evolved(200, 11);
  // Names no XML holds as they are, and Graphviz's own escapes.
  network.sequences.names[0] = {"c\x01\tt <b>&amp;"};
  network.sequences.names[1] = {"\xFF\xFE"};
  network.sequences.names[2] = {"a\\N\\G \"q\""};
  for (const NodeLabels labels : {NodeLabels::kNames, NodeLabels::kNone}) {
    PictureOptions options;
    options.labels = labels;
    const vek::test::ScratchDir dir;
    const std::filesystem::path svg = std::filesystem::path(dir.path()) / "net.svg";
    const std::filesystem::path png = std::filesystem::path(dir.path()) / "net.png";
    {
      std::ofstream out(svg);
      WriteGraphReport(network.Input(), options, "svg", out);
      ASSERT_TRUE(out.flush());
    }
    ASSERT_EQ(
        std::system(("rsvg-convert -o '" + png.string() + "' '" + svg.string() + "'").c_str()), 0);
    std::ifstream picture(png, std::ios::binary);
    std::string signature(8, '\0');
    picture.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
  }
}

}  // namespace
}  // namespace vek::network
