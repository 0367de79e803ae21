#include "network_reports/graphviz_render.h"

#include <graphviz/gvc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>
#include <stdexcept>

namespace vek::network {

namespace {

// Graphviz keeps its error state per process: one thread at a time, which
// may hold several graphs.
std::recursive_mutex& GraphvizMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::string LastError(const std::string& what) {
  const char* message = aglasterr();
  std::string text = "Graphviz: " + what;
  if (message != nullptr && *message != '\0') {
    text += ": ";
    text += message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  }
  return text;
}

/// One context for the whole process, never freed: the library's text
/// layout plugin keeps a pointer to the last font name it measured, which a
/// freed context would leave dangling for the next one.
GVC_t* Context() {
  static GVC_t* const kContext = gvContext();
  if (kContext == nullptr) throw GraphvizError("Graphviz: cannot start");
  return kContext;
}

/// `x,y` in the shortest form that reads back exactly.
void AppendPoint(std::string& out, double x, double y) {
  std::array<char, 64> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
  out.append(buffer.data(), result.ptr);
  out += ',';
  result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), y);
  out.append(buffer.data(), result.ptr);
}

/// Sets `name` of `object` to `value`, declaring it for every object of its
/// kind (empty elsewhere) the first time.
void Set(Agraph_t* graph, void* object, int kind, const char* name, const std::string& value) {
  // The library's declarations take writable strings that it does not write.
  std::string key(name);
  std::string copy(value);
  Agsym_t* symbol = agattr(graph, kind, key.data(), nullptr);
  if (symbol == nullptr) {
    std::string empty;
    symbol = agattr(graph, kind, key.data(), empty.data());
  }
  if (symbol == nullptr || agxset(object, symbol, copy.data()) != 0) {
    throw GraphvizError(LastError(std::string("cannot set ") + name));
  }
}

}  // namespace

struct LaidOutGraph::State {
  std::unique_lock<std::recursive_mutex> lock{GraphvizMutex()};
  GVC_t* context = nullptr;
  Agraph_t* graph = nullptr;
  bool laidOut = false;
  std::vector<Agnode_t*> nodes;
  std::vector<Agedge_t*> edges;
  /// Nodes to add once the layout is freed (the layout's records are only
  /// on the nodes it laid out).
  struct Added {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    Point centre;
  };
  std::vector<Added> added;
  struct Line {
    std::string tail;
    std::string head;
    std::vector<std::pair<std::string, std::string>> attributes;
    Point from;
    Point to;
  };
  std::vector<Line> lines;
  /// Attributes each node takes once laid out.
  std::vector<std::vector<std::pair<std::string, std::string>>> resets;
  /// Strokes across each edge, drawn as further pieces of its line.
  std::vector<std::vector<std::pair<Point, Point>>> marks;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  State(State&&) = delete;
  State& operator=(State&&) = delete;
  ~State() {
    if (laidOut) gvFreeLayout(context, graph);
    if (graph != nullptr) agclose(graph);
  }

  void LayOut(const char* engine) {
    if (gvLayout(context, graph, engine) != 0) {
      throw GraphvizError(LastError(std::string("layout ") + engine + " failed"));
    }
    laidOut = true;
  }
};

LaidOutGraph::LaidOutGraph(const std::string& dot, std::string_view layout)
    : state_(std::make_unique<State>()) {
  // Messages are kept for the exception, not printed.
  agseterr(AGMAX);
  state_->context = Context();
  state_->graph = agmemread(dot.c_str());
  if (state_->graph == nullptr) throw GraphvizError(LastError("cannot read the graph"));
  for (Agnode_t* node = agfstnode(state_->graph); node != nullptr;
       node = agnxtnode(state_->graph, node)) {
    state_->nodes.push_back(node);
    for (Agedge_t* edge = agfstout(state_->graph, node); edge != nullptr;
         edge = agnxtout(state_->graph, edge))
      state_->edges.push_back(edge);
  }
  // The order of the text: creation order.
  const auto created = [](auto* x, auto* y) { return AGSEQ(x) < AGSEQ(y); };
  std::sort(state_->nodes.begin(), state_->nodes.end(), created);
  std::sort(state_->edges.begin(), state_->edges.end(), created);
  state_->LayOut(std::string(layout).c_str());
}

LaidOutGraph::~LaidOutGraph() = default;

PictureGeometry LaidOutGraph::Geometry() const {
  PictureGeometry geometry;
  geometry.nodes.reserve(state_->nodes.size());
  for (Agnode_t* node : state_->nodes) {
    geometry.nodes.push_back(
        {{ND_coord(node).x, ND_coord(node).y}, ND_width(node) * 72.0, ND_height(node) * 72.0});
  }
  geometry.links.reserve(state_->edges.size());
  for (Agedge_t* edge : state_->edges) {
    std::vector<Point> controls;
    const splines* drawn = ED_spl(edge);
    if (drawn != nullptr && drawn->size > 0) {
      const bezier& piece = drawn->list[0];
      for (int i = 0; i < piece.size; ++i) controls.push_back({piece.list[i].x, piece.list[i].y});
    }
    if (controls.empty()) {
      // Not routed: the straight line between the centres.
      const pointf a = ND_coord(agtail(edge));
      const pointf b = ND_coord(aghead(edge));
      controls = {{a.x, a.y}, {a.x, a.y}, {b.x, b.y}, {b.x, b.y}};
    }
    geometry.links.push_back(std::move(controls));
  }
  return geometry;
}

void LaidOutGraph::AddFixedNode(const std::string& name,
                                const std::vector<std::pair<std::string, std::string>>& attributes,
                                Point centre) {
  std::string key(name);
  if (agnode(state_->graph, key.data(), 0) != nullptr) {
    throw std::logic_error("AddFixedNode: the graph has a node " + name);
  }
  state_->added.push_back({name, attributes, centre});
}

void LaidOutGraph::AddFixedLine(const std::string& tail, const std::string& head,
                                const std::vector<std::pair<std::string, std::string>>& attributes,
                                Point from, Point to) {
  state_->lines.push_back({tail, head, attributes, from, to});
}

void LaidOutGraph::ResetNodes(
    std::vector<std::vector<std::pair<std::string, std::string>>> attributes) {
  if (attributes.size() != state_->nodes.size()) {
    throw std::logic_error("ResetNodes: one list per node");
  }
  state_->resets = std::move(attributes);
}

void LaidOutGraph::MarkEdges(std::vector<std::vector<std::pair<Point, Point>>> marks) {
  if (marks.size() != state_->edges.size()) throw std::logic_error("MarkEdges: one list per edge");
  state_->marks = std::move(marks);
}

void LaidOutGraph::LabelEdges(const std::vector<std::string>& texts,
                              const std::vector<Point>& centres) {
  if (texts.size() != state_->edges.size() || centres.size() != state_->edges.size()) {
    throw std::logic_error("LabelEdges: one label per edge");
  }
  FixPositions(texts, centres);
}

void LaidOutGraph::FixPositions(const std::vector<std::string>& texts,
                                const std::vector<Point>& centres) {
  Agraph_t* graph = state_->graph;
  // Every position as laid out, in points, for the engine that keeps them.
  std::string text;
  for (std::size_t k = 0; k < state_->nodes.size(); ++k) {
    Agnode_t* node = state_->nodes[k];
    text.clear();
    // Snapped, so that the picture is the same every run.
    AppendPoint(text, Snapped(ND_coord(node).x), Snapped(ND_coord(node).y));
    Set(graph, node, AGNODE, "pos", text);
    if (k < state_->resets.size()) {
      for (const auto& [attribute, value] : state_->resets[k]) {
        Set(graph, node, AGNODE, attribute.c_str(), value);
      }
    }
  }
  const PictureGeometry geometry = Geometry();
  for (std::size_t i = 0; i < state_->edges.size(); ++i) {
    text.clear();
    for (const Point& p : geometry.links[i]) {
      if (!text.empty()) text += ' ';
      AppendPoint(text, p.x, p.y);
    }
    if (i < state_->marks.size()) {
      for (const auto& [from, to] : state_->marks[i]) {
        text += ';';
        AppendPoint(text, from.x, from.y);
        text += ' ';
        AppendPoint(text, from.x, from.y);
        text += ' ';
        AppendPoint(text, to.x, to.y);
        text += ' ';
        AppendPoint(text, to.x, to.y);
      }
    }
    Set(graph, state_->edges[i], AGEDGE, "pos", text);
    if (texts[i].empty()) continue;  // no label: nothing to place
    Set(graph, state_->edges[i], AGEDGE, "label", texts[i]);
    text.clear();
    AppendPoint(text, centres[i].x, centres[i].y);
    Set(graph, state_->edges[i], AGEDGE, "lp", text);
  }
  // The engine that keeps every position given; the graph's own layout
  // attribute would otherwise choose again, and the DOT written says so.
  Set(graph, graph, AGRAPH, "layout", "nop2");
  gvFreeLayout(state_->context, graph);
  state_->laidOut = false;
  for (const State::Added& added : state_->added) {
    std::string key(added.name);
    Agnode_t* node = agnode(graph, key.data(), 1);
    if (node == nullptr) throw GraphvizError(LastError("cannot add node " + added.name));
    for (const auto& [attribute, value] : added.attributes) {
      Set(graph, node, AGNODE, attribute.c_str(), value);
    }
    text.clear();
    AppendPoint(text, added.centre.x, added.centre.y);
    Set(graph, node, AGNODE, "pos", text);
  }
  state_->added.clear();
  for (const State::Line& line : state_->lines) {
    std::string tailName(line.tail);
    std::string headName(line.head);
    Agnode_t* tail = agnode(graph, tailName.data(), 0);
    Agnode_t* head = agnode(graph, headName.data(), 0);
    Agedge_t* edge =
        tail != nullptr && head != nullptr ? agedge(graph, tail, head, nullptr, 1) : nullptr;
    if (edge == nullptr) throw GraphvizError(LastError("cannot add a line to " + line.head));
    for (const auto& [attribute, value] : line.attributes) {
      Set(graph, edge, AGEDGE, attribute.c_str(), value);
    }
    text.clear();
    for (const Point& p : {line.from, line.from, line.to, line.to}) {
      if (!text.empty()) text += ' ';
      AppendPoint(text, p.x, p.y);
    }
    Set(graph, edge, AGEDGE, "pos", text);
  }
  state_->lines.clear();
  state_->LayOut("nop2");
}

std::vector<Box> LaidOutGraph::EdgeLabels() const {
  std::vector<Box> labels;
  labels.reserve(state_->edges.size());
  for (Agedge_t* edge : state_->edges) {
    const textlabel_t* label = ED_label(edge);
    if (label == nullptr) {
      labels.emplace_back();
    } else {
      labels.push_back({{label->pos.x, label->pos.y}, label->dimen.x, label->dimen.y});
    }
  }
  return labels;
}

std::string LaidOutGraph::Render(std::string_view format) const {
  char* data = nullptr;
  unsigned int length = 0;
  const std::string renderer(format);
  const int rendered =
      gvRenderData(state_->context, state_->graph, renderer.c_str(), &data, &length);
  std::string result;
  if (rendered == 0 && data != nullptr) result.assign(data, length);
  if (data != nullptr) gvFreeRenderData(data);
  if (rendered != 0) throw GraphvizError(LastError("cannot render " + renderer));
  return result;
}

}  // namespace vek::network
