// The battle's effects in one include: the burst pools, the lightning strike and the frame rate.
#pragma once

#include "battle/CellMagager.h"
#include "battle/Effect.h"
#include "battle/LoadResource.h"
