#include "alignment/fasta_reader.h"

#include <array>
#include <string>

#include "alignment/residue.h"

namespace vek::alignment {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/// For each byte its residue in upper case; '\0' for a byte that is none.
std::array<char, 256> ResidueTable() {
  std::array<char, 256> table{};
  for (std::size_t b = 0; b < table.size(); ++b) {
    table[b] = ResidueOfByte(static_cast<char>(b));
  }
  return table;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

Alignment ReadFasta(std::string_view text, TextPass pass) {
  static const std::array<char, 256> kResidues = ResidueTable();
  Alignment alignment;
  alignment.format = "fasta";
  std::vector<Sequence>& sequences = alignment.sequences;
  long line = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    pass.Reached(text.data() + at);
    ++line;
    std::size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string_view content = text.substr(at, end - at);
    at = end;
    if (at < text.size())
      at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;

    std::size_t first = 0;
    while (first < content.size() && IsBlank(content[first])) ++first;
    if (first == content.size()) continue;
    if (content[first] == '>') {
      sequences.push_back({std::string(Trimmed(content.substr(first + 1))), "", line});
      if (sequences.size() > 1)
        sequences.back().residues.reserve(sequences.front().residues.size());
      continue;
    }
    if (sequences.empty()) {
      throw AlignmentError(
          "the text before the first `>` line is not a FASTA record: each record begins with "
          "`>` and its name",
          line, static_cast<long>(first) + 1);
    }
    Sequence& sequence = sequences.back();
    for (std::size_t i = first; i < content.size(); ++i) {
      char c = content[i];
      char residue = kResidues[static_cast<unsigned char>(c)];
      if (residue != '\0') {
        sequence.residues += residue;
      } else if (!IsBlank(c)) {
        throw AlignmentError(NotAResidue(c, sequence.residues.size() + 1), line,
                             static_cast<long>(i) + 1, sequence.name);
      }
    }
  }
  if (sequences.empty()) throw AlignmentError("the file holds no sequence");
  CheckEqualLengths(alignment);
  return alignment;
}

}  // namespace vek::alignment
