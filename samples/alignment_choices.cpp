#include "samples/alignment_choices.h"

namespace vek::samples {

bool AlignmentChoices::AllDefault() const {
  const AlignmentChoices defaults;
  return format == defaults.format && reference == defaults.reference &&
         referenceGaps == defaults.referenceGaps && ambiguous == defaults.ambiguous &&
         name == defaults.name;
}

alignment::ImportOptions ImportOptionsFor(const AlignmentChoices& choices,
                                          alignment::Identical withoutCollapse) {
  alignment::ImportOptions options;
  options.reference = choices.reference;
  options.referenceGaps = choices.referenceGaps;
  options.ambiguous = choices.ambiguous;
  options.identical = choices.collapse ? alignment::Identical::kMerge : withoutCollapse;
  return options;
}

}  // namespace vek::samples
