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

namespace {

// Whether a line's record matches a query: a number query by record or pupil number, any other
// by the pupils whose roster names hold it (worked out once per pupil rather than once per line).
class LineMatcher {
 public:
  LineMatcher(const RosterTables& roster, std::string_view query)
      : wanted_(WithoutBlanks(AsciiNumberInput(TrimWideBlanks(query)))),
        number_(AllDigits(wanted_) && wanted_.size() <= 9),
        value_(number_ ? std::stoll(wanted_) : -1) {
    if (!number_ && !wanted_.empty()) {
      named_.assign(roster.names.size(), 0);
      for (size_t p = 1; p < roster.names.size(); ++p) {
        named_[p] = WithoutBlanks(roster.names[p]).find(wanted_) != std::string::npos ? 1 : 0;
      }
    }
  }
  bool empty() const { return wanted_.empty(); }
  bool Matches(const BrowserList& list, size_t line, const unsigned char* in44) const {
    const int16_t pupil = RecordPupil(in44);
    return number_ ? static_cast<long long>(list.RecordNumber(line)) == value_ ||
                         static_cast<long long>(pupil) == value_
                   : pupil > 0 && static_cast<size_t>(pupil) < named_.size() &&
                         named_[static_cast<size_t>(pupil)] != 0;
  }

 private:
  std::string wanted_;
  bool number_;
  long long value_;
  std::vector<char> named_;
};

}  // namespace

size_t FindBrowserLine(const BrowserList& list, const RosterTables& roster, std::string_view query,
                       size_t after) {
  const LineMatcher matcher(roster, query);
  const size_t count = list.size();
  if (matcher.empty() || count == 0) {
    return std::string::npos;
  }
  const size_t start = after >= count ? 0 : after + 1;
  // From the start line to the end, then from the top round to it; the records are read in pieces.
  size_t found = std::string::npos;
  auto matches = [&](size_t line, const unsigned char* in44) {
    const bool match = matcher.Matches(list, line, in44);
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

std::vector<size_t> MatchingBrowserLines(const BrowserList& list, const RosterTables& roster,
                                         std::string_view query) {
  const LineMatcher matcher(roster, query);
  std::vector<size_t> lines;
  if (matcher.empty()) {
    lines.resize(list.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      lines[i] = i;
    }
    return lines;
  }
  list.VisitLines(0, list.size(), [&](size_t line, const unsigned char* in44) {
    if (matcher.Matches(list, line, in44)) {
      lines.push_back(line);
    }
    return true;
  });
  return lines;
}

size_t BrowserFinder::Find(const BrowserList& list, const RosterTables& roster,
                           std::string_view query, size_t current) {
  const std::string wanted = WithoutBlanks(AsciiNumberInput(TrimWideBlanks(query)));
  const bool again = !wanted.empty() && wanted == lastQuery_;
  lastQuery_ = wanted;
  if (current >= list.size()) {
    return FindBrowserLine(list, roster, query, std::string::npos);
  }
  // FindBrowserLine starts after the line it is given: the line before the current one makes it
  // start at the current line (npos before the first line).
  const size_t after = again ? current : (current == 0 ? std::string::npos : current - 1);
  return FindBrowserLine(list, roster, query, after);
}

std::string BrowserFindMissLine(std::string_view query) {
  return "「" + TrimWideBlanks(query) + "」に当たる行はありません。";
}

std::string BrowserChangedLine(uint32_t recordNumber) {
  return "記録番号 " + std::to_string(recordNumber) + " を変更して記録しました。";
}

}  // namespace numora
