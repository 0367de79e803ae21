#include "alignment/alignment.h"

#include <cstdlib>
#include <string>

#include "base/text.h"

#if VEK_HAS_UTF8PROC
#include <utf8proc.h>
#endif

namespace vek::alignment {

namespace {
constexpr std::size_t kListedSequences = 8;

std::string Where(long line) { return line > 0 ? " (line " + std::to_string(line) + ")" : ""; }
}  // namespace

std::string NormalisedName(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c == '_') c = ' ';
  }
#if VEK_HAS_UTF8PROC
  // Case folded and composed (NFC): the decomposed and the precomposed `é`,
  // and `École` and `école`, are one name. Printable ASCII folds to its
  // lower case and composes to itself: the ASCII rule below, without the
  // library.
  if (PrintableRunEnd(s, 0) < s.size()) {
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
        static_cast<utf8proc_ssize_t>(s.size()), &folded,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    if (length >= 0) {
      std::string result(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(length));
      std::free(folded);
      return result;
    }
    // Not UTF-8: the ASCII rule below.
  }
#endif
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

void CheckEqualLengths(const std::vector<SequenceLength>& lengths) {
  if (lengths.empty()) return;
  const SequenceLength& first = lengths.front();
  std::string others;
  std::size_t differing = 0;
  const SequenceLength* firstDiffering = nullptr;
  for (const SequenceLength& entry : lengths) {
    if (entry.length == first.length) continue;
    if (firstDiffering == nullptr) firstDiffering = &entry;
    if (++differing <= kListedSequences) {
      others += ", " + Quoted(entry.name) + Where(entry.line) + " " + std::to_string(entry.length);
    }
  }
  if (firstDiffering == nullptr) return;
  if (differing > kListedSequences) {
    others += " and " + std::to_string(differing - kListedSequences) + " more";
  }
  throw AlignmentError("the sequences are not of one length: " + Quoted(first.name) +
                           Where(first.line) + " has " + std::to_string(first.length) + " sites" +
                           others,
                       firstDiffering->line, 0, firstDiffering->name);
}

void CheckEqualLengths(const Alignment& alignment) {
  std::vector<SequenceLength> lengths;
  lengths.reserve(alignment.sequences.size());
  for (const Sequence& sequence : alignment.sequences) {
    lengths.push_back({sequence.name, sequence.residues.size(), sequence.line});
  }
  CheckEqualLengths(lengths);
}

}  // namespace vek::alignment
