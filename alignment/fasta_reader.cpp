#include "alignment/fasta_reader.h"

#include <string>

#include "alignment/residue.h"
#include "base/text.h"

namespace vek::alignment {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

/// Adds the residues of `content`, a line of `sequence` from its byte
/// `first` on, a run at a time: taken as they are up to the first byte
/// that stands for another residue (lower case, X), read from there on.
/// Refuses any byte other than a residue or a blank.
void AddResidues(Sequence& sequence, std::string_view content, std::size_t first, long line) {
  std::string& residues = sequence.residues;
  std::size_t at = first;
  while (at < content.size()) {
    // A residue is upper case: each byte of the run is the residue it stands for.
    const std::size_t asWritten = at + ResiduePrefixLength(content.substr(at));
    std::size_t end = asWritten;
    while (end < content.size() && ResidueOfByte(content[end]) != '\0') ++end;
    const std::size_t before = residues.size();
    residues.append(content, at, end - at);
    char* const read = residues.data() + before + (asWritten - at);
    for (std::size_t i = 0; i < end - asWritten; ++i) read[i] = ResidueOfByte(read[i]);
    if (end == content.size()) break;
    if (!IsBlank(content[end])) {
      throw AlignmentError(NotAResidue(content[end], residues.size() + 1), line,
                           static_cast<long>(end) + 1, sequence.name);
    }
    at = end + 1;
  }
}

}  // namespace

Alignment ReadFasta(std::string_view text, TextPass pass) {
  Alignment alignment;
  alignment.format = "fasta";
  std::vector<Sequence>& sequences = alignment.sequences;
  long line = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    pass.Reached(text.data() + at);
    ++line;
    const std::size_t end = LineEnd(text, at);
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
    AddResidues(sequences.back(), content, first, line);
  }
  if (sequences.empty()) throw AlignmentError("the file holds no sequence");
  CheckEqualLengths(alignment);
  return alignment;
}

}  // namespace vek::alignment
