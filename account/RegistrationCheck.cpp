/*
 * Compares two times; an age exactly equal to the threshold is not yet due.
 */
#include "account/RegistrationCheck.h"

#include "util/TimeHelper.h"

namespace Zenmoor::Data {

bool RegistrationDue(DateTime lastSave, DateTime now, double hours) {
  if (lastSave > now) return true;
  return TimeHelper::GetDateDiffSpan(now, lastSave).TotalHours() > hours;
}

}  // namespace Zenmoor::Data
