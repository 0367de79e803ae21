#pragma once
// How an alignment is to be brought in, as the command line asks: the
// choices that `vek import` and the commands over samples share, and their
// meaning for the import policy.

#include <string>

#include "alignment/format.h"
#include "alignment/import_policy.h"
#include "alignment/read_alignment.h"

namespace vek::samples {

/// The choices as the command line gives them.
struct AlignmentChoices {
  alignment::Format format;  ///< kAuto: recognised from the content
  std::string reference;
  alignment::ReferenceGaps referenceGaps = alignment::ReferenceGaps::kDrop;
  alignment::Ambiguous ambiguous = alignment::Ambiguous::kToN;
  bool collapse = false;
  alignment::NameRule name = alignment::NameRule::kWhole;

  /// Whether every choice but --collapse is its default.
  bool AllDefault() const;
};

/// The import policy's options for `choices`; identical sequences are merged
/// with --collapse, else treated as `withoutCollapse` says.
alignment::ImportOptions ImportOptionsFor(const AlignmentChoices& choices,
                                          alignment::Identical withoutCollapse);

}  // namespace vek::samples
