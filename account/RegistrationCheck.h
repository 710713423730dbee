// When a game's user record is due to register with the server again: both games' home screens ask
// this on entry with their own threshold.
#pragma once

#include "util/DateTime.h"

namespace Zenmoor::Data {

// True when more than `hours` hours lie between `lastSave` (the record's update_time) and `now`, and
// also when `lastSave` lies after `now` (a clock set back, or a record from another device): such a
// record would otherwise never come due.
bool RegistrationDue(DateTime lastSave, DateTime now, double hours);

}  // namespace Zenmoor::Data
