/*
 * Turns the server's arguments into ServerOptions and refuses, with a message for the user, any
 * unknown, repeated or valueless option. The folder is required and gets a closing separator; a
 * listen value, if given, is split by ReadListen, and otherwise host and port keep their defaults.
 */
#include "server/server_options.h"

#include <charconv>
#include <optional>

#include "core/platform/paths.h"

namespace numora {

namespace {

Failure Refused(const std::string& text) {
  return Failure{FailureKind::kRefused, text, 0};
}

// "ADDR:PORT" or "[ADDR]:PORT" into host and port (0 to 65535).
Result<void> ReadListen(const std::string& value, ServerOptions& options) {
  const std::string wrong = "--listen の値「" + value +
                            "」が読めません。「アドレス:ポート」の形で書いてください"
                            "（例: 0.0.0.0:8080、127.0.0.1:0）。";
  std::string host;
  std::string port;
  // A leading bracket marks the bracketed form: "[::1]:8080" gives host "::1" and port "8080", and
  // a bracket without "]:" is refused.
  if (!value.empty() && value.front() == '[') {
    const std::size_t close = value.find("]:");
    if (close == std::string::npos) {
      return Refused(wrong);
    }
    host = value.substr(1, close - 1);
    port = value.substr(close + 2);
  } else {
    const std::size_t colon = value.rfind(':');
    if (colon == std::string::npos || value.find(':') != colon) {
      return Refused(wrong);
    }
    host = value.substr(0, colon);
    port = value.substr(colon + 1);
  }
  int number = -1;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  // The whole port text must parse to a number from 0 to 65535: "80x" stops early and "70000" is
  // out of range, so both are refused, while "0" is accepted.
  if (host.empty() || port.empty() || error != std::errc() || end != port.data() + port.size() ||
      number < 0 || number > 65535) {
    return Refused(wrong);
  }
  options.host = host;
  options.port = number;
  return {};
}

}  // namespace

Result<ServerOptions> ParseServerOptions(const std::vector<std::string>& args) {
  ServerOptions options;
  std::optional<std::string> folder;
  std::optional<std::string> listen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    const std::size_t equals = name.find('=');
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    // Help counts only as the sole argument; next to other options it falls through and is refused
    // as unknown.
    if ((name == "--help" || name == "-h") && !value && args.size() == 1) {
      options.help = true;
      return options;
    }
    std::optional<std::string>* slot = nullptr;
    if (name == "--program-folder") {
      slot = &folder;
    } else if (name == "--listen") {
      slot = &listen;
    } else {
      return Refused("「" + args[i] + "」は numora-server のオプションではありません。");
    }
    if (slot->has_value()) {
      return Refused(name + " が二度指定されています。");
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        return Refused(name + " の値がありません。");
      }
      // Without '=', the next argument is taken as the value whatever it looks like, even another
      // option.
      value = args[++i];
    }
    *slot = *value;
  }
  if (!folder || folder->empty()) {
    return Refused("--program-folder でプログラムフォルダを指定してください。");
  }
  options.programFolder = WithClosingSeparator(*folder);
  if (listen) {
    const Result<void> read = ReadListen(*listen, options);
    if (!read.ok()) {
      return read.failure();
    }
  }
  return options;
}

std::string ServerUsage() {
  return "使い方: numora-server --program-folder プログラムフォルダ [--listen アドレス:ポート]\n"
         "児童・生徒がブラウザ（Chromebook、iPad、Windows タブレット）でドリルをするための\n"
         "学校サーバーです。成績はデスクトップ版と同じデータフォルダに記録されます。\n"
         "\n"
         "  --program-folder DIR   numora のプログラムフォルダ（numora-data init の最後の行）\n"
         "  --listen ADDR:PORT     待ち受けるアドレスとポート（既定 0.0.0.0:8080: すべての\n"
         "                         ネットワーク、ポート 8080）。ポート 0 は空いているポートを\n"
         "                         使い、その番号を表示します。\n"
         "  --help                 この説明を表示します\n"
         "値は「--名前 値」とも「--名前=値」とも書けます。\n";
}

}  // namespace numora
