#include "network_reports/picture_labels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace vek::network {

namespace {

/// Space kept between a label and its line, and around the nodes.
constexpr double kGap = 1.5;

/// How far out a label may go to stay clear of the others: this many label
/// heights from its line's middle.
constexpr int kApartRings = 4;

/// The cells of a grid over a picture. A place outside the grid belongs to
/// the nearest border cell, which keeps every overlap findable.
class GridShape {
 public:
  struct Cells {
    std::size_t x0, x1, y0, y1;
  };

  GridShape(double left, double bottom, double right, double top, double cell)
      : left_(left), bottom_(bottom), cell_(cell) {
    if (!std::isfinite(right - left) || !std::isfinite(top - bottom) || !(cell > 0)) {
      left_ = bottom_ = 0;
      cell_ = 1;
      return;  // one cell: everything is in it
    }
    constexpr double kMostCells = 1 << 20;
    const double across = std::max(1.0, std::ceil((right - left) / cell));
    const double up = std::max(1.0, std::ceil((top - bottom) / cell));
    const double shrink = std::max(1.0, std::sqrt(across * up / kMostCells));
    cell_ *= shrink;
    columns_ = static_cast<std::size_t>(std::ceil(across / shrink));
    rows_ = static_cast<std::size_t>(std::ceil(up / shrink));
  }

  [[nodiscard]] std::size_t size() const { return columns_ * rows_; }
  [[nodiscard]] double cell() const { return cell_; }

  [[nodiscard]] Cells CellsOf(const Box& box) const {
    return {Clamp(box.centre.x - box.width / 2, left_, columns_),
            Clamp(box.centre.x + box.width / 2, left_, columns_),
            Clamp(box.centre.y - box.height / 2, bottom_, rows_),
            Clamp(box.centre.y + box.height / 2, bottom_, rows_)};
  }

  [[nodiscard]] std::size_t CellOf(Point p) const {
    return Clamp(p.y, bottom_, rows_) * columns_ + Clamp(p.x, left_, columns_);
  }

  [[nodiscard]] std::size_t Index(std::size_t x, std::size_t y) const { return y * columns_ + x; }

 private:
  [[nodiscard]] std::size_t Clamp(double at, double origin, std::size_t count) const {
    const double index = std::floor((at - origin) / cell_);
    if (!(index > 0)) return 0;  // also NaN
    return std::min(count - 1, static_cast<std::size_t>(std::min(index, 1e9)));
  }

  double left_;
  double bottom_;
  double cell_;
  std::size_t columns_ = 1;
  std::size_t rows_ = 1;
};

/// Boxes of a picture, found by the cells they cover.
class BoxGrid {
 public:
  explicit BoxGrid(const GridShape& shape) : shape_(shape), cells_(shape.size()) {}

  void Add(const Box& box) {
    const std::size_t index = boxes_.size();
    boxes_.push_back(box);
    const GridShape::Cells range = shape_.CellsOf(box);
    for (std::size_t y = range.y0; y <= range.y1; ++y) {
      for (std::size_t x = range.x0; x <= range.x1; ++x)
        cells_[shape_.Index(x, y)].push_back(index);
    }
  }

  [[nodiscard]] bool Hits(const Box& box) const {
    const GridShape::Cells range = shape_.CellsOf(box);
    for (std::size_t y = range.y0; y <= range.y1; ++y) {
      for (std::size_t x = range.x0; x <= range.x1; ++x) {
        const std::vector<std::size_t>& cell = cells_[shape_.Index(x, y)];
        if (std::any_of(cell.begin(), cell.end(),
                        [&](std::size_t i) { return Overlap(boxes_[i], box); }))
          return true;
      }
    }
    return false;
  }

 private:
  GridShape shape_;
  std::vector<Box> boxes_;
  std::vector<std::vector<std::size_t>> cells_;
};

/// The nodes' boxes, each with kGap around it.
BoxGrid NodeGrid(const GridShape& shape, const std::vector<Box>& boxes) {
  BoxGrid nodes(shape);
  for (Box node : boxes) {
    node.width += 2 * kGap;
    node.height += 2 * kGap;
    nodes.Add(node);
  }
  return nodes;
}

/// Whether the segment a-b passes through `box` (Liang and Barsky's clip).
bool Crosses(Point a, Point b, const Box& box) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  double enter = 0;
  double leave = 1;
  const std::array<double, 4> towards = {-dx, dx, -dy, dy};
  const std::array<double, 4> room = {
      a.x - (box.centre.x - box.width / 2), box.centre.x + box.width / 2 - a.x,
      a.y - (box.centre.y - box.height / 2), box.centre.y + box.height / 2 - a.y};
  for (std::size_t k = 0; k < 4; ++k) {
    if (towards[k] == 0) {
      if (room[k] < 0) return false;
      continue;
    }
    const double t = room[k] / towards[k];
    if (towards[k] < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
  }
  return enter < leave;
}

/// The links' drawn lines as segments, found by the cells they pass.
class LineGrid {
 public:
  explicit LineGrid(const GridShape& shape) : shape_(shape), cells_(shape.size()) {}

  void Add(const std::vector<Point>& line) {
    for (std::size_t i = 1; i < line.size(); ++i) {
      const std::size_t index = segments_.size();
      segments_.emplace_back(line[i - 1], line[i]);
      // The cells under points a quarter cell apart along it.
      const double length = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
      const auto steps = static_cast<std::size_t>(std::min(1e6, 4 * length / shape_.cell())) + 1;
      std::size_t last = shape_.size();
      for (std::size_t s = 0; s <= steps; ++s) {
        const double t = static_cast<double>(s) / static_cast<double>(steps);
        const std::size_t cell = shape_.CellOf({line[i - 1].x + t * (line[i].x - line[i - 1].x),
                                                line[i - 1].y + t * (line[i].y - line[i - 1].y)});
        if (cell != last) cells_[cell].push_back(index);
        last = cell;
      }
    }
  }

  [[nodiscard]] bool Hits(const Box& box) const {
    const GridShape::Cells range = shape_.CellsOf(box);
    for (std::size_t y = range.y0; y <= range.y1; ++y) {
      for (std::size_t x = range.x0; x <= range.x1; ++x) {
        const std::vector<std::size_t>& cell = cells_[shape_.Index(x, y)];
        if (std::any_of(cell.begin(), cell.end(), [&](std::size_t i) {
              return Crosses(segments_[i].first, segments_[i].second, box);
            }))
          return true;
      }
    }
    return false;
  }

 private:
  GridShape shape_;
  std::vector<std::pair<Point, Point>> segments_;
  std::vector<std::vector<std::size_t>> cells_;
};

/// The point at `share` of a polyline's length and the line's direction
/// there (a unit vector; along x for a line of no length).
struct OnLine {
  Point at;
  Point direction{1, 0};
};

OnLine AtShare(const std::vector<Point>& line, double share) {
  double total = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  }
  OnLine result;
  if (line.empty()) return result;
  result.at = line.front();
  double left = share * total;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double dx = line[i].x - line[i - 1].x;
    const double dy = line[i].y - line[i - 1].y;
    const double length = std::hypot(dx, dy);
    if (length <= 0) continue;
    result.direction = {dx / length, dy / length};
    if (left <= length || i + 1 == line.size()) {
      const double t = std::min(1.0, left / length);
      result.at = {line[i - 1].x + t * dx, line[i - 1].y + t * dy};
      return result;
    }
    left -= length;
  }
  return result;
}

}  // namespace

double Snapped(double value) { return std::round(value * 64) / 64; }

bool Overlap(const Box& a, const Box& b) {
  return std::abs(a.centre.x - b.centre.x) * 2 < a.width + b.width &&
         std::abs(a.centre.y - b.centre.y) * 2 < a.height + b.height;
}

std::vector<Point> Flatten(const std::vector<Point>& controls, int steps) {
  std::vector<Point> line;
  if (controls.empty()) return line;
  line.push_back(controls.front());
  for (std::size_t i = 0; i + 3 < controls.size(); i += 3) {
    const Point& p0 = controls[i];
    const Point& p1 = controls[i + 1];
    const Point& p2 = controls[i + 2];
    const Point& p3 = controls[i + 3];
    for (int s = 1; s <= steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      const double u = 1 - t;
      const double a = u * u * u;
      const double b = 3 * u * u * t;
      const double c = 3 * u * t * t;
      const double d = t * t * t;
      line.push_back(
          {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
  }
  return line;
}

namespace {

/// The box about the nodes, and the grids' cell: about a node or a label.
struct NodeExtent {
  double left = 0;
  double right = 0;
  double bottom = 0;
  double top = 0;
  double cell = 0;
};

NodeExtent ExtentOfNodes(const std::vector<Box>& boxes) {
  const Box start = boxes.empty() ? Box{} : boxes.front();
  NodeExtent extent{start.centre.x - start.width / 2, start.centre.x + start.width / 2,
                    start.centre.y - start.height / 2, start.centre.y + start.height / 2, 0};
  double sizes = 0;
  for (const Box& node : boxes) {
    extent.left = std::min(extent.left, node.centre.x - node.width / 2);
    extent.right = std::max(extent.right, node.centre.x + node.width / 2);
    extent.bottom = std::min(extent.bottom, node.centre.y - node.height / 2);
    extent.top = std::max(extent.top, node.centre.y + node.height / 2);
    sizes += node.width + node.height;
  }
  extent.cell = std::max(8.0, boxes.empty() ? 8.0 : sizes / static_cast<double>(boxes.size()));
  return extent;
}

/// What a link's label keeps clear of: the nodes, the labels placed before
/// it, the lines.
struct LabelGrids {
  const BoxGrid& nodes;
  BoxGrid& labels;
  const LineGrid& lines;
};

/// `label` beside `line`, near the middle first, then towards the ends,
/// then further off the line: clear of everything, else clear of the nodes
/// and the labels (over some other line). False when no such place is;
/// `clearOfNodes` is the first place tried clear of the nodes.
bool PlaceBesideLine(const std::vector<Point>& line, const LabelGrids& grids, Box& label,
                     std::optional<Point>& clearOfNodes) {
  static constexpr std::array kShares = {0.5, 0.42, 0.58, 0.34, 0.66, 0.26, 0.74, 0.18, 0.82};
  const auto candidate = [&](double share, double side, int tier) {
    const OnLine on = AtShare(line, share);
    const Point normal{-on.direction.y, on.direction.x};
    const double reach = label.width / 2 * std::abs(normal.x) +
                         label.height / 2 * std::abs(normal.y) + kGap + tier * label.height;
    return Point{on.at.x + side * reach * normal.x, on.at.y + side * reach * normal.y};
  };
  for (const bool clearOfLines : {true, false}) {
    for (int tier = 0; tier < 3; ++tier) {
      for (const double share : kShares) {
        for (const double side : {1.0, -1.0}) {
          label.centre = candidate(share, side, tier);
          if (grids.nodes.Hits(label)) continue;
          if (!clearOfNodes) clearOfNodes = label.centre;
          if (grids.labels.Hits(label) || (clearOfLines && grids.lines.Hits(label))) continue;
          return true;
        }
      }
    }
  }
  return false;
}

/// `label` on rings `from` to `to` about `middle`, `step` wider each: the
/// first place clear of the nodes, and of the labels when `apart`.
bool PlaceOnRings(Point middle, double step, int from, int to, bool apart, const LabelGrids& grids,
                  Box& label) {
  for (int ring = from; ring <= to; ++ring) {
    const int around = 8 * ring;
    for (int k = 0; k < around; ++k) {
      const double angle = 2 * std::numbers::pi * k / around;
      label.centre = {middle.x + ring * step * std::cos(angle),
                      middle.y + ring * step * std::sin(angle)};
      if (!grids.nodes.Hits(label) && !(apart && grids.labels.Hits(label))) return true;
    }
  }
  return false;
}

/// The place of the label of `line`, of the size of `label`, added to the
/// labels placed.
Point PlaceLinkLabel(const std::vector<Point>& line, const NodeExtent& extent,
                     const LabelGrids& grids, Box label) {
  std::optional<Point> clearOfNodes;
  bool done = PlaceBesideLine(line, grids, label, clearOfNodes);
  // Crowded beside the line: rings about its middle, wider each time,
  // first a few clear of everything, then the first place beside the line
  // clear of the nodes, then rings again until a place clear of the nodes;
  // past the nodes' extent every place is.
  const Point middle = AtShare(line, 0.5).at;
  const double step = std::max(label.height, 4.0);
  if (!done) done = PlaceOnRings(middle, step, 1, kApartRings, true, grids, label);
  if (!done && clearOfNodes) {
    label.centre = *clearOfNodes;
    done = true;
  }
  // Past the nodes' extent from the middle every place is clear; the
  // bound only stops a picture of no finite extent.
  const double reach = std::hypot(extent.right - extent.left, extent.top - extent.bottom) +
                       label.width + label.height;
  const double outermost = std::min(1e5, std::isfinite(reach) ? reach / step + 2 : 0);
  for (int ring = 1; !done && ring <= outermost + kApartRings; ring += kApartRings)
    done = PlaceOnRings(middle, step, ring, ring + kApartRings - 1, false, grids, label);
  grids.labels.Add(label);
  return label.centre;
}

}  // namespace

std::vector<Point> PlaceLinkLabels(const PictureGeometry& geometry,
                                   const std::vector<Box>& labelSizes) {
  if (labelSizes.size() != geometry.links.size()) {
    throw std::invalid_argument("PlaceLinkLabels: one label size per link");
  }
  std::vector<Point> placed(geometry.links.size());
  if (geometry.links.empty()) return placed;

  // The grids span the nodes.
  const NodeExtent extent = ExtentOfNodes(geometry.nodes);
  const GridShape shape(extent.left, extent.bottom, extent.right, extent.top, extent.cell);
  const BoxGrid nodes = NodeGrid(shape, geometry.nodes);
  BoxGrid labels(shape);
  LineGrid lines(shape);
  std::vector<std::vector<Point>> drawn;
  drawn.reserve(geometry.links.size());
  for (const std::vector<Point>& controls : geometry.links) {
    drawn.push_back(Flatten(controls, 8));
    lines.Add(drawn.back());
  }
  const LabelGrids grids{nodes, labels, lines};
  for (std::size_t i = 0; i < geometry.links.size(); ++i) {
    const Box& label = labelSizes[i];
    if (!(label.width > 0) || !(label.height > 0)) {
      placed[i] = AtShare(drawn[i], 0.5).at;  // no text: nothing to place
      continue;
    }
    placed[i] = PlaceLinkLabel(drawn[i], extent, grids, label);
  }
  return placed;
}

std::vector<Point> PlaceNodeLabels(const PictureGeometry& geometry,
                                   const std::vector<Box>& labelSizes) {
  if (labelSizes.size() != geometry.nodes.size()) {
    throw std::invalid_argument("PlaceNodeLabels: one label size per node");
  }
  std::vector<Point> placed(geometry.nodes.size());
  if (geometry.nodes.empty()) return placed;
  double left = std::numeric_limits<double>::infinity();
  double right = -left;
  double bottom = left;
  double top = -left;
  double sizes = 0;
  for (std::size_t k = 0; k < geometry.nodes.size(); ++k) {
    const Box& node = geometry.nodes[k];
    left = std::min(left, node.centre.x - node.width / 2 - labelSizes[k].width);
    right = std::max(right, node.centre.x + node.width / 2 + labelSizes[k].width);
    bottom = std::min(bottom, node.centre.y - node.height / 2 - labelSizes[k].height);
    top = std::max(top, node.centre.y + node.height / 2 + labelSizes[k].height);
    sizes += labelSizes[k].width + labelSizes[k].height + node.width + node.height;
  }
  const double cell = std::max(8.0, sizes / static_cast<double>(geometry.nodes.size()) / 2);
  const GridShape shape(left, bottom, right, top, cell);
  const BoxGrid nodes = NodeGrid(shape, geometry.nodes);
  LineGrid lines(shape);
  for (const std::vector<Point>& controls : geometry.links) lines.Add(Flatten(controls, 8));
  BoxGrid labels(shape);
  // Right of the node first, then left, above, below and the corners, a
  // little further out each tier.
  static constexpr std::array<std::array<double, 2>, 8> kSides = {
      {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};
  for (std::size_t k = 0; k < geometry.nodes.size(); ++k) {
    const Box& node = geometry.nodes[k];
    Box label = labelSizes[k];
    label.centre = node.centre;
    if (!(label.width > 0) || !(label.height > 0)) {
      placed[k] = node.centre;
      continue;
    }
    const auto beside = [&](const std::array<double, 2>& side, double out) {
      const double corner = side[0] != 0 && side[1] != 0 ? std::numbers::sqrt2 / 2 : 1;
      return Point{
          node.centre.x + side[0] * (node.width / 2 * corner + kGap + out + label.width / 2),
          node.centre.y + side[1] * (node.height / 2 * corner + kGap + out + label.height / 2)};
    };
    bool done = false;
    // Next to the node clear of every node, text and line, else over a line;
    // then a little further out each tier, the same way.
    for (int tier = 0; tier < 6 && !done; ++tier) {
      for (const bool clearOfLines : {true, false}) {
        for (const auto& side : kSides) {
          label.centre = beside(side, tier * label.height);
          if (nodes.Hits(label) || labels.Hits(label) || (clearOfLines && lines.Hits(label)))
            continue;
          done = true;
          break;
        }
        if (done) break;
      }
    }
    // Rings about the node, wider each time, until a place clear of the
    // nodes and the other texts; past the whole extent every place is.
    const double step = std::max(label.height, 4.0);
    const double extent = std::hypot(right - left, top - bottom) + label.width + label.height;
    const double outermost = std::min(1e5, std::isfinite(extent) ? extent / step + 2 : 0);
    for (int ring = 1; !done && ring <= outermost; ++ring) {
      const int around = 8 * ring;
      for (int a = 0; a < around && !done; ++a) {
        const double angle = 2 * std::numbers::pi * a / around;
        label.centre = {node.centre.x + ring * step * std::cos(angle),
                        node.centre.y + ring * step * std::sin(angle)};
        done = !nodes.Hits(label) && !labels.Hits(label);
      }
    }
    labels.Add(label);
    placed[k] = label.centre;
  }
  return placed;
}

std::size_t LabelsOverNodes(const std::vector<Box>& nodes, const std::vector<Box>& labels) {
  std::size_t over = 0;
  for (const Box& label : labels) {
    over += std::any_of(nodes.begin(), nodes.end(),
                        [&](const Box& node) { return Overlap(node, label); })
                ? 1
                : 0;
  }
  return over;
}

}  // namespace vek::network
