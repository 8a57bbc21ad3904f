#include "core/platform/password_hash.h"

#include <sodium.h>

namespace numora {

namespace {

bool SodiumReady() {
  // Safe to call again and from any thread; below 0 only when the system offers no randomness.
  return sodium_init() >= 0;
}

}  // namespace

Result<std::string> HashPassword(const std::string& password) {
  char hash[crypto_pwhash_STRBYTES] = {};
  if (!SodiumReady() ||
      crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return Failure{
        FailureKind::kFailed,
        "パスワードの照合用のデータを作れません（メモリが足りません）。ほかのプログラムを"
        "終了してから、もう一度実行してください。"};
  }
  return std::string(hash);
}

bool PasswordMatchesHash(const std::string& hash, const std::string& typed) {
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || !SodiumReady()) {
    return false;
  }
  // The library reads a zero-terminated text of at most crypto_pwhash_STRBYTES bytes.
  char stored[crypto_pwhash_STRBYTES] = {};
  hash.copy(stored, hash.size());
  return crypto_pwhash_str_verify(stored, typed.data(), typed.size()) == 0;
}

}  // namespace numora
