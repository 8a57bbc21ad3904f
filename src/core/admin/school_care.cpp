/*
 * Lists the finished backups in a folder, newest first and as full paths, and turns a RestorePlan
 * into preview text for the teacher. The preview uses the roster only to add names to the pupils
 * whose runs a restore would drop.
 */
#include "core/admin/school_care.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/installation/table_sizes.h"
#include "core/platform/file_paths.h"
#include "core/platform/paths.h"
#include "core/platform/utf8_text.h"

namespace numora {

std::vector<std::string> BackupsIn(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // The loop stops at the first error while listing, so a folder that cannot be opened gives an
  // empty list.
  for (fs::directory_iterator it(PathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code inner;
    // A failed check on one entry only skips that entry; a folder counts only when it holds the
    // backup list file.
    if (it->is_directory(inner) && fs::exists(it->path() / PathOf(kBackupListName), inner)) {
      names.push_back(PathText(it->path().filename()));
    }
  }
  // Names end with the moment they were made: the newest first, automatic or not.
  const auto moment = [](const std::string& name) {
    // The moment is the name from its first digit on; a name without digits has an empty moment
    // and sorts last, and equal moments fall back to the whole name.
    const size_t at = name.find_first_of("0123456789");
    return at == std::string::npos ? std::string() : name.substr(at);
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return moment(a) != moment(b) ? moment(a) > moment(b) : a > b;
  });
  const std::string closed = WithClosingSeparator(folder);
  for (std::string& name : names) {
    name.insert(0, closed);
  }
  return names;
}

std::string RestorePreviewText(const RestorePlan& plan, const RosterTables& roster) {
  std::string text;
  if (!plan.backupSchool.empty()) {
    text += "バックアップ: " + plan.backupSchool +
            (plan.otherSchool ? "（このインストールとは別の学校のものです）" : "") + "\n";
  }
  int changes = 0;
  for (const RestoreItem& item : plan.items) {
    if (item.same) {
      continue;
    }
    ++changes;
    text += std::string(item.targetExists ? "置き換える: " : "新しく置く: ") + item.relative + "\n";
  }
  // When no item differs, this returns early and the note about lost runs is left out.
  if (changes == 0) {
    return text + "今のファイルはバックアップと同じです。戻すものはありません。\n";
  }
  if (plan.runsLost > 0) {
    text += "注意: バックアップの後に記録された " + std::to_string(plan.runsLost) +
            " 件の記録は、成績ファイルからなくなります（戻す前の控えには残ります）。その記録の人:";
    for (const int pupil : plan.pupilsLost) {
      // Only a valid pupil number is looked up; any other number is shown without a name.
      const std::string name = IsPupilNumber(pupil)
                                   ? TrimSpaces(roster.names[static_cast<size_t>(pupil)])
                                   : std::string();
      text += " 番号 " + std::to_string(pupil) + (name.empty() ? "" : "「" + name + "」");
    }
    text += "\n";
  } else {
    text += "バックアップの後に記録された記録はありません。\n";
  }
  return text + std::to_string(changes) +
         " 個のファイルを戻します。今のファイルは日付付きのフォルダに残します。\n";
}

}  // namespace numora
