#include "core/admin/correction_log.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "core/platform/cp932.h"
#include "core/platform/file_paths.h"

namespace numora {

Result<std::optional<std::string>> ReadCorrectionLog(const InstallationSettings& installation) {
  const std::string path = CorrectionLogPath(installation);
  std::error_code ec;
  if (!std::filesystem::exists(PathOf(path), ec)) {
    return std::optional<std::string>();
  }
  std::ifstream in(PathOf(path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    return Failure{FailureKind::kFailed, "修正記録のファイルを読めません。\n（" + path + "）"};
  }
  const std::string utf8 = Cp932ToUtf8(bytes);
  std::string text;
  text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
      continue;
    }
    text += utf8[i];
  }
  return std::optional<std::string>(std::move(text));
}

}  // namespace numora
