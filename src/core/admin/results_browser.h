#pragma once

// The teachers' results browser: one line per stored run of the results file, the figures of the
// edit panel, and the two corrections (a run's pupil and time changed in place, a run deleted),
// each checked against the record the teacher was shown and written to the correction log. The
// window and the numora-data commands browse, edit and delete both go through these functions.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/installation/sound_table.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/records/results_file.h"
#include "core/roster/roster_tables.h"

namespace numora {

// The scroll bar of the edit panel covers these times; a stored time outside them (a time-out's
// 99999) stays in the time box and puts the bar at the nearer end.
inline constexpr int kBrowserScrollMin = 0;
inline constexpr int kBrowserScrollMax = 6000;

class BrowserLineMaker;
class BrowserRecords;

// A pupil the edit panel's chooser offers: the pupil number it stands for and its text.
struct PupilChoice {
  int pupil = 0;
  std::string text;  // "番号 /  名前"
  friend bool operator==(const PupilChoice&, const PupilChoice&) = default;
};

// The list of the browser: every record whose level is not 0, in record order. It keeps the
// record number of each line (4 bytes a line) and the results file open as it was when the list
// was built, and reads a line's record and makes its text only when asked, so that a list of ten
// million runs opens at once. A deletion made meanwhile by another program copy puts a new file
// in place of the old one, which the list goes on reading; a change made in place shows in the
// line when it is next read.
class BrowserList {
 public:
  BrowserList() = default;
  // Lists the records of bytes (records × 44 bytes; record n at (n − 1) × 44) whose level is not
  // 0, with the names and grade labels of the roster and the installation's school.
  BrowserList(const InstallationSettings& installation, const RosterTables& roster,
              std::vector<unsigned char> bytes);

  size_t size() const { return lineRecords_.size(); }
  bool empty() const { return lineRecords_.empty(); }
  // 1-based record number of line i.
  uint32_t RecordNumber(size_t line) const { return lineRecords_[line]; }
  // The record of line i (a default record when it can no longer be read).
  ResultRecord Record(size_t line) const;
  // Whether line i's record holds exactly the bytes of record.
  bool Shows(size_t line, const ResultRecord& record) const;
  // The text of line i ("" when its record can no longer be read).
  std::string Line(size_t line) const;
  // The heads of the columns over the lines (BrowserHeadingText of the file's record count).
  std::string Heading() const;
  // Appends the text of line i to out; the second form with the record's bytes as VisitLines
  // hands them.
  void AppendLine(size_t line, std::string& out) const;
  void AppendLine(size_t line, const unsigned char* in44, std::string& out) const;
  // Every line's text (for the tests).
  std::vector<std::string> Lines() const;
  // Hands lines first, first + 1, … (count of them, or up to the end) with their records' 44
  // bytes to visit, reading the records in pieces, until visit returns false. False when a piece
  // cannot be read.
  bool VisitLines(size_t first, size_t count,
                  const std::function<bool(size_t line, const unsigned char* in44)>& visit) const;
  // The line showing record n; npos when no line shows it.
  size_t LineOfRecord(uint32_t n) const;
  // The line to select after record n was deleted: the first record after it (which now carries
  // its number), or the last line when it was the last; npos for an empty list.
  size_t LineAfterDeletion(uint32_t n) const;

  std::vector<PupilChoice> chooser;  // every pupil of the roster, in roster order
  std::string notice;  // what the teacher should be told (missing file, unread roster, …)
  // The results file was held by another program copy (the list is empty and the notice says
  // so): worth building again later.
  bool heldUp = false;

 private:
  friend BrowserList BuildBrowserList(const InstallationSettings& installation,
                                      RosterTables& roster, Services& services);
  bool ReadLine(size_t line, unsigned char* out44) const;

  std::shared_ptr<BrowserRecords> records_;
  std::vector<uint32_t> lineRecords_;
  std::shared_ptr<BrowserLineMaker> maker_;
};

// The heads of the list's columns, each over its column as the lines of a file of recordCount
// records lay them out: 記録, 日付, 時刻, ﾚﾍﾞﾙ, 時間, 番号, 名前, 学年, 学校.
std::string BrowserHeadingText(uint32_t recordCount);

// A run's time as the browser shows it in words: "46秒", or "時間切れ" for a time-out (a time of
// 90000 seconds or more, as the score lists show it).
std::string BrowserSecondsText(int32_t seconds);

// The columns of a list line as separate texts, for a printed table: the record number, the
// date, the time of day, the level ("ﾚﾍﾞﾙ2"), the time in words, the pupil number, name and grade
// label (trimmed), and the school (this installation's name, or "他塾").
struct BrowserCells {
  std::string record, date, time, level, seconds, pupil, name, grade, school;
};
BrowserCells BrowserLineCells(const InstallationSettings& installation, const RosterTables& roster,
                              uint32_t n, const ResultRecord& record);

// The question before record n is deleted, naming the run: record number, pupil (number and
// name), level, date, time of day and time.
std::string BrowserDeletionQuestion(const RosterTables& roster, uint32_t n,
                                    const ResultRecord& record);

// Width of the record number at the head of each line: 4 characters, more when the file holds
// more than 9999 records, so that every line has the same width and text order is record order.
int RecordNumberWidth(uint32_t recordCount);

// One line of the list for record n of a file of recordCount records, with the names and grade
// labels of state.roster.names / state.roster.grades and the installation's school.
std::string BrowserLineText(const InstallationSettings& installation, const RosterTables& roster,
                            uint32_t n, uint32_t recordCount, const ResultRecord& record);

// "番号 /  名前" of the chooser, for pupil p (the name as the roster stores it).
std::string PupilChooserText(const RosterTables& roster, int pupil);

// Reads the roster into the state (names and grade labels) and the whole results file, and builds
// the list. A missing results file gives an empty list and a notice; so does an unreadable one.
BrowserList BuildBrowserList(const InstallationSettings& installation, RosterTables& roster,
                             Services& services);

// Reads the roster as BuildBrowserList does and hands the list's lines, in pieces of many lines
// each ended by "\n", to write, reading the results file in bounded pieces: memory stays the same
// for a file of any size. Returns what the teacher should be told ("" when nothing); a file that
// could be read only in part gives the lines read and says so. write returning false stops.
std::string StreamBrowserLines(const InstallationSettings& installation, RosterTables& roster,
                               Services& services,
                               const std::function<bool(std::string_view)>& write);

// What the edit panel shows for record n.
struct EditPanelFigures {
  std::string recordNumber;  // the record number n
  std::string levelText;     // "ﾚﾍﾞﾙ" and the level
  std::string dateText;      // the record's date
  std::string gradeText;     // trimmed grade label of the record's pupil
  std::string chooserText;   // "番号 /  名前"
  std::string timeText;      // the stored seconds
  int scrollValue = 0;       // the seconds within the scroll bar's range
};
EditPanelFigures DescribeForEdit(const RosterTables& roster, uint32_t n,
                                 const ResultRecord& record);

// The trimmed grade label of pupil p ("" for no pupil of the roster's range).
std::string GradeOfPupil(const RosterTables& roster, int pupil);

// The pupil a typed chooser text names: the number before the first "/" (1–5000; the full-width
// forms of AsciiNumberInput accepted). A refusal with a Japanese message otherwise.
Result<int16_t> PupilOfTypedChooserText(std::string_view chooserText);

// The time of the time box rounded to whole seconds (0 to the time-out's kTimeOutSeconds;
// 45.6 → 46; the full-width forms of AsciiNumberInput accepted, "４５。６" as 45.6). A refusal with
// a Japanese message otherwise.
Result<int32_t> SecondsOfTimeText(std::string_view timeText);

// The record a line of the list was opened on: its number and its bytes as read anew.
struct OpenedRecord {
  uint32_t number = 0;
  ResultRecord record;
};

// Opening line i of the list: reads its record anew. A refusal for a line the list does not
// have; kStale when the file no longer holds that record at that number; kConflict while another
// program copy holds the file; kFailed when it cannot be read.
Result<OpenedRecord> OpenBrowserRecord(const InstallationSettings& installation, Services& services,
                                       const BrowserList& list, size_t line);

// Writes record n with the pupil and time replaced and every other byte as in shown, under the
// results file's lock, provided record n still is shown (kStale otherwise). The change and its
// line in the correction log are made together: a change whose line cannot be written is not
// made (kFailed). The line names the pupils by their roster names too. A kConflict failure
// (another program copy held the file) is worth trying again, with the same earlier when given
// (CorrectionAttempts).
Result<void> ChangeBrowserRecord(const InstallationSettings& installation, Services& services,
                                 const RosterTables& roster, uint32_t n, const ResultRecord& shown,
                                 int16_t pupil, int32_t seconds,
                                 CorrectionAttempts* earlier = nullptr);

// Deletes record n through the crash-safe deletion, provided record n still is shown, together
// with its line in the correction log (naming the pupil by the roster name too). While the
// leftovers of an interrupted deletion lie in the data folder, kFailed with the explanation of
// what lies there and what to do. A kConflict failure is worth trying again, as for a change.
Result<void> DeleteBrowserRecord(const InstallationSettings& installation, Services& services,
                                 const RosterTables& roster, uint32_t n, const ResultRecord& shown,
                                 CorrectionAttempts* earlier = nullptr);

// The list as CSV for a spreadsheet, in the columns of numora-data export (ResultsCsvRow).
std::string BrowserCsv(const InstallationSettings& installation, const RosterTables& roster,
                       const BrowserList& list);

// Writes the list as CSV to the file through the one durable writer and the output guard (the
// installation's files, with the sound files the table names, are never written over); a failure
// with a Japanese text naming the file.
Result<void> SaveBrowserCsv(const std::string& utf8Path, const InstallationSettings& installation,
                            const RosterTables& roster, const BrowserList& list,
                            const SoundTable& sound);

// The list's lines as one text, "\n" between lines, for printing.
std::string BrowserPrintText(const BrowserList& list);

}  // namespace numora
