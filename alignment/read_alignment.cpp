#include "alignment/read_alignment.h"

#include <string>

#include "alignment/block_readers.h"
#include "alignment/fasta_reader.h"
#include "alignment/guard.h"
#include "alignment/ncl_reader.h"
#include "alignment/phylip_reader.h"
#include "alignment/residue.h"

namespace vek::alignment {

namespace {

std::string FirstWord(const std::string& name) { return name.substr(0, name.find_first_of(" \t")); }

}  // namespace

Alignment ReadAlignment(std::string_view whole, const Format& format, NameRule names,
                        const TextPass& pass) {
  const std::string_view text = WithoutByteOrderMark(whole);
  FormatKind kind = format.kind;
  if (kind == FormatKind::kAuto) {
    kind = DetectFormat(text);
    if (kind == FormatKind::kAuto) {
      throw AlignmentError(
          "the format is not recognised: a FASTA file begins with `>`, a NEXUS file with "
          "`#NEXUS`, a PHYLIP file with the number of sequences and sites, a CLUSTAL file with "
          "`CLUSTAL`, a Stockholm file with `# STOCKHOLM`, an MSF file with a header that ends "
          "with `//`; --input-format names it");
    }
  }
  CheckBytes(text, kind, pass);
  Alignment alignment;
  switch (kind) {
    case FormatKind::kFasta:
      alignment = ReadFasta(text, pass);
      break;
    case FormatKind::kNexus: {
      NexusForLibrary prepared = PrepareNexus(text, pass);
      alignment = ReadNexus(prepared.text, prepared.firstRow);
      alignment.warnings.insert(alignment.warnings.begin(), prepared.notes.begin(),
                                prepared.notes.end());
      break;
    }
    case FormatKind::kClustal:
      alignment = ReadClustal(text, pass);
      break;
    case FormatKind::kStockholm:
      alignment = ReadStockholm(text, pass);
      break;
    case FormatKind::kMsf:
      alignment = ReadMsf(text, pass);
      break;
    case FormatKind::kPhylip:
    case FormatKind::kAuto:
      alignment = ReadPhylip(text, format.names, format.layout, pass);
      break;
  }
  if (alignment.sequences.empty()) throw AlignmentError("the file holds no sequence");
  if (names == NameRule::kFirstWord) {
    // The whole name was read: what is left out is UTF-8 too.
    for (std::size_t i = 0; i < alignment.sequences.size(); ++i) {
      CheckNameIsUtf8(alignment, i);
      alignment.sequences[i].name = FirstWord(alignment.sequences[i].name);
    }
  }
  CheckNames(alignment);
  CheckResidues(alignment);
  return alignment;
}

}  // namespace vek::alignment
