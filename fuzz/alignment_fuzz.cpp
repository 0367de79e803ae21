// One alignment format (VEK_FUZZ_FORMAT: fasta, phylip, nexus, clustal,
// stockholm or msf) on arbitrary bytes, through the guard, the reader and
// the import policy, as vek import and vek network read it: the only
// failure allowed is an AlignmentError; what is read holds only residues,
// names that are UTF-8, rows of one length; the policy's rows hold only
// what the programs read.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "alignment/alignment.h"
#include "alignment/format.h"
#include "alignment/import_policy.h"
#include "alignment/read_alignment.h"
#include "alignment/residue.h"
#include "base/utf8.h"

namespace {

using namespace vek::alignment;

bool Plausible(const Alignment& alignment) {
  if (alignment.sequences.empty()) return false;
  const std::size_t length = alignment.sequences.front().residues.size();
  for (const Sequence& sequence : alignment.sequences) {
    if (sequence.name.empty() || !vek::IsUtf8(sequence.name)) return false;
    if (sequence.residues.size() != length) return false;
    for (char residue : sequence.residues) {
      if (!IsResidue(residue)) return false;
    }
  }
  return true;
}

void ReadAndImport(std::string_view text, const Format& format, NameRule names) {
  Alignment alignment;
  try {
    alignment = ReadAlignment(text, format, names);
  } catch (const AlignmentError&) {
    return;
  }
  if (!Plausible(alignment)) std::abort();
  for (Identical identical : {Identical::kRefuse, Identical::kKeep}) {
    ImportOptions options;
    options.identical = identical;
    options.maxColumns = 1500;
    ImportResult result;
    try {
      result = ImportAlignment(alignment, options);
    } catch (const AlignmentError&) {
      continue;
    }
    if (result.rows.size() < 2 || result.rows.size() != result.names.size()) std::abort();
    for (const std::string& row : result.rows) {
      if (row.size() != result.sites.size()) std::abort();
      if (row.find_first_not_of("ACGTUNRYSWKMBDHV-") != std::string::npos) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Format kFormat = *ParseFormatName(VEK_FUZZ_FORMAT);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadAndImport(text, kFormat, NameRule::kWhole);
  // The format as recognised from the content, the first words as names.
  ReadAndImport(text, Format{}, NameRule::kFirstWord);
  return 0;
}
