#include "core/admin/data_gate.h"

#include "core/roster/roster.h"

namespace numora {

bool DataChangePasswordMatches(const Value& stored, const std::string& typed) {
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
  if (!DataChangePasswordSet(storedPassword)) {
    return DataGateDecision::kNoPasswordSet;
  }
  if (!DataChangePasswordMatches(storedPassword, typed)) {
    return DataGateDecision::kWrongPassword;
  }
  return DataGateDecision::kOpen;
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
  return kWrongPasswordMessage;
}

}  // namespace numora
