#include "core/admin/results_browser.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "core/admin/correction_log.h"
#include "core/admin/output_guard.h"
#include "core/admin/results_csv.h"
#include "core/installation/installation_settings.h"
#include "core/installation/table_sizes.h"
#include "core/platform/cp932.h"
#include "core/platform/csv.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/utf8_text.h"
#include "core/records/results_stream.h"
#include "core/records/sentinels.h"
#include "core/roster/class_file.h"
#include "core/roster/roster.h"
#include "core/roster/roster_tables.h"

namespace numora {

namespace {

constexpr std::string_view kOtherSchool = "他塾";
constexpr std::string_view kLevelWord = "ﾚﾍﾞﾙ";
constexpr std::string_view kSecondsWord = "秒 ";
constexpr std::string_view kTimeOutWord = "時間切れ";

// The dates a record can sensibly hold (years 100 to 9999); anything else is shown as such rather
// than computed into a nonsense calendar day.
bool IsShowableDate(double date) {
  return std::isfinite(date) && date >= -657434.0 && date < 2958466.0;
}

std::string DateText(double date) {
  return IsShowableDate(date) ? FormatShortDate(date) : std::string("不正な日付");
}

const std::string& RosterNameOf(const RosterTables& roster, int pupil) {
  static const std::string kNone;
  return IsPupilSlot(pupil) ? roster.names[static_cast<size_t>(pupil)] : kNone;
}

const std::string& RosterGradeOf(const RosterTables& roster, int pupil) {
  static const std::string kNone;
  return IsPupilSlot(pupil) ? roster.grades[static_cast<size_t>(pupil)] : kNone;
}

// Cells of the name and the grade pieces: a name of full-width characters is followed by
// ideographic spaces, or cut, to 6 characters; names with half-width characters are cut and
// padded by cells too, so that the grade and the school stay in their columns under their heads.
constexpr size_t kNameCells = 12;
constexpr size_t kGradeCells = 4;

std::string NamePiece(const std::string& rosterName) {
  return FitCells(TrimSpaces(rosterName), kNameCells);  // the roster pads its names with blanks
}

std::string GradePiece(const std::string& grade) {
  return FitCells(grade, kGradeCells);
}

// The installation's school code as the results file stores it is compared byte for byte with
// the five bytes of each record: an installation without a code stores five blanks and compares
// them with an empty code, so its records all count as another school's.
bool SameSchool(const std::string& installationCode, const ResultRecord& record) {
  return installationCode.size() == record.schoolCode.size() &&
         std::memcmp(installationCode.data(), record.schoolCode.data(), installationCode.size()) ==
             0;
}

}  // namespace

// Makes the lines of many records, remembering the pieces that repeat: a pupil's name and grade,
// and the date of the previous record (records come in date order). The memory is a cache of
// the texts made: a line's text depends only on its record, so making it again gives the same.
class BrowserLineMaker {
 public:
  // Takes what it needs of the installation and the roster, so that the lines stay as they were
  // made when the roster is read anew.
  BrowserLineMaker(const InstallationSettings& installation, const RosterTables& roster,
                   uint32_t recordCount)
      : schoolName_(installation.schoolName),
        width_(RecordNumberWidth(recordCount)),
        code_(Utf8ToCp932(installation.schoolCode)),
        pupilEnds_(kPupilSlots) {
    for (int p = 0; p < kPupilSlots; ++p) {
      const std::string& name = RosterNameOf(roster, p);
      const std::string& grade = RosterGradeOf(roster, p);
      if (!name.empty() || !grade.empty()) {
        pupilEnds_[static_cast<size_t>(p)] = NamePiece(name) + " " + GradePiece(grade) + " ";
      }
    }
  }

  int numberWidth() const { return width_; }

  // Appends the line of record n to the text.
  void AppendLine(std::string& line, uint32_t n, const unsigned char* in44) {
    AppendLine(line, n, DecodeResultRecord(in44));
  }
  void AppendLine(std::string& line, uint32_t n, const ResultRecord& r) {
    AppendRightAligned(line, n, width_);
    line += ' ';
    line += Date(r.runDate);
    line += kWideSpace;
    AppendTimeOfDay(line, r.runTime);
    line += kLevelWord;
    AppendRightAligned(line, r.level, 0);
    line += kWideSpace;
    if (r.seconds >= kShownAsTimeOutFrom) {
      line += kTimeOutWord;  // as wide as the seconds and "秒 "
    } else {
      AppendRightAligned(line, r.seconds, 5);
      line += kSecondsWord;
    }
    line += kWideSpace;
    AppendRightAligned(line, r.pupilNumber, 4);
    line += ' ';
    line += PupilEnd(r.pupilNumber);
    line += SameSchool(code_, r) ? schoolName_ : otherSchool_;
  }

 private:
  // Compared bit for bit, so that a stored date that is not a number is remembered too.
  const std::string& Date(double date) {
    const auto bits = std::bit_cast<uint64_t>(date);
    if (!haveDate_ || bits != lastDate_) {
      lastDate_ = bits;
      lastDateText_ = DateText(date);
      haveDate_ = true;
    }
    return lastDateText_;
  }
  // Name piece, " ", grade piece, " ".
  const std::string& PupilEnd(int pupil) const {
    if (!IsPupilSlot(pupil) || pupilEnds_[static_cast<size_t>(pupil)].empty()) {
      return noPupilEnd_;
    }
    return pupilEnds_[static_cast<size_t>(pupil)];
  }

  // The decimal text of the number right-aligned in width characters (its last width characters
  // when longer); width 0 writes it as it is.
  static void AppendRightAligned(std::string& line, int64_t value, int width) {
    // The digits are written backwards to the end of a row of blanks, so that the number and its
    // padding go to the line in one piece.
    char text[40];
    std::memset(text, ' ', sizeof text);
    char* const end = text + sizeof text;
    char* first = end;
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
      *--first = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
      *--first = '-';
    }
    const auto length = static_cast<size_t>(end - first);
    const auto wanted = static_cast<size_t>(width);
    if (width == 0) {
      line.append(first, length);
    } else if (wanted <= sizeof text) {
      line.append(end - wanted, wanted);
    } else {
      line.append(wanted - length, ' ');
      line.append(first, length);
    }
  }

  // The time of day right-aligned in 9 characters: a blank and "HH:MM:SS".
  static void AppendTimeOfDay(std::string& line, double time) {
    if (!IsShowableDate(time)) {
      line += " --:--:--";
      return;
    }
    const int s = ShownSecondOfDay(time);
    const char text[] = {
        ' ', static_cast<char>('0' + s / 36000),     static_cast<char>('0' + (s / 3600) % 10),
        ':', static_cast<char>('0' + (s / 600) % 6), static_cast<char>('0' + (s / 60) % 10),
        ':', static_cast<char>('0' + (s % 60) / 10), static_cast<char>('0' + s % 10)};
    line.append(text, sizeof text);
  }

  std::string schoolName_;
  int width_;
  std::string code_;
  std::vector<std::string> pupilEnds_;  // empty for a pupil without name and grade
  std::string noPupilEnd_ = NamePiece("") + " " + GradePiece("") + " ";
  std::string otherSchool_{kOtherSchool};
  bool haveDate_ = false;
  uint64_t lastDate_ = 0;
  std::string lastDateText_;
};

namespace {

// A decimal number (an optional sign, digits, an optional fraction) and nothing else but blanks.
std::optional<double> DecimalNumber(std::string_view text) {
  const std::string s = TrimWideBlanks(AsciiNumberInput(text));
  if (s.empty()) {
    return std::nullopt;
  }
  size_t start = s[0] == '+' ? 1 : 0;
  if (start == s.size()) {
    return std::nullopt;
  }
  double value = 0;
  const char* first = s.data() + start;
  const char* last = s.data() + s.size();
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (ec != std::errc() || end != last || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string StaleText(uint32_t n) {
  return "記録 " + std::to_string(n) +
         " は、一覧を作った後で変わりました（ほかのコンピュータで成績が変更または消去されまし"
         "た）。何も書き換えていません。";
}

bool FileExists(const std::string& utf8Path) {
  std::error_code ec;
  return std::filesystem::exists(PathOf(utf8Path), ec);
}

}  // namespace

namespace {

// Each head over its column, as the lines lay them out in half-width cells: the record number
// (right-aligned in width), " ", the date (10), "　", the time of day (9), the level (5), "　", the
// time (8), "　", the pupil number (4), " ", the name (12), " ", the grade (4), " ", the school.
std::string HeadingText(size_t width) {
  const std::string_view record = "記録";
  std::string head(width - std::min(width, CellWidth(record)), ' ');
  head += record;
  head += ' ';
  head += FitCells("日付", 10);
  head += kWideSpace;
  head += FitCells(" 時刻", 9);
  head += FitCells("ﾚﾍﾞﾙ", 5);
  head += kWideSpace;
  head += FitCells("   時間", 8);
  head += kWideSpace;
  head += FitCells("番号", 4);
  head += ' ';
  head += FitCells("名前", kNameCells);
  head += ' ';
  head += FitCells("学年", kGradeCells);
  head += ' ';
  head += "学校";
  return head;
}

}  // namespace

std::string BrowserHeadingText(uint32_t recordCount) {
  return HeadingText(static_cast<size_t>(RecordNumberWidth(recordCount)));
}

std::string BrowserList::Heading() const {
  return HeadingText(static_cast<size_t>(maker_ ? maker_->numberWidth() : RecordNumberWidth(0)));
}

std::string BrowserSecondsText(int32_t seconds) {
  return seconds >= kShownAsTimeOutFrom ? std::string(kTimeOutWord)
                                        : std::to_string(seconds) + "秒";
}

BrowserCells BrowserLineCells(const InstallationSettings& installation, const RosterTables& roster,
                              uint32_t n, const ResultRecord& record) {
  BrowserCells c;
  c.record = std::to_string(n);
  c.date = DateText(record.runDate);
  c.time = IsShowableDate(record.runTime) ? FormatTimeOfDay(record.runTime) : "--:--:--";
  c.level = std::string(kLevelWord) + std::to_string(record.level);
  c.seconds = BrowserSecondsText(record.seconds);
  c.pupil = std::to_string(record.pupilNumber);
  c.name = TrimWideBlanks(RosterNameOf(roster, record.pupilNumber));
  c.grade = TrimWideBlanks(RosterGradeOf(roster, record.pupilNumber));
  c.school = SameSchool(Utf8ToCp932(installation.schoolCode), record) ? installation.schoolName
                                                                      : std::string(kOtherSchool);
  return c;
}

std::string BrowserDeletionQuestion(const RosterTables& roster, uint32_t n,
                                    const ResultRecord& record) {
  const std::string name = TrimWideBlanks(RosterNameOf(roster, record.pupilNumber));
  std::string time = " --:--:--";
  if (IsShowableDate(record.runTime)) {
    time = FormatTimeOfDay(record.runTime);
  }
  return "本当に消去しますか\n\n記録番号：" + std::to_string(n) + "\n名前：" +
         std::to_string(record.pupilNumber) + " " + (name.empty() ? "（名簿にない番号）" : name) +
         "\nレベル：ﾚﾍﾞﾙ" + std::to_string(record.level) + "\n日付：" + DateText(record.runDate) +
         "\n時刻：" + TrimSpaces(time) + "\n時間：" + BrowserSecondsText(record.seconds);
}

int RecordNumberWidth(uint32_t recordCount) {
  return std::max<int>(4, static_cast<int>(std::to_string(recordCount).size()));
}

std::string BrowserLineText(const InstallationSettings& installation, const RosterTables& roster,
                            uint32_t n, uint32_t recordCount, const ResultRecord& record) {
  BrowserLineMaker maker(installation, roster, recordCount);
  std::string line;
  maker.AppendLine(line, n, record);
  return line;
}

// Where a list's records are read from: the results file held open, or bytes in memory.
class BrowserRecords {
 public:
  virtual ~BrowserRecords() = default;
  // Reads count records from record number first on into out (count × 44 bytes).
  virtual bool Read(uint32_t first, uint32_t count, unsigned char* out) = 0;
};

namespace {

class BytesRecords : public BrowserRecords {
 public:
  explicit BytesRecords(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  bool Read(uint32_t first, uint32_t count, unsigned char* out) override {
    const auto from = static_cast<size_t>(ResultRecordOffset(first));
    const size_t n = static_cast<size_t>(count) * kResultRecordSize;
    if (first < 1 || from + n > bytes_.size()) {
      return false;
    }
    std::memcpy(out, bytes_.data() + from, n);
    return true;
  }

 private:
  std::vector<unsigned char> bytes_;
};

class FileRecords : public BrowserRecords {
 public:
  explicit FileRecords(ResultsFile file) : file_(std::move(file)) {}
  bool Read(uint32_t first, uint32_t count, unsigned char* out) override {
    return first >= 1 && file_
                             .ReadAt(ResultRecordOffset(first), out,
                                     static_cast<size_t>(count) * kResultRecordSize)
                             .ok();
  }
  ResultsFile& file() { return file_; }

 private:
  ResultsFile file_;
};

}  // namespace

BrowserList::BrowserList(const InstallationSettings& installation, const RosterTables& roster,
                         std::vector<unsigned char> bytes) {
  const size_t records = bytes.size() / kResultRecordSize;
  for (size_t i = 0; i < records; ++i) {
    if (RecordLevel(bytes.data() + i * kResultRecordSize) != 0) {
      lineRecords_.push_back(static_cast<uint32_t>(i + 1));
    }
  }
  records_ = std::make_shared<BytesRecords>(std::move(bytes));
  maker_ = std::make_shared<BrowserLineMaker>(installation, roster, static_cast<uint32_t>(records));
}

bool BrowserList::ReadLine(size_t line, unsigned char* out44) const {
  return line < size() && records_->Read(lineRecords_[line], 1, out44);
}

ResultRecord BrowserList::Record(size_t line) const {
  unsigned char bytes[kResultRecordSize];
  return ReadLine(line, bytes) ? DecodeResultRecord(bytes) : ResultRecord{};
}

bool BrowserList::Shows(size_t line, const ResultRecord& record) const {
  unsigned char bytes[kResultRecordSize];
  return ReadLine(line, bytes) && HoldsRecord(bytes, record);
}

void BrowserList::AppendLine(size_t line, std::string& out) const {
  unsigned char bytes[kResultRecordSize];
  if (ReadLine(line, bytes)) {
    maker_->AppendLine(out, lineRecords_[line], bytes);
  }
}

void BrowserList::AppendLine(size_t line, const unsigned char* in44, std::string& out) const {
  maker_->AppendLine(out, lineRecords_[line], in44);
}

std::string BrowserList::Line(size_t line) const {
  std::string text;
  AppendLine(line, text);
  return text;
}

std::vector<std::string> BrowserList::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(size());
  VisitLines(0, size(), [&](size_t line, const unsigned char* in44) {
    lines.emplace_back();
    AppendLine(line, in44, lines.back());
    return true;
  });
  return lines;
}

bool BrowserList::VisitLines(
    size_t first, size_t count,
    const std::function<bool(size_t line, const unsigned char* in44)>& visit) const {
  const size_t end = first + std::min(count, size() - std::min(first, size()));
  std::vector<unsigned char> piece;
  size_t line = first;
  while (line < end) {
    // The records from this line's to the last line's, at most a piece of them.
    const uint32_t from = lineRecords_[line];
    const uint32_t to = std::min(lineRecords_[end - 1], from + (kRecordsPerChunk - 1));
    piece.resize(static_cast<size_t>(to - from + 1) * kResultRecordSize);
    if (!records_->Read(from, to - from + 1, piece.data())) {
      return false;
    }
    for (; line < end && lineRecords_[line] <= to; ++line) {
      const auto at = static_cast<size_t>(lineRecords_[line] - from) * kResultRecordSize;
      if (!visit(line, piece.data() + at)) {
        return true;
      }
    }
  }
  return true;
}

size_t BrowserList::LineOfRecord(uint32_t n) const {
  const auto at = std::lower_bound(lineRecords_.begin(), lineRecords_.end(), n);
  if (at == lineRecords_.end() || *at != n) {
    return std::string::npos;
  }
  return static_cast<size_t>(at - lineRecords_.begin());
}

size_t BrowserList::LineAfterDeletion(uint32_t n) const {
  if (lineRecords_.empty()) {
    return std::string::npos;
  }
  const auto at = std::lower_bound(lineRecords_.begin(), lineRecords_.end(), n);
  if (at == lineRecords_.end()) {
    return lineRecords_.size() - 1;
  }
  return static_cast<size_t>(at - lineRecords_.begin());
}

std::string PupilChooserText(const RosterTables& roster, int pupil) {
  return std::to_string(pupil) + " /  " + RosterNameOf(roster, pupil);
}

namespace {

// What the list and the browse command both start with: the roster read into the state, the
// chooser's pupils, and the notices known before the results file is read.
struct ListStart {
  std::vector<PupilChoice> chooser;
  std::vector<std::string> notices;
  std::string path;
  bool fileExists = false;
};

ListStart StartList(const InstallationSettings& installation, RosterTables& roster,
                    Services& services) {
  ListStart start;
  const RosterReading reading = ReadRoster(installation, roster, services.clock.Today());
  std::vector<char> seen(kPupilSlots, 0);
  std::vector<int> pupils;
  for (const int64_t p : reading.entryPupils) {
    if (p >= 1 && p < kPupilSlots && seen[static_cast<size_t>(p)] == 0) {
      seen[static_cast<size_t>(p)] = 1;
      pupils.push_back(static_cast<int>(p));
    }
  }
  // By class and attendance number where the class file gives them, the others after them in
  // roster order.
  SortPupils(roster, PupilOrder::kAttendance, pupils);
  for (const int p : pupils) {
    start.chooser.push_back({p, PupilChooserText(roster, p)});
  }
  if (!reading.fileRead) {
    start.notices.push_back(RosterNotice(reading));
  }
  start.path = ResultsFilePath(installation);
  start.fileExists = FileExists(start.path);
  if (!start.fileExists) {
    start.notices.push_back("成績のファイルがまだありません。一覧は空です。\n（" + start.path +
                            "）");
  }
  return start;
}

// Opens the results file for reading and takes its length once.
Result<void> OpenMeasured(ResultsFile& file, const std::string& path, int64_t& length) {
  const Result<int64_t> bytes = file.OpenForReadingMeasured(path);
  if (!bytes) {
    return bytes.failure();
  }
  length = bytes.value();
  return {};
}

// A correction's failure as the browser tells it: still a kConflict when another program copy
// held the file, so that the caller may try again; any other kind as a plain failure.
FailureKind KindToTell(const Failure& failure) {
  return failure.kind == FailureKind::kConflict ? FailureKind::kConflict : FailureKind::kFailed;
}

std::string UnreadableText(const std::string& errorText, const std::string& path) {
  return "成績のファイルを読めません（" + errorText +
         "）。一覧は空です。ほかのコンピュータで使用中でないか確かめてください。\n（" + path + "）";
}

// The notices one after another, a blank line between two, the interrupted deletion's last.
std::string JoinNotices(std::vector<std::string> notices,
                        const InstallationSettings& installation) {
  const std::string interrupted = DetectInterruptedDelete(installation);
  if (!interrupted.empty()) {
    notices.push_back(interrupted);
  }
  std::string text;
  for (const std::string& n : notices) {
    if (!text.empty()) {
      text += "\n\n";
    }
    text += n;
  }
  return text;
}

}  // namespace

BrowserList BuildBrowserList(const InstallationSettings& installation, RosterTables& roster,
                             Services& services) {
  ListStart start = StartList(installation, roster, services);
  BrowserList list;
  if (start.fileExists) {
    // The file is read once, in pieces, for the record numbers of the lines, and stays open for
    // the lines' texts. The record count is taken once, when it is opened.
    auto records = std::make_shared<FileRecords>(ResultsFile{});
    ResultsFile& file = records->file();
    int64_t length = 0;
    Result<void> status = RetryOnConflict(services, kReaderRetry,
                                          [&] { return OpenMeasured(file, start.path, length); });
    const auto count = static_cast<uint32_t>(
        std::min<int64_t>(length / static_cast<int64_t>(kResultRecordSize), UINT32_MAX));
    if (status) {
      // Reserved for every record, touched only as far as lines are listed.
      list.lineRecords_.reserve(count);
      std::vector<unsigned char> piece(static_cast<size_t>(kRecordsPerChunk) * kResultRecordSize);
      for (uint32_t done = 0; done < count && status;) {
        const uint32_t n = std::min(kRecordsPerChunk, count - done);
        status = file.ReadAt(ResultRecordOffset(done + 1), piece.data(),
                             static_cast<size_t>(n) * kResultRecordSize);
        for (uint32_t i = 0; status && i < n; ++i) {
          if (RecordLevel(piece.data() + static_cast<size_t>(i) * kResultRecordSize) != 0) {
            list.lineRecords_.push_back(done + i + 1);
          }
        }
        done += n;
      }
    }
    if (status) {
      list.records_ = records;
      list.maker_ = std::make_shared<BrowserLineMaker>(installation, roster, count);
    } else {
      start.notices.push_back(UnreadableText(status.failure().message, start.path));
      list.lineRecords_ = {};
      list.heldUp = status.failure().kind == FailureKind::kConflict;
    }
  }
  list.chooser = std::move(start.chooser);
  list.notice = JoinNotices(std::move(start.notices), installation);
  return list;
}

std::string StreamBrowserLines(const InstallationSettings& installation, RosterTables& roster,
                               Services& services,
                               const std::function<bool(std::string_view)>& write) {
  ListStart start = StartList(installation, roster, services);
  if (start.fileExists) {
    // The record count is taken when the file is opened: it sets the width of the record numbers
    // before the first line is made. Records appended meanwhile are left for the next browse.
    ResultsFile file;
    int64_t length = 0;
    Result<void> status = RetryOnConflict(services, kReaderRetry,
                                          [&] { return OpenMeasured(file, start.path, length); });
    const auto records = static_cast<uint32_t>(
        std::min<int64_t>(length / static_cast<int64_t>(kResultRecordSize), UINT32_MAX));
    BrowserLineMaker maker(installation, roster, records);
    std::vector<unsigned char> piece(static_cast<size_t>(kRecordsPerChunk) * kResultRecordSize);
    std::string text;
    uint32_t done = 0;
    while (status && done < records) {
      const uint32_t n = std::min(kRecordsPerChunk, records - done);
      status = file.ReadAt(ResultRecordOffset(done + 1), piece.data(),
                           static_cast<size_t>(n) * kResultRecordSize);
      if (!status) {
        break;
      }
      text.clear();
      for (uint32_t i = 0; i < n; ++i) {
        const unsigned char* in44 = piece.data() + static_cast<size_t>(i) * kResultRecordSize;
        if (RecordLevel(in44) != 0) {
          maker.AppendLine(text, done + i + 1, in44);
          text += '\n';
        }
      }
      if (!write(text)) {
        break;
      }
      done += n;
    }
    if (!status) {
      const std::string& reason = status.failure().message;
      start.notices.push_back(
          done == 0 ? UnreadableText(reason, start.path)
                    : "成績のファイルを途中までしか読めません（" + reason + "）。一覧は記録 " +
                          std::to_string(done) +
                          " までです。ほかのコンピュータで使用中でないか確かめてください。\n（" +
                          start.path + "）");
    }
  }
  return JoinNotices(std::move(start.notices), installation);
}

EditPanelFigures DescribeForEdit(const RosterTables& roster, uint32_t n,
                                 const ResultRecord& record) {
  EditPanelFigures f;
  f.recordNumber = std::to_string(n);
  f.levelText = "ﾚﾍﾞﾙ" + std::to_string(record.level);
  f.dateText = DateText(record.runDate);
  f.gradeText = GradeOfPupil(roster, record.pupilNumber);
  f.chooserText = PupilChooserText(roster, record.pupilNumber);
  f.timeText = std::to_string(record.seconds);
  f.scrollValue = std::clamp<int32_t>(record.seconds, kBrowserScrollMin, kBrowserScrollMax);
  return f;
}

std::string GradeOfPupil(const RosterTables& roster, int pupil) {
  return TrimWideBlanks(RosterGradeOf(roster, pupil));
}

Result<int16_t> PupilOfTypedChooserText(std::string_view chooserText) {
  const size_t slash = chooserText.find('/');
  if (slash == std::string_view::npos) {
    return Failure{FailureKind::kRefused,
                   "名前の欄は「番号 /  名前」の形にしてください（一覧から選ぶか、番号の後に「/」を"
                   "入れてください）。何も書き換えていません。"};
  }
  const std::optional<double> number = DecimalNumber(chooserText.substr(0, slash));
  // Within the tables' range before it becomes an int: a typed 1e20 fits no int.
  const bool whole = number && *number == std::floor(*number) && std::abs(*number) < kPupilSlots;
  if (!whole || !IsPupilNumber(static_cast<int>(*number))) {
    return Failure{FailureKind::kRefused,
                   "名前の欄の「/」の前には 1 から 5000 までの番号を入れてください（いまは「" +
                       std::string(chooserText.substr(0, slash)) +
                       "」）。何も書き換えていません。"};
  }
  return static_cast<int16_t>(*number);
}

Result<int32_t> SecondsOfTimeText(std::string_view timeText) {
  const std::optional<double> time = DecimalNumber(timeText);
  const double rounded = time ? std::round(*time) : -1;
  if (!time || rounded < 0 || rounded > kTimeOutSeconds) {
    return Failure{
        FailureKind::kRefused,
        "時間の欄には 0 から 99999 までの秒数を数字で入れてください（99999 は時間切れ。いまは「" +
            std::string(timeText) + "」）。何も書き換えていません。"};
  }
  return static_cast<int32_t>(rounded);
}

Result<OpenedRecord> OpenBrowserRecord(const InstallationSettings& installation, Services& services,
                                       const BrowserList& list, size_t line) {
  if (line >= list.size()) {
    return Failure{FailureKind::kRefused, {}};
  }
  OpenedRecord opened;
  opened.number = list.RecordNumber(line);
  const Result<ResultRecord> read = ReadResultRecord(installation, services, opened.number);
  if (!read) {
    // A record that is gone was deleted meanwhile by another computer.
    ResultsFile probe;
    if (probe.OpenForReading(ResultsFilePath(installation))) {
      const Result<uint32_t> count = probe.RecordCount();
      if (count && opened.number > count.value()) {
        return Failure{FailureKind::kStale, StaleText(opened.number)};
      }
    }
    return Failure{read.failure().kind == FailureKind::kConflict ? FailureKind::kConflict
                                                                 : FailureKind::kFailed,
                   read.failure().message};
  }
  opened.record = read.value();
  if (!list.Shows(line, opened.record)) {
    return Failure{FailureKind::kStale, StaleText(opened.number)};
  }
  return opened;
}

Result<void> ChangeBrowserRecord(const InstallationSettings& installation, Services& services,
                                 const RosterTables& roster, uint32_t n, const ResultRecord& shown,
                                 int16_t pupil, int32_t seconds, CorrectionAttempts* earlier) {
  ResultRecord changed = shown;
  changed.pupilNumber = pupil;
  changed.seconds = seconds;
  // The change and its line in the correction log are made together, or neither.
  const std::string line =
      ChangeLogLine(services.clock.Now(), n, shown, changed,
                    RosterNameOf(roster, shown.pupilNumber), RosterNameOf(roster, pupil));
  const Result<void> rewritten =
      RewriteResultRecord(installation, services, n, changed, &shown, line, {}, earlier);
  if (!rewritten) {
    if (rewritten.failure().kind == FailureKind::kStale) {
      return Failure{FailureKind::kStale, StaleText(n)};
    }
    return Failure{KindToTell(rewritten.failure()),
                   rewritten.failure().message + "\n記録 " + std::to_string(n) +
                       " は変更していません。\n（" + ResultsFilePath(installation) + "）"};
  }
  return {};
}

Result<void> DeleteBrowserRecord(const InstallationSettings& installation, Services& services,
                                 const RosterTables& roster, uint32_t n, const ResultRecord& shown,
                                 CorrectionAttempts* earlier) {
  // The deletion and its line in the correction log are made together, or neither.
  const std::string line =
      DeletionLogLine(services.clock.Now(), n, shown, RosterNameOf(roster, shown.pupilNumber));
  const Result<void> deleted =
      DeleteResultRecord(installation, services, n, {}, &shown, line, earlier);
  if (!deleted) {
    if (deleted.failure().kind == FailureKind::kStale) {
      return Failure{FailureKind::kStale, StaleText(n)};
    }
    return Failure{KindToTell(deleted.failure()),
                   deleted.failure().message + "\n記録 " + std::to_string(n) +
                       " は消去していません。\n（" + ResultsFilePath(installation) + "）"};
  }
  return {};
}

std::string BrowserCsv(const InstallationSettings& installation, const RosterTables& roster,
                       const BrowserList& list) {
  std::string csv = ResultsCsvHeading();
  ResultsCsvWriter writer(installation, roster);
  list.VisitLines(0, list.size(), [&](size_t line, const unsigned char* in44) {
    writer.AppendRow(csv, list.RecordNumber(line), DecodeResultRecord(in44));
    return true;
  });
  return csv;
}

Result<void> SaveBrowserCsv(const std::string& utf8Path, const InstallationSettings& installation,
                            const RosterTables& roster, const BrowserList& list,
                            const SoundTable& sound) {
  // Through the one durable writer: the file appears whole or not at all, and nothing of the
  // installation (nor a pipe or device under the name) is written.
  const Result<OutputEnd> saved =
      OutputGuard(installation, sound).Write(utf8Path, [&](const OutputPut& put) -> Result<void> {
        std::string text = ResultsCsvHeading();
        ResultsCsvWriter writer(installation, roster);
        const bool read =
            list.VisitLines(0, list.size(), [&](size_t line, const unsigned char* in44) {
              writer.AppendRow(text, list.RecordNumber(line), DecodeResultRecord(in44));
              if (text.size() < kCsvPieceBytes) {
                return true;
              }
              const bool put1 = put(text);
              text.clear();
              return put1;
            });
        if (!read) {
          return Failure{FailureKind::kFailed,
                         "成績ファイルを読めなくなったため、ファイルに書き出せませんでした。"
                         "しばらく待ってからやり直してください。\n（" +
                             utf8Path + "）"};
        }
        (void)put(text);
        return {};
      });
  if (saved) {
    return {};
  }
  return saved.failure();
}

std::string BrowserPrintText(const BrowserList& list) {
  const std::vector<std::string> lines = list.Lines();
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      text += '\n';
    }
    text += lines[i];
  }
  return text;
}

}  // namespace numora
