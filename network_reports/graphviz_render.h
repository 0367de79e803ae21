#pragma once
// Graphviz, linked as a library: layout and rendering of a DOT text.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/located_error.h"
#include "network_reports/picture_labels.h"

namespace vek::network {

/// Graphviz could not lay out or render what it was given: a failure of
/// neither the input nor the command line (Fault::kFailure). what() begins
/// "Graphviz: ".
class GraphvizError : public LocatedError {
 public:
  explicit GraphvizError(const std::string& message)
      : LocatedError(Location{}, message, Fault::kFailure) {}
};

/// A DOT text laid out by Graphviz. The library keeps state per process, so
/// one thread at a time holds such graphs: another waits until the first
/// thread's are gone.
class LaidOutGraph {
 public:
  /// Reads `dot` and lays it out with the engine `layout` (neato, sfdp, dot,
  /// ...). Throws GraphvizError with Graphviz's message when it fails.
  LaidOutGraph(const std::string& dot, std::string_view layout);
  ~LaidOutGraph();
  LaidOutGraph(const LaidOutGraph&) = delete;
  LaidOutGraph& operator=(const LaidOutGraph&) = delete;
  LaidOutGraph(LaidOutGraph&&) = delete;
  LaidOutGraph& operator=(LaidOutGraph&&) = delete;

  /// The nodes and the edges as laid out, each in the order of the text.
  [[nodiscard]] PictureGeometry Geometry() const;

  /// Adds a node named `name` (a name the text does not use) with
  /// `attributes`, centred at `centre` and kept there: call before
  /// LabelEdges. Throws GraphvizError.
  void AddFixedNode(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& attributes,
                    Point centre);

  /// Adds a straight line from node `tail` to node `head` (either given or
  /// added), from `from` to `to`, with `attributes`: call before
  /// LabelEdges.
  void AddFixedLine(const std::string& tail, const std::string& head,
                    const std::vector<std::pair<std::string, std::string>>& attributes, Point from,
                    Point to);

  /// Gives node i (of the text) the attributes attributes[i] once laid out,
  /// before it is drawn: a node laid out with room for its text beside it
  /// drawn at its own size. Call before LabelEdges.
  void ResetNodes(std::vector<std::vector<std::pair<std::string, std::string>>> attributes);

  /// Marks drawn across edge i as straight strokes from marks[i][k].first to
  /// marks[i][k].second, in the edge's own style: call before LabelEdges.
  void MarkEdges(std::vector<std::vector<std::pair<Point, Point>>> marks);

  /// Gives edge i the label texts[i] centred at centres[i], and fixes every
  /// position where the layout put it. Throws GraphvizError.
  void LabelEdges(const std::vector<std::string>& texts, const std::vector<Point>& centres);

  /// The edges' labels as the library measured and placed them (empty
  /// boxes before LabelEdges).
  [[nodiscard]] std::vector<Box> EdgeLabels() const;

  /// The picture rendered as `format` (svg, png, pdf, or dot: the graph with
  /// its positions). Throws GraphvizError.
  [[nodiscard]] std::string Render(std::string_view format) const;

 private:
  /// LabelEdges once the sizes are checked: every position fixed, with the
  /// nodes added and the edges marked.
  void FixPositions(const std::vector<std::string>& texts, const std::vector<Point>& centres);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vek::network
