#include "alignment/residue.h"

#include <string>
#include <string_view>

#include "base/text.h"

namespace vek::alignment {

namespace {

/// "`X` at site N is neither ...": a single byte that does not show told by
/// its code ("byte 9").
std::string NotAResidueText(std::string_view character, std::size_t site) {
  std::string shown = Quoted(character);
  if (character.size() == 1) {
    const auto byte = static_cast<unsigned char>(character.front());
    if (byte <= 32 || byte >= 127) shown = "byte " + std::to_string(byte);
  }
  return shown + " at site " + std::to_string(site) +
         " is neither a base, an IUPAC code, N, ? nor a gap";
}

}  // namespace

AlignmentError NotAResidue(std::string_view character, std::size_t site, std::int64_t line,
                           std::int64_t column, const std::string& sequence) {
  return AlignmentError(NotAResidueText(character, site), line, column, sequence);
}

std::string NotAResidue(char c, std::size_t site) {
  return NotAResidueText(std::string_view(&c, 1), site);
}

std::size_t ResiduePrefixLength(std::string_view text) {
  constexpr std::size_t kBlock = 16;
  std::size_t at = 0;
  for (; at + kBlock <= text.size(); at += kBlock) {
    unsigned char classes = internal::kResidueClass;
    for (std::size_t i = at; i < at + kBlock; ++i) {
      classes &= internal::kResidueClasses[static_cast<unsigned char>(text[i])];
    }
    if (classes == 0) break;
  }
  while (at < text.size() && IsResidue(text[at])) ++at;
  return at;
}

void CheckResidues(const Alignment& alignment) {
  for (const Sequence& sequence : alignment.sequences) {
    const std::string_view residues = sequence.residues;
    const std::size_t i = ResiduePrefixLength(residues);
    if (i < residues.size()) {
      throw NotAResidue(residues.substr(i, 1), i + 1, sequence.line, 0, sequence.name);
    }
  }
}

char IupacCode(BaseSet bases, bool u) {
  // Indexed by the bit set A 1, C 2, G 4, T 8.
  constexpr std::string_view kCodes = "-ACMGRSVTWYHKDBN";
  if (bases == 0 || bases >= kCodes.size()) return '\0';
  if (bases == 8 && u) return 'U';
  return kCodes[bases];
}

}  // namespace vek::alignment
