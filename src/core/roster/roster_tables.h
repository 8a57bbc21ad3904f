#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/installation/table_sizes.h"

namespace numora {

// Whether a pupil is still at the school, as the class file records it. A pupil who left keeps
// every run under their number; only the name selection screen stops offering them.
enum class PupilStanding { kEnrolled, kMovedAway, kGraduated };  // 在籍, 転出, 卒業

// A pupil's class data from the program's own class file (学級名簿.txt), by pupil number.
struct PupilClass {
  std::string studentId;  // 学籍番号 as the school-affairs system gives it; "" when not known
  std::string
      classText;  // 組 as written without "組" ("1", "2", "A"); "" before the classes are set
  int attendance = 0;  // 出席番号, 0 when not set
  std::string kana;    // ふりがな
  PupilStanding standing = PupilStanding::kEnrolled;
};

// The roster as read from the roster file, by pupil number.
struct RosterTables {
  std::vector<std::string> names = std::vector<std::string>(kPupilSlots);
  std::vector<std::string> grades = std::vector<std::string>(kPupilSlots);
  std::vector<int> birthYears = std::vector<int>(kPupilSlots);
  std::vector<int> order = std::vector<int>(kPupilSlots);  // position 1.. → pupil
  int count = 0;
  int schoolYear = 0;
  // The class file's data by pupil number (every pupil enrolled and without a class when the file
  // is missing) and the school year its classes belong to (0 when it names none).
  std::vector<PupilClass> classes = std::vector<PupilClass>(kPupilSlots);
  int classYear = 0;
};

}  // namespace numora
