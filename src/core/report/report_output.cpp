/*
 * Writes a report file. The output guard first decides whether the path may be written; then the
 * bytes go to a sibling "<path>.numora-new", which is renamed onto the target.
 */
#include "core/report/report_output.h"

#include "core/admin/output_guard.h"
#include "core/platform/file_replace.h"

namespace numora {

Result<void> WriteReportFile(const InstallationSettings& installation, const SoundTable& sound,
                             const std::string& utf8Path, const std::string& bytes) {
  if (Result<void> allowed = CheckOutputTarget(installation, sound, utf8Path); !allowed) {
    return allowed;
  }
  const std::string fresh = utf8Path + ".numora-new";
  const Result<WriteEnd> written = WriteNewFile(fresh, bytes, false, nullptr);
  // A failed write skips the rename and reaches the same message, keeping its kind and system
  // error.
  const Result<void> renamed =
      written ? RenameFile(fresh, utf8Path) : Result<void>(written.failure());
  if (!renamed) {
    return Failure{
        renamed.failure().kind,
        "ファイルに書き込めません（" + renamed.failure().message +
            "）。フォルダの場所、書き込みの権限とディスクの空きを確かめてください: " + utf8Path,
        renamed.failure().systemError};
  }
  return {};
}

}  // namespace numora
