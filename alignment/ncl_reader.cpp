#include "alignment/ncl_reader.h"

#include <ncl/ncl.h>
#include <ncl/nxsmultiformat.h>

#include <new>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "alignment/residue.h"

// The library's own checks (NCL_ASSERT) end in this function, whose copy in
// the library prints to standard error and ends the process. The dynamic
// linker finds this one first, which throws instead: a check the guard did
// not foresee becomes an error message of vek's, without a place (the
// library gives none for its checks).
void ncl_assertion_failed(char const* expr, char const* function, char const* file, long line);
void ncl_assertion_failed(char const* expr, char const* function, char const* file, long line) {
  // As the library's own fault, which its reading cleans up after.
  throw NxsException(std::string("the NEXUS library's check `") + expr + "` failed (" + function +
                     ", " + file + ":" + std::to_string(line) + ")");
}

namespace vek::alignment {

namespace {

/// The library's reader with every notice silenced: status and skipped-block
/// notices are dropped, warnings below the error threshold too; faults come
/// as NxsException.
class QuietReader : public MultiFormatReader {
 public:
  QuietReader() : MultiFormatReader(-1, NxsReader::IGNORE_WARNINGS) {
    SetWarningOutputLevel(NxsReader::SUPPRESS_WARNINGS_LEVEL);
  }
  QuietReader(const QuietReader&) = delete;
  QuietReader& operator=(const QuietReader&) = delete;
  // The blocks the reader made are its user's to delete.
  ~QuietReader() override { DeleteBlocksFromFactories(); }

  void NexusWarn(const std::string& message, NxsWarnLevel level, file_pos pos, long line,
                 long column) override {
    if (level >= PROBABLY_INCORRECT_CONTENT_WARNING) {
      throw NxsException(message, pos, line, column);
    }
  }
  void statusMessage(const std::string& /*message*/) const override {}
  void SkippingBlock(NxsString /*blockName*/) override {}
  void SkippingDisabledBlock(NxsString /*blockName*/) override {}
  void OutputComment(const NxsString& /*comment*/) override {}
};

/// The library's message on one line, blanks collapsed.
std::string OneLine(const std::string& message) {
  std::string line;
  bool blank = false;
  for (char c : message) {
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
      blank = !line.empty();
      continue;
    }
    if (blank) line += ' ';
    blank = false;
    line += c;
  }
  return line;
}

/// The library's fault as an AlignmentError: a residue it does not know is
/// told in the import's words, anything else in the library's.
AlignmentError Translate(const NxsException& exception, const MatrixRow& firstRow) {
  std::string message = OneLine(exception.msg);
  long line = exception.line > 0 ? exception.line : 0;
  long column = exception.col > 0 ? exception.col : 0;
  auto unknown = [&](const std::string& residue, long site, const std::string& name) {
    return NotAResidue(residue, static_cast<std::size_t>(site), line, column, name);
  };
  // The FASTA reader counts the sites from 0, the NEXUS reader from 1.
  static const std::regex kFastaUnknown(
      R"re(Illegal state code "(.+)" found when reading character ([0-9]+) for taxon (.*?))re");
  static const std::regex kNexusUnknown(
      R"re(Error reading character ([0-9]+) for taxon [0-9]+ \(name "(.*)"\): Invalid state specified "(.+)")re");
  std::smatch match;
  // The guard refuses the match character on the first row's own line; the
  // library's check finds it on a later one, and names no place.
  if (message.find("NXS_INVALID_STATE_CODE") != std::string::npos) {
    return AlignmentError(
        "the MATCHCHAR in the first row of the MATRIX, where there is no row above to repeat; "
        "write that row's states",
        line > 0 ? line : firstRow.line, line > 0 ? column : 0, firstRow.name);
  }
  if (std::regex_match(message, match, kFastaUnknown)) {
    return unknown(match[1].str(), std::stol(match[2].str()) + 1, match[3].str());
  }
  if (std::regex_match(message, match, kNexusUnknown)) {
    return unknown(match[3].str(), std::stol(match[1].str()), match[2].str());
  }
  return AlignmentError(message, line, column);
}

/// The residue one cell of the matrix stands for.
char ResidueOf(const NxsDiscreteDatatypeMapper& mapper, NxsDiscreteStateCell code, bool rna) {
  if (code == NXS_GAP_STATE_CODE) return '-';
  if (code == NXS_MISSING_CODE) return '?';
  const std::string symbols = mapper.GetSymbols();
  BaseSet bases = 0;
  for (NxsDiscreteStateCell state : mapper.GetStateSetForCode(code)) {
    // A set that includes the gap (a negative code) is as good as unknown.
    if (state < 0 || static_cast<std::size_t>(state) >= symbols.size()) return '?';
    switch (UpperCase(symbols[static_cast<std::size_t>(state)])) {
      case 'A':
        bases |= 1U;
        break;
      case 'C':
        bases |= 2U;
        break;
      case 'G':
        bases |= 4U;
        break;
      default:
        bases |= 8U;  // T or U
        break;
    }
  }
  char residue = IupacCode(bases, rna);
  return residue == '\0' ? '?' : residue;
}

bool IsNucleotide(NxsCharactersBlock::DataTypesEnum type) {
  return type == NxsCharactersBlock::dna || type == NxsCharactersBlock::rna ||
         type == NxsCharactersBlock::nucleotide;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

/// The line where each taxon's row first begins in a NEXUS matrix: the
/// first line after the one that ends with MATRIX whose first word is the name (quotes removed,
/// underscores read as blanks, case ignored); 0 when not found.
std::vector<long> NexusRowLines(std::string_view text, const std::vector<std::string>& names) {
  std::vector<long> found(names.size(), 0);
  std::unordered_map<std::string, std::size_t> byName;
  byName.reserve(names.size());
  for (std::size_t n = 0; n < names.size(); ++n) byName.try_emplace(Lower(names[n]), n);
  std::vector<std::string_view> lines = Lines(text);
  bool inMatrix = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    std::size_t at = line.find_first_not_of(" \t\r");
    if (at == std::string_view::npos) continue;
    std::string word;
    if (line[at] == '\'') {
      for (std::size_t j = at + 1; j < line.size(); ++j) {
        if (line[j] == '\'') {
          if (j + 1 < line.size() && line[j + 1] == '\'') {
            word += '\'';
            ++j;
            continue;
          }
          break;
        }
        word += line[j];
      }
    } else {
      for (std::size_t j = at;
           j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r'; ++j) {
        word += line[j] == '_' ? ' ' : line[j];
      }
    }
    std::string lower = Lower(word);
    if (!inMatrix) {
      // MATRIX first on its line, or after the FORMAT on the same line.
      std::string whole = Lower(std::string(line));
      std::size_t keyword = whole.find("matrix");
      inMatrix = keyword != std::string::npos &&
                 (keyword == 0 || whole[keyword - 1] == ' ' || whole[keyword - 1] == '\t' ||
                  whole[keyword - 1] == ';') &&
                 whole.find_first_not_of(" \t\r", keyword + 6) == std::string::npos;
      continue;
    }
    auto name = byName.find(lower);
    if (name != byName.end() && found[name->second] == 0) {
      found[name->second] = static_cast<long>(i) + 1;
    }
  }
  return found;
}

/// The first taxa block's names and its first characters block.
Alignment Extract(QuietReader& reader, std::string_view text) {
  if (reader.GetNumTaxaBlocks() == 0) {
    throw AlignmentError("the file holds no TAXA, DATA or CHARACTERS block");
  }
  NxsTaxaBlock* taxa = reader.GetTaxaBlock(0);
  std::vector<std::string> names;
  for (unsigned i = 0; i < taxa->GetNTax(); ++i) names.push_back(taxa->GetTaxonLabel(i));
  std::vector<long> lines = NexusRowLines(text, names);
  lines.resize(names.size(), 0);

  if (reader.GetNumCharactersBlocks(taxa) == 0) {
    if (reader.GetNumUnalignedBlocks(taxa) > 0) {
      // The library keeps sequences of unequal length in an unaligned block.
      NxsUnalignedBlock* unaligned = reader.GetUnalignedBlock(taxa, 0);
      std::vector<SequenceLength> lengths;
      for (unsigned i = 0; i < names.size(); ++i) {
        lengths.push_back({names[i], unaligned->NumCharsForTaxon(i), lines[i]});
      }
      CheckEqualLengths(lengths);
    }
    throw AlignmentError("the file holds no DATA or CHARACTERS block");
  }
  NxsCharactersBlock* characters = reader.GetCharactersBlock(taxa, 0);
  if (!IsNucleotide(characters->GetDataType())) {
    throw AlignmentError(
        "the characters are " +
        std::string(NxsCharactersBlock::GetNameOfDatatype(characters->GetDataType())) +
        " data; vek reads nucleotide alignments (DNA, RNA, NUCLEOTIDE)");
  }
  const bool rna = characters->GetDataType() == NxsCharactersBlock::rna;
  Alignment alignment;
  alignment.format = "nexus";
  const unsigned length = characters->GetNChar();
  // The residue of each (mapper, code) once: the library's sets are slow to
  // ask for every cell. Codes from the gap's (-2) on, '\0' while unknown;
  // the last mapper's found again without a look-up (one serves all the
  // columns, as a rule).
  constexpr NxsDiscreteStateCell kCachedCodes = 256;
  std::unordered_map<const NxsDiscreteDatatypeMapper*, std::vector<char>> known;
  const NxsDiscreteDatatypeMapper* lastMapper = nullptr;
  std::vector<char>* lastKnown = nullptr;
  auto residueOf = [&](const NxsDiscreteDatatypeMapper* mapper, NxsDiscreteStateCell code) {
    if (mapper == nullptr) return '?';
    if (code < NXS_GAP_STATE_CODE || code >= kCachedCodes) return ResidueOf(*mapper, code, rna);
    if (mapper != lastMapper) {
      lastKnown = &known[mapper];
      lastKnown->resize(static_cast<std::size_t>(kCachedCodes - NXS_GAP_STATE_CODE), '\0');
      lastMapper = mapper;
    }
    char& residue = (*lastKnown)[static_cast<std::size_t>(code - NXS_GAP_STATE_CODE)];
    if (residue == '\0') residue = ResidueOf(*mapper, code, rna);
    return residue;
  };
  for (unsigned t = 0; t < names.size(); ++t) {
    Sequence sequence{names[t], "", lines[t]};
    const NxsDiscreteStateRow& row = characters->GetDiscreteMatrixRow(t);
    sequence.residues.reserve(length);
    for (unsigned c = 0; c < length && c < row.size(); ++c) {
      sequence.residues += residueOf(characters->GetDatatypeMapperForChar(c), row[c]);
    }
    alignment.sequences.push_back(std::move(sequence));
  }
  // Blocks linked to another TAXA block count too.
  unsigned blocks = 0;
  for (unsigned t = 0; t < reader.GetNumTaxaBlocks(); ++t) {
    blocks += reader.GetNumCharactersBlocks(reader.GetTaxaBlock(t));
  }
  if (blocks > 1) {
    alignment.warnings.push_back("the file holds " + std::to_string(blocks) +
                                 " DATA or CHARACTERS blocks; only the first is read");
  }
  return alignment;
}

}  // namespace

Alignment ReadNexus(std::string_view text, const MatrixRow& firstRow) {
  QuietReader reader;
  std::istringstream in{std::string(text)};
  try {
    reader.ReadStream(in, MultiFormatReader::NEXUS_FORMAT);
    return Extract(reader, text);
  } catch (const NxsException& exception) {
    throw Translate(exception, firstRow);
  } catch (const AlignmentError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw AlignmentError(Location{}, "the NEXUS text asks for more memory than there is",
                         Fault::kMemory);
  } catch (const std::exception& exception) {
    throw AlignmentError("the NEXUS library failed on the text: " + OneLine(exception.what()));
  } catch (...) {
    throw AlignmentError("the NEXUS library failed on the text");
  }
}

}  // namespace vek::alignment
