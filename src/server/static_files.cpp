/*
 * Looks up an embedded page file by a linear search of the generated table, serving "/" as
 * "/index.html" and returning nullptr for any other unknown path.
 */
#include "server/static_files.h"

namespace numora {

const EmbeddedFile* FindEmbeddedFile(std::string_view path) {
  if (path == "/") {
    path = "/index.html";
  }
  for (const EmbeddedFile& file : EmbeddedFiles()) {
    if (file.path == path) {
      return &file;
    }
  }
  return nullptr;
}

}  // namespace numora
