#pragma once

// Class lists merged into the roster without ever giving a child's number to another child, the
// closing of a school year, and pupils who leave. The roster file keeps its lines byte for byte:
// a merge only appends the lines of new pupils; everything else it changes is in the class file.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/roster/class_file.h"
#include "core/roster/roster_import.h"
#include "core/roster/roster_tables.h"

namespace numora {

// The school as a merge or a new year finds it: the roster's bytes and its reading, the class
// data, and every pupil number any run is stored under.
struct SchoolRoster {
  std::string rosterBytes;           // the roster file as read ("" when it is missing)
  RosterTables tables;               // names and birth years of every entry, class data
  std::vector<int64_t> entryPupils;  // every entry's number, in file order
  std::set<int> pupilsWithRuns;
};

// Reads the roster, the class file and the numbers of the stored runs for the day of today.
Result<SchoolRoster> ReadSchoolRoster(const InstallationSettings& installation, Services& services,
                                      double today);

// The school's kind: the program settings' 学校の種類, else the school name.
SchoolKind SchoolKindOf(const InstallationSettings& installation);
// How the installation's class lists are read: its school kind and the school year's first month.
ImportOptions ImportOptionsFor(const InstallationSettings& installation, bool merge);
// The top grade number of a school kind (6 or 9).
int TopGrade(SchoolKind kind);

enum class MatchKind {
  kNew,                 // a new pupil with a new number
  kByStudentId,         // the same 学籍番号 as a known pupil
  kByNameAndBirthYear,  // the same name and birth year as a known pupil: to be confirmed
};

struct MergedPupil {
  ImportedPupil row;
  int pupilNumber = 0;
  MatchKind match = MatchKind::kNew;
  std::string classBefore;  // "4年1組 3番" as the class data had it, "" for none
  bool comesBack = false;   // marked as left before; enrolled again
};

struct ClassMerge {
  std::vector<MergedPupil> pupils;  // in the list's order
  // Lines that stop the merge, "N 行目: why"; nothing is written when there are any.
  std::vector<std::string> problems;
  // Enrolled pupils of the list's grades who are in none of its rows: in one of its classes (by
  // the class data so far), or in no class at all. Reported, never deleted.
  std::vector<int> missing;
  ClassData classes;           // the class data after the merge
  std::string appendedRoster;  // the new pupils' roster lines (UTF-8, CR LF)
  int schoolYear = 0;
};

// Merges a class list (parsed with merge on) into the school. A row is the pupil with the same
// 学籍番号; else the one pupil with the same name and birth year and no other 学籍番号 (a teacher:
// the same name); else a new pupil, whose number is above every number of the roster, the class
// file and the stored runs (or, past 5000, the lowest number none of them holds).
ClassMerge PlanClassMerge(const SchoolRoster& school, const RosterImport& list, int schoolYear);

// "4年1組 3番" for a pupil's class data in a school year ("" without a class).
std::string ClassPlaceText(const RosterTables& tables, int pupil, int schoolYear);
std::string ClassPlaceText(const PupilClass& c, int birthYear, int schoolYear);

// Writes a merge: the class file, then the roster with the new pupils' lines appended (its old
// bytes kept whole, the old roster kept as 新名簿_<stamp>まで.txt). Refused, with nothing written,
// when the roster changed since it was read or a name cannot be written in CP932. The path of the
// kept copy ("" when there was no roster).
Result<std::string> WriteClassMerge(const InstallationSettings& installation,
                                    const SchoolRoster& school, const ClassMerge& merge,
                                    const std::string& stamp);

// "番号 3\t上田　りく\t小５\t5年1組 3番": a pupil as the previews list them.
std::string PupilLineText(const RosterTables& tables, int pupil, int schoolYear);
// What a merge would do, for the teacher to confirm: the new pupils with their new numbers, those
// matched by student number, those matched by name and birth year (to be checked), those who come
// back, and those of the list's classes who are missing. Lines end with "\n".
std::string MergePreviewText(const SchoolRoster& school, const ClassMerge& merge);

// Closing a school year.
struct NewYearPlan {
  int closingYear = 0;
  int topGrade = 0;
  std::vector<int> graduates;  // enrolled pupils of the top grade in the closing year
  int movedOn = 0;             // enrolled pupils whose class is cleared for the new lists
  ClassData after;
  std::vector<std::string> problems;  // why it cannot be done (already closed)
};
// The closing year: the school year of the day two months before today (run in March or in April it
// closes the year that ends in March). A year is closed once: PlanNewYear refuses a year the class
// data has gone past.
int DefaultClosingYear(const InstallationSettings& installation, double today);
NewYearPlan PlanNewYear(const InstallationSettings& installation, const SchoolRoster& school,
                        int closingYear);
// What closing the year would do: the file kept, the classes cleared, the graduates.
std::string NewYearPreviewText(const InstallationSettings& installation, const SchoolRoster& school,
                               const NewYearPlan& plan);
// Keeps the class data aside as 学級名簿_<year>年度.txt (refused when that file is there), then
// writes the new class data. The path of the kept file.
Result<std::string> ApplyNewYear(const InstallationSettings& installation,
                                 const SchoolRoster& school, const NewYearPlan& plan);

// Marks a pupil as left (転出) or enrolled again; nothing else of the class data changes.
Result<void> SetPupilStanding(const InstallationSettings& installation, const SchoolRoster& school,
                              int pupil, PupilStanding standing);

}  // namespace numora
