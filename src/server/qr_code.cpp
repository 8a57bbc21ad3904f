/*
 * Turns text into a QR module grid with libqrencode and draws that grid either as terminal text or
 * as SVG. MakeQr encodes the bytes as they are at error level M and keeps only the lowest bit of
 * each module byte, which marks a dark module. Both drawing functions add a quiet zone of four
 * modules on every side. The terminal drawing asks Dark about positions outside the grid, from -4
 * up to size+3.
 */
#include "server/qr_code.h"

#include <qrencode.h>

#include <cstdio>
#include <memory>

namespace numora {

namespace {

constexpr int kQuietZone = 4;

}  // namespace

Result<QrMatrix> MakeQr(const std::string& text) {
  // QRcode_free is the deleter, so the encoded symbol is freed on every return path; version 0
  // lets the library pick the smallest version that fits.
  const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), QRcode_free);
  if (!code) {
    return Failure{FailureKind::kFailed, "QRコードを作れませんでした: " + text, 0};
  }
  QrMatrix qr;
  qr.size = code->width;
  // Holds size × size flags in row-major order, the same order as code->data.
  qr.dark.resize(static_cast<std::size_t>(qr.size) * static_cast<std::size_t>(qr.size));
  for (std::size_t i = 0; i < qr.dark.size(); ++i) {
    qr.dark[i] = (code->data[i] & 1) != 0;
  }
  return qr;
}

std::string QrTerminalText(const QrMatrix& qr) {
  std::string text;
  const int from = -kQuietZone;
  const int to = qr.size + kQuietZone;
  // Each text line draws two module rows with half-block glyphs, so the code keeps roughly square
  // proportions in cells about twice as tall as wide. Light modules are drawn filled, so the code
  // reads correctly where the text is lighter than the background.
  for (int y = from; y < to; y += 2) {
    for (int x = from; x < to; ++x) {
      const bool upperLight = !qr.Dark(x, y);
      // With an odd total height, the last line has no lower row. For example, 21 modules plus 8
      // of quiet zone make 29 rows, and the fifteenth line treats its missing lower row as dark.
      const bool lowerLight = y + 1 < to && !qr.Dark(x, y + 1);
      text += upperLight && lowerLight ? "█" : upperLight ? "▀" : lowerLight ? "▄" : " ";
    }
    text += '\n';
  }
  return text;
}

std::string QrSvg(const QrMatrix& qr, double widthMm) {
  // The quiet zone comes from shifting each module by 4 inside a viewBox of size+8. For example, a
  // 25-module code gets "0 0 33 33", scaled to widthMm.
  const int total = qr.size + 2 * kQuietZone;
  std::string path;
  for (int y = 0; y < qr.size; ++y) {
    for (int x = 0; x < qr.size; ++x) {
      if (qr.Dark(x, y)) {
        // Each dark module is a closed unit square: move to its corner, then go right, down and
        // back left.
        path += 'M';
        path += std::to_string(x + kQuietZone);
        path += ' ';
        path += std::to_string(y + kQuietZone);
        path += "h1v1h-1z";
      }
    }
  }
  char size[64];
  std::snprintf(size, sizeof size, "width=\"%.1fmm\" height=\"%.1fmm\"", widthMm, widthMm);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + std::string(size) + " viewBox=\"0 0 " +
         std::to_string(total) + " " + std::to_string(total) +
         "\" shape-rendering=\"crispEdges\" role=\"img\"><rect width=\"100%\" height=\"100%\" "
         "fill=\"#fff\"/><path fill=\"#000\" d=\"" +
         path + "\"/></svg>";
}

}  // namespace numora
