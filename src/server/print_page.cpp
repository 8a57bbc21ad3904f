/*
 * Builds the printable wall page as one HTML string, styled by /print.css. Each address becomes a
 * figure holding its QR code as inline SVG, with the escaped address as its caption. The figures
 * sit between the heading, the school line and the fixed notes. The title, the school name and
 * each address pass through HtmlEscape before they are written.
 */
#include "server/print_page.h"

#include "server/qr_code.h"

namespace numora {

// Works byte by byte, so UTF-8 multibyte text passes through unchanged, since none of its bytes
// equals one of the five ASCII characters replaced.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The code width given to QrSvg is in millimetres: 120 for zero or one address, 70 for two or
// more.
std::string PrintPageHtml(const std::string& title, const std::string& schoolName,
                          const std::vector<std::string>& urls) {
  // One code fills the sheet; two or more share it.
  const double width = urls.size() <= 1 ? 120.0 : 70.0;
  std::string codes;
  for (const std::string& url : urls) {
    const Result<QrMatrix> qr = MakeQr(url);
    codes += "<figure class=\"code\">";
    // An address that fails to encode still gets its figure and caption, only without the code.
    if (qr.ok()) {
      codes += QrSvg(qr.value(), width);
    }
    codes += "<figcaption>" + HtmlEscape(url) + "</figcaption></figure>\n";
  }
  return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>" +
         HtmlEscape(title) +
         " — 教室に貼る案内</title>\n<link rel=\"stylesheet\" href=\"/print.css\">\n</head>\n"
         "<body class=\"print\">\n<main>\n<h1>" +
         HtmlEscape(title) + "</h1>\n<p class=\"school\">" + HtmlEscape(schoolName) +
         "</p>\n<p "
         "class=\"lead\">タブレットのカメラでQRコードを読み取るか、ブラウザで下のアドレスを"
         "開いてください。</p>\n" +
         codes +
         "<p class=\"note\">同じネットワーク（校内の "
         "Wi-Fi）につながっているときだけ開けます。</p>\n"
         "</main>\n</body>\n</html>\n";
}

}  // namespace numora
