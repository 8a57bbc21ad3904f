#pragma once

#include <cstdint>
#include <string>

namespace numora {

// Who is practising since a name was confirmed on the selection screen (BeginSession), and the
// grade filter chosen there, which every showing of the hub starts with.
struct Session {
  int currentPupil = 0;
  std::string pupilName;
  std::string pupilGrade;
  int32_t pupilStartTime = 0;  // whole seconds after midnight
  std::string gradeFilter;
};

}  // namespace numora
