#include "alignment/read_alignment.h"

#include <string>

#include "alignment/ncl_reader.h"
#include "alignment/phylip_reader.h"
#include "alignment/residue.h"

namespace vek::alignment {

namespace {

/// Every reader promises the residue alphabet; a fault here is told like a
/// reader's.
void CheckResidues(const Alignment& alignment) {
  for (const Sequence& sequence : alignment.sequences) {
    for (std::size_t i = 0; i < sequence.residues.size(); ++i) {
      if (!IsResidue(sequence.residues[i])) {
        throw AlignmentError("`" + std::string(1, sequence.residues[i]) + "` at site " +
                                 std::to_string(i + 1) +
                                 " is neither a base, an IUPAC code, N, ? nor a gap",
                             sequence.line, 0, sequence.name);
      }
    }
  }
}

}  // namespace

Alignment ReadAlignment(std::string_view text, const Format& format) {
  FormatKind kind = format.kind;
  if (kind == FormatKind::kAuto) {
    kind = DetectFormat(text);
    if (kind == FormatKind::kAuto) {
      throw AlignmentError(
          "the format is not recognised: a FASTA file begins with `>`, a NEXUS file with "
          "`#NEXUS`, a PHYLIP file with the number of sequences and sites; --format names it");
    }
  }
  Alignment alignment;
  switch (kind) {
    case FormatKind::kFasta:
      alignment = ReadFasta(text);
      break;
    case FormatKind::kNexus:
      alignment = ReadNexus(text);
      break;
    case FormatKind::kPhylip:
    case FormatKind::kAuto:
      alignment = ReadPhylip(text, format.names, format.layout);
      break;
  }
  CheckResidues(alignment);
  return alignment;
}

}  // namespace vek::alignment
