/*
 * POSIX console functions: arguments pass through unchanged, and a secret line is read with
 * terminal echo off around one getline, then the saved settings are restored.
 */
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "core/platform/console.h"

namespace numora {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}

Result<std::string> ReadSecretLine(const std::string& prompt) {
  struct termios saved {};
  // tcgetattr also fails on a non-terminal, so when it succeeds, saved holds settings fit for the
  // restore below.
  if (::isatty(STDIN_FILENO) == 0 || ::tcgetattr(STDIN_FILENO, &saved) != 0) {
    return Failure{
        FailureKind::kRefused,
        "パスワードを端末から入力できません。スクリプトからは --password-stdin を付けて、"
        "標準入力の1行目にパスワードを渡してください。"};
  }
  std::cerr << prompt << std::flush;
  struct termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::string line;
  std::getline(std::cin, line);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::cerr << "\n";
  // A CR LF line end leaves its CR behind.
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

}  // namespace numora
