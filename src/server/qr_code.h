#pragma once

// QR codes of the addresses pupils open: for the terminal the server runs in and for the page
// printed for the classroom wall. The code itself comes from libqrencode.

#include <string>
#include <vector>

#include "core/platform/result.h"

namespace numora {

// The modules of a QR code, row by row, true for dark.
struct QrMatrix {
  int size = 0;
  std::vector<bool> dark;
  bool Dark(int x, int y) const {
    return x >= 0 && y >= 0 && x < size && y < size &&
           dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                static_cast<std::size_t>(x)];
  }
};

// The code of a text (medium error correction).
Result<QrMatrix> MakeQr(const std::string& text);

// The code drawn with half-block characters, two rows of modules per line, with the quiet zone
// around it. Light modules are drawn and dark ones left blank: on the usual dark console the
// code then reads as dark on light.
std::string QrTerminalText(const QrMatrix& qr);

// The code as an SVG element of the given width in millimetres, with its quiet zone.
std::string QrSvg(const QrMatrix& qr, double widthMm);

}  // namespace numora
