#pragma once

// The pupil's page as the server serves it: the files of the built page, embedded in the
// program when it is built (a table generated from web/), so the server copies as one program
// and serves nothing from the disk but the installation's sounds.

#include <string_view>
#include <vector>

namespace numora {

struct EmbeddedFile {
  std::string_view path;         // "/index.html", "/main.js", ...
  std::string_view contentType;  // with "; charset=utf-8" for text
  std::string_view body;
  std::string_view etag;  // a quoted hash of the body
};

// Every file of the page (the generated table).
const std::vector<EmbeddedFile>& EmbeddedFiles();

// The file served for a request path: "/" is "/index.html". None for any other path.
const EmbeddedFile* FindEmbeddedFile(std::string_view path);

}  // namespace numora
