#pragma once

// Another program copy in the middle of a deletion that puts the new results file in place the
// slow way: the results file stands aside under its replacing name, and every reading and writing
// of it meets a sharing conflict until it is back. The interrupted deletion counts as told, as
// after its notice earlier in the program run, so that no scan puts the file back itself.

#include <filesystem>
#include <string>
#include <system_error>

#include "core/app/app_state.h"
#include "core/platform/file_replace.h"
#include "core/records/results_file.h"

namespace numora::testing {

class HeldResultsFile {
 public:
  explicit HeldResultsFile(AppState& state) : path_(ResultsFilePath(state.installation)) {
    state.scanWarnings.interruptedDeleteTold = true;
    std::filesystem::rename(std::filesystem::u8path(path_),
                            std::filesystem::u8path(ReplacingNameOf(path_)), error_);
  }
  ~HeldResultsFile() { Release(); }
  HeldResultsFile(const HeldResultsFile&) = delete;
  HeldResultsFile& operator=(const HeldResultsFile&) = delete;

  // The file stands aside.
  bool held() const { return !error_ && !released_; }

  // The other copy is done: the file is back in its place.
  void Release() {
    if (released_ || error_) {
      return;
    }
    released_ = true;
    std::filesystem::rename(std::filesystem::u8path(ReplacingNameOf(path_)),
                            std::filesystem::u8path(path_), error_);
  }

 private:
  std::string path_;
  std::error_code error_;
  bool released_ = false;
};

}  // namespace numora::testing
