#pragma once

// The data-change password kept as a salted hash: Argon2id through libsodium (crypto_pwhash_str),
// on Linux and Windows alike, so that copies of the program on both systems that share one data
// folder verify the same hash. The text holds the algorithm, its parameters and the salt
// ("$argon2id$v=19$m=65536,t=2,p=1$…"), so that a later choice of stronger parameters still
// verifies older hashes.

#include <string>

#include "core/platform/result.h"

namespace numora {

// The hash of a password: Argon2id with libsodium's interactive limits (64 MiB of memory, two
// passes), a fresh random salt each time. A failure (out of memory) with a Japanese text.
Result<std::string> HashPassword(const std::string& password);

// True when the typed text is the password the hash was made from; false for anything else,
// a malformed hash included.
bool PasswordMatchesHash(const std::string& hash, const std::string& typed);

}  // namespace numora
