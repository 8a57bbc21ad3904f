/*
 * Decides whether the teachers' data-change gate opens. The teacher test comes first, then the
 * password check. The password is checked against the installation's hash file when one was found,
 * otherwise against the stored plain value. Each decision maps to the message shown for it.
 */
#include "core/admin/data_gate.h"

#include "core/platform/password_hash.h"
#include "core/roster/roster.h"

namespace numora {

bool DataChangePasswordMatches(const Value& stored, const std::string& typed) {
  // The texts must match exactly, with case and full- or half-width forms distinct. An empty
  // stored value would match an empty typed text.
  return stored.Text() == typed;
}

bool DataChangePasswordSet(const Value& stored) {
  return !stored.Text().empty();
}

DataGateDecision DecideDataGate(std::string_view pupilName, const Value& storedPassword,
                                const std::string& typed) {
  if (!IsTeacher(pupilName)) {
    return DataGateDecision::kNotTeacher;
  }
  // This must come before the match: with nothing stored, an empty typed text would otherwise open
  // the gate.
  if (!DataChangePasswordSet(storedPassword)) {
    return DataGateDecision::kNoPasswordSet;
  }
  if (!DataChangePasswordMatches(storedPassword, typed)) {
    return DataGateDecision::kWrongPassword;
  }
  return DataGateDecision::kOpen;
}

// A found hash file counts as a set password even when the plain value is empty.
bool DataChangePasswordSet(const InstallationSettings& installation) {
  return installation.passwordHashFileFound ||
         DataChangePasswordSet(installation.dataChangePassword);
}

DataGateDecision CheckDataChangePassword(const InstallationSettings& installation,
                                         const std::string& typed) {
  // Once the hash file was found it alone decides, and the plain stored value is never looked at.
  if (installation.passwordHashFileFound) {
    // A hash file that cannot be read or is malformed matches nothing: the gate stays shut.
    return PasswordMatchesHash(installation.dataChangePasswordHash, typed)
               ? DataGateDecision::kOpen
               : DataGateDecision::kWrongPassword;
  }
  if (!DataChangePasswordSet(installation.dataChangePassword)) {
    return DataGateDecision::kNoPasswordSet;
  }
  return DataChangePasswordMatches(installation.dataChangePassword, typed)
             ? DataGateDecision::kOpen
             : DataGateDecision::kWrongPassword;
}

DataGateDecision DecideDataGate(std::string_view pupilName,
                                const InstallationSettings& installation,
                                const std::string& typed) {
  if (!IsTeacher(pupilName)) {
    return DataGateDecision::kNotTeacher;
  }
  return CheckDataChangePassword(installation, typed);
}

std::string DataGateRefusal(DataGateDecision decision) {
  switch (decision) {
    case DataGateDecision::kOpen:
      return {};
    case DataGateDecision::kNotTeacher:
      return kNotTeacherMessage;
    case DataGateDecision::kNoPasswordSet:
      return kNoPasswordMessage;
    case DataGateDecision::kWrongPassword:
      return kWrongPasswordMessage;
  }
  // Reached only for a value outside the four enumerators, which is refused like a wrong password.
  return kWrongPasswordMessage;
}

}  // namespace numora
