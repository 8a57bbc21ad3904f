/*
 * Holds the platform-independent pieces of the output writer: naming of temporary files, the token
 * source behind them, and the failures reported in the writer's Japanese messages. It also holds
 * the bytes-at-hand overload, which wraps the bytes in a producer for the platform
 * WriteOutputFile.
 */
#include "core/platform/output_file.h"

#include <cstdio>
#include <random>

#include "core/platform/field_reader.h"
#include "core/platform/system_error.h"

namespace numora {

namespace {

// nullptr means tokens come from std::random_device.
uint64_t (*tokenSource)() = nullptr;

}  // namespace

std::string OutputTemporarySuffix(uint64_t token) {
  char hex[17];
  // Sixteen zero-padded hex digits plus the terminator fill hex[17]; token 31 gives
  // ".numora-000000000000001f.tmp".
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(token));
  return std::string(".numora-") + hex + ".tmp";
}

void SetOutputTokenSourceForTesting(uint64_t (*source)()) {
  tokenSource = source;
}

uint64_t NextOutputToken() {
  if (tokenSource != nullptr) {
    return tokenSource();
  }
  std::random_device device;
  // Two draws fill the high and low halves of the 64-bit token.
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

Failure OutputNotAFile(const std::string& utf8Path, bool folder) {
  // kRefused, since writing there is never possible; folder selects which kind of object the
  // message names.
  return Failure{FailureKind::kRefused,
                 "書き出し先「" + ShownPath(utf8Path) + "」は" +
                     (folder ? std::string("フォルダです")
                             : std::string("ふつうのファイルではありません（装置、パイプなど）")) +
                     "。そこには書き出せません。別の名前を付けるか、別の場所を選んでください。",
                 kErrorNotRegularFile};
}

Failure OutputFolderFailure(const std::string& utf8Path, int error) {
  return Failure{
      FailureKind::kFailed,
      "書き出し先のフォルダを開けないため、書き込めません（" + SystemErrorText(error) +
          "）。フォルダがあるか、書き込みの権限があるかを確かめてください: " + ShownPath(utf8Path),
      error};
}

Failure OutputWriteFailure(const std::string& utf8Path, int error) {
  return Failure{FailureKind::kFailed,
                 "書き出し先のファイルに書き込めません（" + SystemErrorText(error) +
                     "）。ディスクの空きと書き込みの権限を確かめてください。元のファイルは"
                     "そのままです: " +
                     ShownPath(utf8Path),
                 error};
}

Result<OutputEnd> WriteOutputFile(const std::string& utf8Path, std::string_view bytes,
                                  const OutputOptions& options) {
  return WriteOutputFile(
      utf8Path,
      [bytes](const OutputPut& put) -> Result<void> {
        // The caller learns of a failed put from the writer itself.
        (void)put(bytes);
        return {};
      },
      options);
}

}  // namespace numora
