#pragma once
// The samples' groups as the network's writers show them: each node's
// samples per group, and a colour per group. Plain values: the picture
// draws them as pies, the JSON lists them for a page to draw the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/located_error.h"

namespace vek::network {

/// Samples in group `first`, `second` of them.
using GroupShare = std::pair<std::size_t, std::uint64_t>;

struct PictureGroups {
  std::vector<std::string> names;    ///< the groups, in their order
  std::vector<std::string> colours;  ///< one "#RRGGBB" per group
  /// For each node (sequence 1 first), its samples per group, the groups
  /// ascending, none of 0.
  std::vector<std::vector<GroupShare>> nodes;

  /// The samples node `index` (0-based) stands for.
  [[nodiscard]] std::uint64_t Samples(std::size_t index) const;
  /// The samples of each group over every node, in one pass.
  [[nodiscard]] std::vector<std::uint64_t> GroupTotals() const;
};

/// The default palette: Okabe and Ito's eight colours, safe for the
/// common colour-vision deficiencies: orange, sky blue, bluish green,
/// yellow, blue, vermillion, reddish purple, black.
inline constexpr std::size_t kPaletteSize = 8;
/// The colour of group `index` in the default palette: the eight colours,
/// then the same eight lightened halfway to white (groups 9 to 16), then
/// darkened halfway to black (17 to 24), and so on around again.
std::string PaletteColour(std::size_t index);

/// The colour of the "unassigned" group unless one is given: light grey.
inline constexpr std::string_view kUnassignedColour = "#BBBBBB";

/// A colour as a person writes it: #RGB or #RRGGBB in hexadecimal digits
/// (either case), or a CSS colour name (navy, DarkSlateGray, ...), as
/// "#RRGGBB" in capitals; empty when it is none.
std::string ParseColour(std::string_view text);

/// Colours asked for: in order, or by group name.
struct ColourChoice {
  std::vector<std::string> ordered;                        ///< for the groups in order
  std::vector<std::pair<std::string, std::string>> named;  ///< group, colour
  [[nodiscard]] bool Empty() const { return ordered.empty() && named.empty(); }
};

/// A fault in the colours given: what() says which and where. A list's
/// fault is the command line's (Fault::kUsage), a file's the input's.
class ColourError : public LocatedError {
 public:
  explicit ColourError(const std::string& message, Fault fault = Fault::kInput)
      : LocatedError(Location{}, message, fault) {}
};

/// A list "c1,c2,..." of colours, as --colors gives it. Throws ColourError
/// (a usage fault).
ColourChoice ParseColourList(std::string_view text);

/// A colour file: one colour a line for the groups in order, or
/// "GROUP<TAB>COLOUR" lines, not both; blank lines passed over. `file`
/// names it in messages. Throws ColourError.
ColourChoice ParseColourFile(std::string_view text, const std::string& file);

/// A colour for each of `groups`: the named ones as named, then the
/// ordered ones in turn, then the default palette (the "unassigned" group
/// kUnassignedColour). Throws ColourError for a named group that is not
/// among `groups`.
std::vector<std::string> AssignColours(const std::vector<std::string>& groups,
                                       const ColourChoice& choice);

}  // namespace vek::network
