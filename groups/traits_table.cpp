#include "groups/traits_table.h"

#include <algorithm>
#include <unordered_map>

#include "base/text.h"
#include "base/utf8.h"

namespace vek::groups {

namespace {

struct Field {
  std::string text;
  bool quoted = false;
};

struct Record {
  std::vector<Field> fields;
  long line = 0;
};

/// Refuses bytes that are not UTF-8 and control bytes other than tab, CR
/// and LF, at their line.
void CheckBytes(std::string_view text, const std::string& file) {
  long line = 1;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (IsForbiddenControl(byte)) {
      throw TraitsError(file, line, "",
                        "the control byte " + HexByte(byte) +
                            " belongs in no traits table (only tab, CR and LF are read)");
    }
    const std::size_t length = Utf8Length(text.substr(at));
    if (length == 0) {
      throw TraitsError(
          file, line, "",
          "byte " + std::to_string(static_cast<unsigned char>(text[at])) + " is not UTF-8 text");
    }
    if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) {
      ++line;
    }
    at += length;
  }
}

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

/// The records of `text`, each with the line it begins on; lines with
/// nothing but blanks are passed over.
std::vector<Record> SplitRecords(std::string_view text, char separator, const std::string& file) {
  std::vector<Record> records;
  long line = 1;
  std::size_t at = 0;
  const auto lineEnd = [&](std::size_t k) { return text[k] == '\n' || text[k] == '\r'; };
  // Past the line end at `at`: LF, CR LF or CR.
  const auto passLineEnd = [&]() {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    ++at;
    ++line;
  };
  while (at < text.size()) {
    Record record;
    record.line = line;
    bool endOfRecord = false;
    while (!endOfRecord) {
      Field field;
      // Blanks before a quote are passed over; a tab is a separator in TSV.
      std::size_t start = at;
      while (start < text.size() &&
             (text[start] == ' ' || (text[start] == '\t' && separator != '\t'))) {
        ++start;
      }
      if (start < text.size() && text[start] == '"') {
        field.quoted = true;
        const long opened = line;
        at = start + 1;
        for (;;) {
          if (at >= text.size()) throw TraitsError(file, opened, "", "a quote is not closed");
          if (text[at] == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              field.text += '"';
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          if (lineEnd(at)) {
            field.text += '\n';
            passLineEnd();
            continue;
          }
          field.text += text[at++];
        }
        const std::size_t after = at;
        while (at < text.size() && text[at] != separator && !lineEnd(at)) ++at;
        if (!Trimmed(text.substr(after, at - after)).empty()) {
          throw TraitsError(file, line, "", "text after a quoted field's closing quote");
        }
      } else {
        const std::size_t begin = at;
        while (at < text.size() && text[at] != separator && !lineEnd(at)) ++at;
        field.text = std::string(Trimmed(text.substr(begin, at - begin)));
      }
      record.fields.push_back(std::move(field));
      if (at >= text.size()) {
        endOfRecord = true;
      } else if (text[at] == separator) {
        ++at;
      } else {
        passLineEnd();
        endOfRecord = true;
      }
    }
    const bool blank =
        record.fields.size() == 1 && !record.fields[0].quoted && record.fields[0].text.empty();
    if (!blank) records.push_back(std::move(record));
  }
  return records;
}

char SeparatorOf(std::string_view text) {
  const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
  const std::string_view header = text.substr(0, end);
  if (header.find('\t') != std::string_view::npos) return '\t';
  if (header.find(',') != std::string_view::npos) return ',';
  if (header.find(';') != std::string_view::npos) return ';';
  return '\0';
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

TraitTable ReadTraitsTable(std::string_view text, const std::string& file,
                           const std::string& column) {
  CheckBytes(text, file);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const char separator = SeparatorOf(text);
  if (separator == '\0') {
    throw TraitsError(file, 1, "",
                      "the header needs a name column and a group column, separated by tabs "
                      "(TSV) or commas (CSV)");
  }
  const std::vector<Record> records = SplitRecords(text, separator, file);
  if (records.empty()) throw TraitsError(file, 0, "", "the table is empty");
  const Record& header = records[0];
  if (header.fields.size() < 2) {
    throw TraitsError(file, header.line, "", "the header needs a name column and a group column");
  }
  std::size_t chosen = 1;
  TraitTable table;
  table.file = file;
  if (!column.empty()) {
    std::size_t exact = 0;
    std::size_t folded = 0;
    for (std::size_t k = 1; k < header.fields.size(); ++k) {
      if (header.fields[k].text == column && exact == 0) exact = k;
      if (Lower(header.fields[k].text) == Lower(column) && folded == 0) folded = k;
    }
    chosen = exact != 0 ? exact : folded;
    if (chosen == 0) {
      std::string columns;
      for (std::size_t k = 1; k < header.fields.size(); ++k) {
        columns += (k == 1 ? "" : ", ") + Quoted(header.fields[k].text);
      }
      throw TraitsError(file, header.line, "",
                        "no column " + Quoted(column) + "; the group columns are " + columns);
    }
  } else if (header.fields.size() > 2) {
    table.notes.push_back(file + ": groups from column " + Quoted(header.fields[1].text) + " of " +
                          std::to_string(header.fields.size() - 1) +
                          " group columns (--trait chooses another)");
  }

  std::unordered_map<std::string, std::size_t> groupIndex;
  std::unordered_map<std::string, long> lineOf;
  std::vector<std::string> empty;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const Record& record = records[r];
    if (record.fields.size() < header.fields.size()) {
      throw TraitsError(file, record.line, record.fields[0].text,
                        std::to_string(record.fields.size()) + " field" +
                            (record.fields.size() == 1 ? "" : "s") + " where the header has " +
                            std::to_string(header.fields.size()));
    }
    const std::string& name = record.fields[0].text;
    if (name.empty()) throw TraitsError(file, record.line, "", "a sample without a name");
    const auto [seen, added] = lineOf.try_emplace(name, record.line);
    if (!added) {
      throw TraitsError(file, record.line, name,
                        "listed twice, first on line " + std::to_string(seen->second));
    }
    const std::string& group = record.fields[chosen].text;
    if (group.empty()) {
      empty.push_back(name);
      continue;
    }
    const auto [entry, isNew] = groupIndex.try_emplace(group, table.groups.size());
    if (isNew) table.groups.push_back(group);
    table.entries.push_back({name, {{entry->second, 1}}, record.line});
  }
  if (!empty.empty()) {
    table.notes.push_back(file + ": " + std::to_string(empty.size()) +
                          (empty.size() == 1 ? " sample has" : " samples have") +
                          " an empty field in column " + Quoted(header.fields[chosen].text) + ": " +
                          ListedNames(empty));
  }
  return table;
}

}  // namespace vek::groups
