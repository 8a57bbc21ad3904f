#pragma once

// The teachers' data-change gate of the hub: who may pass it and how the password is checked.

#include <string>
#include <string_view>

#include "core/installation/installation_settings.h"
#include "core/platform/value.h"

namespace numora {

// The typed text against the stored data-change password, as texts: a stored number in its
// plain decimal form, an empty value as the empty text; character for character, upper and lower
// case distinct.
bool DataChangePasswordMatches(const Value& stored, const std::string& typed);

// A data-change password is set: its text is not empty. Without one the gate stays shut.
bool DataChangePasswordSet(const Value& stored);

// What the gate decides for a pupil who typed a password.
enum class DataGateDecision {
  kOpen,           // a teacher with the right password
  kNotTeacher,     // the current pupil is no teacher: never opened, whatever was typed
  kNoPasswordSet,  // the settings file holds no password: never opened, whatever was typed
  kWrongPassword,
};

// The one decision every way into the teacher windows goes through.
DataGateDecision DecideDataGate(std::string_view pupilName, const Value& storedPassword,
                                const std::string& typed);
// The same with the installation's password: against the hash when the installation keeps one
// (field 6 is then not used), else against field 6.
DataGateDecision DecideDataGate(std::string_view pupilName,
                                const InstallationSettings& installation, const std::string& typed);

// The password check of the gate and of numora-data's changes, without the teacher test:
// kOpen, kNoPasswordSet or kWrongPassword.
DataGateDecision CheckDataChangePassword(const InstallationSettings& installation,
                                         const std::string& typed);
// Whether the installation has a data-change password at all (field 6 or the hash file).
bool DataChangePasswordSet(const InstallationSettings& installation);

// The message shown for a gate that stays shut (empty for kOpen).
std::string DataGateRefusal(DataGateDecision decision);

// Shown when the password does not match.
inline constexpr const char* kWrongPasswordMessage = "パスワードを入力して下さい";

// Shown at the gate, at start-up and by the installation check while no password is set.
inline constexpr const char* kNoPasswordMessage =
    "データ変更パスワードが設定されていないため、データ変更の画面は開けません。"
    "共通データ.txt の6番目の項目にパスワードを書いてください。";

// Shown when anything asks the gate to open for a pupil who is not a teacher.
inline constexpr const char* kNotTeacherMessage = "データ変更は先生だけが使えます。";

}  // namespace numora
