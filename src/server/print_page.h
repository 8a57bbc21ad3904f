#pragma once

// The page printed for the classroom wall: on one A4 sheet, the title, the school, a large QR
// code of each address pupils open and the address written out beneath it.

#include <string>
#include <vector>

namespace numora {

std::string PrintPageHtml(const std::string& title, const std::string& schoolName,
                          const std::vector<std::string>& urls);

// Text with &, <, >, " and ' written as HTML entities.
std::string HtmlEscape(const std::string& text);

}  // namespace numora
