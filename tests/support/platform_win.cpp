/*
 * Carries out the platform.h helpers with Win32 calls: UTF-8 arguments become one quoted wide
 * command line for CreateProcessW. A child's output and error can be redirected to one inheritable
 * file handle. Killed processes are recognised by the exit code kKilledExitCode, which Outcome
 * maps to kKilled. ChildProcess owns its process handle, caches the outcome once the process has
 * ended, and closes the handle in its destructor after waiting.
 */
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "core/platform/field_reader.h"
#include "core/platform/wide_text_win.h"
#include "support/platform.h"

namespace numora::testing {

namespace {

// The exit code KillThisProcess gives; no program of the tests exits with it otherwise.
constexpr UINT kKilledExitCode = 0xDEAD;

// One argument quoted for the command line so that CommandLineToArgvW gives it back unchanged.
std::wstring Quoted(const std::wstring& arg) {
  // A non-empty argument with no whitespace or quote is passed as it is; an empty one becomes ""
  // so that it still counts as an argument.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return arg;
  }
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: a\"b becomes "a\\\"b", where the two backslashes come
    // back as one and the escaped quote as a quote.
    if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

HANDLE Spawn(const std::string& program, const std::vector<std::string>& args,
             const std::filesystem::path* outputFile) {
  // With no application name given, CreateProcessW takes the program from the first token of this
  // line.
  std::wstring commandLine = Quoted(WideFromUtf8(program));
  for (const auto& a : args) {
    commandLine += L' ';
    commandLine += Quoted(WideFromUtf8(a));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE output = INVALID_HANDLE_VALUE;
  if (outputFile != nullptr) {
    // The handle must be inheritable to reach the child, and the share flags let the test read the
    // file while the child writes it.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    output = CreateFileW(outputFile->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
      return nullptr;
    }
    startup.dwFlags = STARTF_USESTDHANDLES;
    // The child keeps this process's input, and its output and error both go to the file.
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  std::fflush(nullptr);
  PROCESS_INFORMATION info{};
  const BOOL ok =
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr,
                     outputFile != nullptr ? TRUE : FALSE, 0, nullptr, nullptr, &startup, &info);
  if (output != INVALID_HANDLE_VALUE) {
    // Only the child's inherited copy of the output handle stays open after this point.
    CloseHandle(output);
  }
  if (!ok) {
    return nullptr;
  }
  // Only the process handle is kept; nullptr means spawning failed.
  CloseHandle(info.hThread);
  return info.hProcess;
}

int Outcome(HANDLE process) {
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) {
    return -1;
  }
  // A failed query gives -1.
  return code == kKilledExitCode ? kKilled : static_cast<int>(code);
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& outputFile) {
  HANDLE process = Spawn(program, args, &outputFile);
  if (process == nullptr) {
    return -1;
  }
  WaitForSingleObject(process, INFINITE);
  const int outcome = Outcome(process);
  CloseHandle(process);
  return outcome;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args)
    : process_(Spawn(program, args, nullptr)) {}

ChildProcess::~ChildProcess() {
  if (process_ != nullptr) {
    if (!done_) {
      Wait();
    }
    // The handle is closed only after the process has ended, and a moved-from object holds nullptr
    // and skips this.
    CloseHandle(static_cast<HANDLE>(process_));
  }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(other.process_), done_(other.done_), outcome_(other.outcome_) {
  other.process_ = nullptr;
}

bool ChildProcess::started() const {
  return process_ != nullptr;
}

bool ChildProcess::Finished(int& outcome) {
  if (!done_ && process_ != nullptr &&
      WaitForSingleObject(static_cast<HANDLE>(process_), 0) == WAIT_OBJECT_0) {
    done_ = true;
    outcome_ = Outcome(static_cast<HANDLE>(process_));
  }
  outcome = outcome_;
  return done_;
}

int ChildProcess::Wait() {
  if (!done_ && process_ != nullptr) {
    WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
    done_ = true;
    outcome_ = Outcome(static_cast<HANDLE>(process_));
  }
  return outcome_;
}

void ChildProcess::Kill() {
  if (!done_ && process_ != nullptr) {
    // The exit code kKilledExitCode makes Outcome report kKilled.
    TerminateProcess(static_cast<HANDLE>(process_), kKilledExitCode);
  }
}

void KillThisProcess() {
  TerminateProcess(GetCurrentProcess(), kKilledExitCode);
  // Reached only if TerminateProcess on the current process returns.
  ExitProcess(kKilledExitCode);
}

bool PermissionBitsDoNotBind() {
  // Permission bits do not keep this process out on Windows, so tests of unreadable or unwritable
  // files skip there.
  return true;
}

void SetEnvironment(const std::string& name, const std::string& value) {
  // The wide call keeps UTF-8 names and values that the system code page cannot hold.
  _wputenv_s(WideFromUtf8(name).c_str(), WideFromUtf8(value).c_str());
}

std::filesystem::path MakeScratchFolder(const std::string& tag) {
  static std::atomic<int> counter{0};
  // The tag is converted to UTF-16 so Japanese is kept, then "-pid-counter" is appended, as in
  // tag-4242-0.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / WideFromUtf8(tag);
  folder += L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace numora::testing
