#include "core/platform/csv.h"

namespace numora {

bool StartsLikeFormula(std::string_view text) {
  // Blanks in front count as nothing: an import that trims them would leave the formula.
  const size_t first = text.find_first_not_of(' ');
  return first != std::string_view::npos &&
         std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

std::string CsvField(std::string_view text) {
  std::string cell = StartsLikeFormula(text) ? "'" : "";
  cell += text;
  if (cell.find_first_of(",\"\r\n") == std::string::npos) {
    return cell;
  }
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') {
      quoted += '"';
    }
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace numora
