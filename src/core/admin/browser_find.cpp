#include "core/admin/browser_find.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/platform/utf8_text.h"

namespace numora {

namespace {

// The text without half-width blanks, tabs and ideographic spaces anywhere in it.
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, kWideSpace.size()) == kWideSpace) {
      i += kWideSpace.size();
    } else {
      if (text[i] != ' ' && text[i] != '\t') {
        out += text[i];
      }
      ++i;
    }
  }
  return out;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

size_t FindBrowserLine(const BrowserList& list, const RosterTables& roster, std::string_view query,
                       size_t after) {
  const std::string wanted = WithoutBlanks(AsciiNumberInput(TrimWideBlanks(query)));
  const size_t count = list.size();
  if (wanted.empty() || count == 0) {
    return std::string::npos;
  }
  const bool number = AllDigits(wanted) && wanted.size() <= 9;
  const long long value = number ? std::stoll(wanted) : -1;
  // Which pupils' names hold the query, worked out once per pupil rather than once per line.
  std::vector<char> named;
  if (!number) {
    named.assign(roster.names.size(), 0);
    for (size_t p = 1; p < roster.names.size(); ++p) {
      named[p] = WithoutBlanks(roster.names[p]).find(wanted) != std::string::npos ? 1 : 0;
    }
  }
  const size_t start = after >= count ? 0 : after + 1;
  // From the start line to the end, then from the top round to it; the records are read in pieces.
  size_t found = std::string::npos;
  auto matches = [&](size_t line, const unsigned char* in44) {
    const int16_t pupil = RecordPupil(in44);
    const bool match = number ? static_cast<long long>(list.RecordNumber(line)) == value ||
                                    static_cast<long long>(pupil) == value
                              : pupil > 0 && static_cast<size_t>(pupil) < named.size() &&
                                    named[static_cast<size_t>(pupil)] != 0;
    if (match) {
      found = line;
    }
    return !match;
  };
  list.VisitLines(start, count - start, matches);
  if (found == std::string::npos) {
    list.VisitLines(0, start, matches);
  }
  return found;
}

std::string BrowserFindMissLine(std::string_view query) {
  return "「" + TrimWideBlanks(query) + "」に当たる行はありません。";
}

std::string BrowserChangedLine(uint32_t recordNumber) {
  return "記録番号 " + std::to_string(recordNumber) + " を変更して記録しました。";
}

}  // namespace numora
