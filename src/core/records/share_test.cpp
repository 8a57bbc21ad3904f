#include "core/records/share_test.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/platform/field_reader.h"
#include "core/platform/system_error.h"
#include "core/records/results_store.h"

namespace numora {

namespace {

namespace fs = std::filesystem;

class ResultsLock : public ShareLock {
 public:
  explicit ResultsLock(const std::string& path) : path_(path) {}
  Result<void> TryLock() override {
    if (!file_.IsOpen()) {
      Result<void> opened = file_.Open(path_);
      if (!opened) {
        return opened;
      }
    }
    return file_.TryLock();
  }
  void Unlock() override { file_.Close(); }

 private:
  std::string path_;
  LockedFile file_;
};

// The folders the two sides create: the first to create its name is side A.
const char* const kSideFolder[2] = {"共有テスト_A", "共有テスト_B"};

class Side {
 public:
  Side(const InstallationSettings& installation, const Clock& clock,
       const std::function<void(double)>& wait, const ShareTestTiming& timing)
      : data_(PathOf(installation.dataFolder)), clock_(clock), wait_(wait), timing_(timing) {}

  fs::path Folder(int side) const { return data_ / PathOf(kSideFolder[side]); }

  // Waits until ready() holds, at most seconds; false on time-out.
  bool WaitFor(double seconds, const std::function<bool()>& ready) const {
    const uint32_t start = clock_.TickCount();
    while (!ready()) {
      if ((clock_.TickCount() - start) / 1000.0 >= seconds) {
        return false;
      }
      wait_(timing_.pollSeconds);
    }
    return true;
  }
  bool Exists(const fs::path& path) const {
    std::error_code ec;
    return fs::exists(path, ec);
  }
  // Written under a passing name and then renamed, so that the other side, which waits for the
  // name to appear and then reads it, never reads a file that is still empty.
  bool Write(const fs::path& path, const std::string& text) const {
    fs::path passing = path;
    passing += ".part";
    {
      std::ofstream out(passing, std::ios::binary | std::ios::trunc);
      out << text;
      out.close();
      if (!out) {
        return false;
      }
    }
    std::error_code ec;
    fs::rename(passing, path, ec);
    return !ec;
  }
  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  fs::path data_;
  const Clock& clock_;
  const std::function<void(double)>& wait_;
  const ShareTestTiming& timing_;
};

// Tries the other side's lock: true when it is seen (the file is locked by someone else).
bool OtherLockSeen(const ShareLockFactory& locks, const std::string& path) {
  std::unique_ptr<ShareLock> probe = locks(path);
  const Result<void> s = probe->TryLock();
  probe->Unlock();
  return FailedWith(s, FailureKind::kConflict);
}

// Takes the lock, trying again while another holds it (a pupil's run being stored, or the other
// side's lock not yet released), at most seconds. The last try's failure when it was not taken.
Result<void> TakeLock(const Side& side, ShareLock& lock, double seconds) {
  Result<void> s = Failure{};
  side.WaitFor(seconds, [&] {
    s = lock.TryLock();
    return !FailedWith(s, FailureKind::kConflict);
  });
  return s;
}

}  // namespace

std::unique_ptr<ShareLock> OpenResultsLock(const std::string& path) {
  return std::make_unique<ResultsLock>(path);
}

ShareTestResult RunShareTest(const InstallationSettings& installation, const Clock& clock,
                             const std::function<void(double)>& wait, const ShareLockFactory& locks,
                             const ShareTestTiming& timing, std::ostream& out,
                             const std::string& machine) {
  const Side io(installation, clock, wait, timing);
  const std::string results = ResultsFilePath(installation);
  const std::string again =
      "二台のパソコンで同時に「numora-data share-test --program-folder "
      "（プログラムのフォルダ）」を実行し直してください。";
  out << "共有テストを始めます: " << ShownPath(installation.dataFolder) << "\n";

  // Which side this is: the first to create its folder is A.
  std::error_code ec;
  int me = -1;
  for (int side = 0; side < 2 && me < 0; ++side) {
    if (fs::create_directory(io.Folder(side), ec)) {
      me = side;
    } else if (ec) {
      out << "✗ データフォルダにテスト用のフォルダを作れません（" << SystemErrorText(ec.value())
          << "）。書き込みの権限を確かめてください: " << ShownPath(installation.dataFolder) << "\n";
      return ShareTestResult::kFailed;
    }
  }
  if (me < 0) {
    out << "✗ データフォルダでほかの共有テストが動いているか、前のテストの残りがあります。"
           "テストが動いていなければ「"
        << kSideFolder[0] << "」と「" << kSideFolder[1] << "」のフォルダを消してから" << again
        << "\n";
    return ShareTestResult::kBusy;
  }
  const int other = 1 - me;
  const fs::path mine = io.Folder(me);
  const fs::path theirs = io.Folder(other);
  struct CleanUp {
    fs::path folder;
    ~CleanUp() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } cleanUp{mine};
  // Which computer this side runs on, for the other side to compare.
  io.Write(mine / "machine", machine);

  if (me == 0) {
    out << "もう一台のパソコンで同じテストを始めてください（" << timing.partnerSeconds
        << " 秒待ちます）。" << std::endl;
    if (!io.WaitFor(timing.partnerSeconds, [&] { return io.Exists(theirs); })) {
      out << "✗ 相手が見つかりません: " << timing.partnerSeconds
          << " 秒のうちにもう一台でテストが始まりませんでした。" << again << "\n";
      return ShareTestResult::kNoPartner;
    }
  }
  if (!io.WaitFor(timing.stepSeconds, [&] { return io.Exists(theirs / "machine"); })) {
    out << "✗ 相手の応答が途中で止まりました（相手のパソコンの名前が届きませんでした）。テストが"
           "動いていないのに「"
        << kSideFolder[1 - me] << "」のフォルダが残っていれば、前のテストの残りです。消してから"
        << again << "\n";
    return ShareTestResult::kPartnerStopped;
  }
  if (!machine.empty() && io.Read(theirs / "machine") == machine) {
    // Each side says so and waits for the other's word before it removes its folder, so that
    // neither is left waiting for a partner that has gone.
    io.Write(mine / "refused", "1");
    io.WaitFor(timing.stepSeconds,
               [&] { return io.Exists(theirs / "refused") || !io.Exists(theirs); });
    out << "✗ 判定できません: 二つのテストが同じパソコン（" << machine
        << "）で動いています。同じパソコンの中ではロックがいつも見えるため、共有フォルダーが"
           "ロックをサーバーに伝えるかどうかは分かりません。別々の二台のパソコンで"
        << again << "\n";
    return ShareTestResult::kSameMachine;
  }
  out << "相手が見つかりました。ロックを確かめます。" << std::endl;

  bool mineSeen = false;
  bool theirsSeen = false;
  auto stopped = [&](const char* step) {
    out << "✗ 相手の応答が途中で止まりました（" << step << "）。テストが動いていないのに「"
        << kSideFolder[other] << "」のフォルダが残っていれば、前のテストの残りです。消してから"
        << again << "\n";
    return ShareTestResult::kPartnerStopped;
  };
  auto lockFailed = [&](const Failure& failure) {
    out << "✗ 成績ファイルをロックできません（" << failure.message << "）: " << ShownPath(results)
        << "\n";
    return ShareTestResult::kFailed;
  };
  // Holds the lock until the other side has said whether it saw it.
  auto holdAndAsk = [&](bool& seen) -> ShareTestResult {
    std::unique_ptr<ShareLock> lock = locks(results);
    const Result<void> taken = TakeLock(io, *lock, timing.stepSeconds);
    if (!taken) {
      return lockFailed(taken.failure());
    }
    io.Write(mine / "locked", "1");
    if (!io.WaitFor(timing.stepSeconds, [&] { return io.Exists(theirs / "seen"); })) {
      lock->Unlock();
      return stopped("相手がロックを確かめませんでした");
    }
    seen = io.Read(theirs / "seen") == "1";
    lock->Unlock();
    fs::remove(mine / "locked", ec);
    return ShareTestResult::kLockReachesServer;
  };
  // Tries the other side's lock while it holds it and tells what was seen.
  auto probe = [&](bool& seen) -> ShareTestResult {
    if (!io.WaitFor(timing.stepSeconds, [&] { return io.Exists(theirs / "locked"); })) {
      return stopped("相手がロックを取りませんでした");
    }
    seen = OtherLockSeen(locks, results);
    io.Write(mine / "seen", seen ? "1" : "0");
    return ShareTestResult::kLockReachesServer;
  };

  ShareTestResult step = ShareTestResult::kLockReachesServer;
  if (me == 0) {
    step = holdAndAsk(mineSeen);
    if (step == ShareTestResult::kLockReachesServer) {
      step = probe(theirsSeen);
    }
    // The other side reads what was seen, then releases its lock and removes its folder.
    if (step == ShareTestResult::kLockReachesServer &&
        !io.WaitFor(timing.stepSeconds, [&] { return !io.Exists(theirs / "locked"); })) {
      step = stopped("相手がロックを放しませんでした");
    }
  } else {
    step = probe(theirsSeen);
    if (step == ShareTestResult::kLockReachesServer &&
        !io.WaitFor(timing.stepSeconds, [&] { return !io.Exists(theirs / "locked"); })) {
      step = stopped("相手がロックを放しませんでした");
    }
    if (step == ShareTestResult::kLockReachesServer) {
      step = holdAndAsk(mineSeen);
    }
  }
  if (step != ShareTestResult::kLockReachesServer) {
    return step;
  }

  if (mineSeen && theirsSeen) {
    out << "✓ 合格: 成績ファイルのロックは共有フォルダーのサーバーに届いています（このパソコンの"
           "ロックは相手から、相手のロックはこのパソコンから見えました）。この共有フォルダーでは、"
           "二台が同時に成績を記録しても失われません。\n";
    return ShareTestResult::kLockReachesServer;
  }
  out << "✗ 不合格: 成績ファイルのロックがサーバーに届いていません（このパソコンのロックは相手から"
      << (mineSeen ? "見えました" : "見えませんでした") << "。相手のロックはこのパソコンから"
      << (theirsSeen ? "見えました" : "見えませんでした")
      << "）。この共有フォルダーでは、二台が同時に成績を記録すると成績が知らないうちに失われる"
         "ことがあります。ロックをサーバーに伝える接続（Windows "
         "のファイル共有など）で共有フォルダー"
         "をつなぎ直してください。詳しくは README "
         "の「共有フォルダーの確かめ方」を読んでください。\n";
  return ShareTestResult::kLockStaysLocal;
}

}  // namespace numora
