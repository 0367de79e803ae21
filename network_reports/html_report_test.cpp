// The HTML page as text: its data reads back as the JSON report, no name
// can end a script element, the positions as given, a failed write seen.
// (tests/network/page_test.cpp opens the page in a real browser.)
#include "network_reports/html_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <streambuf>

#include "network_reports/json_report.h"
#include "tests/support/network_test_inputs.h"
#ifdef VEK_HAS_GRAPHVIZ
#include "network_reports/html_report_layout.h"
#endif

namespace vek::network {
namespace {

struct Sample {
  SequenceSet sequences;
  NetworkAnalysis analysis;
};

/// Names that would end the data's script element, open a comment, break
/// a JavaScript string or inject markup if written as they are.
Sample HostileSample() {
  Sample s;
  s.sequences.rows = {"ACAAGG", "CAAAGG", "AAACGG", "AACAGG", "AACATT"};
  s.sequences.names = {{"</script><script>alert(1)</script>"},
                       {"<!--<script>"},
                       {"line\xe2\x80\xa8separator\xe2\x80\xa9paragraph"},
                       {"<img src=x onerror=alert(2)>"},
                       {"</SCRIPT >", "a\"b'c&d\\"}};
  s.analysis = test::Analyze(s.sequences.rows);
  return s;
}

std::string Page(const ReportInput& input, std::span<const PagePosition> positions = {}) {
  std::ostringstream out;
  WriteHtmlReport(input, positions, out);
  EXPECT_TRUE(out.good());
  return out.str();
}

/// The text of the script element with this id.
std::string ScriptText(const std::string& page, const std::string& id) {
  const std::string open = "<script id=\"" + id + "\" type=\"application/json\">";
  const std::size_t start = page.find(open);
  if (start == std::string::npos) return {};
  const std::size_t from = start + open.size();
  return page.substr(from, page.find("</script>", from) - from);
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

TEST(ScriptSafeJsonTest, EscapesWhatCouldEndAScriptAndNothingElse) {
  EXPECT_EQ(ScriptSafeJson(R"(["</script>"])"), R"(["\u003c/script>"])");
  EXPECT_EQ(ScriptSafeJson(R"("<!--")"), R"("\u003c!--")");
  EXPECT_EQ(ScriptSafeJson("\"\xe2\x80\xa8\xe2\x80\xa9\""), R"("\u2028\u2029")");
  // Other characters that start with the same bytes stay as they are.
  const std::string others = "\"\xe2\x80\xa7 \xe2\x82\xac \xe2\x80 \xe2 \xc3\xa9 \xe2\x80\"";
  EXPECT_EQ(ScriptSafeJson(others), others);
  EXPECT_EQ(ScriptSafeJson("\xe2\x80\xa8"), "\\u2028") << "at the very end";
  EXPECT_EQ(ScriptSafeJson("\xe2\xe2\x80\xa9<"), "\xe2\\u2029\\u003c");
  EXPECT_EQ(ScriptSafeJson(""), "");
}

TEST(ScriptSafeJsonTest, ReadsBackAsTheSameJson) {
  const std::string json =
      R"({"a": ["</script>", "<!-- x -->", "\u2028", "plain", "x<y>z"], "b": "é</"})";
  const std::string safe = ScriptSafeJson(json);
  EXPECT_EQ(safe.find('<'), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(safe), nlohmann::json::parse(json));
}

TEST(HtmlReportTest, TheDataIsTheJsonReportAndNoNameEndsAScript) {
  const Sample s = HostileSample();
  const ReportInput input{s.sequences, s.analysis, 3};
  const std::string page = Page(input);
  std::ostringstream json;
  WriteJsonReport(input, json);
  const std::string data = ScriptText(page, "vek-data");
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(nlohmann::json::parse(data), nlohmann::json::parse(json.str()));
  EXPECT_EQ(data.find('<'), std::string::npos);
  EXPECT_EQ(data.find("\xe2\x80\xa8"), std::string::npos);
  EXPECT_EQ(data.find("\xe2\x80\xa9"), std::string::npos);
  // The page's own script elements are the only ones: the error handler,
  // the data, the positions, cytoscape and the page's script.
  EXPECT_EQ(Occurrences(Lower(page), "<script"), 5U);
  EXPECT_EQ(Occurrences(Lower(page), "</script"), 5U);
  EXPECT_EQ(Occurrences(page, "<!--"), 0U);
  // The names stand only in the data, as JSON strings.
  std::string rest = page;
  rest.erase(rest.find(data), data.size());
  EXPECT_EQ(rest.find("alert("), std::string::npos);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0U);
  EXPECT_NE(page.find("</html>\n"), std::string::npos);
  // Offline: nothing is fetched from anywhere.
  EXPECT_EQ(page.find("<script src"), std::string::npos);
  EXPECT_EQ(page.find("<link"), std::string::npos);
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  EXPECT_EQ(ScriptText(page, "vek-positions"), "[]");
}

TEST(HtmlReportTest, PositionsOnePerSequenceOrNone) {
  const Sample s = HostileSample();
  const ReportInput input{s.sequences, s.analysis};
  const std::vector<PagePosition> positions{{0, 0}, {1.5, -2}, {1e6, 3.25}, {-0.125, 7}, {9, 9}};
  const auto read = nlohmann::json::parse(ScriptText(Page(input, positions), "vek-positions"));
  ASSERT_EQ(read.size(), positions.size());
  for (std::size_t k = 0; k < positions.size(); ++k) {
    EXPECT_EQ(read[k][0].get<double>(), positions[k].x);
    EXPECT_EQ(read[k][1].get<double>(), positions[k].y);
  }
  const std::vector<PagePosition> short_positions{{0, 0}};
  std::ostringstream out;
  EXPECT_THROW(WriteHtmlReport(input, short_positions, out), std::invalid_argument);
  const std::vector<PagePosition> infinite{
      {0, 0}, {0, 0}, {0, 0}, {0, 0}, {std::numeric_limits<double>::infinity(), 0}};
  EXPECT_THROW(WriteHtmlReport(input, infinite, out), std::invalid_argument);
}

TEST(HtmlReportTest, IdenticalSequencesReachThePageAsOneNode) {
  // Three copies of one sequence (names to escape), two of another, a
  // third alone: three nodes, two links.
  Sample s;
  s.sequences.rows = {"AAAA", "CAAA", "AAAA", "CAAA", "AAAA", "CCAA"};
  s.sequences.names = {{"a</script>"}, {"b"}, {"a2"}, {"b2", "b3"}, {"a3"}, {"c"}};
  s.analysis = test::Analyze(s.sequences.rows);
  const ReportInput input{s.sequences, s.analysis};
  const std::vector<PagePosition> positions{{0, 0}, {10, 0}, {20, 0}};
  const std::string page = Page(input, positions);
  const auto data = nlohmann::json::parse(ScriptText(page, "vek-data"));
  EXPECT_EQ(data["sequences"], nlohmann::json({"a</script>", "b", "c"}));
  EXPECT_EQ(data["members"],
            nlohmann::json({{"a</script>", "a2", "a3"}, {"b", "b2", "b3"}, {"c"}}));
  EXPECT_EQ(data["sequence_count"], 6);
  EXPECT_EQ(data["identical_drawn"], true);
  EXPECT_EQ(data["minimal_sum"], s.analysis.network.minimalSum);
  ASSERT_EQ(data["links"].size(), 2U);
  // a-b stands for the 3 x 2 pairs (b's row 4 merged), each in some trees,
  // and is in every tree; b-c for 2.
  const auto& ab = data["links"][0];
  EXPECT_EQ(ab["a"], 1);
  EXPECT_EQ(ab["b"], 2);
  EXPECT_EQ(ab["distance"], 1);
  EXPECT_EQ(ab["pairs"], 6);
  EXPECT_NEAR(ab["support"].get<double>(), 1.0, 1e-12);
  EXPECT_TRUE(ab["trees"].is_null());
  EXPECT_NEAR(ab["trees_log10"].get<double>(), s.analysis.network.log10TreeCount, 1e-9);
  EXPECT_EQ(data["links"][1]["pairs"], 2);
  // The positions one per node drawn; one per sequence is refused.
  EXPECT_EQ(nlohmann::json::parse(ScriptText(page, "vek-positions")).size(), 3U);
  const std::vector<PagePosition> perSequence(6);
  std::ostringstream out;
  EXPECT_THROW(WriteHtmlReport(input, perSequence, out), std::invalid_argument);
  // The name ends no script element: each one is closed once.
  EXPECT_EQ(Occurrences(Lower(page), "</script"), Occurrences(Lower(page), "<script"));
}

/// Takes `room` bytes, then fails every write.
class FullBuffer : public std::streambuf {
 public:
  explicit FullBuffer(std::size_t room) : room_(room) {}
  std::size_t taken = 0;
  std::size_t writes = 0;

 protected:
  int_type overflow(int_type c) override {
    if (taken >= room_) return traits_type::eof();
    ++taken;
    ++writes;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* /*text*/, std::streamsize count) override {
    ++writes;
    const auto free = static_cast<std::streamsize>(room_ - taken);
    const std::streamsize kept = std::min(count, free);
    taken += static_cast<std::size_t>(kept);
    return kept;
  }

 private:
  std::size_t room_;
};

TEST(HtmlReportTest, AFailedWriteAnywhereLeavesTheStreamFailed) {
  const Sample s = HostileSample();
  const ReportInput input{s.sequences, s.analysis, 3};
  const std::size_t size = Page(input).size();
  const std::size_t data = Page(input).find("vek-data");
  for (const std::size_t room : {std::size_t{0}, std::size_t{100}, data + 60, size - 10}) {
    FullBuffer buffer(room);
    std::ostream out(&buffer);
    WriteHtmlReport(input, {}, out);
    EXPECT_TRUE(out.fail()) << "room " << room;
  }
  FullBuffer enough(size);
  std::ostream out(&enough);
  WriteHtmlReport(input, {}, out);
  EXPECT_TRUE(out.good());
  EXPECT_EQ(enough.taken, size);
  EXPECT_GT(enough.writes, 5U) << "written as it goes, not gathered first";
}

#ifdef VEK_HAS_GRAPHVIZ
TEST(HtmlReportLayoutTest, GraphvizPlacesEveryNodeApart) {
  const Sample s = HostileSample();
  const ReportInput input{s.sequences, s.analysis};
  const std::vector<PagePosition> positions = GraphvizPagePositions(input, "neato");
  ASSERT_EQ(positions.size(), s.sequences.rows.size());
  for (const PagePosition& p : positions) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  for (std::size_t i = 0; i < positions.size(); ++i) {
    for (std::size_t j = i + 1; j < positions.size(); ++j) {
      EXPECT_GT(std::hypot(positions[i].x - positions[j].x, positions[i].y - positions[j].y), 1.0);
    }
  }
}
#endif

}  // namespace
}  // namespace vek::network
