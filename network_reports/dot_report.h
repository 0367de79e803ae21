#pragma once
// The network as a picture laid out by Graphviz, for every method: one node
// per set of identical sequences (its size by its members), the inferred
// nodes of mjn and tcs small and dark, one line per link, its width by
// support, solid when the link is in every minimal tree, dashed otherwise,
// and its ticks across it or its length written beside it, clear of every
// node.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "network_reports/graphviz_render.h"
#include "network_reports/picture_labels.h"
#include "network_reports/picture_network.h"
#include "network_reports/picture_options.h"
#include "network_reports/report_input.h"

namespace vek::network {

/// The Graphviz layout engine for a network of `sequences` sequences when
/// none is asked for: neato, or sfdp for large networks.
std::string DefaultLayout(std::size_t sequences);

/// Whether the links of a network of `sequences` sequences and `links`
/// links are curved.
bool CurvedLines(const PictureOptions& options, std::size_t sequences, std::size_t links);

/// The graph in the DOT language, without the links' labels and ticks:
/// those are placed once the nodes are laid out.
std::string PictureDot(const PictureNetwork& picture, const PictureOptions& options);
/// PictureDot of the minimum spanning network (MinimalPicture).
std::string NetworkDot(const ReportInput& input, const PictureOptions& options);

/// Each link's length, as its label shows it when it has no ticks.
std::vector<std::string> LinkLabelTexts(const PictureNetwork& picture);

/// The room each link's label `texts[i]` is given: the text and a margin
/// of its line's width (the centres are left at 0); none for an empty text.
std::vector<Box> LinkLabelSizes(const PictureNetwork& picture,
                                const std::vector<std::string>& texts,
                                const PictureOptions& options);

/// A pie's fill as DOT attributes (", style=wedged, fillcolor=..."): one
/// wedge per share in its group's colour, of the share's part of the
/// shares' sum; one colour for one share, nothing for none.
std::string PieFill(const PictureGroups& groups, const std::vector<GroupShare>& shares);

/// Adds to `graph` the title of `options` above what `occupied` covers
/// (the nodes and their texts) and, with groups, on its right the legend of
/// groups (colour, name, samples; the first 60), of the inferred nodes when
/// there are some, and of the sizes (1 to the largest node's samples, at
/// the nodes' scale, nested, each number beside its circle).
void AddLegendAndTitle(LaidOutGraph& graph, const PictureNetwork& picture,
                       const std::vector<Box>& occupied, const PictureOptions& options);

/// A pie's diameter in points for `samples` samples (its area by them).
double PieDiameter(const PictureOptions& options, std::uint64_t samples);

/// `text` as the library holds a label's value once DotString(text) is
/// read: its backslashes doubled, its line ends as backslash n.
std::string LabelValue(std::string_view text);

/// `count` ticks across the line of Bezier `controls`, evenly along it (at
/// 1/(count+1), 2/(count+1), ... of its length), each from `reach` points
/// on one side of the line to `reach` on the other; none when the line is
/// too short to keep them `spacing` points apart.
std::vector<std::pair<Point, Point>> Ticks(const std::vector<Point>& controls, std::uint32_t count,
                                           double reach, double spacing);

/// The network laid out by Graphviz: each link with its ticks (one per
/// mutation up to kTickLimit, where the line has room for them) or else
/// its length, placed; with groups each node a pie of its groups with its
/// text placed beside it, clear of the nodes and of the other texts, and a
/// legend on the right; the title above, the caption and the line of
/// figures (--footer) below. Throws GraphvizError with Graphviz's
/// message when it fails.
std::unique_ptr<LaidOutGraph> DrawPicture(const PictureNetwork& picture,
                                          const PictureOptions& options);
/// DrawPicture of the minimum spanning network (MinimalPicture).
std::unique_ptr<LaidOutGraph> DrawNetwork(const ReportInput& input, const PictureOptions& options);

/// The picture laid out by Graphviz and written as `format`: "svg", "png",
/// "pdf", or "dot" (the graph with every position). Throws
/// GraphvizError with Graphviz's message when it fails.
void WritePicture(const PictureNetwork& picture, const PictureOptions& options,
                  std::string_view format, std::ostream& out);
/// WritePicture of the minimum spanning network (MinimalPicture).
void WriteGraphReport(const ReportInput& input, const PictureOptions& options,
                      std::string_view format, std::ostream& out);

/// `text` as a DOT string, quotes included, that the picture shows as it
/// reads: a control character or a byte that is not part of a well-formed
/// UTF-8 character becomes U+FFFD, the replacement character.
std::string DotString(std::string_view text);

}  // namespace vek::network
