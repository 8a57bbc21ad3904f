#pragma once

// Pages as a PDF file, written by the program itself so that numora-data makes the same file on
// every system without a printing library. The text is set in a standard Japanese font that every
// PDF reader supplies (Adobe-Japan1, Gothic), not embedded, with the characters encoded as UTF-16
// code units (UniJIS-UCS2-HW-H, half-width Latin letters) and a ToUnicode map, so that the text
// can be searched and copied. Characters beyond the Basic Multilingual Plane, which that encoding
// cannot carry, are written as "〓".

#include <string>

#include "core/report/page_model.h"

namespace numora {

// The whole PDF file.
std::string PdfDocument(const PageDocument& document);

}  // namespace numora
