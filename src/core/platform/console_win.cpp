/*
 * Windows console functions: arguments are rebuilt as UTF-8 from the wide command line, and a
 * secret line is read as UTF-16 with echo off, then returned as UTF-8.
 */
#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>

#include "core/platform/console.h"
#include "core/platform/wide_text_win.h"

namespace numora {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  // When the wide command line cannot be split, the narrow argv is returned instead.
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    args.push_back(Utf8FromWide(wide[i]));
  }
  // Freed only after every string has been copied out of it.
  LocalFree(wide);
  return args;
}

Result<std::string> ReadSecretLine(const std::string& prompt) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  if (in == INVALID_HANDLE_VALUE || GetConsoleMode(in, &saved) == 0) {
    return Failure{
        FailureKind::kRefused,
        "パスワードを端末から入力できません。スクリプトからは --password-stdin を付けて、"
        "標準入力の1行目にパスワードを渡してください。"};
  }
  const std::wstring wide = WideFromUtf8(prompt);
  DWORD written = 0;
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  WriteConsoleW(err, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr);
  // Line input is forced on, so a read returns only after Enter.
  SetConsoleMode(in, (saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
  std::wstring line;
  wchar_t buffer[256];
  for (;;) {
    DWORD got = 0;
    if (ReadConsoleW(in, buffer, 256, &got, nullptr) == 0 || got == 0) {
      break;
    }
    line.append(buffer, got);
    // A read takes at most 256 units, so a longer line arrives in several reads until the newline
    // shows up.
    if (line.find(L'\n') != std::wstring::npos) {
      break;
    }
  }
  SetConsoleMode(in, saved);
  WriteConsoleW(err, L"\r\n", 2, &written, nullptr);
  while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) {
    line.pop_back();
  }
  return Utf8FromWide(line);
}

void UseUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
}

}  // namespace numora
